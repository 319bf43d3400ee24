/*
 * Presents a message box's text as a label that fills the client area, fetching text, visibility
 * and bounds from the window at each query.
 */
#include "a11y/MessageTextAccessible.h"

#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "controls/MessageBox.h"

namespace platform::a11y {

std::string MessageTextAccessible::Name() const {
  const auto length = SendMessageW(hwnd_, MessageBox::kGetMessageText, 0, 0);
  if (length <= 0) return {};
  // The first call gave the length alone; the extra element leaves room for a terminator.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied =
      SendMessageW(hwnd_, MessageBox::kGetMessageText, text.size(), reinterpret_cast<LPARAM>(text.data()));
  // Cut to what was really copied, which drops the terminator; a negative result gives an empty
  // string.
  text.resize(static_cast<std::size_t>(std::max<LRESULT>(copied, 0)));
  return WideToUtf8(text);
}

StateBits MessageTextAccessible::States() {
  if (!IsWindowVisible(hwnd_)) return 0;
  return Bit(ATK_STATE_VISIBLE) | Bit(ATK_STATE_SHOWING) | Bit(ATK_STATE_ENABLED) | Bit(ATK_STATE_MULTI_LINE);
}

std::optional<RECT> MessageTextAccessible::ScreenExtents() {
  RECT client;
  if (!GetClientRect(hwnd_, &client)) return std::nullopt;
  POINT origin{0, 0};
  ClientToScreen(hwnd_, &origin);
  // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
  return RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

}  // namespace platform::a11y
