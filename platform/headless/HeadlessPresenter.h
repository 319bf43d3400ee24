#pragma once
// The presenter of platform/Headless.h: surfaces in memory, a virtual clock, and the
// idle behaviour that keeps tests from blocking (see Modal.h).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Headless.h"
#include "platform/Presenter.h"
#include "gdi/DeviceScale.h"

namespace platform::headless {

class HeadlessPresenter final : public Presenter {
 public:
  struct Surface {
    SurfaceInfo info;
    bool shown = false;
    bool minimized = false;  // as the desktop would keep them: restoring a minimised
    bool maximized = false;  // surface gives back the maximised one
    int x = 0;               // surface position of frame's first pixel
    int y = 0;
    int width = 0;
    int height = 0;
    // Device pixels as presented (premultiplied ARGB), so that a frame is copied, not
    // converted; kNeverPresented where nothing was.  Seen() gives what a person sees.
    std::vector<std::uint32_t> frame;
    int frames = 0;
    std::vector<RECT> lastAreas;  // surface device pixels
    int iconWidth = 0;
    std::uint64_t raised = 0;  // stacking: the higher, the nearer the top
    PointerShape pointer = PointerShape::Arrow;
    RECT textCaret{};
  };
  static constexpr std::uint32_t kNothing = 0xFF000000;
  // No premultiplied pixel has colour without alpha.
  static constexpr std::uint32_t kNeverPresented = 0x00FFFFFF;
  // A kept pixel as 0x00RRGGBB, kNothing where nothing was presented.
  static std::uint32_t Seen(std::uint32_t kept);

  explicit HeadlessPresenter(const Options& options);

  double Scale() override { return scale_.Factor(); }
  RECT ToDeviceScreen(HWND top, const RECT& screen) override;
  RECT PrimaryMonitorRect() override;
  RECT VirtualScreenRect() override;
  FrameExtents GetFrameExtents(HWND top) override;
  void CreateSurface(HWND top, const SurfaceInfo& info) override;
  void DestroySurface(HWND top) override;
  void SetTitle(HWND top, const std::string& title) override;
  void SetIcon(HWND top, const IconImage& icon) override;
  void ShowSurface(HWND top, bool show, bool activate) override;
  void MoveSurface(HWND top, const RECT& client) override;
  void FocusSurface(HWND top) override;
  void SetSurfaceState(HWND top, SurfaceState state) override;
  SurfaceState GetSurfaceState(HWND top) override;
  void Present(HWND top, const PixelBuffer& frame, const RECT& dirty) override;
  void PresentAreas(HWND top, const PixelBuffer& frame, std::span<const RECT> dirty) override;
  bool DispatchEvents(EventSink& sink, int timeoutMs, ExtraWait* extra = nullptr) override;
  DWORD Now() override { return clock_; }
  void OwnSelection(Selection which, const std::string& utf8) override;
  std::optional<std::string> ReadSelection(Selection which) override;
  bool SelectionHasText(Selection which) override { return selections_[Index(which)].text.has_value(); }
  // As another program taking `which` over (nothing: that program went away).
  void SetForeignSelection(Selection which, std::optional<std::string> utf8);
  bool OwnsSelection(Selection which) const { return selections_[Index(which)].ours; }
  DesktopSettings Settings() override { return options_.settings; }
  void SetPointerShape(HWND top, PointerShape shape) override;
  void Bell() override { ++bells_; }
  void SetTextCaret(HWND top, const RECT& caret) override;

  void SetSettings(const DesktopSettings& settings) { options_.settings = settings; }
  int Bells() const { return bells_; }
  void SetClock(DWORD now) { clock_ = now; }
  void SetFrame(const FrameExtents& frame) { options_.frame = frame; }
  void SetModalHook(std::function<void(HWND)> hook) { hook_ = std::move(hook); }
  bool InModalHook() const { return inHook_; }
  const Surface* Find(HWND top) const;
  const DeviceScale& Scaling() const { return scale_; }

  // The pointer, as an X server keeps it.  A mouse event at `screen`, given for `top`,
  // goes to the topmost shown surface there (to `top` when there is none, or while a
  // button pressed on `top` is held); the crossing events of getting there go first.
  // Returns the surface the event goes to.
  HWND MovePointer(HWND top, POINT screen, MouseAction action);

 private:
  void Idle();
  HWND SurfaceAt(POINT screen) const;
  // A surface shown, hidden, moved or destroyed may have changed what is under the pointer.
  void Recross();
  void CrossTo(HWND surface);
  void SendCrossing(HWND surface, MouseAction action);

  struct Shared {
    std::optional<std::string> text;
    bool ours = false;
  };
  static std::size_t Index(Selection which) { return which == Selection::Clipboard ? 0 : 1; }

  Options options_;
  std::array<Shared, 2> selections_;
  DeviceScale scale_;
  DWORD clock_ = 1000;
  std::map<HWND, Surface> surfaces_;
  std::function<void(HWND)> hook_;
  bool inHook_ = false;
  HWND hookedModal_ = nullptr;
  int hookCalls_ = 0;
  std::uint64_t nextRaise_ = 0;
  std::optional<POINT> pointer_;  // screen; unknown until the first mouse event
  HWND under_ = nullptr;          // the surface the pointer is in
  HWND grab_ = nullptr;           // where a held button was pressed
  int buttonsHeld_ = 0;
  int bells_ = 0;
};

}  // namespace platform::headless
