/*
 * Prepares what the card table and its footer display. make_fiche_row turns one card and its place
 * in the listing into a record, and LazyFicheRows delays that work until a row is read. Copies of
 * a LazyFicheRows point to one shared store, so a row made through one copy is seen by the others.
 * The footer and tick-drag functions are pure computations on counts and row numbers.
 */
#include "core/dashboard/fiche_rows.h"

#include <algorithm>

#include "core/state/module_tree.h"
#include "core/storage/card_fields.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"
#include "core/text/french.h"
#include "core/text/summaries.h"

namespace korvane {

FicheRowRef make_fiche_row(const FicheRef& fiche, const RowPlace& place, bool in_review, QDate today) {
  auto row = std::make_shared<FicheRow>();
  const Json& card = *fiche;
  row->index = place.index;
  row->module = place.module;
  row->fiche = fiche;
  // Both sources count from 0, hence the added 1: index 4 at listing position 0 shows as 5 in a
  // single-module listing and as 1 in a mixed one.
  row->number = (place.several_modules ? place.position : place.index) + 1;
  const summaries::Kind kind = summaries::fiche_kind(card);
  row->kind = kind.label;
  row->kind_color = kind.colour;
  row->fav = !text::is_falsy(card::FAVORI.value(card));
  QString line = summaries::fiche_title(card);
  if (!text::is_falsy(card::LEECH.value(card))) line = QStringLiteral("🩸 ") + line;
  // The module name is added after the leech mark, so it ends up in front: module, joiner, 🩸,
  // title.
  if (place.several_modules) line = text::qstr(leaf_of(place.module)) + summaries::LABEL_JOINER + line;
  row->text = std::move(line);
  if (in_review) {
    const summaries::DueText due = summaries::describe_due(card::DUE_DATE.value(card), today);
    row->due = due.text;
    row->due_state = due.state;
  } else {
    row->due = OUT_OF_REVIEW;
    row->due_state = QStringLiteral("none");
  }
  return row;
}

LazyFicheRows::LazyFicheRows() : made_(std::make_shared<Made>()) {}

LazyFicheRows::LazyFicheRows(FicheRows ready) : made_(std::make_shared<Made>()) {
  made_->rows = std::move(ready);
}

LazyFicheRows::LazyFicheRows(size_t count, Maker make) : made_(std::make_shared<Made>()) {
  made_->rows.resize(count);
  made_->make = std::move(make);
}

// Fills the slot on first use; const still allows this because the store sits behind a pointer.
// `i` must be below size(), as nothing checks it.
const FicheRowRef& LazyFicheRows::operator[](size_t i) const {
  FicheRowRef& row = made_->rows[i];
  if (!row && made_->make) row = made_->make(i);
  return row;
}

const FicheRows& LazyFicheRows::all() const {
  // Reading each row is what makes it, so a range-for over the object also makes the whole listing
  // before its first step.
  for (size_t i = 0; i < made_->rows.size(); ++i) (*this)[i];
  return made_->rows;
}

// Looks only at the stored pointers and never calls the maker, so a search does not build rows;
// slots not made yet are null and cannot match.
std::optional<size_t> LazyFicheRows::find(const FicheRow* row) const {
  if (!row) return std::nullopt;
  const FicheRows& rows = made_->rows;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].get() == row) return i;
  return std::nullopt;
}

FooterState footer_state(long long n, long long total) {
  FooterState s;
  if (n > 0) {
    s.count_text = fr::number(n) + QStringLiteral(" / ") + fr::number(total) +
                   fr::agree(n, u" sélectionnée", u" sélectionnées");
  } else {
    s.count_text =
        fr::count(total, u"fiche") + QStringLiteral(" · glissez sur les cases ☐ pour en cocher plusieurs");
  }
  s.single_visible = n == 1;
  s.other_visible = n > 0;
  s.all_text = QStringLiteral("☑  Tout sélectionner (") + fr::number(total) + QStringLiteral(")");
  s.all_visible = n > 0 && n < total;
  s.none_visible = n > 0;
  // The total > 0 test keeps an empty listing, where n and total are both 0, from showing a full
  // tick.
  if (total > 0 && n == total)
    s.head_check = QStringLiteral("☑");
  else if (n > 0)
    s.head_check = QStringLiteral("▣");
  else
    s.head_check = QStringLiteral("☐");
  return s;
}

// With {1, 4, 6} ticked before, a drag from 3 to 5 gives [1,1] [3,6] when ticking and [1,1] [6,6]
// when unticking. Working from `before` each time lets rows regain their earlier state when the
// drag shrinks.
RowRuns tick_drag_runs(const std::set<int>& before, int start, int reached, bool on) {
  const int lo = std::min(start, reached);
  const int hi = std::max(start, reached);
  RowRuns runs;
  // Extends the last run only when `row` directly follows it, so rows must arrive in ascending
  // order and without repeats.
  auto add = [&runs](int row) {
    if (!runs.empty() && runs.back().second + 1 == row)
      runs.back().second = row;
    else
      runs.emplace_back(row, row);
  };
  // One ascending walk: the rows ticked before and below the span, the span itself when ticking,
  // then the rows ticked before and above it.
  auto it = before.begin();
  for (; it != before.end() && *it < lo; ++it) add(*it);
  if (on)
    for (int row = lo; row <= hi; ++row) add(row);
  it = before.upper_bound(hi);
  for (; it != before.end(); ++it) add(*it);
  return runs;
}

}  // namespace korvane
