#pragma once
// The clipboard's state on our side: who has it open, which window owns it, and the
// memory blocks it holds.  The text itself lives with the presenter (the desktop's
// selections), so that other programs see it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Presenter.h"
#include "platform/WinTypes.h"

namespace platform {

class Clipboard {
 public:
  bool Open(HWND owner);
  bool Close();
  bool Empty();
  HGLOBAL SetData(UINT format, HGLOBAL mem);
  HGLOBAL GetData(UINT format);
  bool Available(UINT format);
  HWND Owner() const { return owner_; }
  HWND Opener() const { return opener_; }
  bool IsOpen() const { return open_; }
  void Reset();

  // Movable memory blocks (GlobalAlloc and the rest).
  HGLOBAL Allocate(UINT flags, std::size_t bytes);
  void* Lock(HGLOBAL mem);
  bool Unlock(HGLOBAL mem);
  std::size_t Size(HGLOBAL mem) const;
  bool Free(HGLOBAL mem);

 private:
  struct Block {
    std::vector<std::byte> bytes;
    int locks = 0;
  };
  Block* FindBlock(HGLOBAL mem) const;

  std::map<HGLOBAL, std::unique_ptr<Block>> blocks_;
  bool open_ = false;
  HWND opener_ = nullptr;
  HWND owner_ = nullptr;
  HGLOBAL given_ = nullptr;    // what SetClipboardData took
  HGLOBAL fetched_ = nullptr;  // what GetClipboardData made from the desktop's text
};

// The primary selection: the text selected last, anywhere on the desktop.
void OwnPrimarySelection(std::wstring_view text);
std::optional<std::wstring> ReadPrimarySelection();

// Text that came from another program, made fit for one line of an edit box: it ends
// at the first NUL or line break, and other control characters are dropped (a tab
// becomes a space), as none of them can be typed there.
std::wstring SingleLineText(std::wstring_view text);

}  // namespace platform
