/*
 * Keeps a list of friends in the configuration, refreshes it from a server and turns its entries
 * into short visits by a friend's cat. For a synchronisation, my_cat reads the state, sync_work
 * makes the two blocking requests from plain values alone, and store writes the result back, so
 * the state is not touched while the network is waited on. For a visit, try_visit checks the
 * gates, has pick_visit draw a friend, offers the result around and calls mark_visited once it is
 * taken. Both paths end in the same stored record: each copies it, changes its own members and
 * puts it back whole, so the other's members survive.
 */
#include "core/server/friends.h"
#include "core/text/french.h"

#include <QString>
#include <cmath>
#include <random>

#include "core/config/settings.h"
#include "core/error.h"
#include "core/play/avatar.h"
#include "core/server/server_link.h"
#include "core/state/state.h"
#include "core/storage/json_format.h"
#include "core/storage/values.h"

namespace korvane::amis {

namespace {

// The first entry is also the fallback: visitor_look starts at index 0 and stays there for an
// unknown stage.
constexpr const char* STAGE_KEYS[] = {"chaton", "jeune", "adulte", "fauve"};
// Around the stored list of friends: the configuration's object and its "amis" record.
constexpr int LISTE_LEVELS_ABOVE = 2;

// Static, so that functions returning a reference have something to point at after they return.
const Json& empty_record() {
  static const Json empty = Json::object();
  return empty;
}

// The whole number of a count from outside: numbers cut toward zero, a text holding a whole
// number read as it; anything else is 0.
long long count_of(const Json& v) {
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Converting a double that does not fit is undefined, so the bound sits just under the largest
    // long long, about 9.22e18. Infinities and NaN give 0; -2.7 gives -2.
    return std::isfinite(d) && std::fabs(d) < 9.0e18 ? static_cast<long long>(std::trunc(d)) : 0;
  }
  if (v.is_string()) return text::read_whole(v.get_ref<const std::string&>()).value_or(0);
  return 0;
}

// A member's text form, empty when it is missing or counts as absent (null, false, 0, "").
std::string text_or_empty(const Json& record, const char* key) {
  const Json& v = text::member(record, key);
  return text::is_falsy(v) ? std::string() : text::text_form(v);
}

std::string now_stamp(const AppState& state) {
  return state.clock().now().toString(QStringLiteral("yyyy-MM-ddTHH:mm")).toStdString();
}

// The writers' rule: a shallow copy of the stored record, changed, put back whole and saved.
void put_record(AppState& state, Json record, QObject* parent) {
  // The record arrives by value because data() refers into the very configuration being
  // overwritten here.
  settings::FRIENDS.write(state.config, std::move(record));
  state.save_config(parent);
}

}  // namespace

std::string cut_points(const std::string& text, int max) {
  const QString q = QString::fromStdString(text);
  const QList<uint> points = q.toUcs4();
  // Counted in code points, so an emoji that takes two UTF-16 units counts once. A text that fits
  // is returned untouched. max must not be negative, which Qt would read as a null-terminated
  // input.
  if (points.size() <= max) return text;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), max).toStdString();
}

std::string outside_name(const std::string& text, int max) {
  QList<uint> points = QString::fromStdString(text).toUcs4();
  // Filtering comes before the cut, so unseen characters use up no places: "A", a zero-width space
  // and "B" cut to 2 give "AB". The zero-width joiner is a format character too, so a joined emoji
  // falls apart into its pieces.
  points.removeIf([](uint c) {
    switch (QChar::category(char32_t(c))) {
      case QChar::Other_Format:
      case QChar::Other_Control:
      case QChar::Separator_Line:
      case QChar::Separator_Paragraph:
        return true;
      default:
        return false;
    }
  });
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()),
                           std::min<qsizetype>(points.size(), max))
      .toStdString();
}

std::string shown_name(const Json& value) {
  return outside_name(text::is_falsy(value) ? std::string() : text::text_form(value), SHOWN_NAME_MAX);
}

bool companion_active(const AppState& state) {
  return pet::released(state) && pet::adopted(state);
}

bool available(const AppState& state) {
  return companion_active(state) && !server_url().empty();
}

bool agreed(const AppState& state) {
  // Only a real boolean true counts as consent; a stored 1 or "true" does not.
  const Json& ok = text::member(state.config, settings::FRIENDS_OK.key);
  return ok.is_boolean() && ok.get<bool>();
}

bool enabled(const AppState& state) {
  return available(state) && agreed(state);
}

// The reference may point into the configuration, so copy the record before changing anything
// there.
const Json& data(const AppState& state) {
  const Json& record = text::member(state.config, settings::FRIENDS.key);
  return record.is_object() ? record : empty_record();
}

// Returns copies, which pick_visit is free to move from without disturbing the stored list.
std::vector<Json> friends(const AppState& state) {
  std::vector<Json> out;
  const Json& list = text::member(data(state), "liste");
  if (!list.is_array()) return out;
  for (const Json& entry : list)
    if (entry.is_object() && !text::is_falsy(text::member(entry, "id"))) out.push_back(entry);
  return out;
}

std::string first_name(const AppState& state) {
  std::string name = avatar::display_name(state.config);
  return name == "Docteur" ? std::string() : name;
}

long long fiches_of(const Json& entry) {
  return count_of(text::member(entry, "fiches"));
}

Json _call(const std::string& path, const Json& extra) {
  Json body = Json::object();
  body["cle"] = account_key(account_key_file());
  body["pc"] = machine_id();
  // Copied last, so a member of extra named "cle" or "pc" would replace the value set above.
  if (extra.is_object())
    for (auto it = extra.begin(); it != extra.end(); ++it) body[it.key()] = it.value();
  auto [status, reply] = _post(path, body);
  if (reply.is_object()) {
    const Json& ok = text::member(reply, "ok");
    if (ok.is_boolean() && ok.get<bool>()) return reply;
    // The server's own sentence is thrown whatever the status. A missing, empty or non-text one
    // falls through to the general message, which for a status of 500 ends in "(500)".
    const Json& erreur = text::member(reply, "erreur");
    if (erreur.is_string() && !erreur.get_ref<const std::string&>().empty())
      throw Error(erreur.get<std::string>());
  }
  throw Error("Le serveur n'a pas répondu (" + std::to_string(status) + ").");
}

Json my_cat(const AppState& state) {
  const Json& p = pet::data(state);
  Json cat = Json::object();
  cat["nom"] = text::string_or(p, "name");
  cat["robe"] = text::string_or(p, "coat", "roux");
  cat["stade"] = pet::stage(state);
  cat["acc"] = pet::unlocked(state);
  return cat;
}

// The profile is sent first; if that call throws, the list is not requested. The identifier comes
// from the profile's reply, with the list's reply as a fallback, and may end up empty.
Json sync_work(const std::string& prenom, const Json& cat, long long fiches) {
  Json profile = _call("/amis/profil", Json{{"prenom", prenom}, {"chat", cat}, {"fiches", fiches}});
  Json list = _call("/amis/liste");
  std::string id = text_or_empty(profile, "id");
  if (id.empty()) id = text_or_empty(list, "id");
  const Json& amis = text::member(list, "amis");
  // The list is kept one level deeper in the configuration than in the reply: refused here when
  // the configuration could then no longer be read back.
  if (!fits_when_stored(amis, LISTE_LEVELS_ABOVE))
    throw Error("Le serveur des amis a envoyé une liste trop imbriquée\u00a0: elle n'a pas été enregistrée.");
  return Json{{"id", id}, {"liste", amis.is_array() ? amis : Json::array()}};
}

void store(AppState& state, const Json& result, QObject* parent) {
  // Every list from the server comes through here: one the configuration could not read back once
  // it holds it is never kept.
  if (!fits_when_stored(text::member(result, "liste"), LISTE_LEVELS_ABOVE)) return;
  Json record = data(state);
  // An id in the result replaces the stored one, converted when it is not text. Without one the
  // stored id stays, and "" is written only when the record has none either.
  if (const Json* id = text::find_member(result, "id"))
    record["id"] = id->is_string() ? *id : Json(text::text_form(*id));
  else if (!record.contains("id"))
    record["id"] = "";
  const Json& liste = text::member(result, "liste");
  // Anything but an array empties the stored list rather than keeping the old one.
  record["liste"] = liste.is_array() ? liste : Json::array();
  record["maj"] = now_stamp(state);
  put_record(state, std::move(record), parent);
}

pet::PetLook visitor_look(const Json& cat) {
  const Json& robe = text::member(cat, "robe");
  const pet::Coat* coat = robe.is_string() ? pet::find_coat(robe.get<std::string>()) : nullptr;
  // "roux" has to stay in the coat table: the pointer is used below without another test.
  if (!coat) coat = pet::find_coat("roux");
  size_t stage = 0;
  const Json& stade = text::member(cat, "stade");
  for (size_t i = 0; i < std::size(STAGE_KEYS); ++i)
    if (stade.is_string() && stade.get_ref<const std::string&>() == STAGE_KEYS[i]) stage = i;

  pet::PetLook look;
  look.coat = coat->key;
  look.stage = STAGE_KEYS[stage];
  look.mood = "content";
  pet::colour_look(look);
  // Only accessories the drawing knows: whatever else a server sends is dropped here.
  const Json& acc = text::member(cat, "acc");
  if (acc.is_array())
    for (const Json& a : acc)
      if (a.is_string())
        for (const pet::Accessory& known : pet::ACCESSORIES)
          if (a.get_ref<const std::string&>() == known.key) look.acc.insert(known.key);
  // This limit is shorter than SHOWN_NAME_MAX, so a name of 22 characters is cut in the look but
  // whole in visit_text.
  look.name = outside_name(text_or_empty(cat, "nom"), 20);
  return look;
}

std::string visit_text(const Json& entry) {
  const Json& chat = text::member(entry, "chat");
  const Json& cat = chat.is_object() ? chat : empty_record();
  std::string who = shown_name(text::member(entry, "prenom"));
  // Tested after shown_name, so a name made only of unseen characters gets the fallback as well.
  if (who.empty()) who = "un ami";
  std::string name = shown_name(text::member(cat, "nom"));
  if (name.empty()) name = "Son chat";
  const long long n = fiches_of(entry);
  std::string text = "👋 " + name + ", le chat de " + who;
  // A count of zero or less gives the plain greeting: "👋 Minou, le chat de Léa, passe vous dire
  // bonjour".
  if (n > 0)
    return text + ", est passé vous voir\u00a0: " + who + " a révisé " +
           fr::count(n, u"fiche").toStdString() + " aujourd'hui";
  return text + ", passe vous dire bonjour";
}

std::optional<FriendVisit> pick_visit(const AppState& state, const Chooser& rnd) {
  const std::string today = state.clock().today_str();
  const Json& seen_member = text::member(data(state), "vus");
  const Json& seen = seen_member.is_object() ? seen_member : empty_record();
  std::vector<Json> pool, worked;
  for (Json& f : friends(state)) {
    const Json& cat = text::member(f, "chat");
    if (!cat.is_object() || cat.empty()) continue;
    // "vus" is keyed by the id's text form, the same form FriendVisit carries to mark_visited; the
    // two must stay alike or a friend seen today would be picked again.
    const Json& when = text::member(seen, text::text_form(f["id"]));
    if (when.is_string() && when.get_ref<const std::string&>() == today) continue;
    // Copied into worked before the next line moves the entry away; the order matters.
    if (fiches_of(f) > 0) worked.push_back(f);
    pool.push_back(std::move(f));
  }
  if (pool.empty()) return std::nullopt;
  // With five candidates of whom two have reviewed, the draw is between those two; the whole pool
  // serves only when nobody has.
  const std::vector<Json>& from = worked.empty() ? pool : worked;
  size_t index = 0;
  if (rnd) {
    // The remainder keeps any chooser's answer in range; the size is not zero, since an empty pool
    // has already returned.
    index = rnd(from.size()) % from.size();
  } else {
    // Seeded once and shared by later calls without a lock.
    static std::mt19937 generator{std::random_device{}()};
    index = std::uniform_int_distribution<size_t>(0, from.size() - 1)(generator);
  }
  const Json& chosen = from[index];
  return FriendVisit{text::text_form(chosen["id"]), visitor_look(chosen["chat"]), visit_text(chosen)};
}

void mark_visited(AppState& state, const std::string& fid, QObject* parent) {
  const std::string today = state.clock().today_str();
  Json record = data(state);
  // Built apart because old refers into record["vus"], which is replaced only after the loop.
  // Entries from other days are left out, so the map does not grow from day to day.
  Json vus = Json::object();
  const Json& old = text::member(record, "vus");
  if (old.is_object())
    for (auto it = old.begin(); it != old.end(); ++it)
      if (it.value().is_string() && it.value().get_ref<const std::string&>() == today) vus[it.key()] = today;
  vus[fid] = today;
  record["vus"] = std::move(vus);
  put_record(state, std::move(record), parent);
}

std::optional<FriendVisit> try_visit(AppState& state, const std::vector<SkyOffer>& skies, QObject* parent) {
  if (!enabled(state)) return std::nullopt;
  std::optional<FriendVisit> visit = pick_visit(state);
  if (!visit) return std::nullopt;
  for (const SkyOffer& sky : skies) {
    // An empty callback is skipped. The same visit is offered to each sky in turn, and it is
    // recorded only after one accepts, so a friend whom all refuse can still be picked later
    // today.
    if (!sky || !sky(*visit)) continue;
    mark_visited(state, visit->id, parent);
    return visit;
  }
  return std::nullopt;
}

}  // namespace korvane::amis
