# Compiles each source with clang's thread-safety analysis, warnings as errors, so the
# filter's lock order and its guarded fields are checked by the compiler.
#   -DCLANG=<clang++> -DSOURCES=<a|b> -DINCLUDES=<dirs> -DSYSTEM_INCLUDES=<dirs>
#   -DDEFINITIONS=<defs> [-DEXPECT_FAILURE=ON]
# Lists arrive joined with '|' (a ';' would split the test's command line).
foreach(var SOURCES INCLUDES SYSTEM_INCLUDES DEFINITIONS)
    string(REPLACE "|" ";" ${var} "${${var}}")
endforeach()
set(flags -std=c++20 -fsyntax-only -Wthread-safety -Wthread-safety-beta -Werror)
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
set(failed "")
foreach(source ${SOURCES})
    execute_process(COMMAND ${CLANG} ${flags} ${source}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        list(APPEND failed ${source})
        message("${err}")
    endif()
endforeach()
if(EXPECT_FAILURE)
    # Every function of the source breaks the order once: each must be reported.
    set(reported 0)
    foreach(source ${SOURCES})
        execute_process(COMMAND ${CLANG} ${flags} -Wno-error ${source}
            RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
        string(REGEX MATCHALL "must be acquired before" hits "${err}")
        list(LENGTH hits count)
        math(EXPR reported "${reported} + ${count}")
    endforeach()
    if(NOT reported EQUAL EXPECTED_REPORTS)
        message(FATAL_ERROR "expected ${EXPECTED_REPORTS} lock-order reports, got ${reported}")
    endif()
    message("rejected as expected: ${reported} reports")
elseif(NOT failed STREQUAL "")
    message(FATAL_ERROR "thread-safety analysis failed for: ${failed}")
endif()
