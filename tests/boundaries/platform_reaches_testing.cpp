// Must not compile: the shipped window system records nothing for tests; what tests may
// see of it lives in the testing library, above it.
#include "wm/WindowManager.h"
#include "platform/Testing.h"
