# The build targets behind the README's two commands: ./kqmj run and ./kqmj test install the
# missing packages (make among them) and then call these. Each target installs what is missing,
# configures and builds first.
#   make run    build, start kqmj-server in the background and the desktop window (tools/run-host.sh)
#   make test   build and run the whole suite twice: normally (gcc, warnings as errors) and
#               with AddressSanitizer + UndefinedBehaviorSanitizer (clang, fuzzers included)

JOBS ?= $(shell nproc)
SRC := $(CURDIR)
RUN_DIR := build/release
TEST_DIR := build/test
ASAN_DIR := build/asan
# ccache, when the machine has it, makes rebuilds in several work trees cheap; it is optional.
LAUNCHER := $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CMAKE_COMMON := -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON $(LAUNCHER)

.PHONY: run test deps build-run build-test build-asan test-normal test-asan clean

deps:
	@bash tools/setup/install-deps.sh

build-run: deps
	cmake -S . -B $(RUN_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DKQ_BUILD_TESTS=OFF -DKQ_BUILD_BENCH=OFF
	cmake --build $(RUN_DIR) -j $(JOBS)

run: build-run
	bash tools/run-host.sh $(RUN_DIR)

build-test: deps
	cmake -S . -B $(TEST_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKQ_WERROR=ON \
	    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
	cmake --build $(TEST_DIR) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DKQ_WERROR=ON -DKQ_SANITIZE=ON \
	    -DKQ_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(ASAN_DIR) -j $(JOBS)

test-normal: build-test
	cd $(TEST_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)

test-asan: build-asan
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    LSAN_OPTIONS=suppressions=$(SRC)/tools/setup/lsan.supp:print_suppressions=0 \
	    ctest --output-on-failure --no-tests=error -j $(JOBS)

test: test-normal test-asan
	@echo "all tests passed (normal and sanitizer builds)"

clean:
	rm -rf build
