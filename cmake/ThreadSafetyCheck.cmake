# The compiler checks the locking: clang's thread-safety analysis over a layer's sources,
# with that layer's include paths and definitions, run as a test. Annotations:
# platform/ThreadAnnotations.h and platform/Mutex.h.
#
#   palisar_add_thread_safety_check(<test name> TARGET <target> SOURCES <files...>
#       OWN_INCLUDES <dirs...> [EXPECTED_REPORTS <n> PATTERN <text>])
#
# Headers under OWN_INCLUDES are analysed with the sources; every other include folder is a
# system one here, left to its own layer's check. With EXPECTED_REPORTS the sources are
# deliberately wrong and the test passes only when the analysis reports PATTERN exactly n
# times, so the check is known to bite.
find_program(PALISAR_CLANGXX NAMES clang++-14 clang++)
if(NOT PALISAR_CLANGXX)
    message(WARNING "clang++ not found: the thread-safety and lock-order checks "
                    "(*_thread_safety_checked, *_lock_order_*) are left out. Install clang-14.")
endif()
set(PALISAR_THREAD_SAFETY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckThreadSafety.cmake)

function(palisar_add_thread_safety_check name)
    cmake_parse_arguments(C "" "TARGET;EXPECTED_REPORTS;PATTERN" "SOURCES;OWN_INCLUDES" ${ARGN})
    if(NOT PALISAR_CLANGXX)
        return()
    endif()
    set(includes "$<TARGET_PROPERTY:${C_TARGET},INCLUDE_DIRECTORIES>")
    # The compiler's own folders (/usr/include, which Qt's targets name) stay where the
    # compiler puts them: as -isystem they would break the C++ headers' #include_next.
    set(skip "")
    foreach(dir ${C_OWN_INCLUDES} ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
        string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" dir "${dir}")
        list(APPEND skip "${dir}")
    endforeach()
    list(JOIN skip "|" skip_regex)
    set(system_includes "$<JOIN:$<FILTER:${includes},EXCLUDE,^(${skip_regex})$>,|>")
    set(definitions "$<JOIN:$<TARGET_PROPERTY:${C_TARGET},COMPILE_DEFINITIONS>,|>")
    list(JOIN C_SOURCES "|" sources)
    list(JOIN C_OWN_INCLUDES "|" own_includes)
    set(expect "")
    if(DEFINED C_EXPECTED_REPORTS)
        set(expect "-DEXPECTED_REPORTS=${C_EXPECTED_REPORTS}" "-DPATTERN=${C_PATTERN}")
    endif()
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -DCLANG=${PALISAR_CLANGXX} "-DSOURCES=${sources}"
                "-DINCLUDES=${own_includes}" "-DSYSTEM_INCLUDES=${system_includes}"
                "-DDEFINITIONS=${definitions}" ${expect}
                -P ${PALISAR_THREAD_SAFETY_SCRIPT})
endfunction()
