# Checks: tests that run a program or a driver script and report in the
# lines of tests/e2e/support/report.py (Python) or tests/support/report.h
# (C++): exit code 0 passed, 1 failed, 77 could not run here (a tool
# missing), which CTest shows as skipped. Every such test is made here.

# The drivers' Python. Debian's selenium belongs to Debian's Python,
# whatever comes first on PATH.
set(ZENTRELLO_PYTHON /usr/bin/python3 CACHE INTERNAL "The Python of the check drivers")

# In a sanitizer build every test, and every program a check starts, counts
# only the leaks of the project's own code (tests/sanitizers/lsan.supp).
if(ZENTRELLO_SANITIZE)
    set(ZENTRELLO_SANITIZER_ENV
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp")
else()
    set(ZENTRELLO_SANITIZER_ENV "")
endif()

# zentrello_check(NAME LABELS label... TIMEOUT seconds [DEPENDS test...]
#                 COMMAND program arg... | PYTHON script arg...)
function(zentrello_check name)
    cmake_parse_arguments(PARSE_ARGV 1 check "" "TIMEOUT" "LABELS;DEPENDS;COMMAND;PYTHON")
    if(check_PYTHON)
        set(command ${ZENTRELLO_PYTHON} ${check_PYTHON})
    elseif(check_COMMAND)
        set(command ${check_COMMAND})
    else()
        message(FATAL_ERROR "zentrello_check(${name}): COMMAND or PYTHON is missing")
    endif()
    if(NOT check_LABELS OR NOT check_TIMEOUT)
        message(FATAL_ERROR "zentrello_check(${name}): LABELS and TIMEOUT are needed")
    endif()
    add_test(NAME ${name} COMMAND ${command})
    # The Python checks read the build's table of targets (job.py).
    set(environment ZENTRELLO_TARGETS_TABLE=${ZENTRELLO_TARGETS_TABLE} ${ZENTRELLO_SANITIZER_ENV})
    set_tests_properties(${name} PROPERTIES LABELS "${check_LABELS}" TIMEOUT ${check_TIMEOUT}
                         SKIP_RETURN_CODE 77 ENVIRONMENT "${environment}")
    if(check_DEPENDS)
        set_tests_properties(${name} PROPERTIES DEPENDS "${check_DEPENDS}")
    endif()
endfunction()

# zentrello_check_cases(DRIVER PREFIX LABELS label... TIMEOUT seconds
#                       [MEASURE_TIMEOUT seconds] [ARGS arg...]): a check
# PREFIX_CASE of the Python DRIVER for each case that the driver names in
# its one line "CASES = [...]", run as DRIVER CASE ARG...; a case also named
# in its line "MEASURES = [...]" is a measurement: it prints figures and
# runs alone (label measure), within MEASURE_TIMEOUT when that is given. So
# the cases are written once, in the driver.
function(zentrello_check_cases driver prefix)
    cmake_parse_arguments(PARSE_ARGV 2 cases "" "TIMEOUT;MEASURE_TIMEOUT" "LABELS;ARGS")
    get_filename_component(path ${driver} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} listed REGEX "^CASES = \\[")
    file(STRINGS ${path} measured REGEX "^MEASURES = \\[")
    string(REGEX MATCHALL "\"[^\"]+\"" names "${listed}")
    string(REGEX MATCHALL "\"[^\"]+\"" measures "${measured}")
    if(NOT names)
        message(FATAL_ERROR "${driver} has no line CASES = [\"...\", ...]")
    endif()
    if(NOT cases_MEASURE_TIMEOUT)
        set(cases_MEASURE_TIMEOUT ${cases_TIMEOUT})
    endif()
    foreach(quoted ${names})
        string(REPLACE "\"" "" case ${quoted})
        if(quoted IN_LIST measures)
            zentrello_check(${prefix}_${case} LABELS ${cases_LABELS} measure
                            TIMEOUT ${cases_MEASURE_TIMEOUT} PYTHON ${path} ${case} ${cases_ARGS})
        else()
            zentrello_check(${prefix}_${case} LABELS ${cases_LABELS} TIMEOUT ${cases_TIMEOUT}
                            PYTHON ${path} ${case} ${cases_ARGS})
        endif()
    endforeach()
endfunction()
