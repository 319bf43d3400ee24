#include "wm/Modal.h"

namespace platform {

namespace {

HWND g_modal = nullptr;

}  // namespace

ModalScope::ModalScope(HWND modal) : previous_(g_modal) { g_modal = modal; }

ModalScope::~ModalScope() { g_modal = previous_; }

HWND CurrentModalWindow() { return g_modal; }

}  // namespace platform
