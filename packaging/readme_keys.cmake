# Reads the README's "## Keys" section, the one place where the keys are
# written down, for the documents made from it (the manual page, the web
# page's key list). Included by their build scripts.
#
# readme_keys(README OUT) sets OUT to a list of entries, in order:
#   "text|LINE"        a line of a plain paragraph
#   "row|KEY|WHAT"     a row of a table (the header rows are left out)
#   "break"            the end of a paragraph or a table
# Semicolons and square brackets of the README are kept out of CMake's list
# handling as the stand-ins @SEMICOLON@, @OPEN@ and @CLOSE@, and a "|" inside
# a field as @BAR@; readme_keys_restore() puts them back in a finished text.
function(readme_keys readme out)
    file(READ "${readme}" text)
    string(REPLACE ";" "@SEMICOLON@" text "${text}")
    string(REPLACE "[" "@OPEN@" text "${text}")
    string(REPLACE "]" "@CLOSE@" text "${text}")
    string(REGEX MATCH "\n## Keys\n(.*)" keys "${text}")
    if(NOT keys)
        message(FATAL_ERROR "${readme} has no '## Keys' section")
    endif()
    set(keys "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "\n## .*" "" keys "${keys}")
    string(REPLACE "\n" ";" lines "${keys}")

    set(entries "")
    set(state none)  # none, text (inside a plain paragraph) or table
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*$")
            if(NOT state STREQUAL "none")
                list(APPEND entries break)
            endif()
            set(state none)
        elseif(line MATCHES "^\\|[- |:]*\\|$")
            # the line under a table's header
        elseif(line MATCHES "^\\|(.*)\\|(.*)\\|$")
            if(NOT state STREQUAL "table")
                set(state table)  # the first row is the header
            else()
                string(STRIP "${CMAKE_MATCH_1}" key)
                string(STRIP "${CMAKE_MATCH_2}" what)
                string(REPLACE "|" "@BAR@" key "${key}")
                string(REPLACE "|" "@BAR@" what "${what}")
                list(APPEND entries "row|${key}|${what}")
            endif()
        else()
            if(state STREQUAL "table")
                list(APPEND entries break)
            endif()
            set(state text)
            string(STRIP "${line}" line)
            string(REPLACE "|" "@BAR@" line "${line}")
            list(APPEND entries "text|${line}")
        endif()
    endforeach()
    if(NOT state STREQUAL "none")
        list(APPEND entries break)
    endif()
    set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# Puts the README's own characters back in a finished text.
function(readme_keys_restore var)
    set(text "${${var}}")
    string(REPLACE "@SEMICOLON@" ";" text "${text}")
    string(REPLACE "@OPEN@" "[" text "${text}")
    string(REPLACE "@CLOSE@" "]" text "${text}")
    string(REPLACE "@BAR@" "|" text "${text}")
    set(${var} "${text}" PARENT_SCOPE)
endfunction()
