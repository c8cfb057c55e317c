"""A file whose reads the check paces: every read() of it, by any process,
waits for the check's answer before the kernel lets it go on (fanotify's
permission events). A check that must act while a program is reading a
long file holds each read for a pause: the reading then lasts as long as
the check says, on any machine, and the program still runs its loop (its
window takes in its events) between two reads. release() lets the reads go
at full speed again.

fanotify's permission events need root (CAP_SYS_ADMIN): unavailable()
says why they cannot be had here."""
import ctypes
import os
import select
import struct
import threading

_FAN_CLOEXEC = 0x1
_FAN_CLASS_CONTENT = 0x4
_FAN_MARK_ADD = 0x1
_FAN_ACCESS_PERM = 0x20000
_FAN_ALLOW = 0x1
_AT_FDCWD = -100
_EVENT = struct.Struct("IBBHQii")  # struct fanotify_event_metadata
_ANSWER = struct.Struct("iI")  # struct fanotify_response

_libc = ctypes.CDLL(None, use_errno=True)
_libc.fanotify_init.argtypes = [ctypes.c_uint, ctypes.c_uint]
_libc.fanotify_mark.argtypes = [ctypes.c_int, ctypes.c_uint, ctypes.c_uint64, ctypes.c_int,
                                ctypes.c_char_p]


def _group():
    """A fanotify group for permission events, or raises OSError."""
    fd = _libc.fanotify_init(_FAN_CLASS_CONTENT | _FAN_CLOEXEC, os.O_RDONLY | os.O_CLOEXEC)
    if fd < 0:
        number = ctypes.get_errno()
        raise OSError(number, "fanotify_init: " + os.strerror(number))
    return fd


def unavailable():
    """Why reads cannot be held here, or None when they can."""
    if os.geteuid() != 0:
        return "holding a file's reads (fanotify) needs root"
    try:
        os.close(_group())
    except OSError as error:
        return "holding a file's reads (fanotify) is not possible here: %s" % error
    return None


class HeldReads:
    """While open, every read() of `path` waits `pause` seconds for its
    answer. reads counts the reads answered. Use as a context manager: on
    leaving it, every read waiting is let go and no later one is held."""

    def __init__(self, path, pause):
        self.pause = pause
        self.reads = 0
        self._released = threading.Event()
        self._closing = threading.Event()
        self._fd = _group()
        if _libc.fanotify_mark(self._fd, _FAN_MARK_ADD, _FAN_ACCESS_PERM, _AT_FDCWD,
                               os.fsencode(path)) != 0:
            number = ctypes.get_errno()
            os.close(self._fd)
            raise OSError(number, "fanotify_mark %s: %s" % (path, os.strerror(number)))
        self._thread = threading.Thread(target=self._answer, daemon=True)
        self._thread.start()

    def release(self):
        """From now on every read goes on at once, the one waiting included."""
        self._released.set()

    def close(self):
        self._released.set()
        self._closing.set()
        self._thread.join()
        # Closing the group lets any read still waiting go on.
        os.close(self._fd)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _answer(self):
        while not self._closing.is_set():
            if not select.select([self._fd], [], [], 0.05)[0]:
                continue
            data = os.read(self._fd, 4096)
            offset = 0
            while offset + _EVENT.size <= len(data):
                length, _, _, _, _, fd, _ = _EVENT.unpack_from(data, offset)
                offset += length
                if not self._released.is_set():
                    self._released.wait(self.pause)
                os.write(self._fd, _ANSWER.pack(fd, _FAN_ALLOW))
                os.close(fd)
                self.reads += 1
