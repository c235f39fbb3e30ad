#pragma once

// The personal messages the maker's server keeps for the student: the fetch, the list of the last
// fetch, the seen list and the texts' markers. Everything but fetch_work runs on the GUI thread.

#include <QObject>
#include <set>
#include <string>

#include "core/storage/fiche.h"

namespace korvane {

class AppState;

namespace messages {

inline constexpr size_t SEEN_MAX = 200;

// The server's messages for the account key (taken on the GUI thread); empty without a key, without
// an address and for every failure. Blocking: worker thread.
Json fetch_work(const std::string& key);
// The list a reply of the messages route carries: its "messages" when "ok" is true, else empty.
Json messages_in(const Json& reply);

// The messages of the last completed fetch, in the server's order.
const Json& active();
void set_active(Json list);

// An id as the seen list compares it: its JSON text, so that 5 and "5" stay apart.
std::string id_key(const Json& id);
std::set<std::string> seen(const Json& config);
// Marks an id seen and saves the configuration. The list keeps the SEEN_MAX ids marked last, the one
// just marked always among them.
void mark_seen(AppState& state, const Json& mid, QObject* parent = nullptr);
// The ids kept after marking mid, oldest mark first.
Json seen_after_marking(const Json& stored, const Json& mid);

// True when a birthday message of the last fetch starts today.
bool birthday_today(const std::string& today);
// The profile's name, or "Docteur".
std::string first_name(const Json& config);
// The text with "{prenom}", "{serie}" and "{fiches}" replaced.
std::string fill(const std::string& text, const AppState& state);
// The number of reviews of a history ("YYYY-MM-DD" -> count).
long long reviews_total(const Json& history);

}  // namespace messages
}  // namespace korvane
