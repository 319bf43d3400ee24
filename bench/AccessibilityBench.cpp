// What assistive technology costs on a huge tree: walking the first screenful of items
// (name, states, level, extents of each) the way a screen reader does on entering the
// tree, in process through ATK.  Item objects are made on demand, so the walk makes a
// screenful of them whatever the tree holds.
#include <benchmark/benchmark.h>

#include <atk/atk.h>

#include "bench/BenchTree.h"
#include "bench/ProcessStatus.h"
#include "platform/Headless.h"
#include "platform/Testing.h"

namespace {

AtkObject* Find(AtkObject* object, AtkRole role) {
  if (atk_object_get_role(object) == role) return static_cast<AtkObject*>(g_object_ref(object));
  const int count = atk_object_get_n_accessible_children(object);
  for (int i = 0; i < count && i < 64; ++i) {
    AtkObject* child = atk_object_ref_accessible_child(object, i);
    if (!child) continue;
    AtkObject* found = Find(child, role);
    g_object_unref(child);
    if (found) return found;
  }
  return nullptr;
}

// Returns the items read.
int WalkFirstScreenful(AtkObject* root) {
  AtkObject* tree = Find(root, ATK_ROLE_TREE);
  if (!tree) return 0;
  int read = 0;
  const int count = atk_object_get_n_accessible_children(tree);
  for (int i = 0; i < count; ++i) {
    AtkObject* item = atk_object_ref_accessible_child(tree, i);
    if (!item || atk_object_get_role(item) != ATK_ROLE_TREE_ITEM) {
      if (item) g_object_unref(item);
      break;
    }
    AtkStateSet* states = atk_object_ref_state_set(item);
    const bool showing = atk_state_set_contains_state(states, ATK_STATE_SHOWING);
    benchmark::DoNotOptimize(atk_object_get_name(item));
    atk_attribute_set_free(atk_object_get_attributes(item));
    gint x = 0, y = 0, w = 0, h = 0;
    atk_component_get_extents(ATK_COMPONENT(item), &x, &y, &w, &h, ATK_XY_SCREEN);
    g_object_unref(states);
    g_object_unref(item);
    ++read;
    if (!showing) break;
  }
  g_object_unref(tree);
  return read;
}

void BM_AccessibleFirstScreenful(benchmark::State& state) {
  BenchTree host(static_cast<int>(state.range(0)));
  platform::headless::Pump();
  long objects = 0;
  long residentGrowth = 0;
  int read = 0;
  for (auto _ : state) {
    const long before = platform::testing::AccessibleObjectCount();
    const long rssBefore = StatusKib("VmRSS");
    AtkObject* root = platform::testing::ActivateAccessibility();
    read = WalkFirstScreenful(root);
    objects = platform::testing::AccessibleObjectCount() - before;
    residentGrowth = StatusKib("VmRSS") - rssBefore;
    state.PauseTiming();
    platform::testing::DeactivateAccessibility();
    state.ResumeTiming();
  }
  if (read == 0) state.SkipWithError("no tree items read");
  state.counters["nodes"] = static_cast<double>(host.Nodes());
  state.counters["items_read"] = read;
  state.counters["accessible_objects"] = static_cast<double>(objects);
  state.counters["rss_growth_kib"] = static_cast<double>(residentGrowth);
}
BENCHMARK(BM_AccessibleFirstScreenful)->Arg(21)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// What the AT-SPI bridge does for a collection query of the showing items (a screen
// reader's "what is on screen"): every child of the tree asked for its states (/0; a tree
// of more than 500 rows has the rows on screen as its children), or every row through the
// Table view, as a client reading the whole table would (/1).  Reports the objects alive
// after the message loop's next idle moment and what stays resident.
void BM_AccessibleShowingQuery(benchmark::State& state) {
  BenchTree host(static_cast<int>(state.range(0)));
  platform::headless::Pump();
  AtkObject* root = platform::testing::ActivateAccessibility();
  AtkObject* tree = Find(root, ATK_ROLE_TREE);
  if (!tree) {
    state.SkipWithError("no tree");
    return;
  }
  const long rssBefore = StatusKib("VmRSS");
  const long objectsBefore = platform::testing::AccessibleObjectCount();
  int showing = 0;
  for (auto _ : state) {
    showing = 0;
    const bool table = state.range(1) != 0;
    const int count = table ? atk_table_get_n_rows(ATK_TABLE(tree)) : atk_object_get_n_accessible_children(tree);
    for (int i = 0; i < count; ++i) {
      AtkObject* child = table ? atk_table_ref_at(ATK_TABLE(tree), i, 0) : atk_object_ref_accessible_child(tree, i);
      if (!child) continue;
      AtkStateSet* states = atk_object_ref_state_set(child);
      showing += atk_state_set_contains_state(states, ATK_STATE_SHOWING) ? 1 : 0;
      g_object_unref(states);
      g_object_unref(child);
    }
  }
  platform::headless::Pump();
  state.counters["nodes"] = static_cast<double>(host.Nodes());
  state.counters["showing"] = showing;
  state.counters["objects_kept"] = static_cast<double>(platform::testing::AccessibleObjectCount() - objectsBefore);
  state.counters["rss_kept_kib"] = static_cast<double>(StatusKib("VmRSS") - rssBefore);
  g_object_unref(tree);
  platform::testing::DeactivateAccessibility();
}
BENCHMARK(BM_AccessibleShowingQuery)
    ->ArgsProduct({{21, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
