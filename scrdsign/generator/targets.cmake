# The target languages' one table, targets.txt, read when the build is
# configured (and again whenever the table changes). Sets, for the whole
# build:
#   ZENTRELLO_TEMPLATES       the templates' names, in the order of the run
#   ZENTRELLO_TEMPLATE_FILES  the same files in templates/, full paths
#   ZENTRELLO_TARGETS_JS      a JavaScript module of the rows for the browser
#                             page: export const TARGETS = [{name, output,
#                             shown, language, fields}, ...], in the order of
#                             the run
# and writes targets_table.h, the rows of targets.h's kTargets, into
# ZENTRELLO_TARGETS_DIR. Each generated file is rewritten only when its
# content changes, so nothing rebuilds after a configure that changed nothing.
set(table ${CMAKE_CURRENT_LIST_DIR}/targets.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
set(ZENTRELLO_TARGETS_DIR ${CMAKE_BINARY_DIR}/targets)

set(ZENTRELLO_TEMPLATES "")
set(ZENTRELLO_TEMPLATE_FILES "")
set(cpp_rows "")
set(js_rows "")
file(STRINGS ${table} lines)
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
        continue()
    endif()
    string(REGEX MATCHALL "[^ \t]+" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL 5)
        message(FATAL_ERROR "${table}: a row needs five columns: \"${line}\"")
    endif()
    list(GET fields 0 template)
    list(GET fields 1 output)
    list(GET fields 2 shown)
    list(GET fields 3 language)
    list(GET fields 4 rule)
    if(NOT rule MATCHES "^(C|Pascal|Verbatim)$")
        message(FATAL_ERROR "${table}: \"${rule}\" is not C, Pascal or Verbatim")
    endif()
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/templates/${template})
        message(FATAL_ERROR "${table}: templates/${template} does not exist")
    endif()
    list(APPEND ZENTRELLO_TEMPLATES ${template})
    list(APPEND ZENTRELLO_TEMPLATE_FILES ${PROJECT_SOURCE_DIR}/templates/${template})
    string(APPEND cpp_rows "    {\"${template}\", \"${output}\", \"${shown}\", Language::${rule}},\n")
    string(APPEND js_rows
           "  { name: \"${template}\", output: \"${output}\", shown: \"${shown}\", "
           "language: \"${language}\", fields: \"${rule}\" },\n")
endforeach()

# write_if_changed(FILE TEXT): FILE holds TEXT afterwards, untouched if it did.
function(zentrello_write_if_changed file text)
    file(WRITE ${file}.new "${text}")
    configure_file(${file}.new ${file} COPYONLY)
    file(REMOVE ${file}.new)
endfunction()

zentrello_write_if_changed(${ZENTRELLO_TARGETS_DIR}/targets_table.h
    "// Made by the build from scrdsign/generator/targets.txt: the rows of kTargets.\n${cpp_rows}")
set(ZENTRELLO_TARGETS_JS ${ZENTRELLO_TARGETS_DIR}/targets.js)
zentrello_write_if_changed(${ZENTRELLO_TARGETS_JS}
    "// Made by the build from scrdsign/generator/targets.txt: the programs a run\n// writes, in its order: the template, the output, the output's name in the\n// completion message, the language's name and how its text fields are written.\nexport const TARGETS = [\n${js_rows}];\n")
