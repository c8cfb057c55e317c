# Writes the installer's INSTALLED_KB: the size in KB, rounded up, of the
# files it installs, as one NSIS line (installer.nsi.in).
# Usage: cmake -DOUTPUT=FILE.nsh -P installed_size.cmake FILE...
set(bytes 0)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 4 ${last})
    file(SIZE "${CMAKE_ARGV${i}}" size)
    math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR kb "(${bytes} + 1023) / 1024")
file(WRITE ${OUTPUT} "; Made by the build: the installed files' size in KB.\n!define INSTALLED_KB ${kb}\n")
