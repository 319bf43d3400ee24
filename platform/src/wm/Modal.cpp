#include "wm/Modal.h"

namespace platform {

namespace {

HWND g_modal = nullptr;
// Kept apart, so that a menu opened over a message box leaves the box modal.
HWND g_blocking = nullptr;

}  // namespace

ModalScope::ModalScope(HWND modal, Input others)
    : modal_(g_modal, modal), blocking_(g_blocking, others == Input::Blocked ? modal : g_blocking) {}

HWND CurrentModalWindow() { return g_blocking; }

HWND CurrentModalLoop() { return g_modal; }

}  // namespace platform
