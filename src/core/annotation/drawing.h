#pragma once

// The drawing being edited: its strokes in painting order and an unlimited undo and redo history
// of additions, erasures and clears. The history holds the very records of the drawing.

#include <functional>
#include <string>
#include <vector>

#include "core/annotation/strokes.h"

namespace korvane::annotation {

struct HistoryEntry {
  enum Kind { Add, Del, Clear };
  Kind kind;
  size_t index = 0;  // Del: where the stroke stood
  Stroke record;     // Add, Del
  Json all;          // Clear: the whole drawing before
};

// Rounded to `decimals`, an exact half to the even neighbour.
double round_to(double v, int decimals);

class Drawing {
 public:
  explicit Drawing(Json strokes = Json::array());

  Json strokes;  // a JSON list of stroke records
  std::vector<HistoryEntry> undo_stack, redo_stack;
  // Called after every recorded, undone or redone step.
  std::function<void()> on_change;

  void add(Stroke record);
  bool undo();
  bool redo();
  bool clear();
  // Removes the topmost stroke within tol of (x, y); whether one went.
  bool erase_at(double x, double y, double tol);

 private:
  void record(HistoryEntry entry);
  void apply(const HistoryEntry& e, bool forward);
};

}  // namespace korvane::annotation
