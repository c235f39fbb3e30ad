#pragma once

// A collection of a benchmark as the program holds it after a start: put in a state over a folder
// of its own, saved, and read back from its cards file, so that each module's cards lie together in
// memory and the bytes kept of the file hold a reference to every card.

#include <QDateTime>
#include <QTemporaryDir>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "core/clock/clock.h"
#include "core/state/state.h"

namespace korvane_bench {

struct ReadBackState {
  QTemporaryDir dir;
  std::unique_ptr<korvane::AppState> st;

  // The clock stands at `now`; the notices go nowhere.
  ReadBackState(const QDateTime& now, std::map<std::string, korvane::FicheListRef> lists) {
    korvane::AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.notifier = [](const korvane::Notice&) {};
    o.clock = std::make_shared<korvane::ManualClock>(now);
    st = std::make_unique<korvane::AppState>(o);
    for (auto& [name, list] : lists) st->data.set(name, list);
    lists.clear();
    if (!st->save_data()) std::abort();
    st = std::make_unique<korvane::AppState>(o);
  }
};

// The collections of a benchmark program, each made once for its number of cards and kept until
// cleared, which the program does while its application still stands: a state holds Qt objects.
template <class Collection>
std::map<int, std::unique_ptr<Collection>>& kept_collections() {
  static std::map<int, std::unique_ptr<Collection>> made;
  return made;
}

template <class Collection>
Collection& kept_collection(int cards) {
  std::unique_ptr<Collection>& c = kept_collections<Collection>()[cards];
  if (!c) c = std::make_unique<Collection>(cards);
  return *c;
}

}  // namespace korvane_bench
