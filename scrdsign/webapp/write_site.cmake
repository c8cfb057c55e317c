# Writes the site's index.html and sw.js, after every other file of the site
# is in place:
# - index.html: page/index.html with the site's page.css inlined in place
#   of its <link rel="stylesheet" href="page.css"> (a sheet of its own
#   would hold the first paint back by a whole round trip), the key list, made from the README's
#   Keys section (the one place where the keys are written down), in place
#   of its <!-- keys --> line, the programs of the target languages' table
#   in place of @OUTPUT_WORDS@ ("Menu.c and Menu.pas"), @OUTPUT_LANGUAGES@
#   ("Menu.c (C) and Menu.pas (Pascal)") and @OUTPUT_CODES@ (each name in
#   <code>), and the build's hash as its data-build;
# - sw.js: page/sw.js with the build's hash and the list of files to cache.
# The hash covers every file of the site, so any change to any of them
# gives a new hash, a new cache and a changed index.html.
# Usage: cmake -DSITE=... -DPAGE=... -DREADME=... -DKEYS_SCRIPT=...
#              -DFILES=a,b,... -DOUTPUTS=a,b,... -DLANGUAGES=a,b,...
#              -P write_site.cmake
cmake_minimum_required(VERSION 3.16)
include(${KEYS_SCRIPT})

# HTML text of one line of Markdown: &, < and > escaped, `code` marked.
function(html_text out text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(REGEX REPLACE "`([^`]*)`" "<code>\\1</code>" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The key list: a paragraph for each run of text lines, a definition list
# (key, what it does) for each table.
readme_keys("${README}" entries)
set(keys "")
set(open "")  # "p" or "dl" while one is open
foreach(entry IN LISTS entries)
    if(entry MATCHES "^row\\|([^|]*)\\|(.*)$")
        html_text(key "${CMAKE_MATCH_1}")
        html_text(what "${CMAKE_MATCH_2}")
        if(NOT open STREQUAL "dl")
            string(APPEND keys "  <dl>\n")
            set(open dl)
        endif()
        string(APPEND keys "    <dt>${key}</dt><dd>${what}</dd>\n")
    elseif(entry MATCHES "^text\\|(.*)$")
        html_text(text "${CMAKE_MATCH_1}")
        if(NOT open STREQUAL "p")
            string(APPEND keys "  <p>${text}")
            set(open p)
        else()
            string(APPEND keys " ${text}")
        endif()
    else()
        if(open STREQUAL "p")
            string(APPEND keys "</p>\n")
        elseif(open STREQUAL "dl")
            string(APPEND keys "  </dl>\n")
        endif()
        set(open "")
    endif()
endforeach()
string(REGEX REPLACE "^  " "" keys "${keys}")
string(REGEX REPLACE "\n$" "" keys "${keys}")
readme_keys_restore(keys)

file(READ "${PAGE}/index.html" index)
if(NOT index MATCHES "<!-- keys -->")
    message(FATAL_ERROR "${PAGE}/index.html has no <!-- keys --> line for the key list")
endif()
string(REPLACE "<!-- keys -->" "${keys}" index "${index}")

# The style, from the site's copy of page.css (a check that changes the
# site's copy and runs this again gets its change).
set(sheet_link "<link rel=\"stylesheet\" href=\"page.css\">")
string(FIND "${index}" "${sheet_link}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE}/index.html has no ${sheet_link} for the inlined style")
endif()
file(READ "${SITE}/page.css" sheet)
if(sheet MATCHES "</style")
    message(FATAL_ERROR "${SITE}/page.css holds </style, which would end the inlined style")
endif()
string(REGEX REPLACE "\n$" "" sheet "${sheet}")
string(REPLACE "${sheet_link}" "<style>\n${sheet}\n</style>" index "${index}")

# The table's programs in words: "a, b and c" of each form.
string(REPLACE "," ";" outputs "${OUTPUTS}")
string(REPLACE "," ";" languages "${LANGUAGES}")
list(LENGTH outputs count)
foreach(form words languages_words codes)
    set(${form} "")
endforeach()
set(i 0)
foreach(output IN LISTS outputs)
    list(GET languages ${i} language)
    math(EXPR i "${i} + 1")
    set(join "")
    if(i EQUAL count AND count GREATER 1)
        set(join " and ")
    elseif(i GREATER 1)
        set(join ", ")
    endif()
    string(APPEND words "${join}${output}")
    string(APPEND languages_words "${join}${output} (${language})")
    string(APPEND codes "${join}<code>${output}</code>")
endforeach()
string(REPLACE "@OUTPUT_WORDS@" "${words}" index "${index}")
string(REPLACE "@OUTPUT_LANGUAGES@" "${languages_words}" index "${index}")
string(REPLACE "@OUTPUT_CODES@" "${codes}" index "${index}")
file(READ "${PAGE}/sw.js" worker)

# The build's hash: of each file's name and contents, and of the two files
# written here before the hash goes in.
string(REPLACE "," ";" files "${FILES}")
set(sums "")
foreach(name IN LISTS files)
    if(NOT EXISTS "${SITE}/${name}")
        message(FATAL_ERROR "the site has no ${name}")
    endif()
    file(SHA256 "${SITE}/${name}" sum)
    string(APPEND sums "${name} ${sum}\n")
endforeach()
string(SHA256 sum "${index}")
string(APPEND sums "index.html ${sum}\n")
string(SHA256 sum "${worker}")
string(APPEND sums "sw.js ${sum}\n")
string(SHA256 build "${sums}")
string(SUBSTRING "${build}" 0 16 build)

string(REPLACE "@BUILD@" "${build}" index "${index}")
set(quoted "\"index.html\"")
foreach(name IN LISTS files)
    string(APPEND quoted ", \"${name}\"")
endforeach()
string(REPLACE "@BUILD@" "${build}" worker "${worker}")
string(REPLACE "/* @FILES@ */" "${quoted}" worker "${worker}")
file(WRITE "${SITE}/index.html" "${index}")
file(WRITE "${SITE}/sw.js" "${worker}")
