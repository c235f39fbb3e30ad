#include "core/play/pet_texts.h"

namespace korvane::pet {

PetLook preview_look(const std::string& coat, std::set<std::string> acc) {
  return look_of(coat, "chaton", "content", std::move(acc));
}

std::string teaser_croq_line(int n, bool full) {
  if (n == 0) return "🍪  Révisez dès maintenant : chaque fiche notée met des croquettes de côté pour lui.";
  const char* s = n > 1 ? "s" : "";
  std::string line = "🍪  Vous avez déjà " + std::to_string(n) + " croquette" + s + " mise" + s +
                     " de côté : elles l'attendent.";
  if (full) line += " (Réserve pleine : " + std::to_string(CAP) + " au plus.)";
  return line;
}

}  // namespace korvane::pet
