#pragma once

// A small collection that shows every case of the dashboard's browsing, on 2026-01-15:
//   Anatomie            3 cards: due today and new, starred; reviewed and due tomorrow; no date
//   Anatomie > Cœur     2 cards: a leech overdue and starred; one taken out of review itself
//   Anatomie > Rein     1 card, due today, in the course folder "Cours 1" of Anatomie
//   Cardio              no card of its own, out of review
//   Cardio > Valves     2 cards, one starred and due
//   Atlas               a pack module ("anatomie"), 1 card due today
// The student's folders "Révisions" (DOSSIERS, holding Anatomie) and "Plus tard" (MODULES); the
// pack declares "Os" (holding Atlas), a loop "Boucle A" <-> "Boucle B", "Moi" inside itself, and
// "Révisions", which the student's own folder wins.

#include "../state/state_fixture.h"

namespace korvane::testing {

inline void fill_collection(AppState& st) {
  auto a = cards(0);
  a->push_back(card({{"question", "Le foie"}, {"favori", true}}));
  a->push_back(card({{"question", "Le rein"}, {"repetition", 2}, {"due_date", "2026-01-16"}}));
  auto undated = card({{"question", "La rate"}, {"repetition", 1}});
  undated->erase("due_date");
  a->push_back(undated);
  st.data.set("Anatomie", a);
  st.data.set("Anatomie > Cœur",
              make_fiche_list({card({{"question", "Le ventricule"},
                                     {"leech", true},
                                     {"favori", true},
                                     {"repetition", 3},
                                     {"due_date", "2026-01-10"}}),
                               card({{"question", "L'oreillette"}, {"hors_srs", true}, {"type", "cloze"}})}));
  st.data.set("Anatomie > Rein", make_fiche_list({card({{"question", "Le néphron"}, {"repetition", 1}})}));
  st.data.set("Cardio", cards(0));
  st.data.set("Cardio > Valves", make_fiche_list({card({{"question", "Mitrale"}, {"favori", true}}),
                                                  card({{"question", "Aortique"}, {"repetition", 1}})}));
  st.data.set("Atlas", make_fiche_list({card({{"question", "Fémur"}})}));
  st.pack_modules["Atlas"] = "anatomie";
  st.config["folders"] = Json::parse(R"([
    {"name": "Révisions", "modules": ["Anatomie"], "parent": null, "section": null},
    {"name": "Plus tard", "modules": [], "parent": null, "section": "modules"}])");
  st.config["module_folders"] = Json::parse(R"({
    "Anatomie": [{"name": "Cours 1", "modules": ["Anatomie > Rein"]}],
    "Disparu": [{"name": "Vieux", "modules": []}]})");
  st.config["srs_off"] = {{"modules", {"Cardio"}}, {"folders", Json::array()}};
  st.pack_status = [] {
    return Json::parse(R"({"anatomie": {"etat": "installe", "manifest": {"dossiers": [
      {"name": "Os", "modules": ["Atlas"]},
      {"name": "Boucle A", "parent": "Boucle B"},
      {"name": "Boucle B", "parent": "Boucle A"},
      {"name": "Moi", "parent": "Moi"},
      {"name": "Révisions", "modules": ["Atlas"]}]}}})");
  };
}

}  // namespace korvane::testing
