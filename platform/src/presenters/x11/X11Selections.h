#pragma once
// The desktop's shared texts on X: the CLIPBOARD and PRIMARY selections, owned through a
// window of our own that never shows.  As owner it answers TARGETS, TIMESTAMP,
// MULTIPLE and the text targets (UTF8_STRING, text/plain;charset=utf-8, TEXT, STRING),
// in pieces (INCR) where the text is large; as reader it asks for UTF8_STRING, then
// STRING, and takes INCR transfers.  Every wait for another client is bounded, and a
// transfer larger than kMaxText is refused, so that a stuck or hostile owner costs a
// moment and one line on stderr.  At exit the clipboard is handed to a clipboard
// manager where one runs (SAVE_TARGETS), so that copied text outlives the program.

#include "platform/Presenter.h"

#include <X11/Xlib.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class X11Selections {
 public:
  static constexpr std::size_t kMaxText = 16u << 20;  // bytes
  static constexpr int kWaitMs = 1000;                // for each answer of another client

  explicit X11Selections(Display* display);
  ~X11Selections();
  X11Selections(const X11Selections&) = delete;
  X11Selections& operator=(const X11Selections&) = delete;

  void Own(Selection which, const std::string& utf8, Time time);
  std::optional<std::string> Read(Selection which, Time time);
  // Whether the owner's TARGETS name a text target.
  bool HasText(Selection which, Time time);
  // Handles an event that concerns the selections; false for any other.
  bool Handle(const XEvent& event);

 private:
  struct Owned {
    std::string text;
    bool ours = false;
    Time since = CurrentTime;
  };
  // A text sent in pieces: the requestor deletes the property for each next piece.
  struct Outgoing {
    Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    std::string data;
    std::size_t sent = 0;
    unsigned long startedMs = 0;
  };

  Atom SelectionAtom(Selection which) const;
  Owned* Find(Atom selection);
  void Answer(const XSelectionRequestEvent& request);
  // Puts `target` of `owned` on the requestor's property; false where it is refused.
  bool Convert(const Owned& owned, Atom target, Window requestor, Atom property);
  void Continue(const XPropertyEvent& event);
  void DropStale();
  // Waits for an event `wanted` picks, handling the selection events that come before
  // it; false after `ms` without it.
  bool WaitFor(const std::function<bool(const XEvent&)>& wanted, XEvent* out, int ms);
  // `target` of the selection; `failed` when the owner did not answer or sent too much
  // (reported), as against refusing the target.
  std::optional<std::string> Fetch(Atom selection, Atom target, Time time, Atom* type, bool* failed);
  std::optional<std::string> ReadIncrementally(std::size_t announced);
  void HandOver();
  void Report(const std::string& what) const;

  Display* display_;
  Window window_ = 0;
  Atom clipboard_, primary_, targets_, timestamp_, multiple_, utf8_, string_, text_, plain_, incr_, atomPair_,
      property_, manager_, saveTargets_;
  std::size_t piece_;
  Owned clipboardText_, primaryText_;
  std::vector<Outgoing> outgoing_;
};

}  // namespace platform
