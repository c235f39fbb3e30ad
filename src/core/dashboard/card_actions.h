#pragma once

// What the dashboard does to ticked cards, without a widget: removing them, copying them with
// fresh progress or moving them to another module, starring them, and the texts that confirm it.
// Cards are always found by identity (the very record), never by content or "uid".

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::card_actions {

using IdSet = std::unordered_set<const Fiche*>;

// One ticked row as the actions read it: the card and the module whose list holds it.
struct Picked {
  std::string module;
  FicheRef fiche;
};

IdSet identities(const std::vector<Picked>& rows);
// The distinct modules of the rows, in the order they first appear.
std::vector<std::string> source_modules(const std::vector<Picked>& rows);

// Rebuilds, in place, the lists of `modules` without the cards of `ids`; the other cards keep
// their order and every module keeps its list object. Returns how many cards went.
size_t remove_cards(ModuleCollection& data, const std::vector<std::string>& modules, const IdSet& ids);

// Turns a "pack://" picture into a path of the image folder; empty when it cannot be had.
using PackPicture = std::function<std::string(const std::string& pack_path)>;

// The copy of a card as a new card of the student's own: a deep copy without "uid" and "favori",
// its progress reset and due `today`. A pack card loses its pack mark, and its pack pictures are
// brought in through `pack_picture` (a picture that cannot be had keeps its reference).
FicheRef fresh_copy(const Fiche& source, const std::string& today, const PackPicture& pack_picture = {});

// Makes sure the target module exists: a missing target is added with its direct parent when that
// parent is missing too (a missing grandparent is not), and the collection is put in display order.
void ensure_module(ModuleCollection& data, const std::string& target);

enum class SendResult { done, already_there };

// Appends fresh copies of the rows' cards, in row order, to the target's list.
void copy_cards(ModuleCollection& data, const std::vector<Picked>& rows, const std::string& target,
                const std::string& today, const PackPicture& pack_picture = {});
// Moves the rows' cards that lie elsewhere to the end of the target's list, in row order; those
// already there keep their place. Nothing changes when every card is already there.
SendResult move_cards(ModuleCollection& data, const std::vector<Picked>& rows, const std::string& target);

// "✅ 3 fiches copiées vers « Anatomie › Cœur »", "✅ 1 fiche déplacée vers « A »".
QString send_toast(size_t n, bool move, const std::string& target);
QString delete_toast(size_t n);

// Starring: true when the ticked cards are to be starred (not every one already is).
bool star_target(const std::vector<Picked>& rows);
// Gives every card the star state; returns how many changed. Writes nothing.
size_t set_stars(const std::vector<Picked>& rows, bool on);
QString star_toast(size_t n, bool starred);

// The card types to cycle through: the known ones in their order, then the others alphabetically.
std::vector<QString> ordered_kinds(const std::vector<QString>& present);
// The type filter after a click on the "TYPE" header; none means every card.
std::optional<QString> next_type_filter(const std::vector<QString>& ordered,
                                        const std::optional<QString>& current);

}  // namespace korvane::card_actions
