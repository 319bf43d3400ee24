// The window functions of WinUser.h: classes, creation, the tree, geometry, text and
// per-window data.

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "base/RectMath.h"
#include "base/TextBuffer.h"
#include "wm/WindowManager.h"

using platform::SurfaceState;
using platform::Window;
using platform::Wm;

namespace {

const HINSTANCE kInstance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));

// A name below 0x10000 is an integer rather than a string and must not be read through: 5 becomes
// the key "#5", which the string "#5" gives too. Strings are lowercased, so "Icon" and "ICON"
// share one entry.
std::wstring PropKey(LPCWSTR name) {
  if (reinterpret_cast<std::uintptr_t>(name) < 0x10000)
    return L"#" + std::to_wstring(reinterpret_cast<std::uintptr_t>(name));
  std::wstring key;
  for (; *name; ++name) key += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(*name)));
  return key;
}

}  // namespace

ATOM RegisterClassW(const WNDCLASSW* wc) { return wc ? Wm().RegisterClass(*wc) : 0; }

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) { return Wm().UnregisterClass(className); }

BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, WNDCLASSW* wc) {
  auto c = Wm().FindClass(className);
  if (!c || !wc) return FALSE;
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  // Class extra bytes and the menu name are not kept at registration, so they read back as 0 and
  // null.
  wc->cbClsExtra = 0;
  wc->cbWndExtra = c->cbWndExtra;
  wc->hInstance = c->instance;
  wc->hIcon = c->icon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  wc->lpszMenuName = nullptr;
  // This pointer borrows the string of the class record. It lasts only while the class stays
  // registered or something, such as a window, still shares the record.
  wc->lpszClassName = c->name.c_str();
  return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount) {
  Window* w = Wm().Find(hwnd);
  if (!w || maxCount <= 0) return 0;
  return static_cast<int>(platform::CopyToBuffer(w->windowClass->name, buffer, static_cast<std::size_t>(maxCount)));
}

UINT RealGetWindowClassW(HWND hwnd, LPWSTR buffer, UINT maxCount) {
  Window* w = Wm().Find(hwnd);
  if (!w) return 0;
  // A superclassed window answers with the system class beneath it here, while GetClassNameW gives
  // the name it was created with.
  const std::wstring& name = (w->realClass ? w->realClass : w->windowClass)->name;
  return static_cast<UINT>(platform::CopyToBuffer(name, buffer, maxCount));
}

// The name is ignored; each query gets the same instance.
HINSTANCE GetModuleHandleW(LPCWSTR) { return kInstance; }

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, void* menu, HINSTANCE instance, LPVOID param) {
  return Wm().Create(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

BOOL DestroyWindow(HWND hwnd) { return Wm().Destroy(hwnd); }

BOOL IsWindow(HWND hwnd) { return Wm().Find(hwnd) != nullptr; }

BOOL IsWindowVisible(HWND hwnd) { return Wm().IsVisible(hwnd); }

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Wm().Find(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  platform::WindowManager& wm = Wm();
  Window* w = wm.Find(hwnd);
  if (!w) return FALSE;
  const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  // No change means no messages. Enabling an enabled window compares true with true and returns
  // FALSE, its earlier disabled state.
  if ((enable != FALSE) == !wasDisabled) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    // A disabled window may not keep focus or capture, neither itself nor through a descendant.
    // The style bit is already set, so code that runs during the change sees the window as
    // disabled.
    const HWND f = wm.Focus().Focus();
    if (f && (f == hwnd || wm.IsDescendant(hwnd, f))) wm.Focus().SetFocus(nullptr);
    const HWND c = wm.Focus().Capture();
    if (c && (c == hwnd || wm.IsDescendant(hwnd, c))) wm.Focus().ReleaseCapture();
  }
  // Only the handle is used from here on, as the focus change may have run handlers that destroyed
  // the window; Send returns 0 for a stale handle.
  wm.Send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  wm.NotifyEvent(EVENT_OBJECT_STATECHANGE, hwnd);
  return wasDisabled;
}

BOOL ShowWindow(HWND hwnd, int cmdShow) { return Wm().Show(hwnd, cmdShow); }

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  platform::WindowManager& wm = Wm();
  if (!wm.Find(hwnd)) return FALSE;
  if (!wm.SetPos(hwnd, insertAfter, x, y, cx, cy, flags)) return FALSE;
  // SetPos sends messages, so the window is looked up again. Activation happens here and not in
  // SetPos, and just for a top-level window shown without SWP_NOACTIVATE.
  Window* w = wm.Find(hwnd);
  if (w && !w->IsChild() && (flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE)) wm.Focus().SetActive(hwnd);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!Wm().Find(hwnd) || !rect) return FALSE;
  *rect = Wm().ScreenRect(hwnd);
  return TRUE;
}

// The result is in the window's own client coordinates, so left and top are 0: a client area of
// {110, 130, 410, 330} gives {0, 0, 300, 200}.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = Wm().Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, platform::Width(w->client), platform::Height(w->client)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  if (!Wm().Find(hwnd) || !point) return FALSE;
  const POINT o = Wm().ClientOrigin(hwnd);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  if (!Wm().Find(hwnd) || !point) return FALSE;
  const POINT o = Wm().ClientOrigin(hwnd);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  platform::WindowManager& wm = Wm();
  if ((from && !wm.Find(from)) || (to && !wm.Find(to))) return 0;
  // A null window stands for the screen, with origin (0, 0). Mapping from an origin of (100, 50)
  // to one of (30, 20) gives dx 70 and dy 30, so the point (5, 5) becomes (75, 35).
  const POINT a = from ? wm.ClientOrigin(from) : POINT{};
  const POINT b = to ? wm.ClientOrigin(to) : POINT{};
  const int dx = a.x - b.x;
  const int dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // The offset is packed with dx in the low word and dy in the high word, each cut to 16 bits. A
  // result of 0 can mean a bad handle or simply no offset.
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

HWND GetParent(HWND hwnd) {
  Window* w = Wm().Find(hwnd);
  if (!w) return nullptr;
  if (w->IsChild()) return w->parent;
  // An owned window without WS_POPUP reports no parent here; GetWindow with GW_OWNER still finds
  // its owner.
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND child, HWND newParent) { return Wm().SetParent(child, newParent); }

HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = Wm().Find(hwnd);
  if (!w) return nullptr;
  if (flags == GA_PARENT) return w->IsChild() ? w->parent : nullptr;
  if (flags == GA_ROOT) return Wm().Root(hwnd);
  HWND root = Wm().Root(hwnd);
  // Flags other than GA_PARENT and GA_ROOT end here. The loop climbs from owner to owner until one
  // is null or gone: for a dialog owned by A, which is owned by B, the answer is B.
  for (Window* o = Wm().Find(root); o && Wm().Find(o->owner); o = Wm().Find(o->owner)) root = o->owner;
  return root;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  platform::WindowManager& wm = Wm();
  Window* w = wm.Find(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (cmd == GW_OWNER) return w->IsChild() ? nullptr : w->owner;
  // Both lists run from topmost to bottommost, so GW_HWNDNEXT goes down the z-order. In {A, B, C},
  // B has C as next and A as previous.
  const std::vector<HWND> siblings = w->IsChild() ? wm.Find(w->parent)->children : wm.TopLevels();
  if (siblings.empty()) return nullptr;
  const auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (cmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.end() || it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

// The descent follows WS_CHILD links alone, so a popup is not a child of its owner, and a window
// is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) { return Wm().Find(parent) && Wm().IsDescendant(parent, hwnd); }

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!Wm().Find(hwnd)) return FALSE;
  // The text travels as a message so that the window procedure decides what to do with it. Null is
  // sent as an empty string.
  return Wm().Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount) {
  if (!Wm().Find(hwnd) || !buffer || maxCount <= 0) return 0;
  // The buffer is ended first, so a procedure that ignores WM_GETTEXT leaves an empty string and
  // not stray memory.
  buffer[0] = L'\0';
  return static_cast<int>(Wm().Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) {
  if (!Wm().Find(hwnd)) return 0;
  return static_cast<int>(Wm().Send(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Child windows, and windows that have no surface yet, count as neither minimized nor maximized.
BOOL IsIconic(HWND hwnd) { return Wm().StateOf(hwnd) == SurfaceState::Minimized ? TRUE : FALSE; }

BOOL IsZoomed(HWND hwnd) { return Wm().StateOf(hwnd) == SurfaceState::Maximized ? TRUE : FALSE; }

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  Window* w = Wm().Find(hwnd);
  if (!w) return 0;
  if (index >= 0) {
    const auto at = static_cast<std::size_t>(index);
    // A non-negative index is a byte offset, and the whole value must fit. With 16 extra bytes and
    // an 8-byte LONG_PTR, index 8 ends at 16 and passes, while 9 ends at 17 and reads as 0.
    if (at + sizeof(LONG_PTR) > w->extra.size()) return 0;
    LONG_PTR v = 0;
    // Copied bytewise because the offset need not be aligned for a LONG_PTR.
    std::memcpy(&v, w->extra.data() + at, sizeof v);
    return v;
  }
  switch (index) {
    // The cast through LONG makes a style with the top bit set, as WS_POPUP has, come back
    // negative where LONG_PTR is wider. Cast the result to DWORD before comparing it whole.
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_ID: return w->id;
    case GWLP_USERDATA: return w->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->IsChild() ? w->parent : w->owner);
    default: return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Wm().Find(hwnd);
  if (!w) return 0;
  // Read before the write, since the old value is the return value. A 0 can therefore be an old
  // value as well as a failure.
  const LONG_PTR old = GetWindowLongPtrW(hwnd, index);
  if (index >= 0) {
    const auto at = static_cast<std::size_t>(index);
    if (at + sizeof(LONG_PTR) > w->extra.size()) return 0;
    std::memcpy(w->extra.data() + at, &value, sizeof value);
    return old;
  }
  switch (index) {
    case GWL_STYLE:
      // As on the original: the frame is not recomputed until SWP_FRAMECHANGED or a resize.
      w->style = static_cast<DWORD>(value);
      break;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    case GWL_ID: w->id = value; break;
    case GWLP_USERDATA: w->userData = value; break;
    case GWLP_WNDPROC:
      // A null procedure is refused, as Send would then drop each message to the window.
      if (!value) return 0;
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    default: return 0;
  }
  return old;
}

LONG GetWindowLongW(HWND hwnd, int index) {
  Window* w = Wm().Find(hwnd);
  if (!w) return 0;
  if (index >= 0) {
    const auto at = static_cast<std::size_t>(index);
    // The check uses the smaller width, so with 8 extra bytes index 4 works here though
    // GetWindowLongPtrW refuses it on 64-bit.
    if (at + sizeof(LONG) > w->extra.size()) return 0;
    LONG v = 0;
    std::memcpy(&v, w->extra.data() + at, sizeof v);
    return v;
  }
  return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  Window* w = Wm().Find(hwnd);
  if (!w) return 0;
  if (index >= 0) {
    const auto at = static_cast<std::size_t>(index);
    if (at + sizeof(LONG) > w->extra.size()) return 0;
    LONG old = 0;
    std::memcpy(&old, w->extra.data() + at, sizeof old);
    std::memcpy(w->extra.data() + at, &value, sizeof value);
    return old;
  }
  if (index == GWLP_WNDPROC || index == GWLP_HINSTANCE) return 0;  // pointers do not fit
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

BOOL SetPropW(HWND hwnd, LPCWSTR name, void* data) {
  Window* w = Wm().Find(hwnd);
  if (!w || !name) return FALSE;
  // An entry of the same name is replaced. The map holds the bare pointer and frees nothing,
  // neither here nor with the window, so the data stays the caller's to release.
  w->props[PropKey(name)] = data;
  return TRUE;
}

void* GetPropW(HWND hwnd, LPCWSTR name) {
  Window* w = Wm().Find(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(PropKey(name));
  // Null can mean that there is no such entry or that null was stored.
  return it == w->props.end() ? nullptr : it->second;
}

void* RemovePropW(HWND hwnd, LPCWSTR name) {
  Window* w = Wm().Find(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(PropKey(name));
  if (it == w->props.end()) return nullptr;
  void* data = it->second;
  w->props.erase(it);
  return data;
}
