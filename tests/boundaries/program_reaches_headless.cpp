// Must not compile: the headless presenter and its driving functions are for tests,
// benchmarks and fuzzers; the program never links them.
#include "main_window/Unit1.h"
#include "platform/Headless.h"
