// The window of the side-by-side benchmarks in Qt 5 Widgets (see Workload.h): a
// QTreeWidget, as a Qt developer would show a tree of labelled nodes, filled the fast way
// (children attached before their roots go in, the roots added in one call).

#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "Workload.h"

namespace {

class Tree : public QTreeWidget {
 public:
  long Paints = 0;
  QEventLoop* Waiting = nullptr;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QTreeWidget::paintEvent(e);
    ++Paints;
    // Queued: the back buffer reaches the screen after this paint, before the loop quits.
    if (Waiting) QMetaObject::invokeMethod(Waiting, "quit", Qt::QueuedConnection);
  }
};

// Every node in pre-order goes to Items.
QList<QTreeWidgetItem*> Build(int Nodes, const std::string& Shape, std::vector<QTreeWidgetItem*>& items) {
  QList<QTreeWidgetItem*> roots;
  items.clear();
  items.reserve(static_cast<std::size_t>(Nodes));
  peers::BuildTree(Nodes, Shape, [&](int Parent, const std::string& Text) {
    const QStringList label(QString::fromStdString(Text));
    QTreeWidgetItem* item = Parent < 0 ? new QTreeWidgetItem(label) : new QTreeWidgetItem(items[Parent], label);
    if (Parent < 0) roots.append(item);
    items.push_back(item);
    return static_cast<int>(items.size()) - 1;
  });
  return roots;
}

class Form final : public peers::Window {
 public:
  explicit Form(const peers::Args& A) {
    FForm.setWindowTitle(peers::kTitle);
    auto* layout = new QVBoxLayout(&FForm);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QWidget;
    strip->setFixedHeight(peers::kStripHeight);
    auto* button = new QPushButton("Button1", strip);
    button->setGeometry(10, 3, 75, 25);
    layout->addWidget(strip);
    layout->addWidget(&FTree);
    QFont font("Arial");
    font.setPixelSize(13);
    FTree.setFont(font);
    FTree.setHeaderHidden(true);
    FTree.setIndentation(19);
    if (A.mode == peers::Mode::HoverHighlight) FTree.setStyleSheet("QTreeView::item:hover { background: #e5f3ff; }");
    if (A.mode != peers::Mode::Fill) {
      FTree.addTopLevelItems(Build(A.nodes, A.shape, FItems));
      FTree.expandAll();
      FTree.setCurrentItem(FTree.topLevelItem(0));
    }
    FForm.resize(peers::kTreeWidth, peers::kStripHeight + peers::kTreeHeight);
    QObject::connect(button, &QPushButton::clicked, [this] { ToggleScrollBars(); });
  }

  void Show() { FForm.show(); }
  void Fill(const peers::Args& A) {
    FTree.addTopLevelItems(Build(A.nodes, A.shape, FItems));
    FTree.expandAll();
    FTree.setCurrentItem(FTree.topLevelItem(0));
  }

  long Frames() override { return FTree.Paints; }
  void RunUntilFrame(long Before, int Ms) override {
    if (FTree.Paints > Before) return;
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    FTree.Waiting = &loop;
    loop.exec();
    FTree.Waiting = nullptr;
  }
  void TreeToRoot(int X, int Y, int& RootX, int& RootY) override {
    // On Wayland the surface holds the decoration Qt draws around the window's contents.
    const QMargins frame = FForm.windowHandle()->frameMargins();
    const QPoint p = peers::OnWayland()
                         ? FTree.viewport()->mapTo(&FForm, QPoint(X, Y)) + QPoint(frame.left(), frame.top())
                         : FTree.viewport()->mapToGlobal(QPoint(X, Y));
    RootX = p.x();
    RootY = p.y();
  }
  int RowHeight() override { return FTree.visualItemRect(FTree.topLevelItem(0)).height(); }
  void SelectLast() override {
    QTreeWidgetItem* last = FTree.topLevelItem(FTree.topLevelItemCount() - 1);
    while (last && last->childCount() > 0) last = last->child(last->childCount() - 1);
    FTree.setCurrentItem(last);
    FTree.scrollToItem(last);
    // A Wayland client cannot ask for activation (Qt says so on stderr): the compositor
    // activated the window as it mapped it.
    if (!peers::OnWayland()) FForm.activateWindow();
    FTree.setFocus();
  }
  void ToggleScrollBars() override {
    FHidden = !FHidden;
    const Qt::ScrollBarPolicy policy = FHidden ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    FTree.setVerticalScrollBarPolicy(policy);
    FTree.setHorizontalScrollBarPolicy(policy);
  }
  void ScrollTo(int Index) override {
    FTree.scrollToItem(FItems[static_cast<std::size_t>(Index)], QAbstractItemView::PositionAtTop);
  }

 private:
  QWidget FForm;
  Tree FTree;
  std::vector<QTreeWidgetItem*> FItems;
  bool FHidden = false;
};

}  // namespace

int main(int argc, char** argv) {
  const peers::Args args = peers::Parse(argc, argv);
  QApplication app(argc, argv);
  Form form(args);
  form.Show();
  if (args.mode == peers::Mode::FirstFrame) {
    form.RunUntilFrame(0, 10'000);
    return form.Frames() > 0 ? 0 : 1;
  }
  form.RunUntilFrame(0, 10'000);
  if (args.mode == peers::Mode::Fill) return peers::RunFill(form, [&] { form.Fill(args); });
  return peers::Run(args.mode, args.nodes, form);
}
