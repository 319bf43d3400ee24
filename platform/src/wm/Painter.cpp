/*
 * Records which parts of windows need painting, sends the paint messages, and hands finished
 * pixels to the display. Invalidating only marks a window; PaintAll later sends WM_NCPAINT and
 * WM_PAINT to the marked ones. Windows draw through DCs that share the buffer of their top-level
 * window, so Open clips each DC to what is visible of its window. ReleaseDC adds the DC's area to
 * the buffer's dirty set, and PresentAll shows it. A handler may destroy its window, so pointers
 * are looked up again after a Send.
 */
#include "wm/Painter.h"

#include <algorithm>

#include "gdi/DeviceContext.h"
#include "base/RectMath.h"
#include "wm/WindowManager.h"

namespace platform {

namespace {

RECT ClientSize(const Window& w) { return RECT{0, 0, Width(w.client), Height(w.client)}; }

}  // namespace

Painter::Painter() = default;
Painter::~Painter() = default;

void Painter::Invalidate(HWND hwnd, const RECT* clientRect, bool erase) {
  Window* w = Wm().Find(hwnd);
  if (!w) return;
  const RECT all = ClientSize(*w);
  const RECT r = clientRect ? Intersect(*clientRect, all) : all;
  if (IsEmpty(r)) return;
  w->update.Add(r);
  // The flag is only ever raised here: a later call with `erase` false does not cancel an earlier
  // request.
  if (erase) w->erasePending = true;
}

void Painter::InvalidateFrame(HWND hwnd) {
  if (Window* w = Wm().Find(hwnd)) w->ncPending = true;
}

void Painter::InvalidateTree(HWND hwnd) {
  Window* w = Wm().Find(hwnd);
  if (!w) return;
  w->ncPending = true;
  w->update = RectSet(ClientSize(*w));
  w->erasePending = true;
  for (HWND child : w->children) InvalidateTree(child);
}

void Painter::InvalidateScreenArea(HWND top, const RECT& screen) {
  WindowManager& wm = Wm();
  Window* w = wm.Find(top);
  if (!w || !(w->style & WS_VISIBLE)) return;
  // Clipped to this window before it is passed on, so a child is marked only where it lies inside
  // its ancestors.
  const RECT whole = Intersect(wm.ScreenRect(top), screen);
  if (IsEmpty(whole)) return;
  const RECT client = wm.ClientScreenRect(top);
  const RECT inClient = Intersect(client, whole);
  if (!IsEmpty(inClient)) {
    const RECT local = Offset(inClient, -client.left, -client.top);
    w->update.Add(local);
    w->erasePending = true;
  }
  // Some of the area lies outside the client area, so the frame is affected as well.
  if (!(inClient == whole)) w->ncPending = true;
  for (HWND child : w->children) InvalidateScreenArea(child, whole);
}

bool Painter::Paintable(HWND hwnd) const {
  WindowManager& wm = Wm();
  Window* w = wm.Find(hwnd);
  if (!w || w->destroying || !wm.IsVisible(hwnd)) return false;
  // Redrawing switched off in an ancestor holds back its descendants too. The walk ends at the
  // first window that is not a child, so owners do not count.
  for (Window* a = w; a; a = a->IsChild() ? wm.Find(a->parent) : nullptr) {
    if (a->redrawOff) return false;
  }
  return true;
}

bool Painter::PendingIn(HWND hwnd) const {
  Window* w = Wm().Find(hwnd);
  if (!w) return false;
  // Marked windows that cannot be painted now do not count as pending; otherwise the message loop
  // would keep going round for work it cannot do and never block.
  if ((w->ncPending || !w->update.Empty()) && Paintable(hwnd)) return true;
  return std::any_of(w->children.begin(), w->children.end(), [this](HWND c) { return PendingIn(c); });
}

bool Painter::Pending() const {
  const auto tops = Wm().TopLevels();
  return std::any_of(tops.begin(), tops.end(), [this](HWND t) { return PendingIn(t); });
}

void Painter::Collect(HWND hwnd, std::vector<HWND>& out) const {
  Window* w = Wm().Find(hwnd);
  if (!w) return;
  out.push_back(hwnd);
  // Parents come before children, and children from last to first. The first in the list is the
  // topmost, so it is painted last.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) Collect(*it, out);
}

void Painter::PaintOne(HWND hwnd) {
  WindowManager& wm = Wm();
  if (!Paintable(hwnd)) return;
  Window* w = wm.Find(hwnd);
  if (w->ncPending) {
    // Cleared before sending, so a frame invalidated by the handler stays marked for the next
    // round.
    w->ncPending = false;
    wm.Send(hwnd, WM_NCPAINT, 1, 0);
    if (!(w = wm.Find(hwnd)) || !Paintable(hwnd)) return;
  }
  if (!w->update.Empty()) {
    wm.Send(hwnd, WM_PAINT, 0, 0);
    if ((w = wm.Find(hwnd))) {
      // Whatever is still marked is dropped, even if the handler never called BeginPaint;
      // otherwise the window would stay pending and get WM_PAINT again and again.
      w->update.Clear();
      w->erasePending = false;
    }
  }
}

void Painter::PaintTree(HWND hwnd) {
  // The handles are gathered first because handlers may create or destroy windows, which would
  // upset a walk over the live child lists. PaintOne skips those that are gone.
  std::vector<HWND> order;
  Collect(hwnd, order);
  for (HWND h : order) PaintOne(h);
}

void Painter::PaintAll() {
  for (HWND top : Wm().TopLevels()) PaintTree(top);
}

void Painter::Present(HWND top) {
  WindowManager& wm = Wm();
  Window* w = wm.Find(top);
  // Returning here leaves the dirty set in the buffer, so the pixels are presented once the window
  // can be shown.
  if (!w || w->IsChild() || !w->buffer || !w->surfaceCreated || !(w->style & WS_VISIBLE) || w->redrawOff) return;
  if (!w->buffer->HasDirty()) return;
  const RectSet dirty = w->buffer->TakeDirty();
  const PixelBuffer pixels = w->buffer->Pixels();
  if (dirty.Rects().size() == 1) {
    wm.Display().Present(top, pixels, dirty.Rects().front());
  } else {
    wm.Display().PresentAreas(top, pixels, dirty.Rects());
  }
}

void Painter::PresentAll() {
  for (HWND top : Wm().TopLevels()) Present(top);
}

HDC Painter::Open(HWND hwnd, bool wholeWindow, const RectSet* limit) {
  WindowManager& wm = Wm();
  if (!hwnd) {
    // A null window gets a DC for measuring, listed in `open_` like the others so that ReleaseDC
    // finds it.
    OpenDC entry;
    entry.dc = DeviceContext::Measuring();
    HDC dc = entry.dc->Handle();
    open_.push_back(std::move(entry));
    return dc;
  }
  Window* w = wm.Find(hwnd);
  if (!w) return nullptr;
  const HWND top = wm.Root(hwnd);
  Window* t = wm.Find(top);
  if (!t || !t->buffer) return nullptr;

  const RECT surface = wm.SurfaceScreenRect(top);
  const RECT own = wholeWindow ? wm.ScreenRect(hwnd) : wm.ClientScreenRect(hwnd);
  // Areas are in screen coordinates up to the conversion below. A hidden window still gets a valid
  // DC, but with an empty area.
  RECT area = wm.IsVisible(hwnd) ? own : RECT{};
  if (limit) area = Intersect(area, Offset(limit->Bounds(), own.left, own.top));
  std::vector<RECT> excluded;
  for (HWND c : w->children) {
    // Visible children are cut out, so drawing a parent does not overwrite them.
    if (Window* cw = wm.Find(c); cw && (cw->style & WS_VISIBLE)) excluded.push_back(wm.ScreenRect(c));
  }
  for (Window* a = w; a && a->IsChild(); a = wm.Find(a->parent)) {
    Window* p = wm.Find(a->parent);
    if (!p) break;
    area = Intersect(area, wm.ClientScreenRect(a->parent));
    for (HWND s : p->children) {
      // At each level, siblings listed before the window lie above it and are cut out; those after
      // it are not. Of children A, B and C, drawing in B spares A but may cover C.
      if (s == a->handle) break;
      if (Window* sw = wm.Find(s); sw && (sw->style & WS_VISIBLE)) excluded.push_back(wm.ScreenRect(s));
    }
  }
  area = Intersect(area, surface);

  const POINT originScreen = wholeWindow ? wm.WindowOrigin(hwnd) : wm.ClientOrigin(hwnd);
  const POINT origin{originScreen.x - surface.left, originScreen.y - surface.top};
  OpenDC entry;
  entry.top = top;
  const RECT bounds = Intersect(Offset(area, -surface.left, -surface.top), t->buffer->Backed());
  const POINT image = t->buffer->Origin();
  // Positions go from screen to surface to image. A client origin of 120, 90 on a surface at 100,
  // 50 is 20, 40; with the image starting at 5, 5 the DC's origin becomes 15, 35.
  entry.dc = std::make_unique<DeviceContext>(t->buffer->Surface(), POINT{origin.x - image.x, origin.y - image.y},
                                             Offset(bounds, -image.x, -image.y));
  for (const RECT& ex : excluded) {
    const RECT clipped = Intersect(ex, area);
    if (!IsEmpty(clipped)) entry.dc->ExcludeClip(Offset(clipped, -originScreen.x, -originScreen.y));
  }
  // Parts apart from each other stay apart: what lies between them is neither drawn
  // nor presented.
  if (limit && limit->Rects().size() > 1) {
    entry.dc->IntersectClip(limit->Rects());
    entry.bounds = limit->Offset(originScreen.x - surface.left, originScreen.y - surface.top).Intersected(bounds);
  } else {
    entry.bounds = RectSet(bounds);
  }
  HDC dc = entry.dc->Handle();
  open_.push_back(std::move(entry));
  return dc;
}

HDC Painter::BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  WindowManager& wm = Wm();
  Window* w = wm.Find(hwnd);
  if (!w || !ps) return nullptr;
  // A pending frame is painted before the client area, and the window may be gone afterwards.
  if (w->ncPending) {
    w->ncPending = false;
    wm.Send(hwnd, WM_NCPAINT, 1, 0);
    if (!(w = wm.Find(hwnd))) return nullptr;
  }
  const RectSet update = w->update;
  const bool erase = w->erasePending;
  // The marked area is used up here: a second BeginPaint with nothing newly invalidated gets a DC
  // with an empty area.
  w->update.Clear();
  w->erasePending = false;
  HDC dc = Open(hwnd, false, &update);
  *ps = PAINTSTRUCT{};
  ps->hdc = dc;
  ps->rcPaint = update.Bounds();
  // `fErase` tells the caller that WM_ERASEBKGND left the background for it to fill.
  if (dc && erase && !wm.Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0)) ps->fErase = TRUE;
  return dc;
}

bool Painter::EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return false;
  ReleaseDC(hwnd, ps->hdc);
  return true;
}

HDC Painter::GetDC(HWND hwnd, bool wholeWindow) {
  if (hwnd && !Wm().Find(hwnd)) return nullptr;
  // Without a limit, drawing is not confined to the area marked for update.
  return Open(hwnd, wholeWindow, nullptr);
}

int Painter::ReleaseDC(HWND, HDC dc) {
  auto it = std::find_if(open_.begin(), open_.end(), [dc](const OpenDC& e) { return e.dc->Handle() == dc; });
  if (it == open_.end()) return 0;
  // The DC's whole area counts as dirty, whatever was drawn. The window argument is ignored; the
  // entry remembers its top-level window, which may be gone by now.
  if (Window* t = Wm().Find(it->top); t && t->buffer) t->buffer->AddDirty(it->bounds);
  // Moved out first, so the DC is destroyed only after `open_` has stopped listing it.
  auto entry = std::move(*it);
  open_.erase(it);
  return 1;
}

// DCs still open are dropped without marking their areas dirty.
void Painter::Reset() { open_.clear(); }

}  // namespace platform
