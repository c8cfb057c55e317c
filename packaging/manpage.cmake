# Writes the manual page: the template with its KEYS section made from the
# README's "## Keys" section, so that the keys are written down once.
# Each table row becomes a tagged paragraph (.TP, the key as its tag), every
# other line is text of a plain paragraph; `code` becomes bold.
# Usage: cmake -DREADME=... -DTEMPLATE=... -DOUTPUT=... -DVERSION=...
#              -DDATADIR=... -P manpage.cmake
cmake_minimum_required(VERSION 3.16)
file(READ "${README}" readme)
# CMake lists split on semicolons and square brackets bind them: stand-ins
# keep both out of the way until the text is written.
string(REPLACE ";" "@SEMICOLON@" readme "${readme}")
string(REPLACE "[" "@OPEN@" readme "${readme}")
string(REPLACE "]" "@CLOSE@" readme "${readme}")
string(REGEX MATCH "\n## Keys\n(.*)" keys "${readme}")
if(NOT keys)
    message(FATAL_ERROR "${README} has no '## Keys' section")
endif()
set(keys "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n## .*" "" keys "${keys}")
string(REPLACE "\n" ";" lines "${keys}")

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
set(state none)  # none, text (inside a plain paragraph) or table
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*$")
        set(state none)
    elseif(line MATCHES "^\\|[- |:]*\\|$")
        # the line under a table's header
    elseif(line MATCHES "^\\|(.*)\\|(.*)\\|$")
        if(NOT state STREQUAL "table")
            set(state table)  # the first row is the header: the tags speak for themselves
        else()
            roff_text(tag "${CMAKE_MATCH_1}")
            roff_text(body "${CMAKE_MATCH_2}")
            string(APPEND roff ".TP\n${tag}\n${body}\n")
        endif()
    else()
        if(NOT state STREQUAL "text")
            string(APPEND roff ".PP\n")
            set(state text)
        endif()
        roff_text(text "${line}")
        string(APPEND roff "${text}\n")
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
string(REPLACE "@SEMICOLON@" ";" page "${page}")
string(REPLACE "@OPEN@" "[" page "${page}")
string(REPLACE "@CLOSE@" "]" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
