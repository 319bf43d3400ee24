// The pointer's shapes, from the desktop's cursor theme at its size and scale, and the bell.
#include "presenters/x11/X11Presenter.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <cmath>

namespace platform {

namespace {

// Cursor themes name their files by the X names, and newer ones by the CSS names too; a
// name the theme lacks is found in another theme (the library falls back on its own), so
// the X names come first.  The first name is the one the shape is known by.  The core
// cursor font is the last resort, for a desktop without any theme.
struct ShapeNames {
  const char* known;
  const char* files[3];
  unsigned fontShape;
};

ShapeNames NamesOf(PointerShape shape) {
  switch (shape) {
    case PointerShape::Arrow: return {"default", {"left_ptr", "default", nullptr}, XC_left_ptr};
    case PointerShape::IBeam: return {"text", {"xterm", "text", nullptr}, XC_xterm};
    case PointerShape::Wait: return {"wait", {"watch", "wait", nullptr}, XC_watch};
    case PointerShape::Cross: return {"crosshair", {"cross", "crosshair", nullptr}, XC_crosshair};
    case PointerShape::UpArrow: return {"up-arrow", {"sb_up_arrow", "center_ptr", "up-arrow"}, XC_sb_up_arrow};
    case PointerShape::SizeNWSE:
      return {"nwse-resize", {"bottom_right_corner", "size_fdiag", "nwse-resize"}, XC_bottom_right_corner};
    case PointerShape::SizeNESW:
      return {"nesw-resize", {"bottom_left_corner", "size_bdiag", "nesw-resize"}, XC_bottom_left_corner};
    case PointerShape::SizeWE:
      return {"ew-resize", {"sb_h_double_arrow", "size_hor", "ew-resize"}, XC_sb_h_double_arrow};
    case PointerShape::SizeNS:
      return {"ns-resize", {"sb_v_double_arrow", "size_ver", "ns-resize"}, XC_sb_v_double_arrow};
    case PointerShape::SizeAll: return {"move", {"fleur", "size_all", "move"}, XC_fleur};
    case PointerShape::No: return {"not-allowed", {"crossed_circle", "not-allowed", nullptr}, XC_X_cursor};
    case PointerShape::Hand: return {"pointer", {"hand2", "pointer", nullptr}, XC_hand2};
    case PointerShape::AppStarting: return {"progress", {"left_ptr_watch", "progress", nullptr}, XC_watch};
    case PointerShape::Help: return {"help", {"question_arrow", "help", nullptr}, XC_question_arrow};
    case PointerShape::Hidden: return {"none", {nullptr, nullptr, nullptr}, 0};
  }
  return {"default", {"left_ptr", "default", nullptr}, XC_left_ptr};
}

// Cursor themes are drawn at 24 pixels unless the desktop says otherwise.
constexpr int kDefaultCursorSize = 24;

}  // namespace

int X11Presenter::DeviceCursorSize() const {
  const int logical = settings_.cursorSize > 0 ? settings_.cursorSize : kDefaultCursorSize;
  return static_cast<int>(std::lround(logical * scale_.Factor()));
}

Cursor X11Presenter::CursorFor(PointerShape shape) {
  if (auto it = cursors_.find(shape); it != cursors_.end()) return it->second;
  const ShapeNames names = NamesOf(shape);
  Cursor cursor = 0;
  if (shape == PointerShape::Hidden) {
    static const char kEmpty[1] = {0};
    const Pixmap blank = XCreateBitmapFromData(display_, root_, kEmpty, 1, 1);
    XColor black{};
    cursor = XCreatePixmapCursor(display_, blank, blank, &black, &black, 0, 0);
    XFreePixmap(display_, blank);
  } else {
    const char* theme = settings_.cursorTheme.empty() ? nullptr : settings_.cursorTheme.c_str();
    const int size = DeviceCursorSize();
    for (const char* name : names.files) {
      if (!name) break;
      if (XcursorImages* images = XcursorLibraryLoadImages(name, theme, size)) {
        cursor = XcursorImagesLoadCursor(display_, images);
        XcursorImagesDestroy(images);
        if (cursor) break;
      }
    }
    if (!cursor) cursor = XCreateFontCursor(display_, names.fontShape);
  }
  // Named as the themes name it, so that the desktop (and a test) can tell which it is.
  if (cursor && haveXFixes_) XFixesSetCursorName(display_, cursor, names.known);
  cursors_.emplace(shape, cursor);
  return cursor;
}

void X11Presenter::SetPointerShape(HWND top, PointerShape shape) {
  Surface* s = Find(top);
  if (!s || !s->window || (s->pointerSet && s->pointer == shape)) return;
  s->pointer = shape;
  s->pointerSet = true;
  XDefineCursor(display_, s->window, CursorFor(shape));
}

// The theme or its size changed: every surface gets its shape anew, then the old ones go.
void X11Presenter::ReloadCursors() {
  std::unordered_map<PointerShape, Cursor> old;
  old.swap(cursors_);
  for (auto& [top, s] : surfaces_)
    if (s->window && s->pointerSet) XDefineCursor(display_, s->window, CursorFor(s->pointer));
  FreeCursors(old);
}

void X11Presenter::FreeCursors(std::unordered_map<PointerShape, Cursor>& cursors) {
  for (auto& [shape, cursor] : cursors)
    if (cursor) XFreeCursor(display_, cursor);
  cursors.clear();
}

void X11Presenter::Bell() { XBell(display_, 0); }

}  // namespace platform
