/*
 * Pins down the French sentences shown around the cat, character for character. The functions take
 * plain values such as counts, names and flags, and return finished text without touching a stored
 * record, so no fixture is needed. What varies is mostly agreement in number, optional endings and
 * the wording used when a name is missing. The no-break spaces before colons and exclamation marks
 * are part of the expected text.
 */
#include <gtest/gtest.h>

#include "core/play/pet_texts.h"

namespace korvane::testing {
namespace {

TEST(PetTexts, TeaserCroquetteLine) {
  struct Case {
    int n;
    bool full;
    const char* line;
  };
  // With nothing set aside the sentence is a different one, not "0 croquettes". Otherwise noun,
  // participle, pronoun and verb all change together between 1 and 5, and the full flag only adds
  // the bracket at the end.
  const Case cases[] = {
      {0, false, "🍪  Révisez dès maintenant\u00a0: chaque fiche notée met des croquettes de côté pour lui."},
      // The end agrees with the count too.
      {1, false, "🍪  Vous avez déjà 1 croquette mise de côté\u00a0: elle l'attend."},
      {5, false, "🍪  Vous avez déjà 5 croquettes mises de côté\u00a0: elles l'attendent."},
      {18, true,
       "🍪  Vous avez déjà 18 croquettes mises de côté\u00a0: elles l'attendent. (Réserve pleine\u00a0: 18 au "
       "plus.)"},
  };
  for (const Case& c : cases) EXPECT_EQ(pet::teaser_croq_line(c.n, c.full), c.line) << c.n;
}

TEST(PetTexts, PreviewKittens) {
  const pet::PetLook gris = pet::preview_look("gris");
  // A plain coat has neither pattern nor colour, so whoever draws the preview has to test both
  // before using them.
  EXPECT_FALSE(gris.pattern);
  EXPECT_FALSE(gris.pat);
  const pet::PetLook tigre = pet::preview_look("tigre");
  EXPECT_EQ(tigre.pattern, "rayures");
  EXPECT_EQ(tigre.pat, QColor("#5A391B"));
  // A preview is a kitten without a record: neutral mood, empty name and no accessories, at the
  // same 0.72 scale as an adopted kitten.
  for (const pet::PetLook& lk : {gris, tigre}) {
    EXPECT_EQ(lk.stage, "chaton");
    EXPECT_EQ(lk.mood, "content");
    EXPECT_EQ(lk.name, "");
    EXPECT_DOUBLE_EQ(lk.scale, 0.72);
    EXPECT_TRUE(lk.acc.empty());
  }
}

TEST(PetTexts, GrowthLineCountsDaysAndStopsAnnouncingAtTheAdult) {
  using Next = std::optional<std::pair<int, std::string>>;
  struct Case {
    const char* stage;
    int fed;
    Next next;
    const char* line;
  };
  // The line has two parts, plus a third only when a next stage is given. Both day counts agree
  // separately, with 0 and 1 taking the singular: 29 days fed has "jours" while the 1 day left has
  // "jour". The first letter of the stage becomes a capital.
  const Case cases[] = {
      {"chaton", 0, Next{{30, "jeune chat"}}, "Chaton · nourri 0 jour · jeune chat dans 30 jours nourri"},
      {"chaton", 1, Next{{29, "jeune chat"}}, "Chaton · nourri 1 jour · jeune chat dans 29 jours nourri"},
      {"chaton", 29, Next{{1, "jeune chat"}}, "Chaton · nourri 29 jours · jeune chat dans 1 jour nourri"},
      {"jeune chat", 89, Next{{1, "chat adulte"}},
       "Jeune chat · nourri 89 jours · chat adulte dans 1 jour nourri"},
      {"chat adulte", 120, std::nullopt, "Chat adulte · nourri 120 jours"},
      {"bébé tigre", 180, std::nullopt, "Bébé tigre · nourri 180 jours"},
      {"bébé léopard des neiges", 200, std::nullopt, "Bébé léopard des neiges · nourri 200 jours"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pet::growth_line(c.stage, c.fed, c.next), QString::fromUtf8(c.line)) << c.fed;
}

TEST(PetTexts, StockAndFeedButton) {
  // French uses the singular for 0 as well as 1, so the plural starts at 2.
  EXPECT_EQ(pet::croq_line(0, false), QStringLiteral("🍖  0 / 18 croquette"));
  EXPECT_EQ(pet::croq_line(1, false), QStringLiteral("🍖  1 / 18 croquette"));
  EXPECT_EQ(pet::croq_line(2, false), QStringLiteral("🍖  2 / 18 croquettes"));
  EXPECT_EQ(pet::croq_line(18, true), QStringLiteral("🍖  18 / 18 croquettes  ·  🥣 gamelle pleine"));
  // The 18 matches the three days mentioned: 2 meals of 3 croquettes a day, times 3.
  EXPECT_EQ(pet::croq_tooltip(),
            QStringLiteral(
                "Sa gamelle garde 18 croquettes au plus (3 jours de repas)\u00a0: au-delà, les croquettes "
                "gagnées sont perdues. Servez-lui ses repas\u00a0!"));
  // The number is that of the meal about to be served, one more than those already given. Once the
  // day's meals are done the flag selects another text.
  EXPECT_EQ(pet::feed_button_text(false, 0), QStringLiteral("🍽  Repas 1/2 (3 croquettes)"));
  EXPECT_EQ(pet::feed_button_text(false, 1), QStringLiteral("🍽  Repas 2/2 (3 croquettes)"));
  EXPECT_EQ(pet::feed_button_text(true, 2), QStringLiteral("✓  Ses 2 repas du jour sont servis"));
  EXPECT_EQ(pet::rules_line(),
            QStringLiteral(
                "1 croquette = 15 fiches notées en révision  ·  toutes les fiches du jour faites = +3  ·  "
                "un repas = 3 croquettes, 2 repas par jour pour qu'il grandisse  ·  sa gamelle garde 18 "
                "croquettes au plus"));
}

TEST(PetTexts, RefusedMealsSayWhatIsMissing) {
  // One croquette in stock, four cards rated today: two missing, a whole croquette and 11 cards.
  EXPECT_EQ(pet::fiches_for(2, 11), 26);
  EXPECT_EQ(pet::fiches_for(1, 15), 15);
  EXPECT_EQ(pet::fiches_for(3, 1), 31);
  // The flag decides whether finishing the day's cards is offered as a second way; without it the
  // sentence ends after the card count.
  EXPECT_EQ(pet::missing_toast(2, 26, true),
            QStringLiteral(
                "Il manque 2 croquettes\u00a0: révisez encore 26 fiches, ou finissez toutes les fiches du "
                "jour (+3)\u00a0!"));
  EXPECT_EQ(pet::missing_toast(2, 26, false),
            QStringLiteral("Il manque 2 croquettes\u00a0: révisez encore 26 fiches\u00a0!"));
  EXPECT_EQ(pet::missing_toast(1, 1, false),
            QStringLiteral("Il manque 1 croquette\u00a0: révisez encore 1 fiche\u00a0!"));
  EXPECT_EQ(pet::already_fed_toast("Moka"),
            QStringLiteral("Moka a eu ses 2 repas aujourd'hui\u00a0: revenez demain\u00a0!"));
  EXPECT_EQ(pet::fauve_toast("Moka", "bébé lion"), QStringLiteral("✨  Moka est devenu un bébé lion\u00a0!"));
}

TEST(PetTexts, CareLabelsAndButtons) {
  // Entries are picked by position here and below, so reordering the mood or accessory lists
  // changes what these checks compare.
  EXPECT_EQ(pet::mood_line(pet::MOODS[2], "#D97706"),
            QStringLiteral("<span style='color:#D97706'>A faim</span> · regarde sa gamelle"));
  // The badge that unlocks the accessory is named whether or not it is owned; only the mark in
  // front changes.
  EXPECT_EQ(pet::accessory_cell(pet::ACCESSORIES[0], true, "#999"),
            QStringLiteral(
                "✅ Collier de bronze<br><span style='color:#999;font-size:10px'>badge 1 semaine</span>"));
  EXPECT_EQ(pet::accessory_cell(pet::ACCESSORIES[7], false, "#999"),
            QStringLiteral(
                "🔒 Souris en peluche<br><span style='color:#999;font-size:10px'>badge Sans faute</span>"));
  EXPECT_EQ(pet::sky_switch_text("Moka"),
            QStringLiteral("Afficher Moka dans le ciel (accueil et tableau de bord)"));
  // Without a name the text falls back to "mon chat", and to a capital "Mon chat" in the study
  // switch, where it opens the sentence.
  EXPECT_EQ(pet::sky_switch_text(""),
            QStringLiteral("Afficher mon chat dans le ciel (accueil et tableau de bord)"));
  EXPECT_EQ(pet::study_switch_text("Moka"),
            QStringLiteral("Moka révise avec moi (assis dans un coin de la fenêtre de révision)"));
  EXPECT_EQ(pet::study_switch_text(""),
            QStringLiteral("Mon chat révise avec moi (assis dans un coin de la fenêtre de révision)"));
  // With no friends the button explains what the feature does; from there on it shows the count
  // instead.
  EXPECT_EQ(pet::friends_button_text(0), QStringLiteral("👥 Mes amis\u00a0: leurs chats passent vous voir"));
  EXPECT_EQ(pet::friends_button_text(3), QStringLiteral("👥 Mes amis (3)"));
}

}  // namespace
}  // namespace korvane::testing
