// The clipboard and the movable-memory functions of WinUser.h.

#include "platform/WinUser.h"
#include "wm/Clipboard.h"
#include "wm/WindowManager.h"

namespace {

// Memory and clipboard calls share this one object, so a block from GlobalAlloc is already known
// to it when SetClipboardData passes the handle on.
platform::Clipboard& Board() { return platform::Wm().Board(); }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return Board().Allocate(flags, bytes); }

LPVOID GlobalLock(HGLOBAL mem) { return Board().Lock(mem); }

BOOL GlobalUnlock(HGLOBAL mem) { return Board().Unlock(mem) ? TRUE : FALSE; }

SIZE_T GlobalSize(HGLOBAL mem) { return Board().Size(mem); }

// Follows the Win32 convention: null means the block was freed, and getting the handle back means
// failure.
HGLOBAL GlobalFree(HGLOBAL mem) { return Board().Free(mem) ? nullptr : mem; }

BOOL OpenClipboard(HWND owner) { return Board().Open(owner) ? TRUE : FALSE; }

BOOL CloseClipboard() { return Board().Close() ? TRUE : FALSE; }

BOOL EmptyClipboard() { return Board().Empty() ? TRUE : FALSE; }

HGLOBAL SetClipboardData(UINT format, HGLOBAL mem) { return Board().SetData(format, mem); }

HGLOBAL GetClipboardData(UINT format) { return Board().GetData(format); }

BOOL IsClipboardFormatAvailable(UINT format) { return Board().Available(format) ? TRUE : FALSE; }

HWND GetClipboardOwner() {
  const HWND owner = Board().Owner();
  // The owner may have been destroyed since it took the clipboard, so its handle is returned only
  // while the window is live.
  return platform::Wm().FindLive(owner) ? owner : nullptr;
}

// The opener counts only while the clipboard is open.
HWND GetOpenClipboardWindow() { return Board().IsOpen() ? Board().Opener() : nullptr; }
