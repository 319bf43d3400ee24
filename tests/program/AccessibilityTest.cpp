// What assistive technology sees of the program, in process through ATK under the
// headless presenter: the same objects the AT-SPI bridge serves.
#include <gtest/gtest.h>

#include <atk/atk.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "classlib/controls/Application.h"
#include "classlib/rtl/Format.h"
#include "main_window/Unit1.h"
#include "platform/CommCtrl.h"
#include "platform/Headless.h"
#include "platform/Testing.h"
#include "platform/WinUser.h"
#include "tree_view/sxTreeView.h"

namespace hl = platform::headless;

namespace {

// Takes over a reference the caller already owns, as the ATK calls with "ref" in their names
// return, and releases it at the end of the scope. A null object is allowed. Copying is forbidden
// because two copies would release the same reference twice.
struct Ref {
  AtkObject* p = nullptr;
  explicit Ref(AtkObject* object) : p(object) {}
  ~Ref() {
    if (p) g_object_unref(p);
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
};

bool Has(AtkObject* object, AtkStateType state) {
  // The call hands over a reference to the set, so it is released after the lookup.
  AtkStateSet* set = atk_object_ref_state_set(object);
  const bool has = atk_state_set_contains_state(set, state);
  g_object_unref(set);
  return has;
}

// The pointers returned are borrowed: each child's own reference is released at the end of its
// round. They stay good as long as the parent keeps the child, so a test that outlives a child
// must take a reference first.
std::vector<AtkObject*> Children(AtkObject* object, AtkRole role) {
  std::vector<AtkObject*> out;
  const int n = atk_object_get_n_accessible_children(object);
  for (int i = 0; i < n; ++i) {
    Ref child(atk_object_ref_accessible_child(object, i));
    if (child.p && atk_object_get_role(child.p) == role) out.push_back(child.p);  // the parent keeps it
  }
  return out;
}

// Gives null when there is no child of that role; tests use this to see that an object has gone.
AtkObject* First(AtkObject* object, AtkRole role) {
  const auto all = Children(object, role);
  return all.empty() ? nullptr : all.front();
}

// Searches the present children only, so an item under a collapsed parent isn't found. Tests that
// need such an item look it up before collapsing.
AtkObject* Item(AtkObject* tree, const std::string& name) {
  for (AtkObject* item : Children(tree, ATK_ROLE_TREE_ITEM))
    if (name == atk_object_get_name(item)) return item;
  return nullptr;
}

// An object without the attribute gives an empty string. The value is copied before the set that
// owns it is freed.
std::string Level(AtkObject* object) {
  std::string level;
  AtkAttributeSet* set = atk_object_get_attributes(object);
  for (GSList* l = set; l; l = l->next) {
    auto* a = static_cast<AtkAttribute*>(l->data);
    if (std::string(a->name) == "level") level = a->value;
  }
  atk_attribute_set_free(set);
  return level;
}

// Counts what the objects emit; disconnects from them when it goes.
struct Signals {
  int added = 0;
  int removed = 0;
  std::vector<std::pair<std::string, bool>> states;
  int selections = 0;
  std::vector<AtkObject*> sources;

  void Connect(AtkObject* object, const char* signal, GCallback handler) {
    // `this` is handed to the handlers as their data, so a Signals object must stay where it is
    // while connected.
    g_signal_connect(object, signal, handler, this);
    // The extra reference keeps the object valid for the disconnect in the destructor, even if its
    // node, window or menu has gone by then.
    sources.push_back(static_cast<AtkObject*>(g_object_ref(object)));
  }
  ~Signals() {
    for (AtkObject* object : sources) {
      g_signal_handlers_disconnect_by_data(object, this);
      g_object_unref(object);
    }
  }
};

// The parameters of these handlers must match the signal they are connected to: children-changed
// passes an index and the child, state-change a name and the new value, selection-changed nothing
// further. The detail in the signal name, such as "::add", decides which changes reach a handler.
void OnChildren(AtkObject*, guint, gpointer, gpointer data) { ++static_cast<Signals*>(data)->added; }
void OnChildrenRemoved(AtkObject*, guint, gpointer, gpointer data) { ++static_cast<Signals*>(data)->removed; }
void OnState(AtkObject*, const gchar* name, gboolean on, gpointer data) {
  static_cast<Signals*>(data)->states.emplace_back(name, on != FALSE);
}
void OnSelection(AtkObject*, gpointer data) { ++static_cast<Signals*>(data)->selections; }

class AccessibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from an empty Application, and the headless options are in place before the
    // form is created.
    Application->DestroyComponents();
    hl::Options options;
    // The virtual call reaches a derived fixture's scale because SetUp, unlike a base constructor,
    // runs on the finished object.
    options.scale = Scale();
    hl::Use(options);
    root_ = platform::testing::ActivateAccessibility();
    Application->CreateForm(ClassOf<TForm1>(), Form1);
    ASSERT_NE(Form1, nullptr);
    Form1->Show();
    // Messages posted while creating and showing the form are handled here, so the lookups below
    // see the finished window.
    hl::Pump();
    frame_ = First(root_, ATK_ROLE_FRAME);
    ASSERT_NE(frame_, nullptr);
    tree_ = First(frame_, ATK_ROLE_TREE);
    ASSERT_NE(tree_, nullptr);
  }
  void TearDown() override {
    // The form goes while accessibility is still active, and Form1 is cleared so that it doesn't
    // dangle. The last call puts the default options back for the next test.
    Application->DestroyComponents();
    Form1 = nullptr;
    platform::testing::DeactivateAccessibility();
    hl::Use();
  }
  virtual double Scale() const { return 1.0; }
  // Asked anew for each use; the window handle behind it changes when Button1 is pressed, so
  // handles mustn't be kept across that.
  static TsxTreeView* Tree() { return dynamic_cast<TsxTreeView*>(Form1->TreeView1); }
  // The button is a child of the panel and not of the frame, hence the two steps. Null if either
  // is absent.
  AtkObject* Button() {
    AtkObject* panel = First(frame_, ATK_ROLE_PANEL);
    return panel ? First(panel, ATK_ROLE_PUSH_BUTTON) : nullptr;
  }

  AtkObject* root_ = nullptr;
  AtkObject* frame_ = nullptr;
  AtkObject* tree_ = nullptr;
};

TEST_F(AccessibilityTest, TheWindowItsButtonAndTheTreeWithItsItems) {
  EXPECT_EQ(atk_object_get_role(root_), ATK_ROLE_APPLICATION);
  EXPECT_STREQ(atk_object_get_name(frame_), "Form1");
  EXPECT_TRUE(Has(frame_, ATK_STATE_ACTIVE));
  EXPECT_TRUE(ATK_IS_WINDOW(frame_));
  ASSERT_EQ(atk_object_get_n_accessible_children(frame_), 2);
  {
    Ref top(atk_object_ref_accessible_child(frame_, 0));
    EXPECT_EQ(atk_object_get_role(top.p), ATK_ROLE_PANEL) << "children topmost first";
  }
  AtkObject* button = Button();
  ASSERT_NE(button, nullptr);
  EXPECT_STREQ(atk_object_get_name(button), "Button1");
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(button), 0), "click");
  EXPECT_TRUE(Has(button, ATK_STATE_FOCUSABLE));
  EXPECT_FALSE(Has(button, ATK_STATE_FOCUSED));
  gint x = 0, y = 0, w = 0, h = 0;
  atk_component_get_extents(ATK_COMPONENT(button), &x, &y, &w, &h, ATK_XY_SCREEN);
  RECT r;
  GetWindowRect(Form1->Button1->Handle(), &r);
  // ATK gives a position and a size, a RECT gives edges, so width and height are differences.
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{r.left, r.top, r.right - r.left, r.bottom - r.top}));

  EXPECT_TRUE(ATK_IS_SELECTION(tree_));
  EXPECT_TRUE(Has(tree_, ATK_STATE_FOCUSED));
  const auto items = Children(tree_, ATK_ROLE_TREE_ITEM);
  // Three roots: rows 0 and 4 have three leaves each, and row 8 has three children with three
  // leaves each. That makes 4 + 4 + 13 = 21, and the row numbers used in the tests below follow
  // from it.
  ASSERT_EQ(items.size(), 21u);
  const struct {
    int index;
    const char* name;
    const char* level;
  } kRows[] = {{0, "00001", "1"},
               {1, "00001-00001", "2"},
               {8, "00003", "1"},
               {10, "00003-00001-0000000001", "3"},
               {20, "00003-00003-0000000003", "3"}};
  for (const auto& row : kRows) {
    EXPECT_STREQ(atk_object_get_name(items[static_cast<std::size_t>(row.index)]), row.name);
    EXPECT_EQ(Level(items[static_cast<std::size_t>(row.index)]), row.level) << row.name;
  }
  EXPECT_TRUE(Has(items[0], ATK_STATE_SELECTED));
  EXPECT_TRUE(Has(items[0], ATK_STATE_FOCUSED));
  EXPECT_TRUE(Has(items[0], ATK_STATE_EXPANDED));
  EXPECT_TRUE(Has(items[0], ATK_STATE_SHOWING));
  // Row 1 is a leaf, so it has nothing to expand.
  EXPECT_FALSE(Has(items[1], ATK_STATE_EXPANDABLE));
  EXPECT_TRUE(Has(items[20], ATK_STATE_VISIBLE)) << "scrolled out of view, still there";
  EXPECT_FALSE(Has(items[20], ATK_STATE_SHOWING));
  EXPECT_EQ(atk_selection_get_selection_count(ATK_SELECTION(tree_)), 1);
  // The scroll bars are children of the tree beside the items, which is why the tests filter
  // children by role.
  EXPECT_EQ(Children(tree_, ATK_ROLE_SCROLL_BAR).size(), 2u);
}

// On a desktop of scale 2, assistive technology gets the real screen's pixels, both ways.
class AccessibilityAt2xTest : public AccessibilityTest {
 protected:
  // SetUp reads this when it fills in the headless options, so the whole form runs at scale 2.
  double Scale() const override { return 2.0; }
};

TEST_F(AccessibilityAt2xTest, ExtentsAndPointsAreDevicePixels) {
  gint x = 0, y = 0, w = 0, h = 0;
  atk_component_get_extents(ATK_COMPONENT(Button()), &x, &y, &w, &h, ATK_XY_SCREEN);
  RECT r;
  GetWindowRect(Form1->Button1->Handle(), &r);
  // GetWindowRect stays in unscaled pixels while ATK gets twice that: a button with its left edge
  // at 10 would be reported at 20.
  EXPECT_EQ((std::vector<int>{x, y, w, h}),
            (std::vector<int>{2 * r.left, 2 * r.top, 2 * (r.right - r.left), 2 * (r.bottom - r.top)}));
  RECT form;
  GetWindowRect(Form1->Handle(), &form);
  atk_component_get_extents(ATK_COMPONENT(Button()), &x, &y, &w, &h, ATK_XY_WINDOW);
  // The form's origin is subtracted first and the difference doubled, giving an offset within the
  // window in device pixels.
  EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{2 * (r.left - form.left), 2 * (r.top - form.top)}));

  const auto items = Children(tree_, ATK_ROLE_TREE_ITEM);
  atk_component_get_extents(ATK_COMPONENT(items[5]), &x, &y, &w, &h, ATK_XY_SCREEN);
  // The first and last pixel rows of item 5 hit it, and y + h is already item 6: extents exclude
  // their lower edge. With scaled heights an error in rounding would show at these borders.
  for (const auto& [py, expected] : {std::pair{y, 5}, std::pair{y + h - 1, 5}, std::pair{y + h, 6}}) {
    Ref hit(atk_component_ref_accessible_at_point(ATK_COMPONENT(tree_), x + w / 2, py, ATK_XY_SCREEN));
    EXPECT_EQ(hit.p, items[static_cast<std::size_t>(expected)]) << "device row " << py;
  }
}

TEST_F(AccessibilityTest, Button1ActionHidesTheScrollBarsAndKeepsTheSameObjects) {
  // These pointers are compared with later ones, so the checks are about the same objects and not
  // about equal names.
  const auto items = Children(tree_, ATK_ROLE_TREE_ITEM);
  AtkObject* bar = First(tree_, ATK_ROLE_SCROLL_BAR);
  ASSERT_NE(bar, nullptr);
  gdouble value = -1;
  atk_value_get_value_and_text(ATK_VALUE(bar), &value, nullptr);
  EXPECT_EQ(value, 0.0);
  Signals s;
  s.Connect(tree_, "children-changed::remove", G_CALLBACK(OnChildrenRemoved));
  s.Connect(tree_, "children-changed::add", G_CALLBACK(OnChildren));
  // The press is expected to create a new window for the tree. Keeping the old handle lets the
  // test prove that this happened while the accessible objects stayed.
  const HWND before = Tree()->Handle();
  // The action reports success at once, but its effect comes with the message loop, so state is
  // checked before and after Pump.
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(Button()), 0));
  EXPECT_FALSE(Tree()->HideScrollBars()) << "the press waits for the message loop";
  hl::Pump();
  ASSERT_TRUE(Tree()->HideScrollBars());
  EXPECT_NE(Tree()->Handle(), before) << "the window was re-created";
  EXPECT_EQ(First(frame_, ATK_ROLE_TREE), tree_);
  EXPECT_TRUE(Children(tree_, ATK_ROLE_SCROLL_BAR).empty());
  EXPECT_EQ(Children(tree_, ATK_ROLE_TREE_ITEM), items);
  // Just the two scroll bars are reported as removed. Reporting the tree's items as well would add
  // 21.
  EXPECT_EQ(s.removed, 2);
  EXPECT_TRUE(Has(items[0], ATK_STATE_FOCUSED));
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(Button()), 0));
  hl::Pump();
  EXPECT_EQ(Children(tree_, ATK_ROLE_SCROLL_BAR).size(), 2u);
  EXPECT_EQ(Children(tree_, ATK_ROLE_TREE_ITEM), items);
  EXPECT_EQ(s.added, 2);
}

TEST_F(AccessibilityTest, ExpandOrCollapseActionTellsStatesAndRows) {
  AtkObject* third = Item(tree_, "00003");
  ASSERT_NE(third, nullptr);
  // Looked up while its parent is expanded; once row 8 is collapsed it is no longer among the
  // tree's children.
  AtkObject* hidden = Item(tree_, "00003-00002");
  ASSERT_TRUE(Has(third, ATK_STATE_EXPANDED));
  Signals s;
  s.Connect(third, "state-change", G_CALLBACK(OnState));
  s.Connect(tree_, "children-changed::remove", G_CALLBACK(OnChildrenRemoved));
  s.Connect(tree_, "children-changed::add", G_CALLBACK(OnChildren));
  ASSERT_STREQ(atk_action_get_name(ATK_ACTION(third), 0), "expand or collapse");
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(third), 0));
  hl::Pump();
  EXPECT_FALSE(Tree()->Items()->Item(8)->Expanded());
  EXPECT_TRUE(Has(third, ATK_STATE_COLLAPSED));
  EXPECT_FALSE(Has(third, ATK_STATE_EXPANDED));
  // Collapsing row 8 hides its 3 children and their 9 leaves: 21 - 12 = 9 rows stay, and 12
  // removals are told.
  EXPECT_EQ(Children(tree_, ATK_ROLE_TREE_ITEM).size(), 9u);
  EXPECT_EQ(s.removed, 12);
  // The object outlives its place in the list: it isn't a child now, but can still be asked for
  // its state.
  EXPECT_FALSE(Has(hidden, ATK_STATE_VISIBLE));
  EXPECT_NE(std::find(s.states.begin(), s.states.end(), std::pair<std::string, bool>{"expanded", false}),
            s.states.end());
  // The same action toggles, so a second call expands the item again and tells 12 additions.
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(third), 0));
  hl::Pump();
  EXPECT_EQ(Children(tree_, ATK_ROLE_TREE_ITEM).size(), 21u);
  EXPECT_EQ(s.added, 12);
  EXPECT_EQ(Item(tree_, "00003-00002"), hidden) << "an item object lives as long as its node";
}

TEST_F(AccessibilityTest, SelectionInterfaceSelectsAsTheControlDoes) {
  AtkObject* target = Item(tree_, "00002-00001");
  AtkObject* first = Item(tree_, "00001");
  Signals s;
  s.Connect(tree_, "selection-changed", G_CALLBACK(OnSelection));
  s.Connect(target, "state-change", G_CALLBACK(OnState));
  // ATK selects by child index, so the item's own index in its parent is passed. The tree holds
  // one selection, and the first item must lose its own.
  ASSERT_TRUE(atk_selection_add_selection(ATK_SELECTION(tree_), atk_object_get_index_in_parent(target)));
  hl::Pump();
  ASSERT_NE(Tree()->Selected(), nullptr);
  EXPECT_EQ(Tree()->Selected()->Text(), "00002-00001");
  EXPECT_TRUE(Has(target, ATK_STATE_SELECTED));
  EXPECT_TRUE(Has(target, ATK_STATE_FOCUSED));
  EXPECT_FALSE(Has(first, ATK_STATE_SELECTED));
  // One move is told once, although one item loses the selection and another gains it.
  EXPECT_EQ(s.selections, 1);
  EXPECT_NE(std::find(s.states.begin(), s.states.end(), std::pair<std::string, bool>{"selected", true}),
            s.states.end());
  Ref selected(atk_selection_ref_selection(ATK_SELECTION(tree_), 0));
  EXPECT_EQ(selected.p, target);
}

TEST_F(AccessibilityTest, DeletedNodeLeavesADefunctObjectAndRenamedOneTells) {
  AtkObject* item = Item(tree_, "00002-00003");
  ASSERT_NE(item, nullptr);
  // Ref takes over a reference, and Item returns a borrowed pointer, so one is added first.
  // Without it the object could be freed with the node, and the checks below would read freed
  // memory.
  g_object_ref(item);
  Ref hold(item);
  // Node 7 is the third child of the second root at row 4, which is "00002-00003".
  Tree()->Items()->Item(7)->Delete();
  hl::Pump();
  EXPECT_TRUE(Has(item, ATK_STATE_DEFUNCT));
  EXPECT_STREQ(atk_object_get_name(item), "");
  EXPECT_EQ(Children(tree_, ATK_ROLE_TREE_ITEM).size(), 20u);

  AtkObject* renamed = Item(tree_, "00001-00001");
  int notified = 0;
  // The swapped form passes &notified as the first argument, so the handler needs no other
  // parameter. It is disconnected at the end because the object outlives the local counter.
  const gulong id =
      g_signal_connect_swapped(renamed, "notify::accessible-name", G_CALLBACK(+[](int* n) { ++*n; }), &notified);
  Tree()->Items()->Item(1)->SetText("renamed");
  hl::Pump();
  EXPECT_STREQ(atk_object_get_name(renamed), "renamed");
  EXPECT_EQ(notified, 1);
  g_signal_handler_disconnect(renamed, id);
}

TEST_F(AccessibilityTest, LabelEditBoxIsEditableTextWhileTheEditRuns) {
  // The message returns the edit control's window, or null if editing didn't start.
  const HWND edit = reinterpret_cast<HWND>(SendMessageW(
      Tree()->Handle(), TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(TTreeNodes::ToItem(Tree()->Items()->Item(0)))));
  ASSERT_NE(edit, nullptr);
  hl::Pump();
  AtkObject* box = First(tree_, ATK_ROLE_ENTRY);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(ATK_IS_EDITABLE_TEXT(box));
  // An end offset of -1 means up to the end of the text. The string belongs to the caller and is
  // released with g_free.
  gchar* text = atk_text_get_text(ATK_TEXT(box), 0, -1);
  EXPECT_STREQ(text, "00001");
  g_free(text);
  atk_editable_text_set_text_contents(ATK_EDITABLE_TEXT(box), "new");
  hl::Pump();
  text = atk_text_get_text(ATK_TEXT(box), 0, -1);
  EXPECT_STREQ(text, "new");
  g_free(text);
  // TRUE cancels the edit, so "new" isn't stored as the label.
  SendMessageW(Tree()->Handle(), TVM_ENDEDITLABELNOW, TRUE, 0);
  hl::Pump();
  EXPECT_EQ(First(tree_, ATK_ROLE_ENTRY), nullptr);
}

// A screen reader hears every key before the program, and what it keeps the program
// never sees: Down kept leaves the selection where it was, Down passed on moves it.
TEST_F(AccessibilityTest, KeyListenersHearKeysFirstAndMayKeepThem) {
  struct Heard {
    std::vector<std::pair<gint, std::string>> keys;
    bool keep = false;
  } heard;
  const guint id = atk_add_key_event_listener(
      [](AtkKeyEventStruct* key, gpointer data) -> gint {
        auto* h = static_cast<Heard*>(data);
        h->keys.emplace_back(key->type, std::string(key->string, static_cast<std::size_t>(key->length)));
        // A nonzero result keeps the key from the program; zero passes it on.
        return h->keep;
      },
      &heard);
  ASSERT_NE(id, 0u);
  const HWND top = Form1->Handle();
  heard.keep = true;
  // Key sends a press and a release, which is why each one adds two entries to the list.
  hl::Key(top, VK_DOWN);
  hl::Pump();
  EXPECT_EQ(Tree()->Selected()->Text(), "00001");
  heard.keep = false;
  hl::Key(top, VK_DOWN);
  hl::Pump();
  EXPECT_EQ(Tree()->Selected()->Text(), "00001-00001");
  hl::Type(top, "x");
  hl::Pump();
  // Two Down keys and an "x" make six events. Keys that produce no character carry an empty
  // string, and so does the release of "x".
  const std::vector<std::pair<gint, std::string>> expected{{ATK_KEY_EVENT_PRESS, ""},  {ATK_KEY_EVENT_RELEASE, ""},
                                                           {ATK_KEY_EVENT_PRESS, ""},  {ATK_KEY_EVENT_RELEASE, ""},
                                                           {ATK_KEY_EVENT_PRESS, "x"}, {ATK_KEY_EVENT_RELEASE, ""}};
  EXPECT_EQ(heard.keys, expected);
  // The listener writes to the local `heard`, so it has to be removed before the test returns.
  atk_remove_key_event_listener(id);
  hl::Key(top, VK_UP);
  hl::Pump();
  EXPECT_EQ(heard.keys.size(), expected.size()) << "removed, it hears no more";
}

// Every object's state changes, as the AT-SPI bridge hears them (ATK's global listeners
// take no data of their own: one recorder at a time).
struct AllStates {
  // The objects are recorded as bare pointers without a reference, so they serve for comparison
  // and may outlast what they point to.
  std::vector<std::tuple<AtkObject*, std::string, bool>> changes;
  guint id = 0;
  // The listener gets no data of its own and finds its recorder here, so a second one alive at the
  // same time would take over the first one's events.
  static inline AllStates* current = nullptr;
  AllStates() {
    current = this;
    id = atk_add_global_event_listener(
        [](GSignalInvocationHint*, guint, const GValue* values, gpointer) -> gboolean {
          // The values are the signal's arguments in order: the emitting object, the name of the
          // state and whether it is now set.
          current->changes.emplace_back(ATK_OBJECT(g_value_get_object(&values[0])), g_value_get_string(&values[1]),
                                        g_value_get_boolean(&values[2]) != FALSE);
          // TRUE keeps the listener installed; FALSE would remove it after the first event.
          return TRUE;
        },
        "ATK:AtkObject:state-change");
  }
  ~AllStates() {
    // The listener goes before `current` is cleared, since it uses that pointer unchecked.
    atk_remove_global_event_listener(id);
    current = nullptr;
  }
  bool Heard(AtkObject* object, const std::string& state, bool on) const {
    return std::find(changes.begin(), changes.end(), std::tuple{object, state, on}) != changes.end();
  }
};

// What the box tells as it opens, as the person types and moves the caret, and as it
// closes: a focused, named text whose changes are the characters typed.
TEST_F(AccessibilityTest, LabelEditBoxTellsFocusTheChangesAndTheCaret) {
  // Set up before the edit starts, so that the focus leaving the item and entering the box is
  // recorded.
  AllStates states;
  AtkObject* first = Item(tree_, "00001");
  SendMessageW(Tree()->Handle(), TVM_EDITLABELW, 0,
               reinterpret_cast<LPARAM>(TTreeNodes::ToItem(Tree()->Items()->Item(0))));
  hl::Pump();
  AtkObject* box = First(tree_, ATK_ROLE_ENTRY);
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(atk_object_get_name(box), "00001") << "named by the label it edits";
  EXPECT_TRUE(states.Heard(box, "focused", true));
  EXPECT_TRUE(states.Heard(first, "focused", false));

  struct Heard {
    std::vector<std::string> events;
  } heard;
  g_signal_connect(
      box, "text-insert", G_CALLBACK(+[](AtkObject*, gint at, gint length, const gchar* what, gpointer data) {
        // An insertion is written as "position+length text" and a removal as "position-length
        // text", so one list shows their order together with the caret's moves.
        static_cast<Heard*>(data)->events.push_back(std::to_string(at) + "+" + std::to_string(length) + " " + what);
      }),
      &heard);
  g_signal_connect(
      box, "text-remove", G_CALLBACK(+[](AtkObject*, gint at, gint length, const gchar* what, gpointer data) {
        static_cast<Heard*>(data)->events.push_back(std::to_string(at) + "-" + std::to_string(length) + " " + what);
      }),
      &heard);
  g_signal_connect(box, "text-caret-moved", G_CALLBACK(+[](AtkObject*, gint at, gpointer data) {
                     static_cast<Heard*>(data)->events.push_back("caret " + std::to_string(at));
                   }),
                   &heard);
  const HWND top = Form1->Handle();
  // Pumping after each key lets its changes be told before the next key changes the text again.
  for (const UINT vk : {UINT{'X'}, UINT{'Y'}, UINT{VK_BACK}, UINT{VK_HOME}}) {
    hl::Key(top, vk);
    hl::Pump();
  }
  // The label starts fully selected, so X first removes its 5 characters and then inserts "x" at
  // 0. Y goes in at 1 and moves the caret to 2, Backspace takes it out again, and Home brings the
  // caret to 0 without a change of text.
  const std::vector<std::string> expected{"0-5 00001", "0+1 x", "caret 1", "1+1 y",
                                          "caret 2",   "1-1 y", "caret 1", "caret 0"};
  EXPECT_EQ(heard.events, expected);

  Signals s;
  s.Connect(tree_, "children-changed::remove", G_CALLBACK(+[](AtkObject*, guint, gpointer child, gpointer data) {
              // A box already defunct when its removal is told would count 100. A total of 1
              // therefore shows both that there was one removal and that the box was still alive
              // at that moment.
              static_cast<Signals*>(data)->removed += Has(ATK_OBJECT(child), ATK_STATE_DEFUNCT) ? 100 : 1;
            }));
  // The box leaves the tree on Escape, so a reference of our own keeps it valid for the check of
  // its defunct state.
  g_object_ref(box);
  Ref hold(box);
  g_signal_handlers_disconnect_by_data(box, &heard);
  hl::Key(top, VK_ESCAPE);
  hl::Pump();
  EXPECT_EQ(s.removed, 1) << "told while the box still spoke for its window";
  EXPECT_TRUE(Has(box, ATK_STATE_DEFUNCT));
  EXPECT_TRUE(states.Heard(first, "focused", true));

  // Node 5 is "00002-00001", while the selection is still on the first item. The box must take its
  // name from the item edited.
  SendMessageW(Tree()->Handle(), TVM_EDITLABELW, 0,
               reinterpret_cast<LPARAM>(TTreeNodes::ToItem(Tree()->Items()->Item(5))));
  hl::Pump();
  AtkObject* other = First(tree_, ATK_ROLE_ENTRY);
  ASSERT_NE(other, nullptr);
  EXPECT_STREQ(atk_object_get_name(other), "00002-00001") << "an item not selected, edited";
}

// Gives an empty string when the attribute is absent, so a missing "posinset" fails the
// comparisons with a number.
std::string Attribute(AtkObject* object, const std::string& name) {
  std::string value;
  AtkAttributeSet* set = atk_object_get_attributes(object);
  for (GSList* l = set; l; l = l->next) {
    auto* a = static_cast<AtkAttribute*>(l->data);
    if (name == a->name) value = a->value;
  }
  atk_attribute_set_free(set);
  return value;
}

// The targets of the object's relation of `type`, in order.
std::vector<AtkObject*> Targets(AtkObject* object, AtkRelationType type) {
  // Without a relation of this type the result is empty. The targets are borrowed from the
  // relation, whose set is released here, so they are valid only while the tree itself keeps them.
  std::vector<AtkObject*> out;
  AtkRelationSet* set = atk_object_ref_relation_set(object);
  if (AtkRelation* relation = atk_relation_set_get_relation_by_type(set, type)) {
    GPtrArray* targets = atk_relation_get_target(relation);
    for (guint i = 0; i < targets->len; ++i) out.push_back(ATK_OBJECT(g_ptr_array_index(targets, i)));
  }
  g_object_unref(set);
  return out;
}

// What a screen reader counts levels, sets and children by: a root is the tree's child,
// an expanded parent names its children; the tree is a table of one column.
TEST_F(AccessibilityTest, ItemsTellTheirPlaceInTheTreeByRelationsAndAttributes) {
  const auto items = Children(tree_, ATK_ROLE_TREE_ITEM);
  ASSERT_EQ(items.size(), 21u);
  const auto at = [&](int row) { return items[static_cast<std::size_t>(row)]; };
  // Rows count from the top of the fully expanded tree. Row 13, for example, is the second of the
  // three children of row 8, so its level is 2, its place 2 and its set 3, and rows 14 to 16 are
  // its own children.
  const struct {
    int row;
    int parentRow;  // -1: the tree
    std::vector<int> children;
    const char* level;
    const char* posinset;
    const char* setsize;
  } kCases[] = {
      {0, -1, {1, 2, 3}, "1", "1", "3"},    {3, 0, {}, "2", "3", "3"},   {8, -1, {9, 13, 17}, "1", "3", "3"},
      {13, 8, {14, 15, 16}, "2", "2", "3"}, {20, 17, {}, "3", "3", "3"},
  };
  for (const auto& c : kCases) {
    AtkObject* item = at(c.row);
    // A vector with one element: an item has a single parent, and for a root that is the tree
    // object itself.
    EXPECT_EQ(Targets(item, ATK_RELATION_NODE_CHILD_OF),
              std::vector<AtkObject*>{c.parentRow < 0 ? tree_ : at(c.parentRow)})
        << c.row;
    std::vector<AtkObject*> children;
    for (int row : c.children) children.push_back(at(row));
    EXPECT_EQ(Targets(item, ATK_RELATION_NODE_PARENT_OF), children) << c.row;
    EXPECT_EQ(Attribute(item, "level"), c.level) << c.row;
    EXPECT_EQ(Attribute(item, "posinset"), c.posinset) << c.row;
    EXPECT_EQ(Attribute(item, "setsize"), c.setsize) << c.row;
  }
  EXPECT_EQ(Targets(tree_, ATK_RELATION_NODE_PARENT_OF), (std::vector<AtkObject*>{at(0), at(4), at(8)}));
  Tree()->Items()->Item(0)->Collapse(false);
  hl::Pump();
  EXPECT_TRUE(Targets(Item(tree_, "00001"), ATK_RELATION_NODE_PARENT_OF).empty()) << "collapsed, it names none";

  ASSERT_TRUE(ATK_IS_TABLE(tree_));
  AtkTable* table = ATK_TABLE(tree_);
  // Collapsing the first root hides its 3 leaves: 21 - 3 = 18 rows.
  EXPECT_EQ(atk_table_get_n_rows(table), 18);
  EXPECT_EQ(atk_table_get_n_columns(table), 1);
  // Rows are now "00001", "00002", "00002-00001", so row 2 is the first child of the second root.
  Ref cell(atk_table_ref_at(table, 2, 0));
  EXPECT_STREQ(atk_object_get_name(cell.p), "00002-00001");
  // Rows run from 0 to 17 and the only column is 0, so both calls below are just out of range and
  // must give null.
  EXPECT_EQ(atk_table_ref_at(table, 18, 0), nullptr);
  EXPECT_EQ(atk_table_ref_at(table, 4, 1), nullptr);
  // Item counts nodes, including those under a collapsed parent, and the table counts visible
  // rows: node 5 is row 5 - 3 = 2.
  SendMessageW(Tree()->Handle(), TVM_SELECTITEM, TVGN_CARET,
               reinterpret_cast<LPARAM>(TTreeNodes::ToItem(Tree()->Items()->Item(5))));
  gint* rows = nullptr;
  ASSERT_EQ(atk_table_get_selected_rows(table, &rows), 1);
  EXPECT_EQ(rows[0], 2);
  // The call allocated the array of rows, and the caller frees it.
  g_free(rows);
  EXPECT_TRUE(atk_table_is_row_selected(table, 2));
  ASSERT_TRUE(ATK_IS_TABLE_CELL(cell.p));
  gint row = -1, column = -1;
  ASSERT_TRUE(atk_table_cell_get_position(ATK_TABLE_CELL(cell.p), &row, &column));
  EXPECT_EQ((std::pair{row, column}), (std::pair{2, 0}));
  Ref in(atk_table_cell_get_table(ATK_TABLE_CELL(cell.p)));
  EXPECT_EQ(in.p, tree_);
}

// Button1 re-creates the tree's window, which selects its item anew: nothing changed for
// a screen reader, so it hears nothing that would take its focus into the tree.
TEST_F(AccessibilityTest, ReCreationKeepingSelectionAndFocusTellsNeither) {
  const HWND button = Form1->Button1->Handle();
  // The focus moves to the button and is pumped before the recorders are connected, so this change
  // isn't in their lists.
  SetFocus(button);
  hl::Pump();
  AllStates states;
  Signals s;
  s.Connect(tree_, "selection-changed", G_CALLBACK(OnSelection));
  const HWND before = Tree()->Handle();
  // Space presses the focused button, which hides the scroll bars and so re-creates the tree's
  // window.
  hl::Key(Form1->Handle(), VK_SPACE);
  hl::Pump();
  ASSERT_NE(Tree()->Handle(), before) << "the window was re-created";
  EXPECT_EQ(s.selections, 0);
  // Looks for a "focused" change on whatever object and in either direction, since even a loss
  // followed by a gain would move a screen reader.
  const auto focused = std::find_if(states.changes.begin(), states.changes.end(),
                                    [](const auto& c) { return std::get<1>(c) == "focused"; });
  // The message is evaluated only when the check fails, so the iterator isn't followed when it is
  // at the end.
  EXPECT_EQ(focused, states.changes.end()) << atk_role_get_name(atk_object_get_role(std::get<0>(*focused)));
  // Shows that the handler is connected and working, without which the zero above would prove
  // nothing.
  Tree()->Selected()->GetNext()->SetSelected(true);
  hl::Pump();
  EXPECT_EQ(s.selections, 1) << "a real move is told";
}

// The window deactivated takes its focus with it, and activated again it is told before
// the focus in it, as a screen reader follows them.
TEST_F(AccessibilityTest, DeactivationTellsTheFocusGoneAndActivationComesFirst) {
  AtkObject* first = Item(tree_, "00001");
  AllStates states;
  std::vector<std::string> heard;
  const auto window = [](AtkObject*, gpointer data) {
    static_cast<std::vector<std::string>*>(data)->push_back("window");
  };
  g_signal_connect(frame_, "activate", G_CALLBACK(+window), &heard);
  hl::SetSurfaceFocus(Form1->Handle(), false);
  hl::Pump();
  EXPECT_TRUE(states.Heard(first, "focused", false));
  EXPECT_TRUE(states.Heard(frame_, "active", false));
  // Cleared so that the checks after activation can't be met by changes recorded during
  // deactivation.
  states.changes.clear();
  // Connected after the deactivation, so the loss of focus isn't in `heard`. Both handlers append
  // to the same list, which is how the order of window and focus is seen.
  g_signal_connect_swapped(first, "state-change::focused",
                           G_CALLBACK(+[](std::vector<std::string>* h) { h->push_back("focus"); }), &heard);
  hl::SetSurfaceFocus(Form1->Handle(), true);
  hl::Pump();
  EXPECT_EQ(heard, (std::vector<std::string>{"window", "focus"}));
  EXPECT_TRUE(states.Heard(first, "focused", true));
  // The frame and the item outlive the local list the handlers write to, so they are disconnected
  // before it goes.
  g_signal_handlers_disconnect_by_data(frame_, &heard);
  g_signal_handlers_disconnect_by_data(first, &heard);
}

// A client that asks every row of a big tree (through the Table view: its children are
// only the rows on screen) leaves behind the rows showing, the selection and what a
// client still holds.
TEST_F(AccessibilityTest, WalkOverEveryRowLeavesAScreenfulOfObjects) {
  TTreeNodes* nodes = Tree()->Items();
  nodes->BeginUpdate();
  // A null parent adds the nodes as roots, so each one is a row of its own: 21 + 3000 in all.
  for (int i = 0; i < 3000; ++i) nodes->Add(nullptr, "n");
  nodes->EndUpdate();
  hl::Pump();
  Ref shown(atk_object_ref_accessible_child(tree_, 0));
  // Counted after the tree has grown but before the walk, so the differences below measure the
  // walk's objects alone.
  const long before = platform::testing::AccessibleObjectCount();
  const int count = atk_table_get_n_rows(ATK_TABLE(tree_));
  ASSERT_GT(count, 3000);
  // Row 2000 is off screen and unselected. This reference is the reason its object must survive
  // the clean-up.
  Ref held(atk_table_ref_at(ATK_TABLE(tree_), 2000, 0));
  int showing = 0;
  for (int i = 0; i < count; ++i) {
    Ref child(atk_table_ref_at(ATK_TABLE(tree_), i, 0));
    showing += child.p && Has(child.p, ATK_STATE_SHOWING) ? 1 : 0;
  }
  // The references are released in each round, yet the objects stay until the message loop runs.
  // Dropping them earlier would make this check fail.
  EXPECT_GT(platform::testing::AccessibleObjectCount() - before, 2900);
  hl::Pump();
  // After Pump the rows showing, the selection and the held row may remain, which is far below
  // 100.
  EXPECT_LT(platform::testing::AccessibleObjectCount() - before, 100);
  EXPECT_GT(showing, 5);
  Ref again(atk_object_ref_accessible_child(tree_, 0));
  EXPECT_EQ(again.p, shown.p) << "the rows showing keep their objects";
  EXPECT_FALSE(Has(held.p, ATK_STATE_DEFUNCT)) << "what a client holds stays";
  Ref heldAgain(atk_table_ref_at(ATK_TABLE(tree_), 2000, 0));
  EXPECT_EQ(heldAgain.p, held.p);
}

// A tree too big to list manages its descendants: its children are the rows on screen,
// each showing, in order from the top row, so that a walk over every child of every
// object (a collection query) costs a screenful; scrolling moves them, selection by
// child index follows, and the Table view and the items' place in their set still
// count every row.
TEST_F(AccessibilityTest, AManagedTreesChildrenAreTheRowsOnScreen) {
  // The sample's child count, scroll bars included, is kept to compare with after the tree has
  // been made small again.
  const int sampleRows = atk_object_get_n_accessible_children(tree_);
  EXPECT_FALSE(Has(tree_, ATK_STATE_MANAGES_DESCENDANTS));
  TTreeNodes* nodes = Tree()->Items();
  const int sampleNodes = nodes->Count();
  // Turns a node into its row among the visible ones, the numbering that the Table view uses.
  const auto rowOf = [](TTreeNode* node) {
    return static_cast<int>(
        SendMessageW(Tree()->Handle(), TVM_GETITEMROW, 0, reinterpret_cast<LPARAM>(TTreeNodes::ToItem(node))));
  };
  nodes->BeginUpdate();
  for (int i = 0; i < 3000; ++i) nodes->Add(nullptr, Format("m%d", {i}));
  nodes->EndUpdate();
  hl::Pump();
  ASSERT_TRUE(Has(tree_, ATK_STATE_MANAGES_DESCENDANTS));
  const int rows = atk_table_get_n_rows(ATK_TABLE(tree_));
  EXPECT_GT(rows, 3000);
  // The place of the row scrolled to among its siblings (the sample's 3 roots, then the
  // 3000 added), told however big the set: a client not told counts the rows on screen.
  const struct {
    int top;
    const char* posinset;
    const char* setsize;
  } kTops[] = {{0, "1", "3003"}, {sampleNodes + 1500, "1504", "3003"}, {nodes->Count() - 1, "3003", "3003"}};
  for (const auto& [top, posinset, setsize] : kTops) {
    SCOPED_TRACE(top);
    Tree()->SetTopItem(nodes->Item(top));
    hl::Pump();
    // Read back from the control because the last node asked for need not end up at the very top.
    const int first = rowOf(Tree()->TopItem());
    const int count = atk_object_get_n_accessible_children(tree_);
    int items = 0;
    for (int i = 0; i < count; ++i) {
      Ref child(atk_object_ref_accessible_child(tree_, i));
      // The scroll bars are children as well and have no row, so they are skipped and not counted.
      if (!child.p || atk_object_get_role(child.p) != ATK_ROLE_TREE_ITEM) continue;
      ++items;
      EXPECT_TRUE(Has(child.p, ATK_STATE_SHOWING)) << i;
      EXPECT_EQ(atk_object_get_index_in_parent(child.p), i);
      // Child i and table row first + i must be one object, which ties the two numberings
      // together.
      Ref cell(atk_table_ref_at(ATK_TABLE(tree_), first + i, 0));
      EXPECT_EQ(cell.p, child.p) << "child " << i << " is row " << first + i;
    }
    Ref scrolledTo(atk_table_ref_at(ATK_TABLE(tree_), rowOf(nodes->Item(top)), 0));
    EXPECT_GE(atk_object_get_index_in_parent(scrolledTo.p), 0) << "on screen, a child";
    EXPECT_EQ(Attribute(scrolledTo.p, "posinset"), posinset);
    EXPECT_EQ(Attribute(scrolledTo.p, "setsize"), setsize);
    EXPECT_GT(items, 5);
    EXPECT_LT(items, 40) << "a screenful, not every row";
    // Near the end of the list fewer rows than a screenful may be left below the top one.
    EXPECT_LE(items, rows - first);
  }
  // A row scrolled away is no child, though still a cell of the table.
  Ref away(atk_table_ref_at(ATK_TABLE(tree_), 10, 0));
  // The list is scrolled to its end here, so row 10 is far above the screen and has no child
  // index, which ATK reports as -1.
  EXPECT_EQ(atk_object_get_index_in_parent(away.p), -1);
  EXPECT_FALSE(Has(away.p, ATK_STATE_SHOWING));
  // Selecting the second child selects the row below the top one.
  const int first = rowOf(Tree()->TopItem());
  if (atk_object_get_n_accessible_children(tree_) > 1) {
    ASSERT_TRUE(atk_selection_add_selection(ATK_SELECTION(tree_), 1));
    hl::Pump();
    ASSERT_NE(Tree()->Selected(), nullptr);
    // Child index 1 counts from the top row on screen; taken as a row of the whole tree it would
    // select row 1.
    EXPECT_EQ(rowOf(Tree()->Selected()), first + 1);
    EXPECT_TRUE(atk_selection_is_child_selected(ATK_SELECTION(tree_), 1));
  }
  // Back to a small tree: every row a child again.
  nodes->BeginUpdate();
  while (nodes->Count() > sampleNodes) nodes->Item(nodes->Count() - 1)->Delete();
  // The added nodes were taken off from the end until the sample's count was reached, so the
  // sample's own nodes are untouched.
  nodes->EndUpdate();
  hl::Pump();
  EXPECT_FALSE(Has(tree_, ATK_STATE_MANAGES_DESCENDANTS));
  EXPECT_EQ(atk_object_get_n_accessible_children(tree_), sampleRows);
}

TEST_F(AccessibilityTest, TheLabelEditorsContextMenuIsAMenuOfItems) {
  const HWND edit = reinterpret_cast<HWND>(SendMessageW(
      Tree()->Handle(), TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(TTreeNodes::ToItem(Tree()->Items()->Item(0)))));
  ASSERT_NE(edit, nullptr);
  hl::Pump();
  std::vector<std::string> names;
  std::vector<bool> sensitive;
  std::string hot;
  int rounds = 0;
  Signals signals;
  // The menu runs a message loop of its own, and the key that opens it doesn't return until it
  // closes. The checks and the next keys must therefore come from this hook: the first round lists
  // the items and presses Down, a later one reads the hot item and presses Escape.
  hl::SetModalHook([&](HWND) {
    AtkObject* menu = First(root_, ATK_ROLE_MENU);
    // The hook does nothing while no menu is among the root's children, and such a call doesn't
    // count as a round.
    if (!menu) return;
    if (++rounds == 1) {
      EXPECT_EQ(atk_component_get_layer(ATK_COMPONENT(menu)), ATK_LAYER_POPUP);
      const int n = atk_object_get_n_accessible_children(menu);
      for (int i = 0; i < n; ++i) {
        Ref item(atk_object_ref_accessible_child(menu, i));
        // Separators are written as "-", so that their places are compared along with the names.
        names.emplace_back(atk_object_get_role(item.p) == ATK_ROLE_SEPARATOR ? "-" : atk_object_get_name(item.p));
        sensitive.push_back(Has(item.p, ATK_STATE_SENSITIVE));
        // `signals` lives outside the hook and holds a reference to the item, so it can be
        // disconnected after the menu has closed.
        if (i == 0) signals.Connect(item.p, "state-change", G_CALLBACK(OnState));
      }
      hl::Key(Form1->Handle(), VK_DOWN);
      return;
    }
    for (AtkObject* item : Children(menu, ATK_ROLE_MENU_ITEM)) {
      if (Has(item, ATK_STATE_SELECTED)) hot = atk_object_get_name(item);
    }
    hl::Key(Form1->Handle(), VK_ESCAPE);
  });
  hl::Key(Form1->Handle(), VK_APPS);
  // The hook refers to locals of this test, so it is taken out before they go.
  hl::SetModalHook(nullptr);
  EXPECT_EQ(names, (std::vector<std::string>{"Undo", "-", "Cut", "Copy", "Paste", "Delete", "-", "Select All"}));
  EXPECT_EQ(sensitive, (std::vector<bool>{false, false, true, true, false, true, false, false}))
      << "Undo without a change, Paste without text, Select All with all selected";
  // Undo is insensitive here, yet Down stops on it: disabled items can be hot, and a screen reader
  // gets to hear of them.
  EXPECT_EQ(hot, "Undo") << "Down makes the first item hot";
  EXPECT_NE(std::find(signals.states.begin(), signals.states.end(), std::make_pair(std::string("focused"), true)),
            signals.states.end())
      << "and tells that it has the focus";
  SendMessageW(Tree()->Handle(), TVM_ENDEDITLABELNOW, TRUE, 0);
  hl::Pump();
}

}  // namespace
