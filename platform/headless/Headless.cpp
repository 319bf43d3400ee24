/*
 * Drives the window system from test code with no desktop behind it: input calls build events and
 * hand them to the window manager's sink, and query calls read back what the in-memory presenter
 * kept. Mouse events first pass through the presenter, which picks the surface that receives them,
 * while key events go straight to the given window. After its events a call pumps messages until
 * none are left, unless a handler or the modal hook is already running. These functions share one
 * presenter, installed on first need, and its clock stands still until Advance moves it.
 */
#include "platform/Headless.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "HeadlessPresenter.h"
#include "base/RectMath.h"
#include "wm/WindowManager.h"

namespace platform::headless {

namespace {

// Not an owner: SetPresenter takes the object over, and Use points this at the new one each time.
HeadlessPresenter* g_presenter = nullptr;

// Installs a presenter with default options if Use was not called yet. Functions that need nothing
// but the sink or the queue still call this first for that effect.
HeadlessPresenter& Current() {
  if (!g_presenter) Use();
  return *g_presenter;
}

EventSink& Sink() { return Wm().Input(); }

// Input is processed at once, as a person's would be, except when it is given from
// inside a handler or the modal hook: there the running loop takes it.
void Settle() {
  // Pumping inside a handler would nest a second loop and dispatch later messages before that
  // handler had returned.
  if (!Current().InModalHook() && Wm().SendDepth() == 0) Pump();
}

// The event goes where an X server would send it: to the topmost surface under the
// point, after the crossing events of getting there.
void Mouse(HWND top, MouseAction action, int x, int y, MouseButton button, unsigned modifiers, int wheel = 0) {
  HeadlessPresenter& presenter = Current();
  // From device pixels of the surface to logical screen coordinates: at scale 2, point (40, 20) on
  // a surface whose client area starts at (100, 50) is (20, 10) logical, so (120, 60) on the
  // screen.
  const POINT logical = presenter.Scaling().ToLogical(POINT{x, y});
  const RECT from = Wm().SurfaceScreenRect(top);
  const POINT screen{from.left + logical.x, from.top + logical.y};
  // Must come before the event is built: it sends any Leave and Enter itself and may answer with
  // another surface than `top`, whose origin the coordinates below are then measured from.
  const HWND to = presenter.MovePointer(top, screen, action);
  const RECT at = to == top ? from : Wm().SurfaceScreenRect(to);
  MouseEvent e;
  e.action = action;
  e.button = button;
  e.x = screen.x - at.left;
  e.y = screen.y - at.top;
  e.wheelDelta = wheel;
  e.modifiers = modifiers;
  e.time = Now();
  Sink().OnMouse(to, e);
}

struct KeyText {
  UINT vk = 0;
  unsigned modifiers = 0;
};

// Gives the key and Shift state that type a character: 'a' and 'A' are both key 'A', the second
// with MK_SHIFT. A character without an entry gets key 0, and Type still sends its text.
KeyText VkFor(char32_t c) {
  if (c >= 'a' && c <= 'z') return {static_cast<UINT>('A' + (c - 'a')), 0};
  if (c >= 'A' && c <= 'Z') return {static_cast<UINT>(c), static_cast<unsigned>(MK_SHIFT)};
  if (c >= '0' && c <= '9') return {static_cast<UINT>(c), 0};
  switch (c) {
    case ' ': return {VK_SPACE, 0};
    // The main keyboard's keys, as a US layout has them; the keypad's are Key(VK_ADD) and so on.
    case '-': return {VK_OEM_MINUS, 0};
    case '_': return {VK_OEM_MINUS, static_cast<unsigned>(MK_SHIFT)};
    case '=': return {VK_OEM_PLUS, 0};
    case '+': return {VK_OEM_PLUS, static_cast<unsigned>(MK_SHIFT)};
    case '*': return {'8', static_cast<unsigned>(MK_SHIFT)};
    case '\r':
    case '\n': return {VK_RETURN, 0};
    case '\b': return {VK_BACK, 0};
    case '\t': return {VK_TAB, 0};
    case 0x1B: return {VK_ESCAPE, 0};
    default: return {0, 0};
  }
}

// The reverse of VkFor, for Key. Control or Alt suppresses the text, and a shifted digit other
// than 8 has none: Shift with '5' gives an empty string.
std::string TextFor(UINT vk, unsigned modifiers) {
  const bool shift = (modifiers & MK_SHIFT) != 0;
  if (modifiers & (MK_CONTROL | kModAlt)) return {};
  if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(shift ? vk : vk - 'A' + 'a'));
  if (vk == '8' && shift) return "*";
  if (vk >= '0' && vk <= '9' && !shift) return std::string(1, static_cast<char>(vk));
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return std::string(1, static_cast<char>('0' + (vk - VK_NUMPAD0)));
  switch (vk) {
    case VK_SPACE: return " ";
    case VK_ADD: return "+";
    case VK_SUBTRACT: return "-";
    case VK_MULTIPLY: return "*";
    case VK_OEM_MINUS: return shift ? "_" : "-";
    case VK_OEM_PLUS: return shift ? "+" : "=";
    case VK_RETURN: return "\r";
    case VK_BACK: return "\b";
    case VK_ESCAPE: return "\x1b";
    case VK_TAB: return "\t";
    default: return {};
  }
}

// Text travels with the press, so a release drops it. Nothing is pumped here, which lets callers
// queue several events and settle once.
void SendKey(HWND top, bool down, UINT vk, unsigned modifiers, const std::string& text) {
  Current();
  KeyEvent e;
  e.down = down;
  e.vk = vk;
  e.modifiers = modifiers;
  e.text = down ? text : std::string();
  e.time = Now();
  Sink().OnKey(top, e);
}

std::string StyleNames(DWORD style, bool child) {
  struct Bit {
    DWORD bit;
    const char* name;
  };
  // WS_CAPTION needs no entry: it is WS_BORDER and WS_DLGFRAME together, so a captioned window
  // shows both names.
  static const Bit kCommon[] = {
      {WS_POPUP, "WS_POPUP"},
      {WS_CHILD, "WS_CHILD"},
      {WS_MINIMIZE, "WS_MINIMIZE"},
      {WS_VISIBLE, "WS_VISIBLE"},
      {WS_DISABLED, "WS_DISABLED"},
      {WS_CLIPSIBLINGS, "WS_CLIPSIBLINGS"},
      {WS_CLIPCHILDREN, "WS_CLIPCHILDREN"},
      {WS_MAXIMIZE, "WS_MAXIMIZE"},
      {WS_BORDER, "WS_BORDER"},
      {WS_DLGFRAME, "WS_DLGFRAME"},
      {WS_VSCROLL, "WS_VSCROLL"},
      {WS_HSCROLL, "WS_HSCROLL"},
      {WS_SYSMENU, "WS_SYSMENU"},
      {WS_THICKFRAME, "WS_THICKFRAME"},
  };
  std::string out;
  auto add = [&](const char* name) {
    if (!out.empty()) out += '|';
    out += name;
  };
  for (const Bit& b : kCommon) {
    if (style & b.bit) add(b.name);
  }
  // Win32 gives these two bits a different name on child windows. The low sixteen bits below mean
  // something else for each window class and are printed as a number.
  if (style & 0x00020000) add(child ? "WS_GROUP" : "WS_MINIMIZEBOX");
  if (style & 0x00010000) add(child ? "WS_TABSTOP" : "WS_MAXIMIZEBOX");
  if (style & 0xFFFF) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(style & 0xFFFF));
    add(hex);
  }
  return out.empty() ? "0" : out;
}

// Prints a window, then its children two spaces deeper. A handle that is not found adds no line.
void DumpOne(HWND hwnd, int depth, std::ostringstream& out) {
  Window* w = Wm().Find(hwnd);
  if (!w) return;
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << WideToUtf8(w->windowClass->name) << " \"" << w->text
      << "\" (" << w->rect.left << "," << w->rect.top << ")-(" << w->rect.right << "," << w->rect.bottom << ") client "
      << Width(w->client) << "x" << Height(w->client) << " " << StyleNames(w->style, w->IsChild());
  if (w->exStyle) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(w->exStyle));
    out << " ex " << hex;
  }
  out << "\n";
  for (HWND c : w->children) DumpOne(c, depth + 1, out);
}

}  // namespace

void Use(const Options& options) {
  // Windows left from before go while the presenter holding their surfaces is still installed. The
  // plain pointer below is taken before the move, which empties `presenter`.
  if (g_presenter) Wm().Reset();
  auto presenter = std::make_unique<HeadlessPresenter>(options);
  g_presenter = presenter.get();
  SetPresenter(std::move(presenter));
  Wm().Reset();
}

std::optional<std::string> SelectionText(Selection which) { return Current().ReadSelection(which); }

void SetSelectionText(Selection which, std::optional<std::string> utf8) {
  Current().SetForeignSelection(which, std::move(utf8));
}

bool ProgramOwnsSelection(Selection which) { return Current().OwnsSelection(which); }

void MouseMove(HWND top, int x, int y) {
  Mouse(top, MouseAction::Move, x, y, MouseButton::None, 0);
  Settle();
}

void MouseDown(HWND top, int x, int y, MouseButton button, unsigned modifiers) {
  Mouse(top, MouseAction::Down, x, y, button, modifiers);
  Settle();
}

void MouseUp(HWND top, int x, int y, MouseButton button, unsigned modifiers) {
  Mouse(top, MouseAction::Up, x, y, button, modifiers);
  Settle();
}

void Click(HWND top, int x, int y, MouseButton button, unsigned modifiers) {
  Mouse(top, MouseAction::Move, x, y, MouseButton::None, modifiers);
  Mouse(top, MouseAction::Down, x, y, button, modifiers);
  Mouse(top, MouseAction::Up, x, y, button, modifiers);
  Settle();
}

// Nothing here moves the clock, so both presses bear the same time and place, as a double click
// needs.
void DoubleClick(HWND top, int x, int y) {
  Mouse(top, MouseAction::Move, x, y, MouseButton::None, 0);
  for (int i = 0; i < 2; ++i) {
    Mouse(top, MouseAction::Down, x, y, MouseButton::Left, 0);
    Mouse(top, MouseAction::Up, x, y, MouseButton::Left, 0);
  }
  Settle();
}

void Wheel(HWND top, int x, int y, int notches, unsigned modifiers) {
  // Three notches away from the user make a delta of 360, WHEEL_DELTA being 120.
  Mouse(top, MouseAction::Wheel, x, y, MouseButton::None, modifiers, notches * WHEEL_DELTA);
  Settle();
}

void HWheel(HWND top, int x, int y, int notches) {
  Mouse(top, MouseAction::HWheel, x, y, MouseButton::None, 0, notches * WHEEL_DELTA);
  Settle();
}

void KeyDown(HWND top, UINT vk, unsigned modifiers, const std::string& text) {
  SendKey(top, true, vk, modifiers, text);
  Settle();
}

void KeyUp(HWND top, UINT vk, unsigned modifiers) {
  SendKey(top, false, vk, modifiers, {});
  Settle();
}

void Key(HWND top, UINT vk, unsigned modifiers) {
  SendKey(top, true, vk, modifiers, TextFor(vk, modifiers));
  SendKey(top, false, vk, modifiers, {});
  Settle();
}

// Sends a press and a release per character and pumps once after the last. Shift is just a flag on
// the event: no press of the Shift key itself is sent.
void Type(HWND top, const std::string& utf8) {
  for (wchar_t ch : Utf8ToWide(utf8)) {
    const KeyText k = VkFor(static_cast<char32_t>(ch));
    const std::string text = WideToUtf8(std::wstring(1, ch));
    SendKey(top, true, k.vk, k.modifiers, text);
    SendKey(top, false, k.vk, k.modifiers, {});
  }
  Settle();
}

void ResizeSurface(HWND top, int clientWidth, int clientHeight) {
  const DeviceScale& scale = Current().Scaling();
  // As a desktop window manager does, the drag stops at the surface's minimum size.
  if (const HeadlessPresenter::Surface* s = Current().Find(top); s && s->info.resizable) {
    // The minimum track size includes the frame, so the frame comes off before comparing: a
    // minimum of 200 with borders of 4 leaves 192 logical pixels, or 384 device pixels at scale 2,
    // and a request for 300 becomes 384.
    const FrameExtents e = Current().GetFrameExtents(top);
    clientWidth = std::max<int>(clientWidth, scale.ToDevice(s->info.minTrack.cx - e.left - e.right));
    clientHeight = std::max<int>(clientHeight, scale.ToDevice(s->info.minTrack.cy - e.top - e.bottom));
  }
  const RECT now = Wm().SurfaceScreenRect(top);
  Sink().OnSurfaceConfigured(top, RECT{now.left, now.top, now.left + scale.ToLogicalCovering(clientWidth),
                                       now.top + scale.ToLogicalCovering(clientHeight)});
  Settle();
}

void TellFrameExtents(HWND top, const FrameExtents& frame) {
  // Stored before the sink hears of it, so that a handler asking for the extents gets the new
  // ones.
  Current().SetFrame(frame);
  Sink().OnSurfaceConfigured(top, Wm().SurfaceScreenRect(top));
  Settle();
}

void ChangeDesktopSettings(const DesktopSettings& settings) {
  // The notification carries no settings; whoever handles it has to ask the presenter, which must
  // already have them.
  Current().SetSettings(settings);
  Sink().OnSettingsChanged();
  Settle();
}

PointerShape PointerShapeOf(HWND top) {
  const HeadlessPresenter::Surface* s = Current().Find(top);
  return s ? s->pointer : PointerShape::Arrow;
}

int Bells() { return Current().Bells(); }

void Preedit(HWND top, const std::string& utf8, int caret) {
  Current();
  Sink().OnPreedit(top, utf8, caret);
  Settle();
}

RECT TextCaretOf(HWND top) {
  const HeadlessPresenter::Surface* s = Current().Find(top);
  return s ? s->textCaret : RECT{};
}

void RequestClose(HWND top) {
  Current();
  Sink().OnCloseRequest(top);
  Settle();
}

void SetSurfaceFocus(HWND top, bool focused) {
  Current();
  Sink().OnFocusChange(top, focused);
  Settle();
}

void Pump() {
  Current();
  MSG msg;
  bool quit = false;
  int code = 0;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Remembered rather than obeyed, so the remaining messages are still processed. It is posted
    // again after the loop for an outer loop to find; posting it in here would make the loop fetch
    // it forever.
    if (msg.message == WM_QUIT) {
      quit = true;
      code = static_cast<int>(msg.wParam);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (quit) PostQuitMessage(code);
}

// Stops the clock at each due time on the way, so timers see the time they were set for: from
// 1000, Advance(250) with a 100 ms timer stops at 1100 and 1200 and ends at 1250.
void Advance(int ms) {
  HeadlessPresenter& p = Current();
  const DWORD target = p.Now() + static_cast<DWORD>(ms);
  for (;;) {
    Pump();
    const auto due = Wm().Queue().NextDue();
    // The signed difference keeps the order right when the clock wraps: due 0xFFFFFFF0 against
    // target 0x10 gives -32, so not yet past it.
    if (!due || static_cast<std::int32_t>(*due - target) > 0) break;
    // An overdue timer leaves the clock alone, which must not run backwards.
    if (static_cast<std::int32_t>(*due - p.Now()) > 0) p.SetClock(*due);
    // A timer that is due now fires in the Pump above; the loop then sees its next time.
  }
  p.SetClock(target);
  Pump();
}

DWORD Now() { return Current().Now(); }

void SetModalHook(std::function<void(HWND modal)> hook) { Current().SetModalHook(std::move(hook)); }

std::uint32_t Pixel(HWND top, int x, int y) {
  const HeadlessPresenter::Surface* s = Current().Find(top);
  if (!s) return HeadlessPresenter::kNothing;
  // The kept frame may begin away from the surface's origin: with s->x at 10, surface column 12 is
  // frame column 2.
  x -= s->x;
  y -= s->y;
  if (x < 0 || y < 0 || x >= s->width || y >= s->height) return HeadlessPresenter::kNothing;
  return HeadlessPresenter::Seen(s->frame[static_cast<std::size_t>(y * s->width + x)]);
}

COLORREF PixelColor(HWND top, int x, int y) {
  const std::uint32_t p = Pixel(top, x, y);
  // A presented pixel has a zero top byte, so this test is enough. COLORREF has red lowest:
  // 0x102030 becomes 0x302010.
  if (p & HeadlessPresenter::kNothing) return 0xFFFFFFFF;
  return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

int FramesPresented(HWND top) {
  const HeadlessPresenter::Surface* s = Current().Find(top);
  return s ? s->frames : 0;
}

std::vector<RECT> LastFrameAreas(HWND top) {
  const HeadlessPresenter::Surface* s = Current().Find(top);
  return s ? s->lastAreas : std::vector<RECT>{};
}

int IconWidth(HWND top) {
  const HeadlessPresenter::Surface* s = Current().Find(top);
  return s ? s->iconWidth : 0;
}

std::string DumpWindowTree(HWND hwnd) {
  std::ostringstream out;
  if (hwnd) {
    DumpOne(hwnd, 0, out);
  } else {
    for (HWND top : Wm().TopLevels()) DumpOne(top, 0, out);
  }
  return out.str();
}

int LiveWindowCount() { return Wm().LiveCount(); }

}  // namespace platform::headless
