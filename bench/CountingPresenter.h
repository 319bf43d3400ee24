/*
 * Stands between the window system and a real presenter: calls pass to FInner with their arguments
 * and results unchanged, and the two presenting methods also add to FFrames. A caller notes
 * Frames(), causes some input, and pumps messages until the number has risen. The count is shared
 * by all top-level windows, so a frame of another window raises it too.
 */
#pragma once
// A presenter that hands everything to another one and counts the frames it presents,
// so that a benchmark on the real X11 presenter can wait for the frame its input causes.

#include <memory>

#include "platform/Presenter.h"

// A virtual method with a default body added to platform::Presenter needs a forwarding override
// here as well, or calls to it would end in the base class and not reach FInner.
class CountingPresenter final : public platform::Presenter {
 public:
  // Takes ownership of Inner, which must not be null, as the forwarding methods use it unchecked.
  explicit CountingPresenter(std::unique_ptr<platform::Presenter> Inner) : FInner(std::move(Inner)) {}

  long Frames() const { return FFrames; }

  double Scale() override { return FInner->Scale(); }
  RECT ToDeviceScreen(HWND top, const RECT& screen) override { return FInner->ToDeviceScreen(top, screen); }
  RECT PrimaryMonitorRect() override { return FInner->PrimaryMonitorRect(); }
  RECT VirtualScreenRect() override { return FInner->VirtualScreenRect(); }
  platform::FrameExtents GetFrameExtents(HWND top) override { return FInner->GetFrameExtents(top); }
  void CreateSurface(HWND top, const platform::SurfaceInfo& info) override { FInner->CreateSurface(top, info); }
  void DestroySurface(HWND top) override { FInner->DestroySurface(top); }
  void SetTitle(HWND top, const std::string& title) override { FInner->SetTitle(top, title); }
  void SetIcon(HWND top, const platform::IconImage& icon) override { FInner->SetIcon(top, icon); }
  void ShowSurface(HWND top, bool show, bool activate) override { FInner->ShowSurface(top, show, activate); }
  void MoveSurface(HWND top, const RECT& client) override { FInner->MoveSurface(top, client); }
  void FocusSurface(HWND top) override { FInner->FocusSurface(top); }
  void SetSurfaceState(HWND top, platform::SurfaceState state) override { FInner->SetSurfaceState(top, state); }
  platform::SurfaceState GetSurfaceState(HWND top) override { return FInner->GetSurfaceState(top); }
  void Present(HWND top, const platform::PixelBuffer& frame, const RECT& dirty) override {
    // Counted before the hand-over, so a higher number means that a frame was given to FInner, not
    // that it is already on the screen.
    ++FFrames;
    FInner->Present(top, frame, dirty);
  }
  void PresentAreas(HWND top, const platform::PixelBuffer& frame, std::span<const RECT> dirty) override {
    // One call is one frame however many areas it has: three rectangles add 1. Should FInner split
    // them into Present calls of its own, those don't pass through here.
    ++FFrames;
    FInner->PresentAreas(top, frame, dirty);
  }
  bool DispatchEvents(platform::EventSink& sink, int timeoutMs, platform::ExtraWait* extra = nullptr) override {
    return FInner->DispatchEvents(sink, timeoutMs, extra);
  }
  DWORD Now() override { return FInner->Now(); }
  void OwnSelection(platform::Selection which, const std::string& utf8) override { FInner->OwnSelection(which, utf8); }
  std::optional<std::string> ReadSelection(platform::Selection which) override { return FInner->ReadSelection(which); }
  bool SelectionHasText(platform::Selection which) override { return FInner->SelectionHasText(which); }
  platform::DesktopSettings Settings() override { return FInner->Settings(); }
  void SetPointerShape(HWND top, platform::PointerShape shape) override { FInner->SetPointerShape(top, shape); }
  void Bell() override { FInner->Bell(); }
  void SetTextCaret(HWND top, const RECT& caret) override { FInner->SetTextCaret(top, caret); }

 private:
  std::unique_ptr<platform::Presenter> FInner;
  // Starts at zero with each new presenter and is not reset, so compare it only with an earlier
  // value from the same object.
  long FFrames = 0;
};
