# Writes the manual page: the template with its KEYS section made from the
# README's "## Keys" section, so that the keys are written down once.
# Each table row becomes a tagged paragraph (.TP, the key as its tag), every
# other line is text of a plain paragraph; `code` becomes bold.
# Usage: cmake -DREADME=... -DTEMPLATE=... -DOUTPUT=... -DVERSION=...
#              -DDATADIR=... -P manpage.cmake
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/readme_keys.cmake)
readme_keys("${README}" entries)

# Roff text of one line of Markdown: backslashes escaped, a leading dot or
# quote defused, `code` in bold.
function(roff_text out text)
    string(STRIP "${text}" text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "`([^`]*)`" "\\\\fB\\1\\\\fR" text "${text}")
    string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(roff "")
set(in_text OFF)  # inside a plain paragraph
foreach(entry IN LISTS entries)
    if(entry MATCHES "^row\\|([^|]*)\\|(.*)$")
        roff_text(tag "${CMAKE_MATCH_1}")
        roff_text(body "${CMAKE_MATCH_2}")
        string(APPEND roff ".TP\n${tag}\n${body}\n")
        set(in_text OFF)
    elseif(entry MATCHES "^text\\|(.*)$")
        if(NOT in_text)
            string(APPEND roff ".PP\n")
            set(in_text ON)
        endif()
        roff_text(text "${CMAKE_MATCH_1}")
        string(APPEND roff "${text}\n")
    else()
        set(in_text OFF)
    endif()
endforeach()
string(REGEX REPLACE "^\\.PP\n" "" roff "${roff}")
string(REGEX REPLACE "\n$" "" roff "${roff}")

file(READ "${TEMPLATE}" page)
string(REPLACE "@KEYS@" "${roff}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@DATADIR@" "${DATADIR}" page "${page}")
# The date of the README's last change would need git; the page carries the
# version instead, and no date that would differ from build to build.
string(REPLACE "\"@DATE@\" " "\"\" " page "${page}")
readme_keys_restore(page)
file(WRITE "${OUTPUT}" "${page}")
