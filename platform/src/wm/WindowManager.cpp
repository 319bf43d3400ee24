/*
 * Keeps the table of windows and takes each one through creation, moving, showing, reparenting and
 * destruction. A handle packs a slot index with a generation, and Find checks both. Send calls the
 * window procedure directly, and that procedure may destroy the window, so the methods look a
 * handle up again after sending before they touch its record. Show and RecomputeFrame work through
 * SetPos, which brings the record, the surface, the back buffer and the areas to repaint into line
 * and then reports the change. Destroy marks a whole subtree first, sends its messages, and
 * releases children before parents.
 */
#include "wm/WindowManager.h"

#include <algorithm>
#include <cwctype>

#include "platform/ScopedValue.h"
#include "platform/WinUser.h"
#include "base/RectMath.h"
#include "controls/SystemClasses.h"

namespace platform {

namespace {

std::wstring Lower(LPCWSTR s) {
  std::wstring out;
  for (; s && *s; ++s) out += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(*s)));
  return out;
}

// Such a name is an atom in pointer form, and reading it as a string would touch an invalid
// address.
bool IsAtom(LPCWSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

// Class names compare without regard to case.
auto ClassNamed(std::vector<std::shared_ptr<WindowClass>>& classes, LPCWSTR name) {
  const std::wstring key = Lower(name);
  return std::find_if(classes.begin(), classes.end(), [&](const auto& c) { return Lower(c->name.c_str()) == key; });
}

constexpr std::uint64_t kIndexMask = 0xFFFFFFFFull;
constexpr int kMaxCoordinate = kMaxWindowCoordinate;

// Bounding position and size separately keeps sums such as x + width within twice kMaxCoordinate.
// A negative size becomes 0.
int ClampPosition(int v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); }
int ClampSize(int v) { return std::clamp(v, 0, kMaxCoordinate); }

}  // namespace

WindowManager& WindowManager::Instance() {
  static WindowManager instance;
  return instance;
}

WindowManager::WindowManager() { slots_.emplace_back(); }  // index 0 is never a window

Presenter& WindowManager::Display() { return CurrentPresenter(); }

DWORD WindowManager::Now() { return Display().Now(); }

// Slot 5 in generation 3 has the bits 0x300000005. Once that slot is released its generation moves
// to 4, so the old handle finds nothing even when a new window sits in slot 5.
Window* WindowManager::Find(HWND hwnd) const {
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd));
  const std::uint64_t index = bits & kIndexMask;
  const auto generation = static_cast<std::uint32_t>(bits >> 32);
  if (index == 0 || index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[index];
  if (!slot.window || slot.generation != generation) return nullptr;
  return slot.window.get();
}

// A window under destruction still receives messages through Find. FindLive is for work that must
// not begin on such a window, such as giving it a child or destroying it again.
Window* WindowManager::FindLive(HWND hwnd) const {
  Window* w = Find(hwnd);
  return w && !w->destroying ? w : nullptr;
}

int WindowManager::LiveCount() const {
  return static_cast<int>(
      std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.window != nullptr; }));
}

// Returns a copy, so a caller can loop over it while handlers create and destroy windows.
std::vector<HWND> WindowManager::TopLevels() const { return topLevels_; }

// Takes the most recently freed slot if there is one; its generation was raised at release, so the
// handle differs from the former one. The window is in no sibling list until Link is called.
HWND WindowManager::Allocate(std::unique_ptr<Window> window) {
  std::uint32_t index = 0;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    // Growing the table may move the slots but not the windows, which are held by pointer; a
    // Window* stays good while a Slot reference would not.
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  const std::uint64_t bits = (static_cast<std::uint64_t>(slot.generation) << 32) | index;
  HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(bits));
  window->handle = hwnd;
  slot.window = std::move(window);
  return hwnd;
}

// Frees the window and its subtree without sending them messages; Destroy sends those beforehand.
void WindowManager::Release(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  // A copy is needed because each released child removes itself from this very list.
  for (HWND child : std::vector<HWND>(w->children)) Release(child);
  if (w->surfaceCreated) Display().DestroySurface(hwnd);
  w->surfaceCreated = false;
  // Must come before the record is freed, since finding the sibling list takes its parent link.
  Unlink(*w);
  queue_.KillTimersOf(hwnd);
  const auto index = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hwnd) & kIndexMask);
  Slot& slot = slots_[index];
  slot.window.reset();
  // Raising the generation makes all copies of the handle stale. When the count wraps to 0 it
  // restarts at 1.
  if (++slot.generation == 0) slot.generation = 1;
  free_.push_back(index);
}

// The list is chosen by the current parent link, so Unlink has to run before that link changes. A
// null or stale parent selects the top-level list.
std::vector<HWND>& WindowManager::SiblingsOf(const Window& w) {
  if (Window* p = Find(w.parent)) return p->children;
  return topLevels_;
}

void WindowManager::Unlink(Window& w) {
  auto& siblings = SiblingsOf(w);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), w.handle), siblings.end());
}

void WindowManager::Link(Window& w, HWND parent, HWND insertAfter) {
  w.parent = parent;
  auto& siblings = SiblingsOf(w);
  if (insertAfter == HWND_BOTTOM) {
    siblings.push_back(w.handle);
    return;
  }
  // With siblings {A, B}, inserting W after A gives {A, W, B}. HWND_TOP is null and gives {W, A,
  // B}, as does a handle that is not among the siblings.
  auto it = insertAfter ? std::find(siblings.begin(), siblings.end(), insertAfter) : siblings.end();
  if (it == siblings.end()) {
    siblings.insert(siblings.begin(), w.handle);
  } else {
    siblings.insert(it + 1, w.handle);
  }
}

void WindowManager::ApplyZOrder(Window& w, HWND insertAfter) {
  // Unlinking would remove the very anchor that Link then looks for, and the window would jump to
  // the top.
  if (insertAfter == w.handle) return;
  // Special values other than HWND_TOP and HWND_BOTTOM find no window and so leave the order
  // alone.
  if (insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM && !Find(insertAfter)) return;
  Unlink(w);
  Link(w, w.parent, insertAfter);
}

ATOM WindowManager::RegisterClass(const WNDCLASSW& wc) {
  if (!wc.lpszClassName || IsAtom(wc.lpszClassName) || !wc.lpfnWndProc) return 0;
  // A name already taken in any letter case makes the registration fail.
  if (ClassNamed(classes_, wc.lpszClassName) != classes_.end()) return 0;
  auto c = std::make_shared<WindowClass>();
  c->name = wc.lpszClassName;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  // Create turns this into an unsigned size, where a negative number would become huge.
  c->cbWndExtra = std::max(wc.cbWndExtra, 0);
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  c->atom = nextAtom_++;
  classes_.push_back(c);
  return c->atom;
}

bool WindowManager::UnregisterClass(LPCWSTR name) {
  if (!name || IsAtom(name)) return false;
  auto it = ClassNamed(classes_, name);
  if (it == classes_.end()) return false;
  classes_.erase(it);  // windows of the class keep their shared copy
  return true;
}

std::shared_ptr<const WindowClass> WindowManager::FindClass(LPCWSTR name) {
  if (!systemClassesEnsured_) {
    // Set before the call, so that a lookup made while the system classes are being set up does
    // not start the setup again.
    systemClassesEnsured_ = true;
    EnsureSystemClasses();
  }
  if (!name) return nullptr;
  if (IsAtom(name)) {
    const auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    for (const auto& c : classes_) {
      if (c->atom == atom) return c;
    }
    return nullptr;
  }
  auto it = ClassNamed(classes_, name);
  return it == classes_.end() ? nullptr : *it;
}

std::shared_ptr<const WindowClass> WindowManager::GlobalClassOf(WNDPROC proc) const {
  for (const auto& c : classes_)
    if (c->proc == proc && (c->style & CS_GLOBALCLASS)) return c;
  return nullptr;
}

HWND WindowManager::Create(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                           int height, HWND parent, void* menu, HINSTANCE instance, LPVOID param) {
  auto cls = FindClass(className);
  if (!cls) return nullptr;
  // A parent that is being destroyed may gain neither children nor owned windows.
  if (parent && !FindLive(parent)) return nullptr;
  const bool child = (style & WS_CHILD) != 0;
  if (child && !parent) return nullptr;

  auto w = std::make_unique<Window>();
  w->windowClass = cls;
  w->proc = cls->proc;
  w->instance = instance;
  // WS_VISIBLE is held back so that the creation messages reach a hidden window and the Show at
  // the end sees a real change.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->extra.assign(static_cast<std::size_t>(cls->cbWndExtra), 0);
  // For a child the menu argument carries its control id. For a top-level window the id stays 0
  // and the argument is just passed on in the CREATESTRUCT.
  if (child) w->id = reinterpret_cast<LONG_PTR>(menu);
  if (!child) {
    const RECT screen = Display().PrimaryMonitorRect();
    // x alone decides for both coordinates, and width alone for both sizes. On a 640 by 480
    // monitor at (0, 0) the defaults give position (100, 100) and size 640 by 480; on larger ones
    // the size stops at 800 by 600.
    if (x == CW_USEDEFAULT) {
      x = screen.left + 100;
      y = screen.top + 100;
    }
    if (width == CW_USEDEFAULT) {
      width = std::min(800, Width(screen));
      height = std::min(600, Height(screen));
    }
    // The owner is the top-level window above the given parent, so passing a button makes the
    // window that contains it the owner.
    w->owner = parent ? Root(parent) : nullptr;
  }
  x = ClampPosition(x);
  y = ClampPosition(y);
  width = ClampSize(width);
  height = ClampSize(height);
  w->rect = RECT{x, y, x + width, y + height};
  w->client = w->rect;

  HWND hwnd = Allocate(std::move(w));
  Window* win = Find(hwnd);
  // `w` was moved into the table, so `win` is used from here. A new child goes below its siblings,
  // a new top-level window above the others.
  Link(*win, child ? parent : nullptr, child ? HWND_BOTTOM : HWND_TOP);
  // A child shows the cues its window shows; a new top-level window shows them only
  // when the person was using the keyboard.
  if (child) win->uiState = Find(parent)->uiState;
  else if (!input_.LastInputWasKeyboard()) win->uiState = UISF_HIDEFOCUS | UISF_HIDEACCEL;
  if (!child) {
    win->frame = Display().GetFrameExtents(hwnd);
    win->buffer = NewBuffer(hwnd);
  }

  CREATESTRUCTW cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  // The handlers see the requested style, including WS_VISIBLE, although the window does not carry
  // that bit yet. The position and size above are the resolved and clamped ones.
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  // A 0 from WM_NCCREATE or -1 from WM_CREATE refuses the window. Both cases go through Destroy,
  // so the procedure still gets its destruction messages.
  if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    Destroy(hwnd);
    return nullptr;
  }
  if (!(win = FindLive(hwnd))) return nullptr;
  // With wParam FALSE the message carries a single rectangle: the window rectangle goes in and the
  // client rectangle comes out.
  RECT client = win->rect;
  Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  if (!(win = FindLive(hwnd))) return nullptr;
  win->client = client;
  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    Destroy(hwnd);
    return nullptr;
  }
  if (!(win = FindLive(hwnd))) return nullptr;
  if (!child) {
    SurfaceInfo info;
    info.title = win->text;
    info.outer = win->rect;
    info.client = SurfaceScreenRect(hwnd);
    info.resizable = (style & WS_THICKFRAME) != 0;
    info.minimizeBox = (style & WS_SYSMENU) && (style & WS_MINIMIZEBOX);
    info.maximizeBox = (style & WS_SYSMENU) && (style & WS_MAXIMIZEBOX);
    // WS_CAPTION consists of two bits and both must be set, so a popup with just WS_BORDER stays
    // undecorated.
    info.decorated = !(style & WS_POPUP) || (style & WS_CAPTION) == WS_CAPTION;
    info.modal = (exStyle & WS_EX_DLGMODALFRAME) != 0;
    info.passesPointer = (exStyle & WS_EX_TRANSPARENT) != 0;
    info.owner = win->owner;
    if (info.resizable) {
      info.minTrack = MinTrackSize(hwnd);
      if (!(win = FindLive(hwnd))) return nullptr;
    }
    Display().CreateSurface(hwnd, info);
    if (!(win = FindLive(hwnd))) return nullptr;
    win->surfaceCreated = true;
    // A desktop window manager tells its frame only for a surface that exists.
    const FrameExtents frame = Display().GetFrameExtents(hwnd);
    // New frame extents change both the client area and the surface rectangle, so the client is
    // computed again, the buffer is replaced and the surface is moved to match.
    if (frame != win->frame) {
      win->frame = frame;
      RECT framed = win->rect;
      Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&framed));
      if (!(win = FindLive(hwnd))) return nullptr;
      win->client = framed;
      win->buffer = NewBuffer(hwnd);
      Display().MoveSurface(hwnd, SurfaceScreenRect(hwnd));
    }
  }
  // Copied because the WM_SIZE handler may destroy the window. No check is needed between the two
  // messages, as Send does nothing for a stale handle.
  const RECT c = win->client;
  Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(Width(c)), static_cast<WORD>(Height(c))));
  Send(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(c.left), static_cast<WORD>(c.top)));
  if (!FindLive(hwnd)) return nullptr;
  NotifyEvent(EVENT_OBJECT_CREATE, hwnd);
  // Tests the requested style, since the window's own visible bit was cleared above.
  if (style & WS_VISIBLE) Show(hwnd, SW_SHOW);
  return FindLive(hwnd) ? hwnd : nullptr;
}

// Offers defaults that the window may change through WM_GETMINMAXINFO; of the answer only the
// minimum is used, and it is at least 1 by 1. The handler may destroy `top`, so callers look it up
// again.
SIZE WindowManager::MinTrackSize(HWND top) {
  const RECT screen = Display().PrimaryMonitorRect();
  const RECT desktop = Display().VirtualScreenRect();
  MINMAXINFO info;
  info.ptMaxSize = POINT{Width(screen), Height(screen)};
  info.ptMaxPosition = POINT{screen.left, screen.top};
  info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = POINT{Width(desktop), Height(desktop)};
  Send(top, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return SIZE{std::max<LONG>(info.ptMinTrackSize.x, 1), std::max<LONG>(info.ptMinTrackSize.y, 1)};
}

// Lists children before their parent: for A with children B and C, and D inside B, the order is D,
// B, C, A.
void WindowManager::CollectPostOrder(HWND hwnd, std::vector<HWND>& out) const {
  Window* w = Find(hwnd);
  if (!w) return;
  for (HWND child : w->children) CollectPostOrder(child, out);
  out.push_back(hwnd);
}

// Tells the parent before its children, the reverse of the order in which they are released. The
// child list is copied because handlers may alter it.
void WindowManager::SendDestroy(HWND hwnd) {
  Send(hwnd, WM_DESTROY, 0, 0);
  Window* w = Find(hwnd);
  if (!w) return;
  for (HWND child : std::vector<HWND>(w->children)) SendDestroy(child);
}

bool WindowManager::Destroy(HWND hwnd) {
  // A nested call for a window already being destroyed returns false, so its messages are not sent
  // twice.
  Window* w = FindLive(hwnd);
  if (!w) return false;
  if (!w->IsChild()) {
    // Owned windows go first, each with its own full destruction. Their handlers may destroy this
    // window as well, which the lookup after the loop counts as success.
    for (HWND top : TopLevels()) {
      Window* t = FindLive(top);
      if (t && t->owner == hwnd) Destroy(top);
    }
  }
  if (!(w = FindLive(hwnd))) return true;
  // Kept now because the record no longer exists when activation is settled at the end.
  const HWND owner = w->owner;
  const bool wasActive = focus_.Active() == hwnd;
  focus_.OnDestroying(hwnd);
  if (scroll_.Active() && (scroll_.Target() == hwnd || IsDescendant(hwnd, scroll_.Target()))) scroll_.Cancel();
  if (!(w = FindLive(hwnd))) return true;
  std::vector<HWND> subtree;
  CollectPostOrder(hwnd, subtree);
  // The whole subtree is marked before the first WM_DESTROY, so that no handler can start a second
  // destruction or attach new children within it.
  for (HWND h : subtree) {
    if (Window* x = Find(h)) x->destroying = true;
  }
  // Must come before WS_VISIBLE is cleared, as IsVisible would then be false and the area behind
  // the child would not be repainted.
  if (w->IsChild() && IsVisible(hwnd)) painter_.InvalidateScreenArea(Root(hwnd), ScreenRect(hwnd));
  w->style &= ~WS_VISIBLE;
  if (w->surfaceCreated) Display().ShowSurface(hwnd, false, false);

  SendDestroy(hwnd);
  // Collected again because handlers have run since. Releasing children first means that a child's
  // WM_NCDESTROY still finds its parent.
  subtree.clear();
  CollectPostOrder(hwnd, subtree);
  for (HWND h : subtree) {
    if (!Find(h)) continue;
    NotifyEvent(EVENT_OBJECT_DESTROY, h);
    Send(h, WM_NCDESTROY, 0, 0);
    Release(h);
  }
  // The owner is activated only if the destroyed window was active and no handler has activated
  // another one meanwhile.
  if (wasActive && !focus_.Active()) {
    Window* o = FindLive(owner);
    if (o && IsVisible(owner)) focus_.SetActive(owner);
  }
  return true;
}

LRESULT WindowManager::Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w || !w->proc) return 0;
  // The procedure is read once per message, so a subclass installed while it runs takes effect
  // with the next one. `w` is not touched after the call, since it may be freed by then.
  WNDPROC proc = w->proc;
  ScopedValue depth(sendDepth_, sendDepth_ + 1);
  return proc(hwnd, msg, wParam, lParam);
}

// With wParam TRUE the message carries the new window rectangle, the old one and the old client
// area; the handler's answer replaces the first of them.
RECT WindowManager::CalcClient(HWND hwnd, const RECT& newRect, const RECT& oldRect, const RECT& oldClient,
                               WINDOWPOS* pos) {
  NCCALCSIZE_PARAMS p;
  p.rgrc[0] = newRect;
  p.rgrc[1] = oldRect;
  p.rgrc[2] = oldClient;
  p.lppos = pos;
  Send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
  return p.rgrc[0];
}

void WindowManager::SyncSurface(HWND hwnd, bool fromPresenter) {
  Window* w = Find(hwnd);
  if (!w || w->IsChild()) return;
  const RECT surface = SurfaceScreenRect(hwnd);
  // When Resize reports true and the window is visible, the whole tree is marked for painting
  // again.
  if (w->buffer && w->buffer->Resize(Width(surface), Height(surface), SeenPart(hwnd)) && IsVisible(hwnd))
    painter_.InvalidateTree(hwnd);
  // A change that came from the presenter is not sent back to it.
  if (w->surfaceCreated && !fromPresenter) Display().MoveSurface(hwnd, surface);
}

void WindowManager::Rescale(HWND top) {
  Window* w = Find(top);
  if (!w || w->IsChild() || !w->buffer) return;
  w->buffer = NewBuffer(top);
  // The new buffer holds none of the earlier drawing, so frame, client and all children have to be
  // painted again.
  if (IsVisible(top)) RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// The part of the surface that lies on the desktop, in surface coordinates. A surface of {-50, 20,
// 350, 320} on a desktop of {0, 0, 1920, 1080} gives {50, 0, 400, 300}.
RECT WindowManager::SeenPart(HWND top) {
  const RECT surface = SurfaceScreenRect(top);
  return Offset(Intersect(surface, Display().VirtualScreenRect()), -surface.left, -surface.top);
}

std::unique_ptr<BackBuffer> WindowManager::NewBuffer(HWND top) {
  const RECT surface = SurfaceScreenRect(top);
  return std::make_unique<BackBuffer>(Width(surface), Height(surface), SeenPart(top), DeviceScale(Display().Scale()));
}

bool WindowManager::SetPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags, bool fromPresenter) {
  Window* w = Find(hwnd);
  if (!w) return false;
  WINDOWPOS wp;
  wp.hwnd = hwnd;
  wp.hwndInsertAfter = insertAfter;
  wp.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
  wp.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
  wp.cx = (flags & SWP_NOSIZE) ? Width(w->rect) : cx;
  wp.cy = (flags & SWP_NOSIZE) ? Height(w->rect) : cy;
  wp.flags = flags;
  if (!(flags & SWP_NOSENDCHANGING)) {
    // The handler may change position, size, order and flags, so everything below reads `wp` and
    // no longer the arguments.
    Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!(w = Find(hwnd))) return false;
  }
  // Clamped after the message, so that values set by a handler are bounded too.
  wp.x = ClampPosition(wp.x);
  wp.y = ClampPosition(wp.y);
  wp.cx = ClampSize(wp.cx);
  wp.cy = ClampSize(wp.cy);
  const HWND top = Root(hwnd);
  // The old state is taken before the order, rectangles and style change; the repainting below
  // compares against it.
  const bool visibleBefore = IsVisible(hwnd);
  const RECT oldScreen = ScreenRect(hwnd);
  const RECT oldRect = w->rect;
  const RECT oldClient = w->client;
  const RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  const bool sized = Width(newRect) != Width(oldRect) || Height(newRect) != Height(oldRect);
  const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
  bool zordered = false;
  if (!(wp.flags & SWP_NOZORDER)) {
    // Comparing the list before and after means that a move to the same place counts as no change.
    const auto before = SiblingsOf(*w);
    ApplyZOrder(*w, wp.hwndInsertAfter);
    zordered = before != SiblingsOf(*w);
  }
  // A plain move shifts the client area along with the window: from left 100 to 140, the client
  // moves by 40 and no WM_NCCALCSIZE is sent.
  RECT newClient = Offset(oldClient, newRect.left - oldRect.left, newRect.top - oldRect.top);
  if (sized || (wp.flags & SWP_FRAMECHANGED)) {
    // Stored ahead of the message so that a handler asking for the window rectangle gets the new
    // one.
    w->rect = newRect;
    newClient = CalcClient(hwnd, newRect, oldRect, oldClient, &wp);
    if (!(w = Find(hwnd))) return false;
  }
  w->rect = newRect;
  w->client = newClient;
  // Both are worked out before the visible bit changes, so showing a visible window is not
  // reported as a change.
  const bool showing = (wp.flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE);
  const bool hiding = (wp.flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE);
  if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  if (!w->IsChild()) {
    // The surface is moved only for a real move or resize that did not come from the presenter.
    // This precedes ShowSurface, so the surface appears at its new place.
    SyncSurface(hwnd, fromPresenter || !(moved || sized));
    if ((showing || hiding) && w->surfaceCreated) Display().ShowSurface(hwnd, showing, false);
  }
  const bool visibleAfter = IsVisible(hwnd);
  const bool changed = moved || sized || zordered || showing || hiding || (wp.flags & SWP_FRAMECHANGED);
  // A child shares its top-level window's surface, so what it covered before must be repainted.
  if (changed && w->IsChild() && visibleBefore && (moved || sized || hiding || zordered))
    painter_.InvalidateScreenArea(top, oldScreen);
  // A top-level window that merely moves keeps its picture, whereas a child must be drawn again at
  // its new place.
  if (visibleAfter && (sized || showing || (wp.flags & SWP_FRAMECHANGED) || (w->IsChild() && (moved || zordered))))
    painter_.InvalidateTree(hwnd);

  // These flags let the WM_WINDOWPOSCHANGED handler tell a client change from one that touched the
  // outer rectangle alone.
  if (Width(newClient) == Width(oldClient) && Height(newClient) == Height(oldClient)) wp.flags |= SWP_NOCLIENTSIZE;
  if (newClient.left == oldClient.left && newClient.top == oldClient.top) wp.flags |= SWP_NOCLIENTMOVE;
  wp.x = newRect.left;
  wp.y = newRect.top;
  wp.cx = Width(newRect);
  wp.cy = Height(newRect);
  if (showing || hiding) NotifyEvent(showing ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, hwnd);
  if (zordered) NotifyEvent(EVENT_OBJECT_REORDER, w->IsChild() ? w->parent : nullptr, OBJID_CLIENT);
  if (moved || sized) NotifyEvent(EVENT_OBJECT_LOCATIONCHANGE, hwnd);
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return true;
}

void WindowManager::RecomputeFrame(HWND hwnd) {
  // Nothing moves here; SWP_FRAMECHANGED is what makes SetPos ask for the client area again.
  SetPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

bool WindowManager::Show(HWND hwnd, int cmd) {
  Window* w = Find(hwnd);
  if (!w) return false;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  const bool show = cmd != SW_HIDE;
  const bool child = w->IsChild();
  const bool activate = !child && show && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE &&
                        cmd != SW_MINIMIZE && !(w->exStyle & WS_EX_NOACTIVATE);
  // WM_SHOWWINDOW is sent only when visibility changes; SW_SHOW on a visible window goes straight
  // on to activation.
  if (show != wasVisible) {
    Send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!(w = Find(hwnd))) return wasVisible;
    if (!show) {
      HWND f = focus_.Focus();
      if (f && (f == hwnd || IsDescendant(hwnd, f))) {
        const HWND parent = w->parent;
        // Focus inside a hidden child passes to its parent, and is cleared if the parent does not
        // take it. A null result does not settle that by itself, so the current focus is checked
        // too.
        if (child && focus_.SetFocus(parent) == nullptr && focus_.Focus() != parent) focus_.SetFocus(nullptr);
        if (!child) focus_.SetFocus(nullptr);
      }
    }
    SetPos(hwnd, nullptr, 0, 0, 0, 0,
           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  }
  if (!(w = Find(hwnd))) return wasVisible;
  // SW_SHOW and SW_SHOWNA match none of these branches, so a minimized or maximized window stays
  // as it is.
  if (!child && w->surfaceCreated) {
    // The desktop keeps the state; it is asked only for a change.
    if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE)
      Display().SetSurfaceState(hwnd, SurfaceState::Minimized);
    else if (cmd == SW_MAXIMIZE) Display().SetSurfaceState(hwnd, SurfaceState::Maximized);
    else if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOWNOACTIVATE) &&
             Display().GetSurfaceState(hwnd) != SurfaceState::Normal)
      Display().SetSurfaceState(hwnd, SurfaceState::Normal);
  }
  if (activate) {
    focus_.SetActive(hwnd);
  } else if (!show && !child && focus_.Active() == hwnd) {
    Window* cur = Find(hwnd);
    const HWND owner = cur ? cur->owner : nullptr;
    // Hiding the active window hands activation to its owner if that is alive and visible, and
    // otherwise to no window.
    focus_.SetActive(FindLive(owner) && IsVisible(owner) ? owner : nullptr);
  }
  return wasVisible;
}

SurfaceState WindowManager::StateOf(HWND hwnd) {
  const Window* w = Find(hwnd);
  if (!w || w->IsChild() || !w->surfaceCreated) return SurfaceState::Normal;
  return Display().GetSurfaceState(hwnd);
}

HWND WindowManager::SetParent(HWND child, HWND newParent) {
  Window* w = FindLive(child);
  if (!w) return nullptr;
  // A window cannot go under itself or one of its own descendants, as the parent links would then
  // form a loop and the climbing methods would not end.
  if (newParent && (!FindLive(newParent) || newParent == child || IsDescendant(child, newParent))) return nullptr;
  const HWND old = w->parent;
  if (IsVisible(child) && w->IsChild()) painter_.InvalidateScreenArea(Root(child), ScreenRect(child));
  // Runs while the old parent link still stands; Link then sets the new one.
  Unlink(*w);
  if (w->surfaceCreated) {
    Display().DestroySurface(child);
    w->surfaceCreated = false;
  }
  // WS_CHILD is left as it is. IsChild reads that bit and not the parent link, so a caller that
  // wants the window's kind to change sets the style itself.
  Link(*w, newParent, HWND_TOP);
  if (!newParent) {
    w->frame = FrameExtents{};
    w->buffer = NewBuffer(child);
  } else {
    w->buffer.reset();
  }
  if (IsVisible(child)) painter_.InvalidateTree(child);
  return old;
}

HWND WindowManager::Root(HWND hwnd) const {
  Window* w = Find(hwnd);
  while (w && w->IsChild()) {
    Window* p = Find(w->parent);
    // A child whose parent cannot be found counts as its own root.
    if (!p) break;
    w = p;
  }
  return w ? w->handle : nullptr;
}

// Each window up to the top-level one must have the bit; an owner's visibility has no influence. A
// stale handle is not visible.
bool WindowManager::IsVisible(HWND hwnd) const {
  for (Window* w = Find(hwnd); w; w = w->IsChild() ? Find(w->parent) : nullptr) {
    if (!(w->style & WS_VISIBLE)) return false;
  }
  return Find(hwnd) != nullptr;
}

bool WindowManager::IsEnabledChain(HWND hwnd) const {
  for (Window* w = Find(hwnd); w; w = w->IsChild() ? Find(w->parent) : nullptr) {
    if (w->style & WS_DISABLED) return false;
  }
  return Find(hwnd) != nullptr;
}

bool WindowManager::IsDescendant(HWND ancestor, HWND hwnd) const {
  if (!ancestor) return false;
  Window* w = Find(hwnd);
  while (w && w->IsChild()) {
    if (w->parent == ancestor) return true;
    w = Find(w->parent);
  }
  return false;
}

// Each client rectangle is relative to the parent's client area, so the origins add up: a client
// at left 10 inside a parent whose client starts at 105 begins at 115.
POINT WindowManager::ClientOrigin(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return POINT{};
  POINT base{};
  if (w->IsChild()) base = ClientOrigin(w->parent);
  return POINT{base.x + w->client.left, base.y + w->client.top};
}

POINT WindowManager::WindowOrigin(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return POINT{};
  POINT base{};
  // The parent contributes its client origin even here, because a child's window rectangle is
  // measured from it.
  if (w->IsChild()) base = ClientOrigin(w->parent);
  return POINT{base.x + w->rect.left, base.y + w->rect.top};
}

RECT WindowManager::ScreenRect(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return RECT{};
  const POINT o = WindowOrigin(hwnd);
  return RECT{o.x, o.y, o.x + Width(w->rect), o.y + Height(w->rect)};
}

RECT WindowManager::ClientScreenRect(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return RECT{};
  const POINT o = ClientOrigin(hwnd);
  return RECT{o.x, o.y, o.x + Width(w->client), o.y + Height(w->client)};
}

// The window rectangle without the desktop's frame: {100, 100, 500, 400} with extents of 5 left,
// right and bottom and 30 on top gives {105, 130, 495, 395}.
RECT WindowManager::SurfaceScreenRect(HWND top) const {
  Window* w = Find(top);
  if (!w) return RECT{};
  RECT r{w->rect.left + w->frame.left, w->rect.top + w->frame.top, w->rect.right - w->frame.right,
         w->rect.bottom - w->frame.bottom};
  // A frame larger than the window gives an empty surface and not a negative size.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

RECT WindowManager::ToSurface(HWND top, const RECT& screen) const {
  const RECT s = SurfaceScreenRect(top);
  return Offset(screen, -s.left, -s.top);
}

HWND WindowManager::WindowAt(HWND top, POINT screen) const {
  Window* w = Find(top);
  if (!w || !(w->style & WS_VISIBLE) || !Contains(ScreenRect(top), screen)) return nullptr;
  HWND found = top;
  for (;;) {
    Window* cur = Find(found);
    // A point on the border or scroll bars belongs to this window, as children show only within
    // the client area.
    if (!Contains(ClientScreenRect(found), screen)) return found;
    HWND next = nullptr;
    for (HWND c : cur->children) {
      Window* cw = Find(c);
      // Children are stored topmost first, so the first match is the one seen. Disabled children
      // are passed over, leaving the point to a sibling beneath or to the parent; `top` itself is
      // not tested for that.
      if (cw && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED) && Contains(ScreenRect(c), screen)) {
        next = c;
        break;
      }
    }
    if (!next) return found;
    found = next;
  }
}

void WindowManager::Reset() {
  scroll_.Cancel();
  for (HWND top : TopLevels()) Destroy(top);
  // Windows whose destruction a handler refused to finish are dropped without messages.
  for (HWND top : TopLevels()) Release(top);
  // The queue and the helpers are cleared after the windows, so whatever the destruction handlers
  // left in them goes too. Registered classes are kept.
  queue_.Clear();
  focus_.Reset();
  painter_.Reset();
  input_.Reset();
  loop_.Reset();
  clipboard_.Reset();
}

}  // namespace platform
