#pragma once

// The friends feature: what it keeps in the configuration ("amis", "amis_ok"), its two gates,
// the exchanges with the friends routes of the maker's server, the hourly synchronisation's two
// halves, and the visits of friends' cats. GUI thread unless a function says otherwise; the
// functions that talk to the server block and take only plain values.

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/play/pet.h"
#include "core/storage/fiche.h"

namespace korvane {
class AppState;
}

namespace korvane::amis {

// Minutes between two friends ticks of the controller.
inline constexpr int SYNC_EVERY_MIN = 60;
// Names that come from the server or a neighbour are shown cut to this many characters.
inline constexpr int SHOWN_NAME_MAX = 24;

// The first `max` code points of a text (never a broken character).
std::string cut_points(const std::string& text, int max);
// A name read off the network (a neighbour's announcement, the server's list) as it is kept and
// shown: without the characters that act unseen, the bidirectional controls that would turn what
// follows them around, the zero-width and other format characters, control characters and line
// separators; then cut to `max` code points.
std::string outside_name(const std::string& text, int max);
// A first name or cat name from outside as it is shown: its text form as outside_name keeps it,
// cut to SHOWN_NAME_MAX.
std::string shown_name(const Json& value);

// ---- settings and gate

// The study companion's gate: the pet feature is released and a cat is adopted.
bool companion_active(const AppState& state);
// The feature can be offered: the companion is active and a server address is set.
bool available(const AppState& state);
// The student accepted the feature ("amis_ok" true).
bool agreed(const AppState& state);
// The feature runs: available, and the student agreed.
bool enabled(const AppState& state);
// The stored "amis" record, or an empty one (not stored) when it is no map.
const Json& data(const AppState& state);
// The entries of the stored list that are maps with a non-empty "id", in stored order.
std::vector<Json> friends(const AppState& state);
// The profile's display name; empty for the placeholder "Docteur".
std::string first_name(const AppState& state);
// A friend's reviews of the day: a number cut toward zero, a text holding a whole number, else 0.
long long fiches_of(const Json& entry);

// ---- the server's friends routes (blocking: worker threads only)

// POSTs {"cle", "pc", then extra's members in order} to the route; the reply when its "ok" is
// true, else throws korvane::Error with the server's "erreur" or a French sentence naming the
// status.
Json _call(const std::string& path, const Json& extra = Json::object());

// ---- synchronisation

// The student's cat as sent to the server: {"nom", "robe", "stade", "acc"}.
Json my_cat(const AppState& state);
// "/amis/profil" then "/amis/liste": {"id", "liste"}. Worker thread; plain values only.
Json sync_work(const std::string& prenom, const Json& cat, long long fiches);
// Replaces "id", "liste" and "maj" of the stored record (every other member stays) and saves;
// keeps everything as it is for a list too deep for the configuration to read back.
void store(AppState& state, const Json& result, QObject* parent = nullptr);

// ---- a friend's cat's visit

// The drawing record of a friend's cat: every member kept to a known value.
pet::PetLook visitor_look(const Json& cat);
// "👋 Minou, le chat de Léa, est passé vous voir : Léa a révisé 3 fiches aujourd'hui".
std::string visit_text(const Json& entry);

struct FriendVisit {
  std::string id;
  pet::PetLook look;
  std::string text;
};
// Picks one index below n, uniformly.
using Chooser = std::function<size_t(size_t n)>;
// A friend with a cat not seen today, those who reviewed today first; none when nobody can come.
std::optional<FriendVisit> pick_visit(const AppState& state, const Chooser& rnd = {});
// Records today's visit of fid; "vus" keeps today's visits only. Saves.
void mark_visited(AppState& state, const std::string& fid, QObject* parent = nullptr);
// A sky that may take a visit: true when it did.
using SkyOffer = std::function<bool(const FriendVisit&)>;
// Offers a picked visit to each sky in order; the first that takes it has its friend recorded
// as seen. The visit taken, or none (feature off, nobody to come, no sky took it).
std::optional<FriendVisit> try_visit(AppState& state, const std::vector<SkyOffer>& skies,
                                     QObject* parent = nullptr);

}  // namespace korvane::amis
