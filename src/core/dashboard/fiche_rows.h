#pragma once

// The row records of the dashboard's card table and the rules that need no widget: how the page
// fills a record from a card, what the footer shows for a selection, and which rows a tick drag
// over the tick boxes leaves ticked.

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/clock/clock.h"
#include "core/storage/fiche.h"

namespace korvane {

// One listed card. The page builds one per card on every refill; the model, the painting and the
// widget share the very same object, and the star animation finds its row by the record's address.
struct FicheRow {
  long long index = 0;   // position of the card in its module's list
  std::string module;    // full name of the card's module
  FicheRef fiche;        // the collection's own card
  long long number = 0;  // shown as "Fiche N"
  QString kind;          // "Q/R", "Cloze", "Cas clinique", "QCM" or "Occlusion"
  QString kind_color;    // "#RRGGBB"
  bool fav = false;      // the page writes a star click's result here, in place
  QString text;          // one line, whole (the painting elides it)
  QString due;           // due date in words, or "⏸️ Hors révision"
  QString due_state;     // "late", "today", "future" or "none"
};
using FicheRowRef = std::shared_ptr<FicheRow>;
using FicheRows = std::vector<FicheRowRef>;

// The rows of a listing, each made from its card the first time it is asked for: a search over a
// whole folder lists tens of thousands of cards, of which the table shows a few dozen at a time.
// Copies share their rows: a row asked for twice, through any copy, is the same record.
class LazyFicheRows {
 public:
  using Maker = std::function<FicheRowRef(size_t)>;
  LazyFicheRows();
  LazyFicheRows(FicheRows ready);  // NOLINT(google-explicit-constructor): rows already made
  LazyFicheRows(size_t count, Maker make);

  size_t size() const { return made_->rows.size(); }
  bool empty() const { return size() == 0; }
  const FicheRowRef& operator[](size_t i) const;
  // Every row, made.
  const FicheRows& all() const;
  FicheRows::const_iterator begin() const { return all().begin(); }
  FicheRows::const_iterator end() const { return all().end(); }
  // The position of `row` among the rows made so far; none for a record not among them.
  std::optional<size_t> find(const FicheRow* row) const;

 private:
  struct Made {
    FicheRows rows;  // null until made
    Maker make;
  };
  std::shared_ptr<Made> made_;
};

inline const QString OUT_OF_REVIEW = QStringLiteral("⏸️ Hors révision");

// Where a card sits in the listing being built.
struct RowPlace {
  std::string module;      // the card's module
  long long index = 0;     // its position in that module's list
  long long position = 0;  // its position in the listing (from 0)
  // The listing mixes several modules (the favourites, or a module shown with its sub-modules'
  // cards): numbers follow the listing and texts name the card's module.
  bool several_modules = false;
};

// The record of one card. `in_review` says whether the card takes part in review (DueRules::in_srs).
FicheRowRef make_fiche_row(const FicheRef& fiche, const RowPlace& place, bool in_review,
                           QDate today = default_clock().today());

// What the footer and the tick header show for n selected rows out of total.
struct FooterState {
  QString count_text;
  QString all_text;  // caption of the "select all" button
  bool all_visible = false;
  bool none_visible = false;
  bool single_visible = false;  // actions on one card
  bool other_visible = false;   // actions on any number of cards
  QString head_check;           // "☐", "▣" or "☑"
};
FooterState footer_state(long long n, long long total);

// The rows ticked after a tick drag that started on row `start` (ticking when `on`, else unticking),
// with `before` ticked before the press, now reaches row `reached`: the span between the two rows
// gets the press's state, every other row its state from before. Returned as runs of consecutive
// rows [first, last], ascending.
using RowRuns = std::vector<std::pair<int, int>>;
RowRuns tick_drag_runs(const std::set<int>& before, int start, int reached, bool on);

}  // namespace korvane
