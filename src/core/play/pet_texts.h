#pragma once

// The texts of the pet window that depend on the cat's record, kept apart from the widgets so that
// they are checked on their own.

#include <set>
#include <string>

#include "core/play/pet.h"

namespace korvane::pet {

// A kitten of that coat as the teaser and the adoption form show it.
PetLook preview_look(const std::string& coat, std::set<std::string> acc = {});

// The teaser's line on the croquettes already put aside for the cat to come.
std::string teaser_croq_line(int n, bool full);

}  // namespace korvane::pet
