// Linked into every test binary: the environment every test relies on, set before main() runs.
// CTest cannot pass several variables through the discovered tests' ENVIRONMENT property (the
// list separators are lost on the way), and a test binary started by hand needs them as well.
// Variables already set (by the caller or CTest) are kept.

#include <cstdlib>

#ifndef KQ_TEST_NAME
#error "KQ_TEST_NAME must name the test binary"
#endif

namespace {

struct TestEnvironment {
    TestEnvironment()
    {
        ::setenv("KQ_SOURCE_DIR", KQ_SOURCE_DIR, 0);
        ::setenv("KQ_TEST_TMP", KQ_BINARY_DIR "/test-tmp/" KQ_TEST_NAME, 0);
        // No display and no sound card needed.
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
};

const TestEnvironment environment;

} // namespace
