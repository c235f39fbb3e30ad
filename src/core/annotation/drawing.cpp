/*
 * Keeps a list of strokes with an undo and a redo history. Editing methods change the list and
 * record an entry holding what is needed to go both ways; undo and redo pass that entry through
 * apply and move it to the other stack. Methods that return a bool give false when there was
 * nothing to do.
 */
#include "core/annotation/drawing.h"

#include <algorithm>
#include <cmath>

namespace korvane::annotation {

double round_to(double v, int decimals) {
  // A tie follows the current rounding mode, by default to the even neighbour: 0.125 at two
  // decimals gives 0.12.
  const double f = std::pow(10.0, decimals);
  return std::nearbyint(v * f) / f;
}

Drawing::Drawing(Json given) : strokes(Json::array()) {
  if (given.is_array())
    for (const auto& st : given) strokes.push_back(st);
}

void Drawing::record(HistoryEntry entry) {
  undo_stack.push_back(std::move(entry));
  // A new edit makes the undone entries obsolete: they describe a list that no longer exists.
  redo_stack.clear();
  if (on_change) on_change();
}

namespace {
void remove_first_equal(Json& list, const Json& record) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == record) {
      // The erase invalidates the iterator, so the loop has to end here.
      list.erase(it);
      return;
    }
}
}  // namespace

void Drawing::apply(const HistoryEntry& e, bool forward) {
  switch (e.kind) {
    case HistoryEntry::Add:
      if (forward)
        strokes.push_back(e.record);
      else
        remove_first_equal(strokes, e.record);
      break;
    case HistoryEntry::Del:
      if (forward)
        remove_first_equal(strokes, e.record);
      else
        strokes.insert(strokes.begin() + std::ptrdiff_t(std::min(e.index, strokes.size())), e.record);
      break;
    case HistoryEntry::Clear:
      strokes = forward ? Json::array() : e.all;
      break;
  }
}

void Drawing::add(Stroke st) {
  strokes.push_back(st);
  record({HistoryEntry::Add, 0, std::move(st), {}});
}

bool Drawing::undo() {
  if (undo_stack.empty()) return false;
  HistoryEntry e = std::move(undo_stack.back());
  undo_stack.pop_back();
  apply(e, false);
  redo_stack.push_back(std::move(e));
  if (on_change) on_change();
  return true;
}

bool Drawing::redo() {
  if (redo_stack.empty()) return false;
  HistoryEntry e = std::move(redo_stack.back());
  redo_stack.pop_back();
  apply(e, true);
  undo_stack.push_back(std::move(e));
  if (on_change) on_change();
  return true;
}

bool Drawing::clear() {
  if (strokes.empty()) return false;
  // The entry takes a full copy of the strokes, which undo puts back whole.
  record({HistoryEntry::Clear, 0, {}, strokes});
  strokes = Json::array();
  return true;
}

bool Drawing::erase_at(double x, double y, double tol) {
  // Goes from the last stroke to the first, so the one drawn latest is erased when several
  // overlap. The test comes before the decrement, which keeps the unsigned index from wrapping.
  for (size_t i = strokes.size(); i-- > 0;) {
    if (!hit(strokes[i], x, y, tol)) continue;
    Stroke st = strokes[i];
    strokes.erase(strokes.begin() + std::ptrdiff_t(i));
    record({HistoryEntry::Del, i, std::move(st), {}});
    return true;
  }
  return false;
}

}  // namespace korvane::annotation
