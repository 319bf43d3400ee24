#include "a11y/BridgeLoader.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "a11y/BusAddress.h"
#include "a11y/StatusHooks.h"
#include "base/ProgramName.h"
#include "wm/WindowManager.h"

// Defined by the bridge (AccessibilityBridge.cpp); resolved here only where the bridge
// is linked into the program.
extern "C" void sx_a11y_start() __attribute__((weak));
// The module of the installed libraries, where a program built on them finds it: the
// installed CMake package compiles this into each such program, pointing into its prefix.
extern "C" const char* const sx_a11y_module_location __attribute__((weak));

namespace platform::a11y {

namespace {

// Asking is worth nothing without a session bus, and GIO would start one of its own
// (X11 autolaunch) where none runs.
bool SessionBusExists() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return BusAddressUsable(address);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st {};
  return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Where an installed program finds the module (relative to its own folder); then, for a
// program built on the installed libraries, in their prefix; and where the build left
// it, for the programs that run from the build tree.
std::filesystem::path ModulePath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    std::filesystem::path installed = self.parent_path() / SX_A11Y_MODULE_RELATIVE / SX_A11Y_MODULE_NAME;
    if (std::filesystem::exists(installed, error)) return installed;
  }
  if (&sx_a11y_module_location && sx_a11y_module_location) return sx_a11y_module_location;
  return SX_A11Y_MODULE_BUILT;
}

using StartFn = void (*)();

StartFn LoadModule() {
  const std::string path = ModulePath().string();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto start = module ? reinterpret_cast<StartFn>(dlsym(module, "sx_a11y_start")) : nullptr;
  if (!start) std::fprintf(stderr, "%s: assistive technology cannot be served: %s\n", ProgramName().c_str(), dlerror());
  return start;  // the module stays for the rest of the process
}

}  // namespace

void StartBridgeIfWanted() {
  const char* setting = std::getenv("SX_ACCESSIBILITY");
  if (setting && std::strcmp(setting, "0") == 0) return;
  const bool forced = setting && std::strcmp(setting, "1") == 0;
  if (!SessionBusExists()) {
    // The bridge finds the accessibility bus through the session bus, and without one
    // its D-Bus library would start a session bus of its own (X11 autolaunch), whose
    // daemons outlive the program.
    if (forced)
      std::fprintf(
          stderr,
          "%s: assistive technology cannot be served: there is no session bus (DBUS_SESSION_BUS_ADDRESS is not set)\n",
          ProgramName().c_str());
    return;
  }
  const auto start = [] {
    StartFn fn = sx_a11y_start ? &sx_a11y_start : LoadModule();
    if (fn) fn();
  };
  if (forced) {
    start();
    return;
  }
  static StatusHooks* waiting = new StatusHooks(start);  // outlives every window
  Wm().SetAccessibility(waiting);
}

}  // namespace platform::a11y
