// Prints the pointer's shape as the X server shows it now (XFixes): its name, its size in
// pixels and a sum of its pixels, one line: "text 32x32 123456".
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "sxe2e_cursor: cannot open the display\n");
    return 1;
  }
  int events = 0, errors = 0;
  if (!XFixesQueryExtension(display, &events, &errors)) {
    std::fprintf(stderr, "sxe2e_cursor: the X server has no XFIXES\n");
    return 1;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) {
    std::fprintf(stderr, "sxe2e_cursor: no cursor image\n");
    return 1;
  }
  std::uint64_t sum = 0;
  for (unsigned long i = 0; i < static_cast<unsigned long>(image->width) * image->height; ++i)
    sum += static_cast<std::uint32_t>(image->pixels[i]);
  std::printf("%s %ux%u %llu\n", image->name && *image->name ? image->name : "-", image->width, image->height,
              static_cast<unsigned long long>(sum));
  XFree(image);
  XCloseDisplay(display);
  return 0;
}
