/*
 * Tracks who has the clipboard open and who owns it, and keeps the memory blocks behind the
 * handles, while the text itself travels through the presenter as UTF-8. The order is Open, Empty
 * to become owner, SetData or GetData, then Close; data calls on a closed clipboard fail. A handle
 * is looked up in blocks_ before its block is touched, and an unknown one is refused.
 */
#include "wm/Clipboard.h"

#include <cstring>

#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "wm/WindowManager.h"

namespace platform {

bool Clipboard::Open(HWND owner) {
  // The same opener may open it again, but nothing is counted: one Close ends it.
  if (open_ && opener_ != owner) return false;
  if (owner && !Wm().FindLive(owner)) return false;
  open_ = true;
  opener_ = owner;
  return true;
}

bool Clipboard::Close() {
  if (!open_) return false;
  open_ = false;
  opener_ = nullptr;
  return true;
}

bool Clipboard::Empty() {
  if (!open_) return false;
  Free(given_);
  Free(fetched_);
  given_ = fetched_ = nullptr;
  owner_ = opener_;
  return true;
}

HGLOBAL Clipboard::SetData(UINT format, HGLOBAL mem) {
  if (!open_ || format != CF_UNICODETEXT) return nullptr;
  Block* block = FindBlock(mem);
  if (!block) return nullptr;
  const auto* chars = reinterpret_cast<const wchar_t*>(block->bytes.data());
  // The scan stops at a NUL or at the block's last whole character, so unterminated text is not
  // read past its end.
  const std::size_t count = block->bytes.size() / sizeof(wchar_t);
  std::size_t length = 0;
  while (length < count && chars[length] != L'\0') ++length;
  Wm().Display().OwnSelection(Selection::Clipboard, WideToUtf8(std::wstring_view(chars, length)));
  // Setting the same handle again must not free the block that given_ goes on naming.
  if (given_ != mem) Free(given_);
  given_ = mem;
  return mem;
}

HGLOBAL Clipboard::GetData(UINT format) {
  if (!open_ || format != CF_UNICODETEXT) return nullptr;
  const std::optional<std::string> text = Wm().Display().ReadSelection(Selection::Clipboard);
  if (!text) return nullptr;
  const std::wstring wide = Utf8ToWide(*text);
  // The clipboard owns the result, which lasts until the next successful GetData or Empty; the
  // caller does not free it.
  Free(fetched_);
  fetched_ = Allocate(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
  std::memcpy(Lock(fetched_), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  Unlock(fetched_);
  return fetched_;
}

bool Clipboard::Available(UINT format) {
  return format == CF_UNICODETEXT && Wm().Display().SelectionHasText(Selection::Clipboard);
}

void Clipboard::Reset() {
  open_ = false;
  opener_ = owner_ = nullptr;
  given_ = fetched_ = nullptr;
  blocks_.clear();
}

HGLOBAL Clipboard::Allocate(UINT, std::size_t bytes) {
  auto block = std::make_unique<Block>();
  block->bytes.resize(bytes);  // zeroed, whatever the flags say
  // The block's own address is its handle, taken before the move empties `block`.
  const HGLOBAL handle = block.get();
  blocks_.emplace(handle, std::move(block));
  return handle;
}

Clipboard::Block* Clipboard::FindBlock(HGLOBAL mem) const {
  const auto it = blocks_.find(mem);
  return it == blocks_.end() ? nullptr : it->second.get();
}

void* Clipboard::Lock(HGLOBAL mem) {
  Block* block = FindBlock(mem);
  if (!block) return nullptr;
  ++block->locks;
  // A block of no bytes still has an address to lock.
  return block->bytes.empty() ? static_cast<void*>(block) : block->bytes.data();
}

bool Clipboard::Unlock(HGLOBAL mem) {
  Block* block = FindBlock(mem);
  if (!block || block->locks == 0) return false;
  // True while locks remain: after two Locks the first Unlock gives true, the second false.
  return --block->locks > 0;
}

std::size_t Clipboard::Size(HGLOBAL mem) const {
  const Block* block = FindBlock(mem);
  return block ? block->bytes.size() : 0;
}

bool Clipboard::Free(HGLOBAL mem) { return mem && blocks_.erase(mem) > 0; }

void OwnPrimarySelection(std::wstring_view text) { Wm().Display().OwnSelection(Selection::Primary, WideToUtf8(text)); }

std::optional<std::wstring> ReadPrimarySelection() {
  std::optional<std::string> text = Wm().Display().ReadSelection(Selection::Primary);
  if (!text) return std::nullopt;
  return Utf8ToWide(*text);
}

std::wstring SingleLineText(std::wstring_view text) {
  std::wstring line;
  line.reserve(text.size());
  // "ab\tc\nd" gives "ab c".
  for (const wchar_t c : text) {
    if (c == L'\0' || c == L'\r' || c == L'\n') break;
    if (c == L'\t') {
      line += L' ';
    } else if (c >= 0x20 && !(c >= 0x7F && c < 0xA0) && c != 0x2028 && c != 0x2029) {
      line += c;
    }
  }
  return line;
}

}  // namespace platform
