# Helpers that declare the project's targets in one consistent way.

# Adds every folder below ROOT (ROOT included) that has a CMakeLists.txt, in path order.
function(kq_add_folders_below root)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS LIST_DIRECTORIES false
         RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${root}/*CMakeLists.txt)
    list(SORT lists)
    foreach(list_file IN LISTS lists)
        get_filename_component(name ${list_file} NAME)
        if(NOT name STREQUAL "CMakeLists.txt")
            continue()
        endif()
        get_filename_component(dir ${list_file} DIRECTORY)
        add_subdirectory(${dir})
    endforeach()
endfunction()

# kq_library(NAME SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [INCLUDE_ROOTS ...])
# A static library with the project's warnings. INCLUDE_ROOTS are added as public include
# directories (relative to the repository root).
function(kq_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDE_ROOTS" ${ARGN})
    if(NOT ARG_SOURCES)
        # A folder that holds only headers so far.
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS} ${ARG_PRIVATE_LIBS})
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        return()
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${KQ_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    foreach(root IN LISTS ARG_INCLUDE_ROOTS)
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/${root})
    endforeach()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# kq_executable(NAME SOURCES ... [LIBS ...])
function(kq_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${KQ_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# kq_test(NAME SOURCES ... [LIBS ...] [TIMEOUT seconds] [SERIAL])
# A GoogleTest executable whose tests are registered one by one with CTest. Tests run with
# the source tree in KQ_SOURCE_DIR, a private scratch folder in KQ_TEST_TMP and SDL's dummy
# video and audio drivers, so they never need a display or a sound card (see TestEnvironment.cpp).
function(kq_test name)
    cmake_parse_arguments(ARG "SERIAL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    # tests/support/TestEnvironment.cpp sets the test environment inside the binary: the
    # ENVIRONMENT property of discovered tests cannot carry a list of variables.
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
    target_compile_options(${name} PRIVATE ${KQ_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE KQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                               KQ_BINARY_DIR="${PROJECT_BINARY_DIR}" KQ_TEST_NAME="${name}")
    set(props TIMEOUT ${ARG_TIMEOUT})
    if(ARG_SERIAL)
        list(APPEND props RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ${props})
endfunction()

# kq_benchmark(NAME SOURCES ... [LIBS ...]): a Google Benchmark executable (never run by ctest).
function(kq_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${KQ_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    target_compile_definitions(${name} PRIVATE KQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# kq_fuzzer(NAME SOURCES ... [LIBS ...] [RUNS n]): a libFuzzer target, run by ctest for a fixed
# number of inputs (sanitizer build with clang only). Seeds come from fuzz/corpus/NAME if present.
function(kq_fuzzer name)
    cmake_parse_arguments(ARG "" "RUNS" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_RUNS)
        set(ARG_RUNS 20000)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${KQ_WARNINGS} -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    # libFuzzer writes new inputs into the first folder it is given: a scratch folder in the
    # build tree, so the committed seeds stay as they are.
    set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
    file(MAKE_DIRECTORY ${scratch})
    set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    set(args -runs=${ARG_RUNS} -seed=1 -max_len=20000 ${scratch})
    if(EXISTS ${corpus})
        list(APPEND args ${corpus})
    endif()
    add_test(NAME fuzz.${name} COMMAND ${name} ${args})
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 600)
endfunction()
