/*
 * Supplies the two halves around a tree control under test: the data it reads and the parent
 * window it reports to. The control pulls its structure and labels from TestTreeModel through the
 * ITreeViewModel interface, with node addresses serving as item handles. TreeHost creates the
 * windows, turns tree coordinates into simulated input, and pumps the queue after each action so
 * that a test sees settled state. Notifications come back through HostProc to OnNotify, which
 * stores a copy before asking the test for an answer. The model tells the control nothing about
 * its own changes, so a test must send TVM_MODELCHANGED when it edits an attached model.
 */
#pragma once
// A small tree model for the tree control's tests, and a host window that records the
// notifications the control sends and answers them as a test asks.

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CommCtrl.h"
#include "platform/Headless.h"
#include "platform/TextConv.h"
#include "platform/TreeModel.h"
#include "platform/UxTheme.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"

namespace treetest {

class TestTreeModel final : public ITreeViewModel {
 public:
  // Appends the item as the last child of its parent, or as the last root when parent is null. The
  // plain pointer is taken before ownership moves into nodes_, as the handle is made from it.
  HTREEITEM Add(HTREEITEM parent, std::string text, bool expanded = true) {
    auto node = std::make_unique<Node>();
    node->text = std::move(text);
    node->parent = ToNode(parent);
    node->expanded = expanded;
    Node* raw = node.get();
    ChildrenOf(node->parent).push_back(raw);
    nodes_.push_back(std::move(node));
    return ToItem(raw);
  }

  // Removes the item and its subtree, as an owner does after TVMC_DELETING.
  void Remove(HTREEITEM item) {
    Node* node = ToNode(item);
    auto& siblings = ChildrenOf(node->parent);
    // Unlinks the item from its parent or from the roots first, while the node can still be read.
    std::erase(siblings, node);
    std::vector<Node*> doomed{node};
    // The list grows while it is walked, so it is indexed rather than iterated. For "Alpha" in the
    // sample tree it goes from one node to three, and then to four once the child of "Alpha two"
    // is added.
    for (size_t i = 0; i < doomed.size(); ++i) {
      for (Node* child : doomed[i]->children) doomed.push_back(child);
    }
    // Frees the nodes, after which handles to the item or its descendants dangle.
    std::erase_if(nodes_, [&](const std::unique_ptr<Node>& n) {
      return std::find(doomed.begin(), doomed.end(), n.get()) != doomed.end();
    });
  }

  void SetText(HTREEITEM item, std::string text) { ToNode(item)->text = std::move(text); }
  void SetEnabled(HTREEITEM item, bool enabled) { ToNode(item)->enabled = enabled; }
  void SetExpandedSilently(HTREEITEM item, bool expanded) { ToNode(item)->expanded = expanded; }

  // Returns the earliest added item with exactly this text, or null if there is none.
  HTREEITEM Find(const std::string& text) const {
    for (const auto& node : nodes_) {
      if (node->text == text) return ToItem(node.get());
    }
    return nullptr;
  }
  // Reads the node directly instead of calling GetText, so a test's own lookups do not raise
  // textCalls.
  std::string TextOf(HTREEITEM item) const { return item ? ToNode(item)->text : std::string("(none)"); }

  HTREEITEM GetFirstChild(HTREEITEM parent) const override {
    const auto& children = ChildrenOf(ToNode(parent));
    return children.empty() ? nullptr : ToItem(children.front());
  }
  HTREEITEM GetLastChild(HTREEITEM parent) const override {
    const auto& children = ChildrenOf(ToNode(parent));
    return children.empty() ? nullptr : ToItem(children.back());
  }
  HTREEITEM GetNextSibling(HTREEITEM item) const override { return Sibling(item, +1); }
  HTREEITEM GetPrevSibling(HTREEITEM item) const override { return Sibling(item, -1); }
  HTREEITEM GetParent(HTREEITEM item) const override { return item ? ToItem(ToNode(item)->parent) : nullptr; }
  // Counts the item itself plus, if it is expanded, the rows of its children; null adds up all the
  // roots. The sample tree gives 3 + 2 + 1 = 6. Collapsed ancestors are not looked at, so a hidden
  // item still counts as at least 1.
  int GetVisibleRowCount(HTREEITEM item) const override {
    if (!item) {
      int rows = 0;
      for (Node* root : roots_) rows += GetVisibleRowCount(ToItem(root));
      return rows;
    }
    const Node* node = ToNode(item);
    int rows = 1;
    if (node->expanded) {
      for (Node* child : node->children) rows += GetVisibleRowCount(ToItem(child));
    }
    return rows;
  }
  int GetItemCount() const override { return static_cast<int>(nodes_.size()); }
  // The view points into the node's own string, so it stops being valid when the text is replaced
  // or the item removed.
  std::string_view GetText(HTREEITEM item) const override {
    ++textCalls;
    return ToNode(item)->text;
  }
  bool IsExpanded(HTREEITEM item) const override { return ToNode(item)->expanded; }
  bool IsEnabled(HTREEITEM item) const override { return ToNode(item)->enabled; }
  void SetExpanded(HTREEITEM item, bool expanded) override { ToNode(item)->expanded = expanded; }

  // Mutable because GetText is const and still has to count.
  mutable int textCalls = 0;

 private:
  struct Node {
    std::string text;
    // Parent and child links do not own anything; the node's lifetime is held by nodes_.
    Node* parent = nullptr;
    std::vector<Node*> children;
    bool expanded = true;
    bool enabled = true;
  };

  // A handle is simply the node's address, and null maps to null both ways. No check is made that
  // the node still exists.
  static Node* ToNode(HTREEITEM item) { return reinterpret_cast<Node*>(item); }
  static HTREEITEM ToItem(const Node* node) { return reinterpret_cast<HTREEITEM>(const_cast<Node*>(node)); }
  std::vector<Node*>& ChildrenOf(Node* parent) { return parent ? parent->children : roots_; }
  const std::vector<Node*>& ChildrenOf(const Node* parent) const { return parent ? parent->children : roots_; }
  // Searches the sibling list in linear time and moves by step. The index is signed so that
  // stepping back from the first item gives -1, which is caught by the range check and returned as
  // null.
  HTREEITEM Sibling(HTREEITEM item, int step) const {
    if (!item) return nullptr;
    const Node* node = ToNode(item);
    const auto& siblings = ChildrenOf(node->parent);
    auto it = std::find(siblings.begin(), siblings.end(), node);
    if (it == siblings.end()) return nullptr;
    const auto index = (it - siblings.begin()) + step;
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(siblings.size())) return nullptr;
    return ToItem(siblings[static_cast<size_t>(index)]);
  }

  // Holding nodes by pointer keeps their addresses, and so the handles, fixed when the vector
  // grows.
  std::vector<std::unique_ptr<Node>> nodes_;
  std::vector<Node*> roots_;
};

// A copy of the parts tests look at, since the control's structure need not outlive the message.
// Fields that a code does not carry keep their defaults.
struct Notification {
  UINT code = 0;
  HTREEITEM itemOld = nullptr;
  HTREEITEM itemNew = nullptr;
  UINT action = 0;
  // Tells a null text from an empty one, which look the same in the string.
  bool hasText = false;
  std::wstring text;
  WORD key = 0;
};

// The tree's parent: a top-level window that records WM_NOTIFY and lets a test answer.
class TreeHost {
 public:
  static constexpr int kTreeId = 7;
  static constexpr DWORD kDefaultStyle =
      TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS | TVS_INFOTIP | TVS_DISABLEDRAGDROP;

  // Order matters: the headless platform is chosen before any window exists, and the font is made
  // before CreateTree hands it to the control.
  explicit TreeHost(int width = 200, int height = 200, DWORD treeStyle = kDefaultStyle,
                    DWORD scrollBits = WS_VSCROLL | WS_HSCROLL) {
    platform::headless::Use();
    WNDCLASSW wc;
    wc.lpfnWndProc = &TreeHost::HostProc;
    wc.lpszClassName = L"TreeTestHost";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassW(&wc);
    host = CreateWindowExW(0, L"TreeTestHost", L"host", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 0, width + 20,
                           height + 20, nullptr, nullptr, nullptr, nullptr);
    // Until this is set, HostProc finds a null pointer and uses default handling. It is in place
    // before the child windows are created.
    SetWindowLongPtrW(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, L"Arial");
    // Sits just below the tree and gives tests another window to move the focus to.
    other = CreateWindowExW(0, WC_BUTTONW, L"other", WS_CHILD | WS_VISIBLE, 0, height + 2, 10, 10, host,
                            reinterpret_cast<void*>(static_cast<UINT_PTR>(9)), nullptr, nullptr);
    CreateTree(width, height, treeStyle | scrollBits);
    ShowWindow(host, SW_SHOW);
    platform::headless::SetSurfaceFocus(host, true);
    platform::headless::Pump();
  }
  ~TreeHost() {
    // Destroying the host takes its child windows along. The font goes last, as the tree uses it
    // until then.
    if (IsWindow(host)) DestroyWindow(host);
    DeleteObject(font);
  }
  // The window stores this object's address, so a copy would leave it pointing at the wrong
  // object.
  TreeHost(const TreeHost&) = delete;
  TreeHost& operator=(const TreeHost&) = delete;

  // Can be called again once the old tree has been destroyed. The new window has no model until
  // Attach is called.
  void CreateTree(int width, int height, DWORD style) {
    tree = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, width,
                           height, host, reinterpret_cast<void*>(static_cast<UINT_PTR>(kTreeId)), nullptr, nullptr);
    SendMessageW(tree, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  void Attach(ITreeViewModel* model) {
    SendMessageW(tree, TVM_SETMODEL, 0, reinterpret_cast<LPARAM>(model));
    platform::headless::Pump();
  }

  // Tree client coordinates to the host's, where the presenter's pixels are.
  POINT ToHost(int x, int y) const {
    POINT p{x, y};
    // The tree has a client edge, so its client origin is not the host's.
    MapWindowPoints(tree, host, &p, 1);
    return p;
  }
  COLORREF Pixel(int x, int y) const {
    const POINT p = ToHost(x, y);
    return platform::headless::PixelColor(host, p.x, p.y);
  }
  void Click(int x, int y, platform::MouseButton button = platform::MouseButton::Left) {
    // Input is aimed at the host window in host coordinates, and reaches the tree by the position
    // of the point.
    const POINT p = ToHost(x, y);
    platform::headless::Click(host, p.x, p.y, button);
    platform::headless::Pump();
  }
  void DoubleClick(int x, int y) {
    const POINT p = ToHost(x, y);
    platform::headless::DoubleClick(host, p.x, p.y);
    platform::headless::Pump();
  }
  void MouseMove(int x, int y) {
    const POINT p = ToHost(x, y);
    platform::headless::MouseMove(host, p.x, p.y);
    platform::headless::Pump();
  }
  void Wheel(int x, int y, int notches, unsigned modifiers = 0) {
    const POINT p = ToHost(x, y);
    platform::headless::Wheel(host, p.x, p.y, notches, modifiers);
    platform::headless::Pump();
  }
  void HWheel(int x, int y, int notches) {
    const POINT p = ToHost(x, y);
    platform::headless::HWheel(host, p.x, p.y, notches);
    platform::headless::Pump();
  }
  void Key(UINT vk, unsigned modifiers = 0) {
    // Keys are also sent to the host window, so a test has to give the tree the focus first.
    platform::headless::Key(host, vk, modifiers);
    platform::headless::Pump();
  }
  void Type(const std::string& text) {
    platform::headless::Type(host, text);
    platform::headless::Pump();
  }
  void Focus() {
    SetFocus(tree);
    platform::headless::Pump();
  }

  RECT ItemRect(HTREEITEM item, bool labelOnly = true) const {
    RECT rect;
    static_assert(sizeof(RECT) >= sizeof(HTREEITEM));
    // TVM_GETITEMRECT expects the item handle in the first bytes of the rectangle that it then
    // overwrites. Copying the bytes avoids writing through a pointer of the wrong type.
    std::memcpy(static_cast<void*>(&rect), &item, sizeof item);
    if (!SendMessageW(tree, TVM_GETITEMRECT, labelOnly ? TRUE : FALSE, reinterpret_cast<LPARAM>(&rect))) {
      return RECT{-1, -1, -1, -1};
    }
    return rect;
  }
  HTREEITEM Selected() const { return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)); }
  HTREEITEM FirstVisible() const {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
  }
  void Select(HTREEITEM item, WPARAM flags = 0) {
    // The flags are combined with TVGN_CARET, which lets a caller pass TVSI_NOTIFY_NONE for a
    // silent selection.
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET | flags, reinterpret_cast<LPARAM>(item));
    platform::headless::Pump();
  }
  int ItemHeight() const { return static_cast<int>(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0)); }
  SCROLLINFO Scroll(int bar) const {
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    GetScrollInfo(tree, bar, &info);
    return info;
  }
  HWND Tooltip() const { return reinterpret_cast<HWND>(SendMessageW(tree, TVM_GETTOOLTIPS, 0, 0)); }
  HWND Edit() const { return reinterpret_cast<HWND>(SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0)); }

  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const auto& n : notes) codes.push_back(n.code);
    return codes;
  }
  // Searches from the newest backwards and returns null if the code was not seen. The pointer
  // leads into notes, so the next notification or a clear can invalidate it.
  const Notification* Last(UINT code) const {
    for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
      if (it->code == code) return &*it;
    }
    return nullptr;
  }
  int Count(UINT code) const {
    int count = 0;
    for (const auto& n : notes) count += n.code == code ? 1 : 0;
    return count;
  }

  HWND host = nullptr;
  HWND tree = nullptr;
  HWND other = nullptr;
  HFONT font = nullptr;
  // Grows until a test clears it, so counts cover everything since the last clear.
  std::vector<Notification> notes;
  // Answer to a notification; by default 0 (allow), and TRUE to accept an edited label.
  std::function<LRESULT(const NMHDR&)> answer;

 private:
  static LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TreeHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NOTIFY && self) return self->OnNotify(*reinterpret_cast<NMHDR*>(lParam));
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }

  LRESULT OnNotify(const NMHDR& header) {
    // Ignores other senders. It also drops what the tree sends during its own creation, as the new
    // handle has not been stored yet.
    if (header.hwndFrom != tree || header.idFrom != static_cast<UINT_PTR>(kTreeId)) return 0;
    Notification n;
    n.code = header.code;
    switch (header.code) {
      case TVN_SELCHANGINGW:
      case TVN_SELCHANGEDW:
      case TVN_ITEMEXPANDINGW:
      case TVN_ITEMEXPANDEDW: {
        // The header is the first member of the larger structure, and the code tells which
        // structure it is, so each cast must stay under its own codes.
        const auto& tv = reinterpret_cast<const NMTREEVIEWW&>(header);
        n.itemOld = tv.itemOld;
        n.itemNew = tv.itemNew;
        n.action = tv.action;
        break;
      }
      case TVN_BEGINLABELEDITW:
      case TVN_ENDLABELEDITW: {
        const auto& disp = reinterpret_cast<const NMTVDISPINFOW&>(header);
        n.itemNew = disp.item;
        n.hasText = disp.text != nullptr;
        // A null text cannot be turned into a string, hence the check.
        if (disp.text) n.text = disp.text;
        break;
      }
      case TVN_KEYDOWN: n.key = reinterpret_cast<const NMTVKEYDOWN&>(header).wVKey; break;
      default: break;
    }
    // Stored before the answer is worked out, so a change that the test forbids is logged too.
    notes.push_back(n);
    // A handler replaces the defaults entirely: one that returns 0 for everything also rejects
    // edited labels.
    if (answer) return answer(header);
    return header.code == TVN_ENDLABELEDITW ? TRUE : 0;
  }
};

}  // namespace treetest
