/*
 * Asks the server for messages, holds the active ones for the whole process, remembers in the
 * configuration which were seen, and fills in the placeholders of a text. Fetching only returns a
 * list; it becomes active through set_active, which birthday_today then relies on. The active list
 * has no lock, so its writer and readers must share a thread. Ids may be any JSON value and are
 * compared by their dumped text.
 */
#include "core/server/messages.h"
#include "core/text/french.h"

#include <QString>
#include <algorithm>

#include "core/config/settings.h"
#include "core/play/avatar.h"
#include "core/server/server_link.h"
#include "core/state/state.h"
#include "core/storage/json_format.h"
#include "core/storage/values.h"

namespace korvane::messages {

namespace {

Json& active_list() {
  static Json list = Json::array();
  return list;
}

}  // namespace

// An empty key sends nothing. The HTTP status is ignored, as messages_in judges the reply by its
// content alone.
Json fetch_work(const std::string& key) {
  if (key.empty()) return Json::array();
  Json body = Json::object();
  body["cle"] = key;
  body["pc"] = machine_id();
  auto [status, reply] = _post("/messages", body);
  (void)status;
  return messages_in(reply);
}

Json messages_in(const Json& reply) {
  if (!reply.is_object()) return Json::array();
  auto ok = reply.find("ok");
  auto list = reply.find("messages");
  // ok must be the JSON value true; a 1 or a "true" gives the empty list.
  if (ok == reply.end() || *ok != true || list == reply.end() || !list->is_array() || list->empty())
    return Json::array();
  return *list;
}

const Json& active() {
  return active_list();
}

void set_active(Json list) {
  // Anything but an array becomes an empty one, so readers can loop over the list without checking
  // it.
  active_list() = list.is_array() ? std::move(list) : Json::array();
}

// The number 5 and the text "5" stay distinct, since the dumped text keeps its quotes.
std::string id_key(const Json& id) {
  return dump_json(id);
}

std::set<std::string> seen(const Json& config) {
  std::set<std::string> ids;
  if (!config.is_object()) return ids;
  auto it = config.find(settings::MESSAGES_SEEN.key);
  if (it == config.end() || !it->is_array()) return ids;
  for (const auto& id : *it) ids.insert(id_key(id));
  return ids;
}

// Marking 2 in [1, 2, 3] gives [1, 3, 2]: an id marked again moves to the end, and beyond SEEN_MAX
// the ids marked longest ago leave from the front.
Json seen_after_marking(const Json& stored, const Json& mid) {
  Json kept = Json::array();
  const std::string key = id_key(mid);
  if (stored.is_array())
    for (const auto& id : stored)
      if (id_key(id) != key) kept.push_back(id);
  kept.push_back(mid);
  while (kept.size() > SEEN_MAX) kept.erase(kept.begin());
  return kept;
}

void mark_seen(AppState& state, const Json& mid, QObject* parent) {
  auto it = state.config.find(settings::MESSAGES_SEEN.key);
  // A missing entry is passed as null, which yields a list holding this id alone.
  settings::MESSAGES_SEEN.write(state.config,
                                seen_after_marking(it == state.config.end() ? Json() : *it, mid));
  state.save_config(parent);
}

// The dates are compared as text, so today must be written exactly as the server writes debut.
bool birthday_today(const std::string& today) {
  for (const auto& m : active()) {
    if (!m.is_object()) continue;
    auto style = m.find("style");
    auto debut = m.find("debut");
    if (style != m.end() && *style == "anniversaire" && debut != m.end() && *debut == today) return true;
  }
  return false;
}

std::string first_name(const Json& config) {
  std::string n = avatar::display_name(config);
  return n.empty() ? "Docteur" : n;
}

long long reviews_total(const Json& history) {
  long long total = 0;
  if (!history.is_object()) return 0;
  // A restored backup may hold any value: out of range or below zero counts nothing, and the sum
  // saturates.
  for (const auto& [day, n] : history.items())
    total = text::add_saturated(total, std::max(0LL, text::whole_from_any(n).value_or(0)));
  return total;
}

// Each occurrence of a known placeholder is replaced; any other text in braces stays as written.
std::string fill(const std::string& text, const AppState& state) {
  QString out = QString::fromStdString(text);
  out.replace(QStringLiteral("{prenom}"), QString::fromStdString(first_name(state.config)));
  out.replace(QStringLiteral("{serie}"), fr::number(state.history().streak()));
  out.replace(QStringLiteral("{fiches}"), fr::number(reviews_total(state.history().days())));
  return out.toStdString();
}

}  // namespace korvane::messages
