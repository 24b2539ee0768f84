# Third-party libraries, all from Debian 12 packages (tools/setup/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(AMRNB REQUIRED IMPORTED_TARGET opencore-amrnb)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(RapidJSON QUIET)
if(NOT TARGET RapidJSON AND NOT RapidJSON_FOUND)
    find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
endif()
add_library(kq_rapidjson INTERFACE)
target_compile_definitions(kq_rapidjson INTERFACE RAPIDJSON_HAS_STDSTRING=1)
if(RAPIDJSON_INCLUDE_DIR)
    target_include_directories(kq_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})
endif()
# See tools/setup/sanitize-ignore.txt: RapidJSON's own pointer arithmetic is not ours to check.
if(KQ_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(kq_rapidjson INTERFACE
                           -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/tools/setup/sanitize-ignore.txt)
endif()

if(KQ_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
if(KQ_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()

# The CJK font every text in the client is measured and drawn with.
set(KQ_DEFAULT_FONT "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc" CACHE FILEPATH "Default font file")
