// The tree control's label editing: an edit window over the label, subclassed so that
// Return, Escape and the loss of focus end it through the tree.

#include "controls/TreeViewControl.h"

#include <algorithm>
#include <string>

#include "platform/CommCtrl.h"
#include "platform/ScopedValue.h"
#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "controls/ControlWindow.h"

namespace platform {

// ---- Label editing ------------------------------------------------------------------

HWND TreeViewControl::EditLabel(HTREEITEM item) {
  if (edit_) EndEdit(false);
  if (!Alive() || !model_ || !item) return nullptr;
  if (!EnsureVisible(item, true) || !Alive()) return nullptr;
  HideTip();
  const std::wstring text = Utf8ToWide(model_->GetText(item));
  NMTVDISPINFOW begin;
  begin.item = item;
  begin.text = text.c_str();
  if (Notify(TVN_BEGINLABELEDITW, &begin.hdr) || !Alive()) return nullptr;
  layout_.Update();
  const TreeRow* row = layout_.RowOnScreen(item);
  if (!row) return nullptr;
  RECT label = layout_.LabelRect(*row);
  // Room to type a little more than the label holds, within the client area.
  const int right = std::min(layout_.ClientWidth(), label.right + 2 * layout_.ItemHeight());
  const int width = std::max(right - label.left, 20);
  HWND edit = CreateWindowExW(0, WC_EDITW, text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL,
                              label.left, label.top, width, label.bottom - label.top, hwnd_, nullptr, nullptr, nullptr);
  if (!edit) return nullptr;
  edit_ = edit;
  editItem_ = item;
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TreeViewControl::EditSubclassProc));
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  return Alive() ? edit_ : nullptr;
}

void TreeViewControl::FitEdit() {
  RECT box;
  GetWindowRect(edit_, &box);
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&box), 2);
  const int edge = layout_.ClientWidth();
  // At the edge already (a long label): nothing to measure; the box never narrows.
  if (box.right >= edge) return;
  const std::wstring text = WindowText(edit_);
  SIZE extent{};
  if (HDC dc = GetDC(edit_)) {
    const HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(edit_, dc);
  }
  // The text, the edit's margins and border, and room for the next character or two.
  const int wanted = box.left + static_cast<int>(extent.cx) + layout_.ItemHeight();
  const int right = std::min(edge, wanted);
  if (right <= box.right) return;
  SetWindowPos(edit_, nullptr, 0, 0, right - box.left, box.bottom - box.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TreeViewControl::EditSubclassProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The edit is always ours, made from the class: its own procedure is the class's.
  static const WNDPROC proc = [] {
    WNDCLASSW wc;
    return GetClassInfoW(nullptr, WC_EDITW, &wc) ? wc.lpfnWndProc : &DefWindowProcW;
  }();
  HWND tree = GetParent(edit);
  if (reinterpret_cast<HWND>(SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0)) != edit)
    return CallWindowProcW(proc, edit, msg, wParam, lParam);
  switch (msg) {
    case WM_GETDLGCODE: return CallWindowProcW(proc, edit, msg, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        SendMessageW(tree, TVM_ENDEDITLABELNOW, wParam == VK_ESCAPE ? TRUE : FALSE, 0);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == L'\r' || wParam == 0x1B) return 0;
      break;
    case WM_KILLFOCUS: {
      // Ends the edit keeping its text, unless the tree is ending it already: only Escape
      // throws typed text away.
      const LRESULT result = CallWindowProcW(proc, edit, msg, wParam, lParam);
      SendMessageW(tree, TVM_ENDEDITLABELNOW, FALSE, 0);
      return result;
    }
    default: break;
  }
  return CallWindowProcW(proc, edit, msg, wParam, lParam);
}

bool TreeViewControl::EndEdit(bool cancel) {
  if (!edit_ || endingEdit_) return false;
  {
    ScopedValue ending(endingEdit_, true);
    HWND edit = edit_;
    std::wstring text;
    if (!cancel) text = WindowText(edit);
    NMTVDISPINFOW end;
    end.item = editItem_;
    end.text = cancel ? nullptr : text.c_str();
    Notify(TVN_ENDLABELEDITW, &end.hdr);
    if (!Alive()) return true;
    CloseEdit();
  }
  if (Alive()) LayoutChanged();
  return true;
}

void TreeViewControl::DiscardEdit() {
  if (!edit_ || endingEdit_) return;
  ScopedValue ending(endingEdit_, true);
  CloseEdit();
}

void TreeViewControl::CloseEdit() {
  HWND edit = edit_;
  const bool hadFocus = GetFocus() == edit;
  edit_ = nullptr;
  editItem_ = nullptr;
  if (hadFocus && Alive()) SetFocus(hwnd_);
  DestroyWindow(edit);
}

}  // namespace platform
