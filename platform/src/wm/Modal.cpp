/*
 * Keeps the current modal window in one global that ModalScope sets.
 */
#include "wm/Modal.h"

namespace platform {

namespace {

HWND g_modal = nullptr;

}  // namespace

ModalScope::ModalScope(HWND modal) : modal_(g_modal, modal) {}

HWND CurrentModalWindow() { return g_modal; }

}  // namespace platform
