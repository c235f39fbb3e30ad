/*
 * Checks the window where generated cards are ticked, corrected and accepted before an import. Two
 * tests build it with build_preview and act on its table and buttons without running it; the
 * second then reads the rows back through preview_result. The last goes through
 * preview_cards_dialog, with a modal runner that closes the dialog in the user's place. In the
 * table, column 0 holds the tick and the kind, column 1 the question and column 2 the answer.
 */
#include "ui/ai/preview.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "core/state/state.h"
#include "ui/ai/ai_host.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"

namespace korvane {
namespace {

class PreviewHost : public AiHost {
 public:
  // The call is const in the interface yet hands out a widget that can be changed, hence the cast.
  QWidget* main_window() const override { return const_cast<QWidget*>(&window); }
  AppState& state() const override { throw Error("no state here"); }
  const Theme& theme() const override { return theme_; }
  void pack_readonly(QWidget*, const QString&) override {}
  void refresh_current() override {}
  void sfx(const QString&) override {}
  QWidget window;

 private:
  Theme theme_{"clair"};
};

// `extra` is a field the preview does not know: it must be gone from the rows that come back.
Json qr(const std::string& type, const std::string& q) {
  return {{"type", type}, {"question", q}, {"reponse", "R " + q}, {"extra", 1}};
}

class Preview : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed 1000 × 800 area keeps the window's size the same whatever display runs the tests.
    previous_area_ = set_screen_area([](const QWidget*) { return QRect(0, 0, 1000, 800); });
  }
  void TearDown() override { set_screen_area(previous_area_); }
  PreviewHost host;

 private:
  ScreenArea previous_area_;
};

TEST_F(Preview, HeadingCountsAndTheImportButtonFollowTheTicks) {
  std::vector<Json> items;
  for (int i = 0; i < 10; ++i) items.push_back(qr("qr", "Q" + std::to_string(i)));
  PreviewWindow w = build_preview(host, items, "Anatomie > Cœur");
  // Deletes the dialog when the test ends, before the fixture's host and its main window go.
  std::unique_ptr<QDialog> owner(w.dialog);
  EXPECT_EQ(w.dialog->size(), QSize(700, 640));
  EXPECT_EQ(w.dialog->windowTitle(), QStringLiteral("Aperçu des fiches générées — Sollvanta"));
  EXPECT_TRUE(w.dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(w.dialog->findChildren<QLabel*>().front()->text(),
            QStringLiteral("🤖 10 fiches proposées  →  📂 Anatomie  ›  Cœur"));
  EXPECT_EQ(w.import_button->text(), QStringLiteral("📥  Importer la sélection (10)"));

  // Found by their exact text: a new wording of either button must be carried over here.
  QPushButton *all = nullptr, *none = nullptr;
  for (auto* b : w.dialog->findChildren<QPushButton*>()) {
    if (b->text() == QStringLiteral("☑  Tout cocher")) all = b;
    if (b->text() == QStringLiteral("☐  Tout décocher")) none = b;
  }
  none->click();
  EXPECT_EQ(w.import_button->text(), QStringLiteral("📥  Importer la sélection (0)"));
  EXPECT_FALSE(w.import_button->isEnabled());
  // Ticks a row in the table itself, not through a button: the count goes from 0 to 1 and the
  // import opens again.
  w.table->item(4, 0)->setCheckState(Qt::Checked);
  EXPECT_EQ(w.import_button->text(), QStringLiteral("📥  Importer la sélection (1)"));
  EXPECT_TRUE(w.import_button->isEnabled());
  all->click();
  EXPECT_EQ(w.import_button->text(), QStringLiteral("📥  Importer la sélection (10)"));
  // The kind cell is never editable; the texts are.
  EXPECT_FALSE(w.table->item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(w.table->item(0, 0)->flags() & Qt::ItemIsSelectable);
  EXPECT_TRUE(w.table->item(0, 1)->flags() & Qt::ItemIsEditable);
}

TEST_F(Preview, KeptRowsComeBackCorrectedWithOnlyTheirFields) {
  const Json mcq = {{"type", "qcm"},
                    {"question", "Lequel ?"},
                    {"choices", {"A", "B", "C"}},
                    {"correct", {0}},
                    {"reponse", "E"}};
  // `autre` is a kind without a label of its own: shown as Q/R below, it still comes back as
  // `autre`.
  const std::vector<Json> items = {qr("trous", "Le {{cœur}} bat"), qr("autre", "Q2"), mcq, qr("qr", "Q4")};
  PreviewWindow w = build_preview(host, items, "M");
  std::unique_ptr<QDialog> owner(w.dialog);
  EXPECT_EQ(w.table->item(0, 0)->text(), QStringLiteral("🕳️ Trous"));
  EXPECT_EQ(w.table->item(0, 1)->text(), QStringLiteral("Le {{cœur}} bat"));
  EXPECT_EQ(w.table->item(1, 0)->text(), QStringLiteral("❓ Q/R"));
  EXPECT_EQ(w.table->item(2, 0)->text(), QStringLiteral("📝 QCM"));
  // One line per choice, ticked where its zero-based index is in `correct`, then the explanation.
  EXPECT_EQ(w.table->item(2, 2)->text(), QStringLiteral("[x] A\n[ ] B\n[ ] C\n💡 E"));

  // Unchanged multiple choice comes back as it went.
  EXPECT_EQ(preview_result(w, items)[2], (Json{{"type", "qcm"},
                                               {"question", "Lequel ?"},
                                               {"reponse", "E"},
                                               {"choices", {"A", "B", "C"}},
                                               {"correct", {0}}}));

  w.table->item(1, 2)->setText(QStringLiteral("corrigée"));
  // Corrected and then unticked: the row is left out, its new text with it.
  w.table->item(3, 2)->setText(QStringLiteral("perdue"));
  w.table->item(3, 0)->setCheckState(Qt::Unchecked);
  // A capital X ticks too, a box without text gives no choice, and a line without a box becomes
  // the answer: choices A and B, correct 0 and 1.
  w.table->item(2, 2)->setText(QStringLiteral("[x] A\n[X] B\n[x]\nune ligne"));
  const auto out = preview_result(w, items);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0],
            (Json{{"type", "trous"}, {"question", "Le {{cœur}} bat"}, {"reponse", "R Le {{cœur}} bat"}}));
  EXPECT_EQ(out[1], (Json{{"type", "autre"}, {"question", "Q2"}, {"reponse", "corrigée"}}));
  EXPECT_EQ(out[2], (Json{{"type", "qcm"},
                          {"question", "Lequel ?"},
                          {"reponse", "une ligne"},
                          {"choices", {"A", "B"}},
                          {"correct", {0, 1}}}));
}

TEST_F(Preview, ClosingWithoutImportingGivesNothing) {
  const std::vector<Json> items = {qr("qr", "Q")};
  for (auto close : std::vector<std::function<void(QDialog&)>>{[](QDialog& d) { d.reject(); },
                                                               [](QDialog& d) { d.close(); }}) {
    // Takes the place of the dialog's own loop, which would wait for a user. It holds `close` by
    // reference, so the previous runner is put back before each pass ends.
    auto previous = set_modal_runner([&](QDialog& d) {
      close(d);
      return d.result();
    });
    EXPECT_FALSE(preview_cards_dialog(host, items, "M"));
    set_modal_runner(previous);
  }
}

}  // namespace
}  // namespace korvane
