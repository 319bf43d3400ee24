// The window of the side-by-side benchmarks in GTK 3 (see Workload.h): a GtkTreeView over
// a GtkTreeStore in a scrolled window, in fixed-height mode, filled the fast way (the
// store detached from the view while it fills).

#include <gtk/gtk.h>

#include <vector>

#include "Workload.h"

namespace {

// Every node in pre-order goes to Iters (a tree store's iterators stay valid).
GtkTreeStore* Build(int Nodes, const std::string& Shape, std::vector<GtkTreeIter>& iters) {
  // One string column, the label. The caller gets the reference and has to drop it.
  GtkTreeStore* store = gtk_tree_store_new(1, G_TYPE_STRING);
  iters.clear();
  iters.reserve(static_cast<std::size_t>(Nodes));
  // Each node goes in after its parent's last child so far: appending walks the children.
  std::vector<int> lastChild(static_cast<std::size_t>(Nodes) + 1, -1);
  peers::BuildTree(Nodes, Shape, [&](int Parent, const std::string& Text) {
    GtkTreeIter it;
    // Slot 0 belongs to the roots, whose Parent is -1, and slot n + 1 to the children of node n,
    // which is why the vector has Nodes + 1 entries. It does not grow during the build, so the
    // reference stays good until the assignment below.
    int& last = lastChild[static_cast<std::size_t>(Parent + 1)];
    // A null parent means the top level. A null sibling puts the node first, which for a parent
    // without children is also last, so the children keep the order in which they come.
    gtk_tree_store_insert_after(store, &it, Parent < 0 ? nullptr : &iters[static_cast<std::size_t>(Parent)],
                                last < 0 ? nullptr : &iters[static_cast<std::size_t>(last)]);
    gtk_tree_store_set(store, &it, 0, Text.c_str(), -1);
    iters.push_back(it);
    // The position in iters is the node's index; BuildTree gets it back and passes it as Parent
    // for the children.
    last = static_cast<int>(iters.size()) - 1;
    return last;
  });
  return store;
}

// The GTK side of peers::Window. The tree's "draw" signal raises FFrames and ends the loop that
// RunUntilFrame runs, so both need the main context to be iterated for a frame to show up.
class Form final : public peers::Window {
 public:
  explicit Form(const peers::Args& A) {
    FWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(FWindow), peers::kTitle);
    gtk_window_set_default_size(GTK_WINDOW(FWindow), peers::kTreeWidth, peers::kStripHeight + peers::kTreeHeight);
    g_signal_connect(FWindow, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(FWindow), box);
    GtkWidget* strip = gtk_fixed_new();
    gtk_widget_set_size_request(strip, -1, peers::kStripHeight);
    GtkWidget* button = gtk_button_new_with_label("Button1");
    gtk_widget_set_size_request(button, 75, 25);
    gtk_fixed_put(GTK_FIXED(strip), button, 10, 3);
    // A real click takes the same path as the toggle workload.
    g_signal_connect(button, "clicked",
                     G_CALLBACK(+[](GtkButton*, gpointer self) { static_cast<Form*>(self)->ToggleScrollBars(); }),
                     this);
    gtk_box_pack_start(GTK_BOX(box), strip, FALSE, FALSE, 0);
    FScrolled = gtk_scrolled_window_new(nullptr, nullptr);
    // Overlay bars would float above the rows; without them the bars take room of their own, so
    // hiding them changes the tree's size.
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(FScrolled), FALSE);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(FScrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_box_pack_start(GTK_BOX(box), FScrolled, TRUE, TRUE, 0);
    FTree = gtk_tree_view_new();
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(FTree), FALSE);
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    g_object_set(text, "font", "Arial 13px", nullptr);
    FColumn = gtk_tree_view_column_new_with_attributes("", text, "text", 0, nullptr);
    // Rows of one height, the column of a fixed width: otherwise the view measures every
    // row's text, which a GTK program showing a large tree avoids.
    gtk_tree_view_column_set_sizing(FColumn, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(FColumn, 300);
    gtk_tree_view_append_column(GTK_TREE_VIEW(FTree), FColumn);
    // Fixed-height mode requires every column to have fixed sizing, so the sizing has to be set
    // before this call.
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(FTree), TRUE);
    gtk_container_add(GTK_CONTAINER(FScrolled), FTree);
    // Connected after the tree's own handler, so a frame counts once its rows have been drawn.
    // FALSE lets the signal carry on.
    g_signal_connect_after(FTree, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer self) -> gboolean {
                             static_cast<Form*>(self)->Drawn();
                             return FALSE;
                           }),
                           this);
    if (A.mode == peers::Mode::HoverHighlight) {
      // The provider applies to the whole screen's style contexts, which keep their own reference,
      // so ours can go right away.
      GtkCssProvider* css = gtk_css_provider_new();
      gtk_css_provider_load_from_data(css, "treeview.view:hover { background-color: #e5f3ff; }", -1, nullptr);
      gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
      g_object_unref(css);
    }
    // For the fill workload the tree stays empty here; main passes Fill to RunFill later, so that
    // the filling falls inside the measured time.
    if (A.mode != peers::Mode::Fill) Fill(A);
  }

  void Fill(const peers::Args& A) {
    // The store is complete before the view sees it, so the view does not handle a signal for each
    // inserted row. Expanding and setting the cursor need the model, so they come after it.
    GtkTreeStore* store = Build(A.nodes, A.shape, FIters);
    gtk_tree_view_set_model(GTK_TREE_VIEW(FTree), GTK_TREE_MODEL(store));
    // The view holds its own reference; dropping ours leaves the store to live as long as the view
    // uses it.
    g_object_unref(store);
    gtk_tree_view_expand_all(GTK_TREE_VIEW(FTree));
    GtkTreePath* first = gtk_tree_path_new_first();
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(FTree), first, nullptr, FALSE);
    gtk_tree_path_free(first);
  }

  void Show() { gtk_widget_show_all(FWindow); }

  long Frames() override { return FFrames; }
  // Returns at a new frame or after Ms without saying which; callers compare Frames() to find out.
  // FLoop is set just while the loop runs, as that is how Drawn knows somebody waits.
  void RunUntilFrame(long Before, int Ms) override {
    if (FFrames > Before) return;
    FLoop = g_main_loop_new(nullptr, FALSE);
    const guint timeout = g_timeout_add(
        static_cast<guint>(Ms),
        +[](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        FLoop);
    g_main_loop_run(FLoop);
    // After a frame the timeout is still pending and would later quit a loop already released, so
    // it is destroyed. If it fired, it removed itself, and the lookup by id finds nothing.
    if (GSource* s = g_main_context_find_source_by_id(nullptr, timeout)) g_source_destroy(s);
    g_main_loop_unref(FLoop);
    FLoop = nullptr;
  }
  // On Wayland the toplevel's position is 0, 0: the point on its surface, the shadow and
  // title bar GTK draws included.
  void TreeToRoot(int X, int Y, int& RootX, int& RootY) override {
    // The bin window is the one the rows are drawn in, so X and Y count from there and not from
    // the widget's corner.
    gdk_window_get_root_coords(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(FTree)), X, Y, &RootX, &RootY);
  }
  int RowHeight() override {
    GtkTreePath* first = gtk_tree_path_new_first();
    GdkRectangle r{};
    // The background areas of the rows adjoin without gaps, so multiples of this height land on
    // row borders, as Run assumes. In fixed-height mode the first row stands for all.
    gtk_tree_view_get_background_area(GTK_TREE_VIEW(FTree), first, FColumn, &r);
    gtk_tree_path_free(first);
    return r.height;
  }
  // In a fully expanded tree the last row is found by going from the last root to its last child,
  // and so on down to a node without children. In the 21-node sample that is the third child of
  // the third child of the third root. An empty store changes nothing.
  void SelectLast() override {
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(FTree));
    GtkTreeIter it, child;
    const int roots = gtk_tree_model_iter_n_children(model, nullptr);
    if (roots == 0 || !gtk_tree_model_iter_nth_child(model, &it, nullptr, roots - 1)) return;
    for (int n; (n = gtk_tree_model_iter_n_children(model, &it)) > 0; it = child)
      gtk_tree_model_iter_nth_child(model, &child, &it, n - 1);
    GtkTreePath* path = gtk_tree_model_get_path(model, &it);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(FTree), path, nullptr, FALSE);
    // Without alignment the view scrolls just as far as needed to show the row; ScrollTo asks for
    // alignment instead, to get its row to the top.
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(FTree), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
    // Key events go to the focused window and within it to the focused widget, so the key workload
    // needs both calls.
    gtk_window_present(GTK_WINDOW(FWindow));
    gtk_widget_grab_focus(FTree);
  }
  void ToggleScrollBars() override {
    FHidden = !FHidden;
    // GTK_POLICY_EXTERNAL hides the bars but leaves the content scrollable, where GTK_POLICY_NEVER
    // would make the window's size follow the content.
    const GtkPolicyType policy = FHidden ? GTK_POLICY_EXTERNAL : GTK_POLICY_AUTOMATIC;
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(FScrolled), policy, policy);
  }
  // Index is a position in FIters, filled in pre-order by Build, and has to lie within it.
  void ScrollTo(int Index) override {
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(FTree));
    GtkTreePath* path = gtk_tree_model_get_path(model, &FIters[static_cast<std::size_t>(Index)]);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(FTree), path, nullptr, TRUE, 0, 0);
    gtk_tree_path_free(path);
  }

 private:
  void Drawn() {
    ++FFrames;
    // In an idle: the frame is finished and on the screen by then.  The idle looks up
    // the loop then, as the one waiting now may have ended by its timeout meanwhile.
    if (FLoop)
      g_idle_add(
          +[](gpointer self) -> gboolean {
            if (GMainLoop* loop = static_cast<Form*>(self)->FLoop) g_main_loop_quit(loop);
            return G_SOURCE_REMOVE;
          },
          this);
  }

  GtkWidget* FWindow = nullptr;
  GtkWidget* FScrolled = nullptr;
  GtkWidget* FTree = nullptr;
  GtkTreeViewColumn* FColumn = nullptr;
  // Null while nobody waits.
  GMainLoop* FLoop = nullptr;
  std::vector<GtkTreeIter> FIters;
  // Counts draws of the tree and is not reset, so a caller compares with an earlier reading.
  long FFrames = 0;
  bool FHidden = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Comes before gtk_init, so bad arguments end the program without a display being needed.
  const peers::Args args = peers::Parse(argc, argv);
  gtk_init(&argc, &argv);
  Form form(args);
  form.Show();
  // Waits up to 10 s for the first frame, so that the other workloads start with a window already
  // drawn. For first-frame, a timeout without any frame gives exit code 1.
  form.RunUntilFrame(0, 10'000);
  if (args.mode == peers::Mode::FirstFrame) return form.Frames() > 0 ? 0 : 1;
  if (args.mode == peers::Mode::Fill) return peers::RunFill(form, [&] { form.Fill(args); });
  return peers::Run(args.mode, args.nodes, form);
}
