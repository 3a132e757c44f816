# One place for the language level, warnings and sanitizers; every target links palisar_common.
add_library(palisar_common INTERFACE)
target_compile_features(palisar_common INTERFACE cxx_std_20)
target_compile_options(palisar_common INTERFACE -Wall -Wextra -Wpedantic)
if(PALISAR_WERROR)
    target_compile_options(palisar_common INTERFACE -Werror)
endif()

# PALISAR_SANITIZE: "" (none), "address" (ASan + UBSan), "thread" (TSan) or "fuzzer" (clang
# only: ASan + UBSan with libFuzzer's coverage, for the fuzz tree; the fuzz targets add
# libFuzzer itself when they link).
set(PALISAR_SANITIZE "" CACHE STRING "Sanitizer build: address, thread or fuzzer")
if(PALISAR_SANITIZE STREQUAL "address")
    set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(PALISAR_SANITIZE STREQUAL "thread")
    set(_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(PALISAR_SANITIZE STREQUAL "fuzzer")
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "PALISAR_SANITIZE=fuzzer needs clang (the fuzz preset uses clang-14)")
    endif()
    set(_san -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
elseif(NOT PALISAR_SANITIZE STREQUAL "")
    message(FATAL_ERROR "PALISAR_SANITIZE must be empty, address, thread or fuzzer")
endif()
if(_san)
    target_compile_options(palisar_common INTERFACE ${_san})
    target_link_options(palisar_common INTERFACE ${_san})
endif()

# Helper for tests: one GoogleTest executable per folder, discovered by ctest.
include(GoogleTest)
function(palisar_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main palisar_common)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
endfunction()
