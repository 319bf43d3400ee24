#pragma once
// The "Edit" window class: a single-line text field, as the tree uses for editing a
// label in place.  Text is kept as one wchar_t per code point; the caret stands between
// grapheme clusters.  It keeps the last change for undo, as the platform's own does
// (consecutive typing or deleting counts as one change, and undoing an undo redoes).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"
#include "controls/ControlWindow.h"
#include "gdi/TextRuns.h"

namespace platform {

class Font;

class EditControl : public ControlWindow {
 public:
  EditControl(HWND hwnd, const CREATESTRUCTW& create);

 private:
  friend LRESULT ControlWindowProc<EditControl>(HWND, UINT, WPARAM, LPARAM);

  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnChar(WPARAM wParam);
  LRESULT OnKeyDown(WPARAM wParam);
  LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnLButtonDblClk(LPARAM lParam);
  LRESULT OnMouseMove(LPARAM lParam);
  LRESULT OnLButtonUp();
  LRESULT OnMButtonDown(LPARAM lParam);
  LRESULT OnContextMenu(LPARAM lParam);
  LRESULT OnCopy();
  LRESULT OnCut();
  LRESULT OnPaste();
  LRESULT OnClear();
  LRESULT OnUndo();
  LRESULT OnReplaceSel(WPARAM wParam, LPARAM lParam);
  LRESULT OnCaptureChanged();
  LRESULT OnSetFocus();
  LRESULT OnKillFocus();
  LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
  LRESULT OnSize();
  LRESULT OnEnable();
  LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetText(LPARAM lParam);
  LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetSel(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetSel(WPARAM wParam, LPARAM lParam);
  LRESULT OnLimitText(WPARAM wParam);
  LRESULT OnDestroy();

  void Paint(HDC dc);
  void StopSelecting();
  void SetText(std::wstring_view text);
  // How a change is kept for undo: typing, Backspace and Delete each join the change
  // before them when it was of the same kind and right beside it.
  enum class Edit { Other, Typing, Backspace, Delete };
  // Replaces the selection by `text` (cut to the limit); false if nothing changed.
  bool ReplaceSelection(std::wstring_view text, Edit kind = Edit::Other);
  void DeleteRange(std::size_t from, std::size_t to, Edit kind = Edit::Other);
  // Puts `text` in place of [from, to) and keeps the change for undo.
  void Replace(std::size_t from, std::size_t to, std::wstring_view text, Edit kind);
  void KeepForUndo(std::size_t from, std::wstring removed, std::size_t inserted, Edit kind);
  // Pastes text from another program, made fit for one line.
  void PasteText(std::wstring_view text);
  // The selected text becomes the desktop's primary selection.
  void OfferSelection();
  std::wstring_view SelectedText() const;
  void Select(std::size_t anchor, std::size_t caret);
  std::size_t SelStart() const;
  std::size_t SelEnd() const;
  std::size_t WordLeft(std::size_t pos) const;
  std::size_t WordRight(std::size_t pos) const;

  // The font the text is measured in: the one WM_SETFONT gave while it lives, else the GUI font.
  std::shared_ptr<const Font> TextFont() const;
  // The text as measured in the control's font; measured again only where it changes.
  const TextRuns& Runs();
  void Changed(std::size_t from, std::size_t removed, std::size_t inserted);
  int PrefixWidth(std::size_t count) { return Runs().X(count); }
  std::size_t CharFromX(int x);  // client coordinates
  RECT TextArea() const;
  // Scrolls the text so that the caret shows.  Text typed past the right edge scrolls a
  // third of the width further, as the platform's edit control does, so that the next
  // keystrokes need not move the whole text again.
  void EnsureCaretVisible(bool typed = false);
  // A box wider than the text after its scrolled-out start takes that start back.
  void FillView();
  void RestartBlink();
  void Repaint();
  // Repaints the columns of the text between the two offsets (pixels from its start).
  void RepaintSpan(int fromX, int toX);
  void MirrorWindowText();
  // EN_CHANGE to the parent, and the value change to assistive technology.
  void NotifyChange();
  bool AutoScroll() const;

  struct UndoRecord {
    std::size_t from = 0;
    std::wstring removed;      // what the change took away
    std::size_t inserted = 0;  // code points it put in at `from`
  };

  std::wstring text_;
  std::optional<UndoRecord> undo_;
  Edit lastEdit_ = Edit::Other;
  TextRuns runs_;
  bool runsValid_ = false;
  bool mirrorStale_ = false;
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  int scroll_ = 0;  // pixels of text hidden left of the text area
  std::size_t limit_;
  HFONT font_ = nullptr;
  bool focused_ = false;
  bool caretShown_ = false;
  bool selecting_ = false;
};

}  // namespace platform
