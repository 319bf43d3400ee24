/*
 * Runs a popup menu in a topmost window of its own and returns the id of the chosen item, or 0.
 * Track places the window, takes the mouse capture and pumps messages, sending the keys straight
 * to the window. The handlers move the hot row through SetHot and end the loop by setting done in
 * the Request, which lives in Track's frame: Choose stores an item's id, Dismiss stores 0. The
 * Menu is looked up again by handle in each handler, since the owner's code runs in between and
 * may destroy it. Painting, hit testing and item queries share the rows that Layout computes, so
 * they agree on where an item is.
 */
#include "controls/PopupMenu.h"

#include <algorithm>
#include <cwctype>

#include "platform/ThemeColors.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "controls/Menu.h"
#include "controls/SystemClasses.h"
#include "gdi/DeviceContext.h"
#include "gdi/Theme.h"
#include "wm/Modal.h"

namespace platform {
namespace {

// The two looks' measures, logical pixels.
struct Look {
  int frame;      // around the items, the frame included
  int itemPad;    // added to the text's height for an item
  int minItem;    // the least item height
  int separator;  // a separator's height
  int textLeft;   // the text's start from the frame's inside
  int textRight;  // room after the longest text
};

constexpr Look kThemed{3, 8, 22, 7, 30, 30};
constexpr Look kClassic{3, 4, 0, 9, 16, 16};

const Look& CurrentLook() { return Theme::AppThemed() ? kThemed : kClassic; }

int TextHeight() {
  auto dc = DeviceContext::Measuring();
  dc->Select(GetStockObject(DEFAULT_GUI_FONT));
  return dc->TextMetrics().tmHeight;
}

int TextWidth(const std::wstring& text) {
  auto dc = DeviceContext::Measuring();
  dc->Select(GetStockObject(DEFAULT_GUI_FONT));
  RECT r{0, 0, 0, 0};
  // Without DT_NOPREFIX the '&' marks add no width, just as Paint draws the text.
  DrawTextW(dc->Handle(), text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  return static_cast<int>(r.right - r.left);
}

// Disabled items can become hot; it is Choose that refuses them.
bool Selectable(const MenuItem& item) { return !item.separator; }

// Where the menu goes: at the point, by the alignment asked for, flipped to the other
// side where it would leave the screen, and off the excluded rectangle.
RECT Place(POINT at, SIZE size, UINT flags, const RECT* exclude) {
  int x = at.x;
  int y = at.y;
  if (flags & TPM_RIGHTALIGN) x -= size.cx;
  else if (flags & TPM_CENTERALIGN) x -= size.cx / 2;
  if (flags & TPM_BOTTOMALIGN) y -= size.cy;
  else if (flags & TPM_VCENTERALIGN) y -= size.cy / 2;
  const int screenW = GetSystemMetrics(SM_CXSCREEN);
  const int screenH = GetSystemMetrics(SM_CYSCREEN);
  // Flips the menu to the left of the point: at x = 1900 on a screen 1920 wide, a menu 200 wide
  // moves to 1700.
  if (x + size.cx > screenW) x = std::max(0, at.x - static_cast<int>(size.cx));
  if (y + size.cy > screenH) y = std::max(0, at.y - static_cast<int>(size.cy));
  if (exclude && y < exclude->bottom && y + size.cy > exclude->top && x < exclude->right &&
      x + size.cx > exclude->left) {
    // Below the excluded rectangle if there is room, else above it: with the rectangle from 1030
    // to 1060 on a screen 1080 high, a menu 100 high would end at 1160, so it goes to 930.
    y = exclude->bottom + size.cy <= screenH ? static_cast<int>(exclude->bottom)
                                             : std::max(0, static_cast<int>(exclude->top - size.cy));
  }
  // Also catches the left edge, which the flip does not test: right-aligned at x = 50, a menu 200
  // wide would start at -150 and is moved to 0.
  x = std::max(0, std::min(x, screenW - static_cast<int>(size.cx)));
  return RECT{x, y, x + size.cx, y + size.cy};
}

}  // namespace

PopupMenu::PopupMenu(HWND hwnd, const CREATESTRUCTW& create)
    : ControlWindow(hwnd), request_(static_cast<Request*>(create.lpCreateParams)) {}

// Null once the menu is destroyed, even while its window is still up, so callers have to check. A
// result that is not null also proves that request_ is set.
Menu* PopupMenu::Items() const { return request_ ? Menu::Find(request_->menu) : nullptr; }

LRESULT PopupMenu::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (auto painted = AnswerPaintMessage(hwnd_, msg, wParam, PrintClient::kDraw, [this](HDC dc) { Paint(dc); })) {
    return *painted;
  }
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return OnKeyDown(wParam);
    case WM_CHAR:
    case WM_SYSCHAR: return OnChar(wParam);
    case WM_KEYUP:
    case WM_SYSKEYUP: return 0;
    case WM_MOUSEMOVE: return OnMouseMove(lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    // The second press of a double click arrives as its own message and has to count as a press
    // like the first.
    case WM_RBUTTONDBLCLK: return OnButtonDown(lParam);
    case WM_LBUTTONUP: return OnButtonUp(lParam);
    case WM_RBUTTONUP:
      // The right button chooses only where the menu was asked to take it.
      return request_ && (request_->flags & TPM_RIGHTBUTTON) ? OnButtonUp(lParam) : 0;
    // A click must not activate the menu, because Track gives up as soon as the active window
    // changes.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_CLOSE:
    case WM_CANCELMODE: Dismiss(); return 0;
    case kGetHotItem: return hot_;
    case kGetItemCount: return Items() ? static_cast<LRESULT>(Items()->Items().size()) : 0;
    case kGetItem: return OnGetItem(wParam, lParam);
    default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
  }
}

// Stacks the items from the top, one row for each, separators included, so a row's index is its
// item's index. For a themed item, separator and item with text 13 high, the rows are 3 to 25, 25
// to 32 and 32 to 54, and the height is 57. The width is the widest text plus 66.
std::vector<PopupMenu::Row> PopupMenu::Layout(const Menu& menu, SIZE* size) {
  const Look& look = CurrentLook();
  // Text 13 high gives max(22, 21) = 22 in the themed look and max(0, 17) = 17 in the classic one.
  const int itemHeight = std::max(look.minItem, TextHeight() + look.itemPad);
  std::vector<Row> rows;
  int y = look.frame;
  int widest = 0;
  // Items() has no const form; the cast only reads.
  for (const MenuItem& item : const_cast<Menu&>(menu).Items()) {
    const int h = item.separator ? look.separator : itemHeight;
    rows.push_back(Row{y, y + h});
    y += h;
    if (!item.separator) widest = std::max(widest, TextWidth(item.text));
  }
  if (size) *size = SIZE{2 * look.frame + look.textLeft + widest + look.textRight, y + look.frame};
  return rows;
}

void PopupMenu::Paint(HDC hdc) {
  DeviceContext* dc = DeviceContext::FromHandle(hdc);
  Menu* menu = Items();
  if (!dc || !menu) return;
  const bool themed = Theme::AppThemed();
  const Look& look = CurrentLook();
  RECT client;
  GetClientRect(hwnd_, &client);
  if (themed) {
    dc->Fill(client, Theme::kMenuFace);
    dc->Frame(client, Theme::kMenuFrame);
  } else {
    dc->Fill(client, GetSysColor(COLOR_MENU));
    RECT edge = client;
    dc->Edge(&edge, EDGE_RAISED, BF_RECT);
  }
  const int saved = dc->Save();
  dc->Select(GetStockObject(DEFAULT_GUI_FONT));
  dc->bkMode = TRANSPARENT;
  const std::vector<Row> rows = Layout(*menu, nullptr);
  const auto& items = menu->Items();
  for (std::size_t i = 0; i < items.size() && i < rows.size(); ++i) {
    const MenuItem& item = items[i];
    const Row& row = rows[i];
    if (item.separator) {
      const int mid = (row.top + row.bottom) / 2;
      if (themed) {
        dc->Fill({look.frame + look.textLeft - 2, mid, client.right - look.frame, mid + 1}, Theme::kMenuSeparator);
      } else {
        // A dark line directly above a light one looks like an engraved groove.
        dc->Fill({look.frame, mid - 1, client.right - look.frame, mid}, GetSysColor(COLOR_BTNSHADOW));
        dc->Fill({look.frame, mid, client.right - look.frame, mid + 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
      }
      continue;
    }
    const bool hot = static_cast<int>(i) == hot_;
    // The themed highlight reaches one pixel further out on both sides than the classic one.
    RECT cell{themed ? look.frame - 1 : look.frame, row.top, client.right - (themed ? look.frame - 1 : look.frame),
              row.bottom};
    if (hot) dc->Fill(cell, themed ? Theme::kMenuHot : GetSysColor(COLOR_HIGHLIGHT));
    if (themed) {
      dc->textColor = item.disabled ? Theme::kMenuDisabledText : Theme::kMenuText;
    } else if (item.disabled) {
      dc->textColor = GetSysColor(COLOR_GRAYTEXT);
    } else {
      dc->textColor = GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    }
    RECT text{look.frame + look.textLeft, row.top, client.right - look.frame, row.bottom};
    constexpr UINT kFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    if (!themed && item.disabled && !hot) {
      // The classic look engraves disabled text: a highlight below and right of it.
      const COLORREF gray = dc->textColor;
      RECT shadow{text.left + 1, text.top + 1, text.right + 1, text.bottom + 1};
      dc->textColor = GetSysColor(COLOR_BTNHIGHLIGHT);
      // Drawn first, so that the gray text lies on top of it.
      DrawTextW(hdc, item.text.c_str(), static_cast<int>(item.text.size()), &shadow, kFormat);
      dc->textColor = gray;
    }
    DrawTextW(hdc, item.text.c_str(), static_cast<int>(item.text.size()), &text, kFormat);
  }
  dc->Restore(saved);
}

int PopupMenu::ItemAt(POINT client) const {
  Menu* menu = Items();
  if (!menu) return -1;
  RECT bounds;
  GetClientRect(hwnd_, &bounds);
  // While the menu has the capture, points outside the window arrive too, with negative or too
  // large coordinates. A y outside simply matches no row.
  if (client.x < 0 || client.x >= bounds.right) return -1;
  const std::vector<Row> rows = Layout(*menu, nullptr);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (client.y >= rows[i].top && client.y < rows[i].bottom)
      return menu->Items()[i].separator ? -1 : static_cast<int>(i);
  }
  return -1;
}

// Moves the highlight, with -1 for none, and tells assistive technology and the owner. Returning
// early on an unchanged index keeps each mouse move within a row from repainting and notifying
// again.
void PopupMenu::SetHot(int index) {
  if (index == hot_) return;
  hot_ = index;
  InvalidateRect(hwnd_, nullptr, FALSE);
  Menu* menu = Items();
  if (!menu || !request_) return;
  // Child ids count from 1, because 0 is CHILDID_SELF, the menu itself.
  if (hot_ >= 0) NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd_, OBJID_CLIENT, hot_ + 1);
  if (!(request_->flags & TPM_NONOTIFY)) {
    const UINT id = hot_ >= 0 ? menu->Items()[static_cast<std::size_t>(hot_)].id : 0;
    // The owner's handler runs inside this call and may destroy the menu, so nothing after it may
    // use the Menu pointer.
    SendMessageW(request_->owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(id), 0),
                 reinterpret_cast<LPARAM>(request_->menu));
  }
}

void PopupMenu::MoveHot(int step) {
  Menu* menu = Items();
  if (!menu) return;
  const auto& items = menu->Items();
  const int count = static_cast<int>(items.size());
  // With nothing hot, the start lies just outside the list, so the first step lands on an end: of
  // 5 items, -1 steps down to 0 and 5 steps up to 4.
  int at = hot_ < 0 ? (step > 0 ? -1 : count) : hot_;
  // At most one round, so a menu of separators alone ends without a change; an empty one never
  // reaches the division by count.
  for (int tries = 0; tries < count; ++tries) {
    // In C++ the remainder keeps the sign, so count is added before the second one: up from 0 of 5
    // gives (-1 + 5) % 5 = 4.
    at = ((at + step) % count + count) % count;
    if (Selectable(items[static_cast<std::size_t>(at)])) {
      SetHot(at);
      return;
    }
  }
}

void PopupMenu::Choose(int index) {
  Menu* menu = Items();
  if (!menu || index < 0 || index >= static_cast<int>(menu->Items().size())) return;
  const MenuItem& item = menu->Items()[static_cast<std::size_t>(index)];
  // done stays false here, so clicking a disabled item leaves the menu open.
  if (item.separator || item.disabled) return;
  request_->chosen = item.id;
  request_->done = true;
}

void PopupMenu::Dismiss() {
  if (!request_) return;
  request_->chosen = 0;
  request_->done = true;
}

LRESULT PopupMenu::OnKeyDown(WPARAM wParam) {
  Menu* menu = Items();
  if (!menu) return 0;
  switch (static_cast<UINT>(wParam)) {
    case VK_DOWN: MoveHot(1); break;
    case VK_UP: MoveHot(-1); break;
    case VK_HOME:
      // Set directly and not through SetHot, so that MoveHot starts from outside the list and the
      // owner does not hear of an empty selection in between.
      hot_ = -1;
      MoveHot(1);
      break;
    case VK_END:
      hot_ = -1;
      MoveHot(-1);
      break;
    case VK_RETURN:
      if (hot_ >= 0) Choose(hot_);
      break;
    case VK_ESCAPE:
    case VK_MENU:
    case VK_F10:
    case VK_APPS: Dismiss(); break;
    default: break;
  }
  return 0;
}

LRESULT PopupMenu::OnChar(WPARAM wParam) {
  Menu* menu = Items();
  if (!menu) return 0;
  const auto typed = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(wParam)));
  // Control characters such as Return (0x0D) would only beep. A typed 0 would even match each item
  // without a mnemonic, since Mnemonic() gives 0 for those.
  if (typed < 0x20) return 0;
  const auto& items = menu->Items();
  std::vector<int> matches;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].separator && items[i].Mnemonic() == typed) matches.push_back(static_cast<int>(i));
  }
  if (matches.empty()) {
    MessageBeep(0);
  } else if (matches.size() == 1) {
    // A disabled item becomes hot, but Choose then refuses it and the menu stays up. Choose looks
    // the menu up again, as SetHot may have let the owner destroy it.
    SetHot(matches.front());
    Choose(matches.front());
  } else {
    // Several items share the letter: each press goes on to the next of them.
    const auto next = std::upper_bound(matches.begin(), matches.end(), hot_);
    // The matches are in ascending order, as upper_bound needs. With matches 1, 4 and 6, a hot 4
    // goes on to 6, a hot 6 wraps round to 1, and no hot item (-1) starts at 1.
    SetHot(next == matches.end() ? matches.front() : *next);
  }
  return 0;
}

LRESULT PopupMenu::OnMouseMove(LPARAM lParam) {
  // Off the items, or over a separator, ItemAt gives -1 and the highlight goes out.
  SetHot(ItemAt(PointFromParam(lParam)));
  return 0;
}

LRESULT PopupMenu::OnButtonDown(LPARAM lParam) {
  RECT client;
  GetClientRect(hwnd_, &client);
  const POINT p = PointFromParam(lParam);
  // The capture brings presses from outside the window here, and those close the menu. A press
  // inside does nothing yet, since the release chooses.
  if (p.x < 0 || p.y < 0 || p.x >= client.right || p.y >= client.bottom) Dismiss();
  return 0;
}

LRESULT PopupMenu::OnButtonUp(LPARAM lParam) {
  const int index = ItemAt(PointFromParam(lParam));
  // A release that hits no item is ignored, so letting go of the button that opened the menu does
  // not close it.
  if (index >= 0) Choose(index);
  return 0;
}

LRESULT PopupMenu::OnGetItem(WPARAM wParam, LPARAM lParam) {
  Menu* menu = Items();
  auto* view = reinterpret_cast<ItemView*>(lParam);
  if (!menu || !view || wParam >= menu->Items().size()) return FALSE;
  const MenuItem& item = menu->Items()[wParam];
  view->separator = item.separator;
  view->disabled = item.disabled;
  std::size_t n = 0;
  // Drops the mnemonic marks and keeps what follows each: "&Save && Exit" becomes "Save & Exit",
  // and a lone '&' at the end stays. Text too long for the buffer is cut, with one place kept for
  // the terminator.
  for (std::size_t i = 0; i < item.text.size() && n + 1 < std::size(view->text); ++i) {
    if (item.text[i] == L'&' && i + 1 < item.text.size()) ++i;
    view->text[n++] = item.text[i];
  }
  view->text[n] = L'\0';
  RECT client;
  GetClientRect(hwnd_, &client);
  const std::vector<Row> rows = Layout(*menu, nullptr);
  view->rect = RECT{0, rows[wParam].top, client.right, rows[wParam].bottom};
  return TRUE;
}

UINT PopupMenu::Track(HMENU handle, UINT flags, POINT at, HWND owner, const RECT* exclude) {
  if (!Menu::Find(handle) || !IsWindow(owner)) return 0;
  if (!(flags & TPM_NONOTIFY)) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle), 0);
  // Looked up a second time because the owner may fill, replace or destroy the menu while it
  // handles WM_INITMENUPOPUP. An empty menu is not shown.
  Menu* menu = Menu::Find(handle);
  if (!menu || menu->Items().empty() || !IsWindow(owner)) return 0;
  Request request;
  request.menu = handle;
  request.flags = flags;
  request.owner = owner;
  SIZE size{};
  Layout(*menu, &size);
  const RECT place = Place(at, size, flags, exclude);
  const HWND root = GetAncestor(owner, GA_ROOT);
  const HWND wnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, L"", WS_POPUP, place.left, place.top,
                                   size.cx, size.cy, root, nullptr, nullptr, &request);
  if (!wnd) return 0;
  // Shown without activation, so the owner's window stays active and the check in the loop below
  // holds.
  ShowWindow(wnd, SW_SHOWNOACTIVATE);
  NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, wnd, OBJID_CLIENT, CHILDID_SELF);
  // With the capture, clicks elsewhere reach OnButtonDown and can dismiss the menu.
  SetCapture(wnd);
  const HWND active = GetActiveWindow();
  {
    const ModalScope scope(wnd, ModalScope::Input::Passed);
    while (!request.done) {
      // Losing the window, the capture, the activation or the menu itself ends the loop with done
      // still false, which returns 0 like a dismissal.
      if (!IsWindow(wnd) || GetCapture() != wnd || GetActiveWindow() != active || !Menu::Find(handle)) break;
      MSG msg;
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got <= 0) {
        // WM_QUIT is posted again for the outer loop, which would otherwise never see it.
        if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      // The keys are the menu's while it is up, wherever the focus is.
      if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        SendMessageW(wnd, msg.message, msg.wParam, msg.lParam);
        continue;
      }
      DispatchMessageW(&msg);
    }
  }
  if (IsWindow(wnd)) {
    NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, wnd, OBJID_CLIENT, CHILDID_SELF);
    // By now the capture may belong to another window, which must not lose it.
    if (GetCapture() == wnd) ReleaseCapture();
    // The window holds a pointer to request, so it has to go before this frame does.
    DestroyWindow(wnd);
  }
  return request.done ? request.chosen : 0;
}

void RegisterPopupMenuClass() {
  WNDCLASSW wc;
  // CS_DBLCLKS makes the double-click messages arrive that Handle treats as presses.
  wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = &ControlWindowProc<PopupMenu>;
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = PopupMenu::kClassName;
  RegisterClassW(&wc);
}

}  // namespace platform
