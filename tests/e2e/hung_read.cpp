// Runs a program with its folder's "hung/t.scr" on a file system this
// helper serves and whose reads it never answers (a hung mount), and stops
// the program once it waits in such a read: the signal is sent when the
// read's request arrives, and the read is answered (interrupted) only once
// the kernel has passed the signal on. Prints one line per step; exits 0
// when the program then ended with exit code 0 without reading again, 1
// when not, 77 when no such mount can be made here (not root, no FUSE).
//
// Usage: hung_read SIGNAL PROGRAM [ARGUMENTS...]   (in the program's folder)
#include <fcntl.h>
#include <linux/fuse.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hung_mount.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SIGNAL PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const int signal = std::atoi(argv[1]);
    // The mount is this helper's and its child's only.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::printf("skip: no mount namespace of our own (not root?)\n");
        return 77;
    }
    mkdir("hung", 0755);
    hung_mount::Mount hung;
    if (const std::string cannot = hung.Start("hung"); !cannot.empty()) {
        std::printf("skip: %s\n", cannot.c_str());
        return 77;
    }
    std::fflush(nullptr);
    const pid_t program = fork();
    if (program == 0) {
        close(hung.device());
        execv(argv[2], argv + 2);
        _exit(127);
    }
    bool stopped = true;
    const hung_mount::Request read = hung.Next(program);
    if (read.opcode != FUSE_READ) {
        std::printf("the program ended without reading the template\n");
        stopped = false;
    } else {
        if (signal != 0) {
            std::printf("the program waits in its read; signal %d sent\n", signal);
            kill(program, signal);
        } else {
            std::printf("the program waits in its read; read-waits made\n");
            std::fflush(nullptr);
            close(open("read-waits", O_WRONLY | O_CREAT | O_EXCL, 0644));
        }
        const hung_mount::Request interrupt = hung.Next(program);
        if (interrupt.opcode == FUSE_INTERRUPT && interrupt.interrupted == read.unique) {
            std::printf("the read was interrupted\n");
        } else {
            std::printf("the read was not interrupted (request %u)\n", interrupt.opcode);
            stopped = false;
        }
        hung.Answer(read, EINTR);
        const hung_mount::Request next = hung.Next(program);
        if (next.opcode == FUSE_READ) {
            std::printf("the program read the template again after the stop\n");
            stopped = false;
        }
    }
    hung.Abort();
    int status = 0;
    waitpid(program, &status, 0);
    std::printf("the program ended with status %d\n", status);
    std::fflush(nullptr);
    return stopped && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
