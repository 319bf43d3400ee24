// The message functions of WinUser.h.  TranslateMessage has nothing to do: the window
// system posts WM_CHAR (from the text the key produced) right behind WM_KEYDOWN.

#include "platform/WinUser.h"
#include "wm/WindowManager.h"

using platform::Wm;

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return Wm().Send(hwnd, msg, wParam, lParam); }

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null hwnd is allowed and queues a message bound to no window; a stale handle fails here
  // before anything is queued.
  if (hwnd && !Wm().Find(hwnd)) return FALSE;
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = Wm().Now();
  m.pt = Wm().Input().CursorPos();
  Wm().Queue().Post(m);
  return TRUE;
}

void PostQuitMessage(int exitCode) { Wm().Queue().PostQuit(exitCode); }

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  return Wm().Loop().Get(msg, hwnd, filterMin, filterMax) ? TRUE : FALSE;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  return Wm().Loop().Peek(msg, hwnd, filterMin, filterMax, removeFlags) ? TRUE : FALSE;
}

BOOL WaitMessage() {
  Wm().Loop().Wait();
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A timer set with a callback carries it in lParam; the callback then runs in place of the
  // window procedure.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    // The window may have gone while the message was queued, so the callback is skipped. A timer
    // with no window still fires.
    if (msg->hwnd && !Wm().Find(msg->hwnd)) return 0;
    proc(msg->hwnd, WM_TIMER, static_cast<UINT_PTR>(msg->wParam), Wm().Now());
    return 0;
  }
  if (!msg->hwnd || !Wm().Find(msg->hwnd)) return 0;
  return Wm().Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() { return Wm().Loop().LastMessageTime(); }

// The same clock stamps posted messages and is handed to SetTimer, so these values can be
// compared.
DWORD GetTickCount() { return Wm().Now(); }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  // FindLive refuses a window already being destroyed, so it gains no new timers. KillTimer uses
  // Find instead, which lets a WM_DESTROY handler still stop the ones it has.
  if (hwnd && !Wm().FindLive(hwnd)) return 0;
  return Wm().Queue().SetTimer(hwnd, id, elapseMs, proc, Wm().Now());
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  if (hwnd && !Wm().Find(hwnd)) return FALSE;
  return Wm().Queue().KillTimer(hwnd, id) ? TRUE : FALSE;
}

void NotifyWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG_PTR idChild) {
  Wm().NotifyEvent(event, hwnd, idObject, idChild);
}
