// Linked into every test executable. ctest's discovered tests lose all but the first
// variable of a suite's ENVIRONMENT list, so the defaults the suites rely on are set here,
// before main, without overriding what the caller already set.
#include <cstdlib>

namespace {

struct DefaultTestEnvironment {
  DefaultTestEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("DR_SOURCE_DIR", DR_TEST_SOURCE_DIR, 0);
    setenv("DR_BINARY_DIR", DR_TEST_BINARY_DIR, 0);
    // The neutral locale whatever the machine's: a fresh data folder takes the interface
    // language from it, and the language sets the pace of the boss dialogues (their lines
    // are typed out), so the autoplayer's committed traces hold only in the game's own
    // Chinese. Tests that want English choose it in the settings store.
    setenv("LC_ALL", "C.UTF-8", 1);
  }
};

const DefaultTestEnvironment kDefaultTestEnvironment;

}  // namespace

#if DR_TEST_GL_SUITE
// The system GL driver's allocations outlive the driver (it is unloaded before the leak
// checker runs, so no suppression can name it): GL suites keep every other check.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "detect_leaks=0:abort_on_error=1"; }
#endif
