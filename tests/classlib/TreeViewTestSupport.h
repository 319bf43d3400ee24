/*
 * Lets tests drive a tree view and read back the result from window messages, from the pixels of
 * presented frames and from a text log of events. A test calls Open first, because the other
 * fixture helpers use the form, button and view it creates; then it adds nodes with AddSample or
 * Fill and attaches Events if it needs the log. Positions are given in the tree's client
 * coordinates and converted to the form's, since the presenter reads pixels and takes mouse input
 * by top window. Helpers that send input or move the focus pump messages before they return,
 * whereas after direct calls on View the test pumps for itself.
 */
#pragma once
// A form holding a button and a 203 x 227 tree view (Arial -13) under the headless
// presenter, the main window's 21-node sample, and a log of the view's events.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "classlib/controls/Button.h"
#include "classlib/classes/Classes.h"
#include "classlib/controls/Form.h"
#include "classlib/treeview/TreeView.h"
#include "platform/CommCtrl.h"
#include "platform/Headless.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "platform/Testing.h"
#include "tests/support/SampleTree.h"

namespace tvtest {

inline void AddSample(TTreeView* View) {
  TTreeNodes* items = View->Items();
  items->BeginUpdate();
  SampleTree::AddTo(items);
  items->EndUpdate();
}

// Every node event of a view as "Event:Text", in order.
class TEventLog : public TObject {
 public:
  std::vector<std::string> Log;
  // Compared with the node's whole text, and one value serves all four events. A refused request
  // is still logged, because Ask writes the entry before it compares.
  std::string Refuse;      // OnChanging / OnExpanding / OnCollapsing / OnEditing refuse this text
  std::string EditSuffix;  // OnEdited appends this to the new text

  void Changing(TObject*, TTreeNode* N, bool& Allow) { Ask("Changing", N, Allow); }
  void Change(TObject*, TTreeNode* N) { Log.push_back("Change:" + Text(N)); }
  void Expanding(TObject*, TTreeNode* N, bool& Allow) { Ask("Expanding", N, Allow); }
  void Expanded(TObject*, TTreeNode* N) { Log.push_back("Expanded:" + Text(N)); }
  void Collapsing(TObject*, TTreeNode* N, bool& Allow) { Ask("Collapsing", N, Allow); }
  void Collapsed(TObject*, TTreeNode* N) { Log.push_back("Collapsed:" + Text(N)); }
  void Editing(TObject*, TTreeNode* N, bool& Allow) { Ask("Editing", N, Allow); }
  // The text is logged as it arrives and extended afterwards. With the suffix "!", an edit to
  // "abc" logs "Edited:abc" and hands back "abc!".
  void Edited(TObject*, TTreeNode*, String& S) {
    Log.push_back("Edited:" + S);
    S += EditSuffix;
  }
  void Addition(TObject*, TTreeNode* N) { Log.push_back("Addition:" + Text(N)); }
  void Deletion(TObject*, TTreeNode* N) { Log.push_back("Deletion:" + Text(N)); }
  void Click(TObject*) { Log.push_back("Click"); }
  void DblClick(TObject*) { Log.push_back("DblClick"); }
  void Enter(TObject*) { Log.push_back("Enter"); }
  void Exit(TObject*) { Log.push_back("Exit"); }
  // The key code is logged in decimal, so Enter gives "KeyDown:13".
  void KeyDown(TObject*, WORD& Key, TShiftState) { Log.push_back("KeyDown:" + std::to_string(Key)); }
  void MouseDown(TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("MouseDown"); }
  // Puts a prefix on the tip it receives and writes no log entry. Attach does not connect this
  // handler.
  void InfoTip(TObject*, TTreeNode*, String& Tip) { Tip = "Tip " + Tip; }

  // The handlers are bound to this object, so the log has to outlive the view's last event. Attach
  // after adding the nodes if the log should not contain an Addition entry for each of them.
  void Attach(TTreeView* V) {
    V->OnChanging = MakeEvent<&TEventLog::Changing>(this);
    V->OnChange = MakeEvent<&TEventLog::Change>(this);
    V->OnExpanding = MakeEvent<&TEventLog::Expanding>(this);
    V->OnExpanded = MakeEvent<&TEventLog::Expanded>(this);
    V->OnCollapsing = MakeEvent<&TEventLog::Collapsing>(this);
    V->OnCollapsed = MakeEvent<&TEventLog::Collapsed>(this);
    V->OnEditing = MakeEvent<&TEventLog::Editing>(this);
    V->OnEdited = MakeEvent<&TEventLog::Edited>(this);
    V->OnAddition = MakeEvent<&TEventLog::Addition>(this);
    V->OnDeletion = MakeEvent<&TEventLog::Deletion>(this);
    V->OnClick = MakeEvent<&TEventLog::Click>(this);
    V->OnDblClick = MakeEvent<&TEventLog::DblClick>(this);
    V->OnEnter = MakeEvent<&TEventLog::Enter>(this);
    V->OnExit = MakeEvent<&TEventLog::Exit>(this);
    V->OnKeyDown = MakeEvent<&TEventLog::KeyDown>(this);
    V->OnMouseDown = MakeEvent<&TEventLog::MouseDown>(this);
  }
  // The entries that begin with Prefix.
  std::vector<std::string> Only(const std::string& Prefix) const {
    std::vector<std::string> out;
    // The search is pinned to position 0, so a match later in an entry does not count. "Chang"
    // selects both "Changing:..." and "Change:...".
    for (const std::string& e : Log)
      if (e.rfind(Prefix, 0) == 0) out.push_back(e);
    return out;
  }

 private:
  // An event may come without a node, which is logged as "(none)".
  static std::string Text(TTreeNode* N) { return N ? N->Text() : "(none)"; }
  void Ask(const char* What, TTreeNode* N, bool& Allow) {
    Log.push_back(std::string(What) + ":" + Text(N));
    if (N && N->Text() == Refuse) Allow = false;
  }
};

class TreeViewFixture : public ::testing::Test {
 public:
  static constexpr int kTreeTop = 30;

  void TearDown() override {
    FreeAndNil(Form);
    // The manifest override and the environment variable apply to the whole process, so they are
    // reset here or they would carry over into the next test.
    platform::testing::Theme::SetManifestOverride(std::nullopt);
    unsetenv("SX_THEME");
  }

  // A fresh desktop with the form shown; View is made by MakeView (a TTreeView by default).
  template <class TView = TTreeView>
  TView* Open(bool Themed = true, int Width = 203, int Height = 227) {
    // A test may call Open repeatedly, as the re-creation test does. The previous form goes first,
    // so no old window is left when the theme settings change.
    FreeAndNil(Form);
    if (Themed) unsetenv("SX_THEME");
    else setenv("SX_THEME", "classic", 1);
    platform::testing::Theme::SetManifestOverride(true);
    platform::headless::Use();
    Form = new TForm(nullptr);
    Form->SetClientWidth(Width);
    // The tree sits below the button, so the form needs its height plus the offset: 227 + 30 =
    // 257.
    Form->SetClientHeight(Height + kTreeTop);
    Button = new TButton(Form);
    Button->SetParent(Form);
    Button->SetBounds(0, 0, 75, 25);
    // The pointer is returned with its own type, so a test can reach a descendant's members, such
    // as Bars and Calls in TBarTree; View keeps only the base type.
    auto* view = new TView(Form);
    View = view;
    View->SetParent(Form);
    View->SetBounds(0, kTreeTop, Width, Height);
    // Row heights and label widths depend on the font, so it is fixed here and not taken from the
    // form.
    View->Font()->SetName("Arial");
    View->Font()->SetHeight(-13);
    View->SetParentFont(false);
    Form->Show();
    platform::headless::Pump();
    return view;
  }

  // The sample, fully expanded, first node selected, focus on the tree.
  void Fill() {
    // The order matters: expansion creates the rows, MakeVisible puts the first one at the top,
    // and the focus comes last because the selection is drawn only while the tree has it. The pump
    // in FocusTree also brings the earlier steps to the screen.
    AddSample(View);
    View->FullExpand();
    View->Items()->GetFirstNode()->MakeVisible();
    View->Items()->GetFirstNode()->SetSelected(true);
    FocusTree();
  }
  void FocusTree() {
    ::SetFocus(View->Handle());
    platform::headless::Pump();
  }
  void FocusButton() {
    ::SetFocus(Button->Handle());
    platform::headless::Pump();
  }

  HWND Top() { return Form->Handle(); }
  HWND Tree() { return View->Handle(); }
  TTreeNode* Node(int Index) { return View->Items()->Item(Index); }
  // Walks all nodes, including those under collapsed parents, and returns the first whose text
  // matches exactly. If there is none, the test is marked as failed but goes on, and the caller
  // gets nullptr.
  TTreeNode* Find(const std::string& Text) {
    for (TTreeNode* n = View->Items()->GetFirstNode(); n; n = n->GetNext())
      if (n->Text() == Text) return n;
    ADD_FAILURE() << "no node " << Text;
    return nullptr;
  }

  // Tree client coordinates to the form's client coordinates.
  POINT ToForm(int X, int Y) {
    POINT p{X, Y};
    MapWindowPoints(Tree(), Top(), &p, 1);
    return p;
  }
  // The position may lie outside the client area, which is how the frame and the scroll bar are
  // read. With a 2-pixel edge, tree position (0, 0) is form position (2, 32).
  COLORREF At(int X, int Y) {
    const POINT p = ToForm(X, Y);
    return platform::headless::PixelColor(Top(), p.x, p.y);
  }
  void ClickAt(int X, int Y) {
    const POINT p = ToForm(X, Y);
    platform::headless::Click(Top(), p.x, p.y);
    platform::headless::Pump();
  }
  void DoubleClickAt(int X, int Y) {
    const POINT p = ToForm(X, Y);
    platform::headless::DoubleClick(Top(), p.x, p.y);
    platform::headless::Pump();
  }
  void Key(UINT Vk) {
    platform::headless::Key(Top(), Vk);
    platform::headless::Pump();
  }

  // The label (or whole row) of Node in tree client coordinates; empty when not shown.
  RECT ItemRect(TTreeNode* N, bool LabelOnly = true) {
    // TVM_GETITEMRECT expects the item handle in the first bytes of the rectangle it will fill. A
    // RECT alone is aligned only for 32-bit fields, hence the alignas, and memcpy stores the
    // handle without breaking the aliasing rules.
    alignas(HTREEITEM) RECT r{};
    HTREEITEM item = TTreeNodes::ToItem(N);
    std::memcpy(static_cast<void*>(&r), &item, sizeof item);
    // The message returns FALSE for an item that is not visible, such as one under a collapsed
    // parent, and the rectangle still holds the handle's bytes then. An empty one is returned in
    // its place.
    if (!SendMessageW(Tree(), TVM_GETITEMRECT, LabelOnly ? TRUE : FALSE, reinterpret_cast<LPARAM>(&r))) return RECT{};
    return r;
  }
  // Four pixels in from the left, which falls inside even a short label. The node must be shown:
  // an empty rectangle would give (4, 0).
  POINT LabelPoint(TTreeNode* N) {
    const RECT r = ItemRect(N);
    return POINT{r.left + 4, (r.top + r.bottom) / 2};
  }
  int RowHeight() { return static_cast<int>(SendMessageW(Tree(), TVM_GETITEMHEIGHT, 0, 0)); }
  RECT Client() {
    RECT r;
    GetClientRect(Tree(), &r);
    return r;
  }
  // Pixels of Color inside Rect (tree client coordinates).
  int Count(const RECT& Rect, COLORREF Color) {
    // Right and bottom are exclusive, as usual for a RECT. An empty rectangle gives 0, so a check
    // for zero pixels means something only if the rectangle is known to have an area.
    int n = 0;
    for (int y = Rect.top; y < Rect.bottom; ++y)
      for (int x = Rect.left; x < Rect.right; ++x)
        if (At(x, y) == Color) ++n;
    return n;
  }
  // Pixels of a label that differ from its background: the text.
  int Ink(const RECT& Label) {
    // The background is taken just inside the top left corner, and the outermost ring of pixels is
    // left out so that an outline around the label does not count as text. Any other difference
    // counts, smoothed glyph edges included.
    const COLORREF background = At(Label.left + 1, Label.top + 1);
    int n = 0;
    for (int y = Label.top + 1; y < Label.bottom - 1; ++y)
      for (int x = Label.left + 1; x < Label.right - 1; ++x)
        if (At(x, y) != background) ++n;
    return n;
  }

  // The form owns the button and the view, so freeing it frees them too. Button and View are not
  // reset at that point and become valid again with the next Open.
  TForm* Form = nullptr;
  TButton* Button = nullptr;
  TTreeView* View = nullptr;
  // A fixture member, so it is still alive when TearDown frees the form and the view goes away.
  TEventLog Events;
};

}  // namespace tvtest
