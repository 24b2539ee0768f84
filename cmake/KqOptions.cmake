# Compiler flags shared by every target of the project.

set(KQ_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wcast-align
    -Wunused -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang spells the shadow warning differently.
    list(REMOVE_ITEM KQ_WARNINGS -Wshadow=local)
    list(APPEND KQ_WARNINGS -Wshadow-uncaptured-local)
endif()
if(KQ_WERROR)
    list(APPEND KQ_WARNINGS -Werror)
endif()

if(KQ_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # Third-party code the sanitizers leave alone, with the reasons: tools/setup/sanitize-ignore.txt.
        add_compile_options(-fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/tools/setup/sanitize-ignore.txt)
    endif()
endif()

# libFuzzer targets need clang; they are built in the sanitizer build only.
if(KQ_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(KQ_FUZZ ON)
    # Coverage feedback for the fuzzers from every library they link.
    add_compile_options(-fsanitize=fuzzer-no-link)
else()
    set(KQ_FUZZ OFF)
endif()
