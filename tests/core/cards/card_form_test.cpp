/*
 * Checks how the card form and the edit dialog turn typed text, images and choice rows into a
 * card, or refuse with a message. The build functions return a NewCard holding either a fiche or a
 * warning, while apply_edit changes a card in place and returns the problem, if there is one. One
 * fixture test follows a new card through a failed write and the delayed save, and the last test
 * covers window sizes.
 */
#include "core/cards/card_form.h"

#include <gtest/gtest.h>

#include "../state/state_fixture.h"
#include "core/storage/json_format.h"

namespace korvane::testing {
namespace {

using namespace cards;

Json st(const std::string& text) {
  return Json{{"text", text}, {"styles", Json::array()}};
}

TEST(CardFormChecks, QuestionAnswerAndClozeCards) {
  struct Case {
    const char* q;
    const char* r;
    const char* type;  // nullptr: refused
  };
  // A hole in the question excuses a blank answer. A hole in the answer does nothing for a blank
  // question, as the last case shows.
  const Case cases[] = {
      {"Capitale ?", "Paris", "standard"}, {"Le {{cœur}} bat", "", "cloze"},
      {"Capitale ?", "  ", nullptr},       {"  ", "Paris", nullptr},
      {" ", "{{trou}}", nullptr},
  };
  for (const Case& c : cases) {
    const NewCard card = build_qr(st(c.q), st(c.r), {}, {QStringLiteral("/i/r.png")}, "2026-01-15");
    if (!c.type) {
      EXPECT_FALSE(card.fiche) << c.q;
      EXPECT_EQ(card.warning,
                QStringLiteral("Veuillez remplir la question et la réponse (ou faire au moins un trou "
                               "dans la question avec [… ] Trou)."));
      continue;
    }
    ASSERT_TRUE(card.fiche) << c.q;
    // Comparing dumps checks the order of the keys as well as their values.
    EXPECT_EQ(dump_json(*card.fiche), dump_json(Json{{"type", c.type},
                                                     {"question", st(c.q)},
                                                     {"reponse", st(c.r)},
                                                     {"answer_image_paths", {"/i/r.png"}},
                                                     {"interval", 0},
                                                     {"repetition", 0},
                                                     {"ease", 2.5},
                                                     {"due_date", "2026-01-15"}}));
    EXPECT_EQ(card.toast, std::string(c.type) == "cloze" ? "✅ Fiche à trous ajoutée" : "✅ Fiche ajoutée");
  }
}

TEST(CardFormChecks, ClinicalCaseNeedsAnImageBeforeItsTexts) {
  // Both texts are blank too, so this message shows that the image is checked first. The answer
  // image /a.png does not count as the image of the case.
  EXPECT_EQ(build_dx(st(""), st(""), {}, {"/a.png"}, "d").warning,
            "Ajoutez au moins une image au cas clinique.");
  EXPECT_EQ(build_dx(st("cas"), st(" "), {"/q.png"}, {}, "d").warning, "Veuillez remplir tous les champs.");
  const NewCard ok = build_dx(st("cas"), st("dx"), {"/q.png"}, {}, "d");
  ASSERT_TRUE(ok.fiche);
  EXPECT_EQ((*ok.fiche)["type"], "diagnostic");
  EXPECT_EQ((*ok.fiche)["image_paths"], Json::array({"/q.png"}));
  EXPECT_FALSE(ok.fiche->contains("answer_image_paths"));
}

TEST(CardFormChecks, MultipleChoiceRows) {
  const QString refused =
      "Un QCM a besoin d'un énoncé, d'au moins 2 propositions et d'au moins une bonne réponse cochée.";
  // The ticked row is blank and gets dropped, taking its tick with it: A and B remain with no
  // right answer.
  EXPECT_EQ(build_qcm(st("Q"), st(""), {{"A", false}, {"  ", true}, {"B", false}}, "d").warning, refused);
  EXPECT_EQ(build_qcm(st(""), st(""), {{"A", true}, {"B", false}}, "d").warning, refused);
  EXPECT_EQ(build_qcm(st("Q"), st(""), {{"A", true}}, "d").warning, refused);
  // Four rows give two choices: blank rows go, ticked or not, and " A " is trimmed to "A".
  const NewCard ok = build_qcm(st("Q"), st(""), {{" A ", true}, {"", false}, {"B", false}, {"", true}}, "d");
  ASSERT_TRUE(ok.fiche);
  EXPECT_EQ(dump_json((*ok.fiche)["choices"]),
            R"([{"text":"A","correct":true},{"text":"B","correct":false}])");
}

// Each saver of the form and the edit dialog refuses a card for a text beyond the bound, counted
// in code points, and takes one at the bound.
TEST(CardFormChecks, ATextBeyondTheBoundRefusesTheCard) {
  auto emoji = [](qsizetype n) {
    std::string s;
    // This one code point takes four UTF-8 bytes and two UTF-16 units, so a count by bytes or by
    // QString length would refuse the text at the bound.
    for (qsizetype i = 0; i < n; ++i) s += "🫀";
    return s;
  };
  const Json at_bound = st(emoji(MAX_TEXT_CHARS)), beyond = st(emoji(MAX_TEXT_CHARS + 1));
  const std::vector<QcmRow> rows = {{"A", true}, {"B", false}};
  const std::vector<QcmRow> long_row = {{"A", true},
                                        {QString::fromStdString(emoji(MAX_TEXT_CHARS + 1)), false}};
  struct Case {
    const char* what;
    NewCard card;
    bool refused;
  };
  // Question and answer pass when both are at the bound, so the limit applies to each text and not
  // to their sum.
  const Case cases[] = {
      {"question", build_qr(beyond, st("r"), {}, {}, "d"), true},
      {"answer", build_qr(st("q"), beyond, {}, {}, "d"), true},
      {"at the bound", build_qr(at_bound, at_bound, {}, {}, "d"), false},
      {"clinical case", build_dx(st("cas"), beyond, {"/q.png"}, {}, "d"), true},
      {"statement", build_qcm(beyond, st(""), rows, "d"), true},
      {"proposition", build_qcm(st("Q"), st(""), long_row, "d"), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!c.card.fiche, c.refused) << c.what;
    EXPECT_EQ(c.card.warning, c.refused ? text::CARD_TEXT_TOO_LONG : QString()) << c.what;
  }
  Fiche card = {{"type", "standard"}, {"question", st("q")}, {"reponse", st("r")}};
  // Kept to show that a refusal leaves the card whole, with no half-made edit behind.
  const Fiche before = card;
  EXPECT_EQ(apply_edit(card, edit_kind(card), {st("q"), beyond, std::nullopt, {}, {}}),
            text::CARD_TEXT_TOO_LONG);
  EXPECT_EQ(card, before);
  Fiche qcm = {{"type", "qcm"}, {"question", st("q")}, {"reponse", st("")}};
  const QString box = QStringLiteral("[x] A\n[ ] ") + QString::fromStdString(emoji(MAX_TEXT_CHARS + 1));
  EXPECT_EQ(apply_edit(qcm, edit_kind(qcm), {st("q"), st(""), box, {}, {}}), text::CARD_TEXT_TOO_LONG);
  EXPECT_FALSE(qcm.contains("choices"));
}

class StoreTest : public StateTest {};

// A failed write is no success: the card stays in the collection and a delayed save is asked for.
TEST_F(StoreTest, AFailedWriteSchedulesADelayedSave) {
  auto state = make();
  state->data["M"] = cards(0);
  // A non-empty folder under the file's name makes the write fail, since a file cannot replace it.
  fs::create_directories(path("modules_fiches.json") + "/occupé");
  const FicheRef f = card();
  EXPECT_FALSE(store_new_card(*state, "M", f, nullptr));
  EXPECT_EQ(state->data.get("M")->back(), f);
  EXPECT_TRUE(timer->active());
  // The obstacle must go before the timer fires, and finish_writes must run before the file is
  // read, or the retry would fail or still be pending.
  fs::remove_all(path("modules_fiches.json"));
  timer->fire();
  state->finish_writes();
  EXPECT_EQ(read_json("modules_fiches.json")["M"][0]["question"], "q");
}

TEST(CardEdit, ReadsQuestionImagesFromTheListOrTheOlderKey) {
  // A list with entries wins, minus the blank ones. An empty list falls back to image_path, and a
  // blank image_path gives no image.
  EXPECT_EQ(edit_question_images(Json{{"image_paths", {"a", ""}}, {"image_path", "old"}}, "/none"),
            QStringList{"a"});
  EXPECT_EQ(edit_question_images(Json{{"image_paths", Json::array()}, {"image_path", "old"}}, "/none"),
            QStringList{"old"});
  EXPECT_TRUE(edit_question_images(Json{{"image_path", ""}}, "/none").isEmpty());
}

TEST(CardEdit, TypeFollowsTheHolesAndOtherKeysStayUntouched) {
  struct Case {
    Json card;
    const char* q;
    const char* r;
    Json type;  // null: no "type" key after the save
  };
  // Questions gain or lose the cloze type with their {{ }} holes. The fourth card marks its gap
  // with [...] and stays cloze without any {{ }}. A diagnostic ignores holes, and a card with no
  // type gets one only when a hole appears.
  const Case cases[] = {
      {{{"type", "cloze"}, {"question", "le {{x}}"}}, "plus de trou", "r", "standard"},
      {{{"type", "standard"}}, "un {{trou}}", "", "cloze"},
      {{{"question", "q"}}, "un {{trou}}", "", "cloze"},
      {{{"type", "cloze"}, {"question", "[Texte à trous] le [...]"}}, "sans trou", "r", "cloze"},
      {{{"type", "diagnostic"}}, "un {{trou}}", "dx", "diagnostic"},
      {{{"question", "q"}}, "sans", "r", nullptr},
  };
  for (const Case& c : cases) {
    Fiche f = c.card;
    f["uid"] = "u1";
    f["favori"] = true;
    f["interval"] = 4;
    f["image_path"] = "old.png";
    f["answer_image_paths"] = {"x.png"};
    const EditKind kind = edit_kind(f);
    ASSERT_FALSE(apply_edit(f, kind, {st(c.q), st(c.r), std::nullopt, {"q.png"}, {}})) << c.q;
    EXPECT_EQ(f.contains("type") ? f["type"] : Json(), c.type) << c.q;
    EXPECT_EQ(f["uid"], "u1");
    EXPECT_EQ(f["favori"], true);
    EXPECT_EQ(f["interval"], 4);
    // A leftover image_path would come back through edit_question_images once the list is emptied.
    EXPECT_FALSE(f.contains("image_path"));
    EXPECT_FALSE(f.contains("answer_image_paths"));
    EXPECT_EQ(f["image_paths"], Json::array({"q.png"}));
  }
  Fiche plain = {{"type", "standard"}};
  EXPECT_EQ(apply_edit(plain, edit_kind(plain), {st("q"), st(" "), std::nullopt, {}, {}}),
            "Remplissez tous les champs.");
  EXPECT_EQ(plain, (Fiche{{"type", "standard"}}));
  Fiche dx = {{"type", "diagnostic"}};
  // A hole makes up for a blank answer in a question card, but not in a diagnostic.
  EXPECT_TRUE(apply_edit(dx, edit_kind(dx), {st("le {{x}}"), st(""), std::nullopt, {}, {}}));
}

TEST(CardEdit, MultipleChoiceOptionsKeepEveryLine) {
  const Fiche f = {
      {"type", "qcm"},
      {"question", "Q"},
      {"choices", {{{"text", "un\ndeux"}, {"correct", true}}, {{"text", "trois"}, {"correct", false}}}}};
  // Each line of the box is one option, so the line break inside the first text becomes a space;
  // otherwise "deux" would be an unmarked line, which is refused.
  const QString box = choices_text(f);
  EXPECT_EQ(box, "[x] un deux\n[ ] trois");
  Fiche edited = f;
  ASSERT_FALSE(apply_edit(edited, edit_kind(f), {st("Q"), st(""), box, {}, {}}));
  EXPECT_EQ(dump_json(edited["choices"]),
            R"([{"text":"un deux","correct":true},{"text":"trois","correct":false}])");

  struct Case {
    QString box;
    std::optional<QString> warning_start;
    size_t options;
  };
  // The first box has ten lines and gives nine options, A to I: the bare [x] is dropped, and a
  // capital X counts as a tick.
  const Case cases[] = {
      {"[X] A\n[ ] B\n[x]\n[ ] C\n[ ] D\n[ ] E\n[ ] F\n[ ] G\n[ ] H\n[ ] I", std::nullopt, 9},
      {"[x] A\nsuite de A\n[ ] B", QStringLiteral("La ligne « suite de A » n'est pas une proposition"), 0},
      {"[x] A", QStringLiteral("Un QCM a besoin"), 0},
      {"[ ] A\n[ ] B", QStringLiteral("Un QCM a besoin"), 0},
  };
  for (const Case& c : cases) {
    Fiche g = f;
    const auto problem = apply_edit(g, edit_kind(f), {st("Q"), st(""), c.box, {}, {}});
    if (c.warning_start) {
      ASSERT_TRUE(problem) << c.box.toStdString();
      EXPECT_TRUE(problem->startsWith(*c.warning_start)) << problem->toStdString();
      EXPECT_EQ(g, f);
    } else {
      ASSERT_FALSE(problem) << problem->toStdString();
      EXPECT_EQ(g["choices"].size(), c.options);
    }
  }
}

TEST(CardWindows, SizesFollowTheAvailableArea) {
  // The figures fit 72% of the width and 86% of the height, rounded down: 1366 × 0.72 = 983.52
  // gives 983.
  EXPECT_EQ(big_form_size({1920, 1040}), QSize(1382, 894));
  EXPECT_EQ(big_form_size({1366, 728}), QSize(983, 626));
  EXPECT_EQ(edit_dialog_size({1920, 1040}), QSize(700, 760));
  // With less room than its usual 700 by 760, the dialog ends up 40 narrower and 60 shorter than
  // the area.
  EXPECT_EQ(edit_dialog_size({700, 600}), QSize(660, 540));
}

}  // namespace
}  // namespace korvane::testing
