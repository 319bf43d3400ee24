#include "platform/Presenter.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "a11y/BridgeLoader.h"
#include "base/ProgramName.h"
#include "gdi/FontCache.h"

namespace platform {

namespace {

std::unique_ptr<Presenter>& Installed() {
  static std::unique_ptr<Presenter> presenter;
  return presenter;
}

[[noreturn]] void CannotOpen(const char* what, const std::exception& e) {
  std::fprintf(stderr, "%s: cannot open %s: %s\n", ProgramName().c_str(), what, e.what());
  std::exit(1);
}

std::unique_ptr<Presenter> OpenX11() {
  try {
    return MakeX11Presenter();
  } catch (const std::exception& e) {
    CannotOpen("display", e);
  }
}

std::unique_ptr<Presenter> DesktopPresenter() {
  const char* setting = std::getenv("SX_PRESENTER");
  const std::string_view choice = setting ? setting : "";
  // The headless presenter is a library of the tests, not of programs: they install it
  // themselves (platform::headless::Use).
  if (choice == "headless") {
    std::fprintf(stderr, "%s: SX_PRESENTER=headless is for tests, which install that presenter themselves\n",
                 ProgramName().c_str());
    std::exit(1);
  }
  if (choice == "x11") return OpenX11();
  if (choice == "wayland") {
    try {
      return MakeWaylandPresenter();
    } catch (const std::exception& e) {
      CannotOpen("the Wayland display", e);
    }
  }
  if (!choice.empty())
    std::fprintf(stderr, "%s: SX_PRESENTER=%s is neither x11 nor wayland; choosing by the desktop\n",
                 ProgramName().c_str(), setting);
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) {
    try {
      return MakeWaylandPresenter();
    } catch (const std::exception& e) {
      // Without an X display either, one line says why nothing can be shown.
      const char* x11 = std::getenv("DISPLAY");
      if (!x11 || !*x11) {
        std::fprintf(stderr, "%s: cannot open a display: %s, and DISPLAY is not set\n", ProgramName().c_str(),
                     e.what());
        std::exit(1);
      }
      std::fprintf(stderr, "%s: %s; using X11\n", ProgramName().c_str(), e.what());
    }
  }
  return OpenX11();
}

}  // namespace

void SetPresenter(std::unique_ptr<Presenter> presenter) {
  Installed() = std::move(presenter);
  if (Installed()) FontCache::UseRendering(Installed()->Settings().fonts);
}

Presenter& CurrentPresenter() {
  auto& presenter = Installed();
  if (!presenter) {
    // Pango's font map loads fontconfig's configuration on a thread of its own: started
    // first, it loads while the display is opened and the first window is made.
    FontCache::Instance();
    presenter = DesktopPresenter();
    FontCache::UseRendering(presenter->Settings().fonts);
    // A program on a desktop: assistive technology there may want it.
    a11y::StartBridgeIfWanted();
  }
  return *presenter;
}

}  // namespace platform
