/*
 * Makes cards in two ways. Generator draws them from one random engine, so a card depends on all
 * the draws made before it; its collection method calls card for each index and files the result
 * under a chapter. learned_card and mixed_card use no randomness: the index, the date given and,
 * for the second, the plates decide everything, so one card can be rebuilt alone. mixed_card
 * starts from learned_card and rewrites the fields its kind needs. Both ways build plain Json and
 * wrap it with make_fiche.
 */
#pragma once
// Realistic cards for the benchmarks: French text with emoji, styled texts, multiple choices, image
// masks, scheduling fields and review logs, drawn from a fixed seed so that every run makes the
// same bytes.
#include <QDate>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane_bench {

using korvane::Json;
using korvane::ModuleCollection;

const char* const WORDS[] = {"cœur",
                             "artère",
                             "ventricule",
                             "aorte",
                             "nerf",
                             "phrénique",
                             "muscle",
                             "diaphragme",
                             "poumon",
                             "bronche",
                             "lobe",
                             "hépatique",
                             "rein",
                             "néphron",
                             "glomérule",
                             "sténose",
                             "insuffisance",
                             "mitrale",
                             "œdème",
                             "fièvre",
                             "étiologie",
                             "diagnostic",
                             "traitement",
                             "posologie",
                             "mg/kg",
                             "à",
                             "de",
                             "la",
                             "du",
                             "le",
                             "et",
                             "par",
                             "chez",
                             "l'enfant",
                             "🫀",
                             "🧠",
                             "⭐",
                             "💊",
                             "«",
                             "»",
                             "—",
                             "?"};
const char* const TAGS[] = {"bold", "red", "blue", "green", "highlight", "color:#EA580C", "color:#2563EB"};
// Repeated names are weights for an even draw over ten slots: 4 standard, 2 cloze, 1 qcm, 2
// image_occlusion and 1 diagnostic. Adding or removing an entry shifts every share.
const char* const TYPES[] = {"standard", "standard", "standard",        "standard",        "cloze",
                             "cloze",    "qcm",      "image_occlusion", "image_occlusion", "diagnostic"};

// The engine is the only state. A fresh Generator restarts the same sequence, so two of them given
// the same calls in the same order build equal cards. One more or one fewer draw anywhere changes
// everything drawn after it.
struct Generator {
  std::mt19937 rng{20260105};

  // Gives 0 to n - 1; the distribution includes both bounds, hence the n - 1. n must be at least
  // 1, or the range is empty and the call undefined.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

  std::string sentence(int words) {
    std::string s;
    for (int i = 0; i < words; ++i) {
      if (i) s += ' ';
      s += WORDS[pick(int(std::size(WORDS)))];
    }
    // One text in eight gets a second line, so readers of these cards also meet line breaks.
    if (pick(8) == 0) s += "\nRemarque : voir le cours.";
    return s;
  }

  // Days stop at 28 so that each month, February included, gives a real date; the zero padding
  // makes text order equal date order.
  std::string day() {
    char buf[32];
    std::snprintf(buf, sizeof buf, "2025-%02d-%02d", 1 + pick(12), 1 + pick(28));
    return buf;
  }

  // Half the texts are a bare string and half an object with "text" and "styles", so code reading
  // a card must accept both forms.
  Json text(int words) {
    std::string plain = sentence(words);
    if (pick(2)) return plain;
    Json styled = Json::object();
    styled["text"] = plain;
    Json styles = Json::array();
    for (int i = 0, n = 1 + pick(3); i < n; ++i) {
      // The end is drawn 1 to 15 past the start, so a range is never empty. What follows the point
      // is a whole number, not a decimal: start 7 with a draw of 4 gives "1.7" to "1.12".
      const int start = pick(20);
      styles.push_back({{"tag", TAGS[pick(int(std::size(TAGS)))]},
                        {"start", "1." + std::to_string(start)},
                        {"end", "1." + std::to_string(start + 1 + pick(15))}});
    }
    styled["styles"] = std::move(styles);
    return styled;
  }

  // The first two numbers stay below 800 and 600 and the last two start there, so the third always
  // exceeds the first and the fourth the second.
  Json rect() { return Json::array({pick(800), pick(600), 800 + pick(200), 600 + pick(200)}); }

  // n sets only the plate, the mask and the picture's file name; the rest is drawn. The type comes
  // first and decides which draws follow, so cards use up different amounts of the sequence.
  Json card(int n) {
    Json c = Json::object();
    const std::string type = TYPES[pick(int(std::size(TYPES)))];
    c["type"] = type;
    if (type == "image_occlusion") {
      c["image_path"] = "C:\\Users\\Étudiante\\AppData\\Local\\Sollvanta\\images_stockees\\planche_" +
                        std::to_string(n / 6) + ".png";
      Json all = Json::array();
      for (int i = 0; i < 6; ++i) all.push_back(rect());
      // Six indexes in a row name the same plate and differ by target: n = 14 gives planche_2,
      // rectangle 2 and "Masque n°3". The target must be copied here, before the next line moves
      // the array away.
      c["target_rect"] = all[n % 6];
      c["all_rects"] = std::move(all);
      c["answer"] = "Masque n°" + std::to_string(n % 6 + 1);
    } else {
      c["question"] = text(type == "cloze" ? 25 : 12);
      c["reponse"] = text(20);
      if (type == "qcm") {
        Json choices = Json::array();
        for (int i = 0; i < 4; ++i) choices.push_back({{"text", sentence(5)}, {"correct", pick(2) == 0}});
        c["choices"] = std::move(choices);
      }
      if (pick(5) == 0)
        c["image_paths"] =
            Json::array({"/home/lea/Sollvanta/images_stockees/schéma_" + std::to_string(n) + ".jpg"});
    }
    // Sixteen hex digits and the closing null. The casts match %x, since the engine's result type
    // may be wider than unsigned.
    char uid[17];
    std::snprintf(uid, sizeof uid, "%08x%08x", unsigned(rng()), unsigned(rng()));
    c["uid"] = uid;
    if (pick(10) == 0) c["favori"] = true;
    if (pick(6) == 0) c["tags"] = Json::array({"anatomie", "ECN::cardio"});
    // Drawn once, 5 to 20, and used both for "reps" and for the length of the log, which therefore
    // agree.
    const int reps = 5 + pick(16);
    c["interval"] = pick(120);
    c["repetition"] = pick(12);
    // A third of the cards keep 2.5; the others get 1.30 to 2.99 in steps of a hundredth.
    c["ease"] = pick(3) == 0 ? 2.5 : 1.3 + pick(170) / 100.0;
    c["due_date"] = day();
    c["fsrs"] = {{"s", real(0.1, 400.0)}, {"d", real(1.0, 10.0)}, {"last", day()}, {"reps", reps}};
    if (pick(4) == 0) c["lapses"] = pick(5);
    Json revlog = Json::array();
    for (int i = 0; i < reps; ++i)
      revlog.push_back(Json::array({day(), 1 + pick(4), i == 0 ? -1 : pick(60)}));
    c["revlog"] = std::move(revlog);
    return c;
  }

  // `cards` cards spread in turn over `modules` modules.
  ModuleCollection collection(int cards, int modules) {
    ModuleCollection data;
    for (int i = 0; i < cards; ++i) {
      // modules must not be zero. With 40 modules, card 45 goes to chapter 5, and 50,000 cards
      // give 1,250 in each.
      const int m = i % modules;
      data["Anatomie > Cœur > Chapitre " + std::to_string(m)]->push_back(korvane::make_fiche(card(i)));
    }
    return data;
  }
};

// A learned standard card with a review log, as met in a review session; one in twelve is due
// `today`, the others over the next year.
inline korvane::FicheRef learned_card(int i, const QDate& today) {
  const auto day = [&today](int offset) { return today.addDays(offset).toString(Qt::ISODate).toStdString(); };
  Json log = Json::array();
  // Eight reviews 20 days apart, oldest first, from 200 to 60 days ago, shifted up to 6 days later
  // by the index. The second number cycles through 1 to 4.
  for (int k = 0; k < 8; ++k) log.push_back(Json::array({day(-200 + 20 * k + i % 7), 1 + (k + i) % 4, 20}));
  // 37 shares no factor with 365, so neighbouring cards land far apart and the days fill evenly:
  // card 13 gives 481 % 365 = 116, hence day 117. The 1 + keeps these cards off today.
  const int due = i % 12 == 0 ? 0 : 1 + (i * 37) % 365;
  return korvane::make_fiche(
      {{"type", "standard"},
       {"question", "Quel nerf innerve le muscle deltoïde ? (carte " + std::to_string(i) + ")"},
       {"reponse", "Le nerf axillaire (C5-C6), branche terminale du faisceau postérieur."},
       {"uid", "c" + std::to_string(i)},
       {"tags", Json::array({"anatomie", "membre supérieur"})},
       {"interval", 12},
       {"repetition", 6},
       {"ease", 2.5},
       {"due_date", day(due)},
       {"fsrs", {{"s", 11.4 + i % 9}, {"d", 5.8}, {"last", day(-12 - i % 5)}, {"reps", 9}}},
       {"revlog", log}});
}

// The kinds of a realistic collection, in fiftieths: 5 image occlusion (10 %), 10 cloze (20 %),
// 4 multiple choice (8 %), 1 clinical case (2 %), the rest standard.
inline const char* mixed_type(int i) {
  // The bounds are running totals, so a new kind shifts those after it. Card 67 gives k = 17, a
  // qcm. Kinds come in runs: fewer than fifty cards from index 0 do not show the full mix.
  const int k = i % 50;
  if (k < 5) return "image_occlusion";
  if (k < 15) return "cloze";
  if (k < 19) return "qcm";
  if (k < 20) return "diagnostic";
  return "standard";
}

// The emoji students put in their texts, one card's pick among them.
inline const char* emoji_of(int i) {
  static const char* const PICKS[] = {"🫀", "🧠", "💊",      "⭐", "🩺",   "🦴",
                                      "🩸", "🫁", "⚠️", "✅", "❤️", "🔥"};
  return PICKS[size_t(i) % std::size(PICKS)];
}

// learned_card made into the card of kind mixed_type(i), seven texts in eight holding emoji as
// students write them (a few of a dozen kinds, at the start, inside and at the end) and one card in
// ten starred. Each fifty cards share a plate of `plates` (paths of real files, at least one
// per fifty cards to have plates of five masked cards): the five occlusion cards and the clinical case.
inline korvane::FicheRef mixed_card(int i, const QDate& today, const std::vector<std::string>& plates) {
  korvane::FicheRef f = learned_card(i, today);
  Json& c = *f;
  const std::string type = mixed_type(i);
  // plates must not be empty, as the remainder would divide by zero. With three plates, cards 100
  // to 149 use the third and 150 starts again at the first.
  const std::string& plate = plates[size_t(i / 50) % plates.size()];
  const std::string n = std::to_string(i);
  const bool emoji = i % 8 != 0;
  // The three indexes advance at different speeds, so the combinations vary: card 20 takes entries
  // 8, 11 and 4.
  const std::string e1 = emoji_of(i), e2 = emoji_of(i / 3 + 5), e3 = emoji_of(i / 7 + 2);
  c["type"] = type;
  // Without emoji the texts of learned_card stay, unless a branch below replaces them.
  if (emoji) {
    c["question"] = e1 + " Quel nerf innerve le muscle deltoïde ? " + e2 + " (carte " + n + ")";
    c["reponse"] =
        "Le nerf axillaire " + e3 + " (C5-C6), branche terminale du faisceau postérieur " + e1 + ".";
  }
  if (type == "image_occlusion") {
    c.erase("reponse");
    Json all = Json::array();
    for (int k = 0; k < 6; ++k)
      all.push_back(Json::array({40 + 120 * k, 60 + 70 * k, 140 + 120 * k, 100 + 70 * k}));
    c["image_path"] = plate;
    // Five occlusion cards in a row give five different remainders, so each hides another mask of
    // the plate: cards 50 to 54 take 2, 3, 4, 5 and 0.
    c["target_rect"] = all[size_t(i % 6)];
    c["all_rects"] = std::move(all);
    c["question"] = "Quelle structure est masquée ?";
    c["answer"] = "Masque n°" + std::to_string(i % 6 + 1) + (emoji ? " " + e3 : std::string());
  } else if (type == "cloze") {
    c["question"] = (emoji ? e1 + " " : std::string()) +
                    "Le nerf {{axillaire}} innerve le muscle {{deltoïde}} " +
                    (emoji ? e2 + " " : std::string()) + "(carte " + n + ").";
  } else if (type == "qcm") {
    Json choices = Json::array();
    // Of four consecutive sums one or two divide by 3, so there is always a right choice: card 15
    // has two, card 16 one.
    for (int k = 0; k < 4; ++k)
      choices.push_back({{"text", "Proposition " + std::to_string(k + 1) +
                                      (emoji ? std::string(" ") + emoji_of(i + k) : std::string())},
                         {"correct", (i + k) % 3 == 0}});
    c["choices"] = std::move(choices);
  } else if (type == "diagnostic") {
    c["question"] = "Homme de 54 ans, douleur thoracique " + (emoji ? e1 + " " : std::string()) +
                    "depuis 2 h : quel diagnostic ? (cas " + n + ")";
    c["image_paths"] = Json::array({plate});
  }
  if (i % 10 == 7) c["favori"] = true;
  return f;
}

}  // namespace korvane_bench
