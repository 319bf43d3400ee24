#pragma once
// The system tree control, window class "SysTreeView32".  It owns no nodes: it shows the
// owner's ITreeViewModel (TVM_SETMODEL) and keeps only view state (selection, first row,
// horizontal position, hot item, label edit, info tip).  The owner announces changes
// with TVM_MODELCHANGED, and TVMC_DELETING before an item leaves the model.

#include <memory>
#include <string>

#include "platform/CommCtrl.h"
#include "platform/TreeModel.h"
#include "platform/WinTypes.h"
#include "controls/TreeLayout.h"

namespace platform {

class DeviceContext;

class TreeViewControl {
 public:
  static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  TreeViewControl(HWND hwnd, const CREATESTRUCTW& create);
  ~TreeViewControl();
  TreeViewControl(const TreeViewControl&) = delete;
  TreeViewControl& operator=(const TreeViewControl&) = delete;

 private:
  static LRESULT EditSubclassProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam);

  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  bool Alive() const { return !destroyed_; }
  DWORD Style() const;
  bool Explorer() const;

  // Model and view.
  void SetModel(ITreeViewModel* model);
  void ModelChanged(UINT change, HTREEITEM item);
  void ForgetItem(HTREEITEM item);
  void LayoutChanged();
  void Refresh();
  void UpdateScrollBars();
  void UpdateMetrics();

  // Operations.
  bool Expand(HTREEITEM item, UINT action, bool notify);
  void ExpandSubtree(HTREEITEM item);
  bool Select(HTREEITEM item, UINT action, bool notify);
  bool EnsureVisible(HTREEITEM item, bool notify);
  void CollapsedAround(HTREEITEM item, bool notify);
  void ScrollTo(int row);
  void HScrollTo(int pos);
  void OnScroll(int bar, WPARAM wParam);
  void OnWheel(WPARAM wParam);
  HTREEITEM GetNextItem(WPARAM which, HTREEITEM item);
  BOOL GetItemRect(BOOL labelOnly, RECT* rect);
  BOOL GetItem(TVITEMW* item);
  // Tells assistive technology about an item (null: the items as a whole).
  void AnnounceItem(DWORD event, HTREEITEM item) const;
  HTREEITEM HitTest(TVHITTESTINFO* info);

  // Input.
  void OnKeyDown(UINT vk);
  void OnChar(WCHAR ch);
  void Search(WCHAR ch);
  void OnButtonDown(POINT pt);
  void OnButtonUp();
  void OnDoubleClick(POINT pt);
  void OnMouseMove(POINT pt);
  void OnMouseLeave();
  void OnTimer(UINT_PTR id);
  void OnFocus(bool focused);

  // Label editing.
  HWND EditLabel(HTREEITEM item);
  bool EndEdit(bool cancel);
  void DiscardEdit();

  // Info tips.
  void ShowTip();
  void HideTip();

  LRESULT Notify(UINT code, NMHDR* header);
  LRESULT NotifySimple(UINT code);
  void Paint(HDC dc, const RECT& area);

  HWND hwnd_;
  int busy_ = 0;
  bool destroyed_ = false;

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
