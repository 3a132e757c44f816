# Script behind palisar_add_thread_safety_check (ThreadSafetyCheck.cmake): compiles each
# source with clang's thread-safety analysis, warnings as errors.
#   -DCLANG=<clang++> -DSOURCES=<a|b> -DINCLUDES=<dirs> -DSYSTEM_INCLUDES=<dirs>
#   -DDEFINITIONS=<defs> [-DEXPECTED_REPORTS=<n> -DPATTERN=<text>]
# With EXPECTED_REPORTS the sources are deliberately wrong: the analysis must report PATTERN
# exactly that many times. Lists arrive joined with '|' (a ';' would split the test's
# command line).
foreach(var SOURCES INCLUDES SYSTEM_INCLUDES DEFINITIONS)
    string(REPLACE "|" ";" ${var} "${${var}}")
endforeach()
# -fPIC: Qt's headers insist on position-independent code, as the real build uses.
set(flags -std=c++20 -fsyntax-only -fPIC -Wthread-safety -Wthread-safety-beta -Werror)
foreach(dir ${INCLUDES})
    list(APPEND flags "-I${dir}")
endforeach()
# Other layers' headers are checked by their own builds, not by this analysis.
foreach(dir ${SYSTEM_INCLUDES})
    list(APPEND flags -isystem "${dir}")
endforeach()
foreach(def ${DEFINITIONS})
    list(APPEND flags "-D${def}")
endforeach()
if(DEFINED EXPECTED_REPORTS)
    # Every function of the sources breaks the rule once: each must be reported.
    set(reported 0)
    foreach(source ${SOURCES})
        execute_process(COMMAND ${CLANG} ${flags} -Wno-error ${source}
            RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
        string(REGEX MATCHALL "${PATTERN}" hits "${err}")
        list(LENGTH hits count)
        math(EXPR reported "${reported} + ${count}")
    endforeach()
    if(NOT reported EQUAL EXPECTED_REPORTS)
        message(FATAL_ERROR "expected ${EXPECTED_REPORTS} reports of '${PATTERN}', got ${reported}")
    endif()
    message("rejected as expected: ${reported} reports")
    return()
endif()
set(failed "")
foreach(source ${SOURCES})
    execute_process(COMMAND ${CLANG} ${flags} ${source}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        list(APPEND failed ${source})
        message("${err}")
    endif()
endforeach()
if(NOT failed STREQUAL "")
    message(FATAL_ERROR "thread-safety analysis failed for: ${failed}")
endif()
