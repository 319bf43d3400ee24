#include "platform/Presenter.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "a11y/BridgeLoader.h"
#include "base/ProgramName.h"
#include "gdi/FontCache.h"

namespace platform {

namespace {

std::unique_ptr<Presenter>& Installed() {
  static std::unique_ptr<Presenter> presenter;
  return presenter;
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
    try {
      presenter = MakeX11Presenter();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: cannot open display: %s\n", ProgramName().c_str(), e.what());
      std::exit(1);
    }
    FontCache::UseRendering(presenter->Settings().fonts);
    // A program on a desktop: assistive technology there may want it.
    a11y::StartBridgeIfWanted();
  }
  return *presenter;
}

}  // namespace platform
