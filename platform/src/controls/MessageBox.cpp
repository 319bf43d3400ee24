/*
 * Shows a modal box with a message and one OK button, and returns once it is answered. Run
 * measures the text into a Layout, hands it to the new window in a Request, and pumps messages
 * until the shared Outcome is done or the window is gone. The button and the close command reach
 * the Outcome through End, while Return, Escape and Alt+F4 are answered in the loop itself before
 * dispatch. The window copies the Request's text and layout but keeps only a pointer to the
 * Outcome, which lives in Run's frame.
 */
#include "controls/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "platform/CommCtrl.h"
#include "platform/TextConv.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "base/TextBuffer.h"
#include "gdi/DeviceContext.h"
#include "wm/Modal.h"
#include "controls/MessageBoxObserver.h"
#include "controls/SystemClasses.h"
#include "gdi/Theme.h"

namespace platform {
namespace {

// Measuring and painting share these flags so that lines break at the same places; DT_NOPREFIX
// keeps an '&' in the message literal.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;
constexpr COLORREF kStopRed = RGB(232, 17, 35);

constinit MessageBoxObserver* g_observer = nullptr;

HFONT MessageFont() { return GetStockObject(DEFAULT_GUI_FONT); }

// The icon is a number in bits 4 to 7 and not a single flag: MB_ICONWARNING (0x30) also contains
// the bit of MB_ICONSTOP (0x10), so the whole field is compared.
bool HasStopIcon(UINT type) { return (type & 0xF0u) == MB_ICONSTOP; }

void DrawStopIcon(HDC dc, const RECT& box) {
  int cx = box.left + MessageBox::kIconSize / 2;
  int cy = box.top + MessageBox::kIconSize / 2;
  constexpr int kSteps = 48;
  constexpr double kRadius = 15.5;
  POINT circle[kSteps];
  for (int i = 0; i < kSteps; ++i) {
    double a = 2 * std::numbers::pi * i / kSteps;
    // The half pixel puts the centre between two pixels, as an even-sized box needs: with box.left
    // 24, cx is 40, and 39.5 plus or minus 15.5 spans pixels 24 to 55, exactly 32.
    circle[i] = {static_cast<LONG>(std::lround(cx - 0.5 + kRadius * std::cos(a))),
                 static_cast<LONG>(std::lround(cy - 0.5 + kRadius * std::sin(a)))};
  }
  int saved = SaveDC(dc);
  SelectObject(dc, CreateSolidBrush(kStopRed));
  SelectObject(dc, CreatePen(PS_SOLID, 1, kStopRed));
  Polygon(dc, circle, kSteps);
  SelectObject(dc, CreateSolidBrush(RGB(255, 255, 255)));
  SelectObject(dc, CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
  constexpr int d = 7;
  // Each stroke of the cross is a thin slanted four-sided shape. With d = 7 this one starts
  // between (-8, -6) and (-6, -8) from the centre and ends at the mirrored points.
  const POINT down[] = {
      {cx - d - 1, cy - d + 1}, {cx - d + 1, cy - d - 1}, {cx + d + 1, cy + d - 1}, {cx + d - 1, cy + d + 1}};
  const POINT up[] = {
      {cx + d - 1, cy - d - 1}, {cx + d + 1, cy - d + 1}, {cx - d + 1, cy + d + 1}, {cx - d - 1, cy + d - 1}};
  Polygon(dc, down, 4);
  Polygon(dc, up, 4);
  RestoreDC(dc, saved);
}

// Keys the box answers itself, before any control sees them.
bool AnswersKey(HWND box, const MSG& msg) {
  // Keys for other windows of the thread go on to normal dispatch.
  if (msg.hwnd != box && !IsChild(box, msg.hwnd)) return false;
  if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) return true;
  return msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4;
}

}  // namespace

void MessageBox::SetObserver(MessageBoxObserver* observer) { g_observer = observer; }

MessageBox::MessageBox(HWND hwnd, const Request& request)
    : ControlWindow(hwnd),
      text_(request.text),
      type_(request.type),
      layout_(request.layout),
      outcome_(request.outcome) {}

std::unique_ptr<MessageBox> MessageBox::Create(HWND hwnd, const CREATESTRUCTW* create) {
  const auto* request = create ? static_cast<const Request*>(create->lpCreateParams) : nullptr;
  if (!request) return nullptr;
  return std::make_unique<MessageBox>(hwnd, *request);
}

LRESULT MessageBox::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (auto painted = AnswerPaintMessage(hwnd_, msg, wParam, PrintClient::kPassOn, [this](HDC dc) { Paint(dc); })) {
    return *painted;
  }
  switch (msg) {
    case WM_CREATE: return OnCreate();
    case WM_ACTIVATE: return OnActivate(wParam);
    case WM_SETFOCUS: return OnSetFocus();
    case WM_COMMAND: return OnCommand(wParam);
    case WM_CLOSE: return OnClose();
    case kGetMessageText: return OnGetMessageText(wParam, lParam);
    default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
  }
}

LRESULT MessageBox::OnCreate() {
  const RECT& b = layout_.button;
  button_ = CreateWindowExW(0, WC_BUTTONW, L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, b.left, b.top,
                            b.right - b.left, b.bottom - b.top, hwnd_,
                            reinterpret_cast<void*>(static_cast<UINT_PTR>(IDOK)), nullptr, nullptr);
  // A -1 from WM_CREATE makes CreateWindowExW fail, so Run returns 0 instead of looping over a box
  // without a button.
  if (!button_) return -1;
  SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(MessageFont()), FALSE);
  return 0;
}

LRESULT MessageBox::OnActivate(WPARAM wParam) {
  if (LOWORD(wParam) != WA_INACTIVE) FocusButton();
  return 0;
}

// Focus that lands on the box itself is passed on to the button, so the keyboard works on it.
LRESULT MessageBox::OnSetFocus() {
  FocusButton();
  return 0;
}

LRESULT MessageBox::OnCommand(WPARAM wParam) {
  // The low word is the control's id, which OnCreate set to IDOK. IDCANCEL counts as OK too,
  // because the box has no other answer to give.
  if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) End(IDOK);
  return 0;
}

LRESULT MessageBox::OnClose() {
  End(IDOK);
  return 0;
}

LRESULT MessageBox::OnGetMessageText(WPARAM wParam, LPARAM lParam) {
  auto* buffer = reinterpret_cast<LPWSTR>(lParam);
  if (!buffer) return static_cast<LRESULT>(text_.size());
  return static_cast<LRESULT>(CopyToBuffer(text_, buffer, wParam));
}

void MessageBox::FocusButton() {
  if (button_ && IsWindow(button_)) SetFocus(button_);
}

void MessageBox::Paint(HDC hdc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  bool themed = Theme::AppThemed();
  RECT content = {client.left, client.top, client.right, layout_.stripTop};
  RECT strip = {client.left, layout_.stripTop, client.right, client.bottom};
  // Only the themed look sets the message area off from the button strip; in the classic look both
  // have the button face colour.
  FillRect(hdc, &content, GetSysColorBrush(themed ? COLOR_WINDOW : COLOR_BTNFACE));
  FillRect(hdc, &strip, GetSysColorBrush(COLOR_BTNFACE));
  if (HasStopIcon(type_)) DrawStopIcon(hdc, layout_.icon);
  int saved = SaveDC(hdc);
  SelectObject(hdc, MessageFont());
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  // DrawTextW takes a writable rectangle, so it gets a copy and layout_ stays as computed for the
  // next paint.
  RECT text = layout_.text;
  DrawTextW(hdc, text_.c_str(), static_cast<int>(text_.size()), &text, kTextFormat);
  RestoreDC(hdc, saved);
}

void MessageBox::End(int result) {
  // The first answer stands; later ones are ignored.
  if (outcome_ && !outcome_->done) {
    outcome_->done = true;
    outcome_->result = result;
  }
}

// Works out the client area from the measured text, in client coordinates, before any window
// exists. For a message 200 wide and 13 high with an icon, the text starts at x = 24 + 32 + 12 =
// 68 and the width is 68 + 200 + 24 = 292.
MessageBox::Layout MessageBox::ComputeLayout(const std::wstring& text, const std::wstring& caption, UINT type) {
  auto dc = DeviceContext::Measuring();
  dc->Select(MessageFont());
  RECT measured = {0, 0, kMaxTextWidth, 0};
  std::string utf8 = WideToUtf8(text);
  // An empty message is measured as one space, so that it still takes up a line's height.
  dc->DrawTextUtf8(utf8.empty() ? std::string_view(" ") : std::string_view(utf8), &measured, kTextFormat | DT_CALCRECT);
  // Holds the text to the limit even where the measured rectangle comes out wider.
  int textW = std::min<int>(kMaxTextWidth, static_cast<int>(measured.right - measured.left));
  int textH = static_cast<int>(measured.bottom - measured.top);
  int captionW = static_cast<int>(dc->MeasureUtf8(WideToUtf8(caption)).cx);

  Layout layout;
  bool icon = HasStopIcon(type);
  int contentH = std::max(icon ? kIconSize : 0, textH);
  int top = 2 * kMargin;
  int textLeft = kMargin * 2;
  if (icon) {
    layout.icon = {kMargin * 2, top, kMargin * 2 + kIconSize, top + kIconSize};
    textLeft = layout.icon.right + kMargin;
  }
  // Centres the text beside a taller icon: 13 pixels of text next to 32 of icon start at 24 + (32
  // - 13) / 2 = 33. The strip then begins at 24 + 32 + 24 = 80, and the client height is 80 + 23 +
  // 18 = 121.
  int textTop = top + (contentH - textH) / 2;
  layout.text = {textLeft, textTop, textLeft + textW, textTop + textH};
  layout.stripTop = top + contentH + 2 * kMargin;
  int width = std::max({textLeft + textW + 2 * kMargin, kButtonWidth + 4 * kMargin, captionW + 80, 160});
  int height = layout.stripTop + kButtonHeight + 2 * kStripPadding;
  layout.client = {width, height};
  // Right-aligned in the themed look, centred in the classic one: a width of 292 puts the button
  // at 205 or at 108.
  int buttonLeft = Theme::AppThemed() ? width - kMargin - kButtonWidth : (width - kButtonWidth) / 2;
  int buttonTop = layout.stripTop + kStripPadding;
  layout.button = {buttonLeft, buttonTop, buttonLeft + kButtonWidth, buttonTop + kButtonHeight};
  return layout;
}

int MessageBox::Run(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
  EnsureSystemClasses();
  // A dead owner is refused before anything opens, while a null one is replaced by the active
  // window, if there is one.
  if (owner && !IsWindow(owner)) return 0;
  if (!owner) owner = GetActiveWindow();
  // The top-level window has to be the one disabled, or the rest of it would still take input
  // behind the box.
  if (owner) owner = GetAncestor(owner, GA_ROOT);

  Outcome outcome;
  Request request{text, type, ComputeLayout(text, caption, type), &outcome};
  SIZE client = request.layout.client;
  HWND box = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                             client.cx, client.cy, owner, nullptr, nullptr, &request);
  if (!box) return 0;

  RECT outer;
  RECT inner;
  GetWindowRect(box, &outer);
  GetClientRect(box, &inner);
  // The window was created with the client size as its outer size, so the frame is measured and
  // added: if 292 leaves a client width of 286, the new width is 292 + 292 - 286 = 298.
  int width = client.cx + (outer.right - outer.left) - (inner.right - inner.left);
  int height = client.cy + (outer.bottom - outer.top) - (inner.bottom - inner.top);
  RECT around = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &around);
  int x = around.left + (around.right - around.left - width) / 2;
  int y = around.top + (around.bottom - around.top - height) / 2;
  // The lower bound is applied last, so a box larger than the screen keeps its top left corner in
  // view.
  x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - width));
  y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - height));
  SetWindowPos(box, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  if (g_observer) g_observer->Opened({box, owner, caption, text, type, HasStopIcon(type)});
  // An owner that was already disabled must stay so afterwards.
  bool reenable = owner && IsWindowEnabled(owner);
  if (owner) EnableWindow(owner, FALSE);
  ShowWindow(box, SW_SHOW);
  NotifyWinEvent(EVENT_SYSTEM_ALERT, box, OBJID_CLIENT, CHILDID_SELF);
  SetActiveWindow(box);
  if (auto* self = reinterpret_cast<MessageBox*>(GetWindowLongPtrW(box, 0)); self && self->Button())
    SetFocus(self->Button());

  bool quit = false;
  int quitCode = 0;
  {
    ModalScope scope(box);
    while (!outcome.done && IsWindow(box)) {
      MSG msg;
      if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
        if (msg.message == WM_QUIT) {
          // WM_QUIT is meant for the outer loop, so its code is kept and posted again after the
          // box is gone.
          quit = true;
          quitCode = static_cast<int>(msg.wParam);
        }
        break;
      }
      if (AnswersKey(box, msg)) {
        // Ends the loop without dispatching the key, so no control acts on it as well; the box
        // still exists and is destroyed below.
        outcome = {true, IDOK};
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // A box that went away without an answer, or was cut short by WM_QUIT, counts as OK.
  int result = outcome.done ? outcome.result : IDOK;

  // The owner is enabled again before the box goes, so activation can return to it.
  if (reenable && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(box)) DestroyWindow(box);
  // The owner is checked again because messages dispatched in the loop may have destroyed it.
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  // The handle is no longer a window here and serves only to match this call with Opened.
  if (g_observer) g_observer->Closed(box, result);
  if (quit) PostQuitMessage(quitCode);
  return result;
}

void RegisterMessageBoxClass() {
  WNDCLASSW wc;
  wc.lpfnWndProc = &ControlWindowProc<MessageBox>;
  // Room for one pointer per window, from which Run reads the MessageBox back.
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = MessageBox::kClassName;
  RegisterClassW(&wc);
}

}  // namespace platform

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  // A null text shows as an empty message, and a null caption becomes "Error".
  return platform::MessageBox::Run(owner, text ? text : L"", caption ? caption : L"Error", type);
}
