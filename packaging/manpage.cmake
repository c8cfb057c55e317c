# Writes the manual page: the template with its KEYS section made from the
# README's "## Keys" section, so that the keys are written down once.
# Each table row becomes a tagged paragraph (.TP, the key as its tag), every
# other line is text of a plain paragraph; `code` becomes bold.
# The programs and templates it names come from the target languages'
# table, given as lists in the order of its rows.
# Usage: cmake -DREADME=... -DTEMPLATE=... -DOUTPUT=... -DVERSION=...
#              -DDATADIR=... -DTEMPLATES=a,b -DOUTPUTS=a,b -DLANGUAGES=a,b
#              -P manpage.cmake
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

# roff_names(OUT NAMES JOIN): the names in italics, one line each, the
# last two joined by JOIN ("and", "or") and the others by commas, the last
# followed by a comma; with JOIN empty, all on one line split by commas, as
# a tag.
function(roff_names out names join)
    if(join STREQUAL "")
        string(REPLACE ";" " \", \" " joined "${names}")
        set(${out} ".IR ${joined}" PARENT_SCOPE)
        return()
    endif()
    list(LENGTH names count)
    math(EXPR before_last "${count} - 1")
    set(text "")
    set(i 0)
    foreach(name IN LISTS names)
        math(EXPR i "${i} + 1")
        if(i EQUAL count)
            string(APPEND text ".IR ${name} ,")
        elseif(i EQUAL before_last)
            string(APPEND text ".I ${name}\n${join}\n")
        else()
            string(APPEND text ".IR ${name} ,\n")
        endif()
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The lists come separated by commas, which a build command passes as they are.
foreach(list TEMPLATES OUTPUTS LANGUAGES)
    string(REPLACE "," ";" ${list} "${${list}}")
endforeach()

# "Menu.c (C) and Menu.pas (Pascal)": each program and its language.
set(programs "")
list(LENGTH OUTPUTS count)
math(EXPR before_last "${count} - 1")
foreach(i RANGE 1 ${count})
    math(EXPR at "${i} - 1")
    list(GET OUTPUTS ${at} name)
    list(GET LANGUAGES ${at} language)
    if(i EQUAL count)
        string(APPEND programs ".I ${name}\n(${language})")
    elseif(i EQUAL before_last)
        string(APPEND programs ".I ${name}\n(${language}) and\n")
    else()
        string(APPEND programs ".I ${name}\n(${language}),\n")
    endif()
endforeach()
set(backups "")
foreach(name IN LISTS OUTPUTS)
    list(APPEND backups ${name}.bak)
endforeach()
roff_names(templates_tag "${TEMPLATES}" "")
roff_names(outputs_tag "${OUTPUTS}" "")
roff_names(backups_tag "${backups}" "")
roff_names(outputs_and "${OUTPUTS}" "and")
roff_names(outputs_or "${OUTPUTS}" "or")

file(READ "${TEMPLATE}" page)
string(REPLACE "@PROGRAMS@" "${programs}" page "${page}")
string(REPLACE "@TEMPLATES@" "${templates_tag}" page "${page}")
string(REPLACE "@OUTPUTS@" "${outputs_tag}" page "${page}")
string(REPLACE "@BACKUPS@" "${backups_tag}" page "${page}")
string(REPLACE "@OUTPUTS_AND@" "${outputs_and}" page "${page}")
string(REPLACE "@OUTPUTS_OR@" "${outputs_or}" page "${page}")
string(REPLACE "@KEYS@" "${roff}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@DATADIR@" "${DATADIR}" page "${page}")
# The date of the README's last change would need git; the page carries the
# version instead, and no date that would differ from build to build.
string(REPLACE "\"@DATE@\" " "\"\" " page "${page}")
readme_keys_restore(page)
file(WRITE "${OUTPUT}" "${page}")
