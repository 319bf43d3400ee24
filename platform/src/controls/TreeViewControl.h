#pragma once
// The system tree control, window class "SysTreeView32".  It owns no nodes: it shows the
// owner's ITreeViewModel (TVM_SETMODEL) and keeps only view state (selection, first row,
// horizontal position, hot item, label edit, info tip).  The owner announces changes
// with TVM_MODELCHANGED, and TVMC_DELETING before an item leaves the model.
// Its member functions live in three files by concern: TreeViewControl.cpp (messages,
// model, operations, painting), TreeViewInput.cpp (keys, mouse, scrolling, hover, info
// tips) and TreeViewLabelEdit.cpp.

#include <memory>
#include <string>

#include "platform/CommCtrl.h"
#include "platform/TreeModel.h"
#include "platform/WinTypes.h"
#include "controls/ControlWindow.h"
#include "controls/TreeLayout.h"

namespace platform {

class DeviceContext;

class TreeViewControl : public ControlWindow {
 public:
  TreeViewControl(HWND hwnd, const CREATESTRUCTW& create);
  ~TreeViewControl();

 private:
  friend LRESULT ControlWindowProc<TreeViewControl>(HWND, UINT, WPARAM, LPARAM);

  // The control's timers: set by its input, all killed when it is destroyed.
  static constexpr UINT_PTR kEditTimer = 1;
  static constexpr UINT_PTR kTipTimer = 2;
  static constexpr UINT_PTR kTipPopTimer = 3;

  // The label edit's procedure: it asks its parent, the tree, by message.
  static LRESULT EditSubclassProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam);

  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  DWORD Style() const;
  bool Explorer() const;

  // Window messages.
  LRESULT OnCreate();
  LRESULT OnDestroy();
  LRESULT OnSize(LPARAM lParam);
  LRESULT OnSetRedraw(WPARAM wParam);
  LRESULT OnPaint();
  LRESULT OnPrintClient(WPARAM wParam);
  LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
  LRESULT OnFocus(bool focused);  // WM_SETFOCUS, WM_KILLFOCUS
  LRESULT OnLookChanged();        // WM_ENABLE, WM_THEMECHANGED, WM_SYSCOLORCHANGE
  LRESULT OnStyleChanged();
  LRESULT OnScroll(int bar, WPARAM wParam);  // WM_VSCROLL, WM_HSCROLL
  LRESULT OnMouseWheel(WPARAM wParam);
  LRESULT OnMouseHWheel(int delta);  // WHEEL_DELTA units, positive to the right
  LRESULT OnKeyDown(WPARAM wParam);
  LRESULT OnChar(WPARAM wParam);
  LRESULT OnLButtonDown(LPARAM lParam);
  LRESULT OnLButtonUp();
  LRESULT OnLButtonDblClk(LPARAM lParam);
  LRESULT OnRButtonDown();
  LRESULT OnRButtonUp();
  LRESULT OnMouseMove(LPARAM lParam);
  LRESULT OnMouseLeave();
  LRESULT OnTimer(WPARAM wParam);

  // Tree messages.
  LRESULT OnSetModel(LPARAM lParam);
  LRESULT OnModelChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnExpand(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetItemRect(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetIndent(WPARAM wParam);
  LRESULT OnGetNextItem(WPARAM wParam, LPARAM lParam);
  LRESULT OnSelectItem(WPARAM wParam, LPARAM lParam);
  LRESULT OnEnsureVisible(LPARAM lParam);
  LRESULT OnHitTest(LPARAM lParam);
  LRESULT OnEditLabel(LPARAM lParam);
  LRESULT OnEndEditLabelNow(WPARAM wParam);
  LRESULT OnSetItemHeight(WPARAM wParam);

  // Model and view.
  void ForgetItem(HTREEITEM item);
  void LayoutChanged();
  void Refresh();
  void UpdateScrollBars();
  void UpdateMetrics();

  // Operations.
  bool Expand(HTREEITEM item, UINT action, bool notify);
  void ExpandSubtree(HTREEITEM root);
  bool Select(HTREEITEM item, UINT action, bool notify);
  bool EnsureVisible(HTREEITEM item, bool notify);
  void CollapsedAround(HTREEITEM item, bool notify);
  // Repaints the item's row if it is on screen (everything while the layout is stale).
  void InvalidateItem(HTREEITEM item);
  void ScrollTo(int row);
  void HScrollTo(int pos);
  HTREEITEM NextItem(WPARAM which, HTREEITEM item);
  BOOL GetItem(TVITEMW* out);
  // Tells assistive technology about an item (null: the items as a whole).
  void AnnounceItem(DWORD event, HTREEITEM item) const;
  HTREEITEM HitTest(TVHITTESTINFO* info);
  void Search(WCHAR ch);

  // Label editing.
  HWND EditLabel(HTREEITEM item);
  // Widens the label edit to its text as it is typed into, up to the client area's edge.
  void FitEdit();
  bool EndEdit(bool cancel);
  void DiscardEdit();
  // Takes the edit down, and the focus back from it while the tree lives.
  void CloseEdit();

  // Info tips.  The tip window is made when the first tip shows, so that making and
  // re-making the tree's window costs no pop-up window.
  HWND Tooltip();
  void ShowTip();
  void HideTip();

  LRESULT Notify(UINT code, NMHDR* header);
  LRESULT NotifySimple(UINT code);
  void Paint(HDC dc, const RECT& area);

  ITreeViewModel* model_ = nullptr;
  TreeLayout layout_;
  std::unique_ptr<DeviceContext> measure_;
  HGDIOBJ font_ = nullptr;
  int customItemHeight_ = -1;
  bool redraw_ = true;
  bool focused_ = false;

  HTREEITEM selected_ = nullptr;
  HTREEITEM hot_ = nullptr;
  bool hotButton_ = false;
  bool trackingLeave_ = false;
  bool leftPressed_ = false;
  bool rightPressed_ = false;
  int wheelRemainder_ = 0;
  int hwheelRemainder_ = 0;

  UINT lastKeyDown_ = 0;
  bool searchBlocked_ = false;
  std::wstring searchPrefix_;
  DWORD searchTime_ = 0;

  HWND edit_ = nullptr;
  HTREEITEM editItem_ = nullptr;
  bool endingEdit_ = false;
  HTREEITEM pendingEdit_ = nullptr;

  HWND tooltip_ = nullptr;
  HTREEITEM tipCandidate_ = nullptr;
  HTREEITEM tipItem_ = nullptr;
};

}  // namespace platform
