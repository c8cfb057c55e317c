# The target languages' one table, ZENTRELLO_TARGETS_TABLE (targets.txt
# beside this file unless a build names another, as the check of a table of
# four rows does), read when the build is configured (and again whenever
# the table changes). A row's template is taken from the table's own folder
# when it is there, otherwise from templates/. Sets, for the whole build:
#   ZENTRELLO_TEMPLATES       the templates' names, in the order of the run
#   ZENTRELLO_TEMPLATE_FILES  the same files, full paths
#   ZENTRELLO_OUTPUTS         the programs' names, in the same order
#   ZENTRELLO_LANGUAGES       the languages' names, in the same order
#   ZENTRELLO_LANGUAGE_WORDS  the languages in words: "C and Pascal"
#   ZENTRELLO_OUTPUT_WORDS    the programs in words: "Menu.c and Menu.pas"
#   ZENTRELLO_TARGETS_JS      a JavaScript module of the rows for the browser
#                             page: export const TARGETS = [{name, output,
#                             shown, language, fields, build}, ...], in the
#                             order of the run
# and writes targets_table.h, the rows of targets.h's kTargets, into
# ZENTRELLO_TARGETS_DIR. Each generated file is rewritten only when its
# content changes, so nothing rebuilds after a configure that changed nothing.
set(ZENTRELLO_TARGETS_TABLE ${CMAKE_CURRENT_LIST_DIR}/targets.txt CACHE FILEPATH
    "The target languages' table: one row a program that a generation run writes")
get_filename_component(table ${ZENTRELLO_TARGETS_TABLE} ABSOLUTE)
if(NOT EXISTS ${table})
    message(FATAL_ERROR "ZENTRELLO_TARGETS_TABLE: ${table} does not exist")
endif()
get_filename_component(table_dir ${table} DIRECTORY)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
set(ZENTRELLO_TARGETS_DIR ${CMAKE_BINARY_DIR}/targets)

set(ZENTRELLO_TEMPLATES "")
set(ZENTRELLO_TEMPLATE_FILES "")
set(ZENTRELLO_OUTPUTS "")
set(ZENTRELLO_LANGUAGES "")
set(cpp_rows "")
set(js_rows "")
file(STRINGS ${table} lines)
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
        continue()
    endif()
    # Five names, then the build command, the rest of the row.
    if(NOT line MATCHES "^[ \t]*([^ \t]+)[ \t]+([^ \t]+)[ \t]+([^ \t]+)[ \t]+([^ \t]+)[ \t]+([^ \t]+)[ \t]+([^ \t].*)$")
        message(FATAL_ERROR "${table}: a row needs six columns: \"${line}\"")
    endif()
    set(fields ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5})
    string(STRIP "${CMAKE_MATCH_6}" build)
    if(build STREQUAL "-")
        set(build "")
    endif()
    if(build MATCHES "[\"\\]")
        message(FATAL_ERROR "${table}: a build command holds no quote or backslash: \"${build}\"")
    endif()
    list(GET fields 0 template)
    list(GET fields 1 output)
    list(GET fields 2 shown)
    list(GET fields 3 language)
    list(GET fields 4 rule)
    if(NOT rule MATCHES "^(C|Pascal|Verbatim)$")
        message(FATAL_ERROR "${table}: \"${rule}\" is not C, Pascal or Verbatim")
    endif()
    if(EXISTS ${table_dir}/${template})
        set(template_file ${table_dir}/${template})
    elseif(EXISTS ${PROJECT_SOURCE_DIR}/templates/${template})
        set(template_file ${PROJECT_SOURCE_DIR}/templates/${template})
    else()
        message(FATAL_ERROR "${table}: ${template} is neither beside the table nor in templates/")
    endif()
    list(APPEND ZENTRELLO_TEMPLATES ${template})
    list(APPEND ZENTRELLO_TEMPLATE_FILES ${template_file})
    list(APPEND ZENTRELLO_OUTPUTS ${output})
    list(APPEND ZENTRELLO_LANGUAGES ${language})
    string(APPEND cpp_rows "    {\"${template}\", \"${output}\", \"${shown}\", Language::${rule}},\n")
    string(APPEND js_rows
           "  { name: \"${template}\", output: \"${output}\", shown: \"${shown}\", "
           "language: \"${language}\", fields: \"${rule}\", build: \"${build}\" },\n")
endforeach()

# zentrello_words(OUT ITEMS): the items as a sentence lists them,
# "a, b and c".
function(zentrello_words out)
    set(items ${ARGN})
    list(LENGTH items count)
    if(count LESS 2)
        set(${out} "${items}" PARENT_SCOPE)
        return()
    endif()
    list(POP_BACK items last)
    string(REPLACE ";" ", " text "${items}")
    set(${out} "${text} and ${last}" PARENT_SCOPE)
endfunction()
zentrello_words(ZENTRELLO_LANGUAGE_WORDS ${ZENTRELLO_LANGUAGES})
zentrello_words(ZENTRELLO_OUTPUT_WORDS ${ZENTRELLO_OUTPUTS})

# write_if_changed(FILE TEXT): FILE holds TEXT afterwards, untouched if it did.
function(zentrello_write_if_changed file text)
    file(WRITE ${file}.new "${text}")
    configure_file(${file}.new ${file} COPYONLY)
    file(REMOVE ${file}.new)
endfunction()

zentrello_write_if_changed(${ZENTRELLO_TARGETS_DIR}/targets_table.h
    "// Made by the build from the target languages' table: the rows of kTargets.\n${cpp_rows}")
set(ZENTRELLO_TARGETS_JS ${ZENTRELLO_TARGETS_DIR}/targets.js)
zentrello_write_if_changed(${ZENTRELLO_TARGETS_JS}
    "// Made by the build from the target languages' table: the programs a run\n// writes, in its order: the template, the output, the output's name in the\n// completion message, the language's name, how its text fields are written\n// and the command that builds the output (\"\" for none).\nexport const TARGETS = [\n${js_rows}];\n")
