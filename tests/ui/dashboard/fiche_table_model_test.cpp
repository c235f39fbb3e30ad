/*
 * Checks the table model on its own, with no view around it: refills, headers, and cell data by
 * column and role. Tests fill a bare FicheModel through set_rows with records from fiche_rows,
 * then read it back through data and headerData. The records are shared pointers, so a test can
 * write to one after the fill and see the next read follow it.
 */
#include <gtest/gtest.h>
#include <QAbstractItemModelTester>

#include "fiche_table_fixture.h"
#include "ui/dashboard/fiche_model.h"
#include "ui/kit/shown_text.h"

namespace korvane {
namespace {

using testing::fiche_rows;

// The tester listens to the model's signals and checks its consistency during each change; in
// Fatal mode a violation aborts the run, so the refills themselves are the test. Going from 30
// rows to none and then to 3 covers shrinking, emptying and filling again from nothing.
TEST(FicheModel, PassesTheModelTesterThroughRefills) {
  FicheModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.set_rows(fiche_rows(30), QStringLiteral("vide"));
  model.set_rows({}, QStringLiteral("Aucune fiche ne correspond à ce filtre."));
  model.set_rows(fiche_rows(3));
  EXPECT_EQ(model.rowCount(), 3);
}

// Headers and column count must not depend on rows, since the header stays on show over an empty
// list. A read through an invalid index has to give an invalid value instead of reaching for row
// 0.
TEST(FicheModel, EmptyModelStillHasItsHeaders) {
  FicheModel model;
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 6);
  QStringList heads;
  for (int s = 0; s < 6; ++s) heads << model.headerData(s, Qt::Horizontal).toString();
  EXPECT_EQ(heads, QStringList({"☐", "★", "N°", "TYPE", "QUESTION", "ÉCHÉANCE"}));
  EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
  const QModelIndex parent = model.index(0, 0);  // invalid on an empty model
  EXPECT_FALSE(model.data(parent).isValid());
}

TEST(FicheModel, CellTextsTooltipsAndTheRecordItself) {
  FicheModel model;
  FicheRows rows = fiche_rows(2);
  rows[0]->number = 12;
  rows[0]->fav = true;
  model.set_rows(rows);
  // A valid cell taken as a parent has no rows or columns: the model is a flat table, not a tree.
  const QModelIndex top = model.index(0, 0);
  EXPECT_EQ(model.rowCount(top), 0);
  EXPECT_EQ(model.columnCount(top), 0);

  auto display = [&](int col) { return model.data(model.index(0, col)); };
  EXPECT_EQ(display(C_NUM).toString(), "Fiche 12");
  EXPECT_EQ(display(C_KIND).toString(), "Q/R");
  EXPECT_EQ(display(C_TEXT).toString(), rows[0]->text);
  EXPECT_EQ(display(C_DUE).toString(), rows[0]->due);
  for (int col : {C_CHECK, C_STAR}) {
    EXPECT_TRUE(display(col).isValid()) << col;  // an empty text, not nothing
    EXPECT_EQ(display(col).toString(), "") << col;
  }

  auto tip = [&](int col) { return model.data(model.index(0, col), Qt::ToolTipRole); };
  // Opening a row browses in free mode, and each row says so beside its text.
  EXPECT_EQ(tip(C_TEXT).toString(), rows[0]->text + "\n\n" + OPEN_HINT);
  // The space before the colon is a no-break space, written as an escape because it looks like a
  // plain one in the source.
  EXPECT_TRUE(OPEN_HINT.startsWith("Double-clic ou Entrée\u00a0: parcourir en mode libre"));
  for (int col : {C_NUM, C_KIND, C_DUE}) EXPECT_EQ(tip(col).toString(), OPEN_HINT) << col;
  EXPECT_EQ(tip(C_STAR).toString(), "Retirer des favoris");
  rows[0]->fav = false;  // the page writes the star click into the shared record, no refill
  EXPECT_EQ(tip(C_STAR).toString(), "Ajouter aux favoris");
  // The tick box has no tooltip at all, not even the opening hint.
  EXPECT_FALSE(tip(C_CHECK).isValid());

  // Compares pointers, so the model must hand out the very record it was given, from whichever
  // column it is asked. Row 1 is used so that an answer fixed on the first row would fail.
  for (int col = 0; col < 6; ++col)
    EXPECT_EQ(model.data(model.index(1, col), Qt::UserRole).value<FicheRowRef>(), rows[1]) << col;
  EXPECT_FALSE(model.data(model.index(0, C_TEXT), Qt::DecorationRole).isValid());
  // Ticks are the view's selection, so cells must be selectable.
  const Qt::ItemFlags flags = model.flags(model.index(0, C_TEXT));
  EXPECT_TRUE(flags.testFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
  EXPECT_FALSE(flags.testFlag(Qt::ItemIsEditable));
}

// The tooltip of a row whose text is longer than any row shows holds its beginning and the note;
// the row keeps its whole text.
TEST(FicheModel, ALongTextsTooltipShowsItsBeginning) {
  FicheModel model;
  FicheRows rows = fiche_rows(1);
  // Each repeat adds 17 UTF-16 units, the heart counting for two, until the text is at least three
  // times the limit.
  QString longer;
  while (longer.size() < 3 * shown::MAX_LINE_CHARS) longer += QStringLiteral("valve mitrale 🫀 ");
  rows[0]->text = longer;
  model.set_rows(rows);
  const QString tip = model.data(model.index(0, C_TEXT), Qt::ToolTipRole).toString();
  EXPECT_EQ(tip, shown::line(longer) + "\n\n" + OPEN_HINT);
  // Checked against the text itself, since the line above relies on the same shown::line helper as
  // its expected value.
  EXPECT_TRUE(tip.startsWith(longer.left(100)));
  EXPECT_TRUE(tip.contains(shown::cut_note(shown::MAX_LINE_CHARS)));
  // Below the length of the text alone, so the cut outweighs the added note and hint.
  EXPECT_LT(tip.size(), 3 * shown::MAX_LINE_CHARS);
  EXPECT_EQ(rows[0]->text, longer);
  EXPECT_EQ(model.data(model.index(0, C_TEXT)).toString(), longer);
}

TEST(FicheModel, HeaderKindFilterTooltipsAndAlignment) {
  FicheModel model;
  // No filter and a null string must both leave the plain title, so the arrow never stands before
  // an empty name.
  for (const std::optional<QString>& kind : {std::optional<QString>{}, std::optional<QString>{QString()}}) {
    model.head_kind = kind;
    EXPECT_EQ(model.headerData(C_KIND, Qt::Horizontal).toString(), "TYPE");
  }
  model.head_kind = QStringLiteral("QCM");
  EXPECT_EQ(model.headerData(C_KIND, Qt::Horizontal).toString(), "▸ QCM");

  EXPECT_EQ(model.headerData(C_CHECK, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
            static_cast<int>(Qt::AlignCenter));
  EXPECT_FALSE(model.headerData(C_TEXT, Qt::Horizontal, Qt::TextAlignmentRole).isValid());
  EXPECT_EQ(model.headerData(C_CHECK, Qt::Horizontal, Qt::ToolTipRole).toString(),
            "Tout cocher / tout décocher (Ctrl+A)");
  EXPECT_TRUE(
      model.headerData(C_KIND, Qt::Horizontal, Qt::ToolTipRole)
          .toString()
          .startsWith("Cliquez\u00a0: un seul type à la fois (Q/R, Cloze, Cas clinique, QCM, Occlusion…)"));
  for (int s : {C_STAR, C_NUM, C_TEXT, C_DUE})
    EXPECT_FALSE(model.headerData(s, Qt::Horizontal, Qt::ToolTipRole).isValid()) << s;
}

}  // namespace
}  // namespace korvane
