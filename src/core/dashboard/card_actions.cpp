/*
 * Carries out the dashboard's actions on picked cards: copying, moving, deleting and starring
 * them, with the toast texts and the cycle of the type filter. The edits work in place on the
 * module lists and on the shared records, and a picked row holds a reference to its record, so a
 * card taken out of its list stays alive while it is being moved. Removal goes by record address,
 * so two cards with equal contents stay distinct. Copying and moving append to the end of the
 * target's list, in the order of the rows.
 */
#include "core/dashboard/card_actions.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/dashboard/constants.h"
#include "core/state/module_tree.h"
#include "core/storage/card_fields.h"
#include "core/storage/occlusion.h"
#include "core/storage/values.h"
#include "core/text/french.h"

namespace korvane::card_actions {

namespace {

// Goes by the value and not by the presence of the key: a stored false counts as not starred.
bool starred(const Fiche& f) {
  return !text::is_falsy(card::FAVORI.value(f));
}

bool is_pack_ref(const Json& v) {
  return v.is_string() && v.get_ref<const std::string&>().starts_with("pack://");
}

// A pack picture of the copy replaced by its file of the image folder, when it can be had; the
// same pack picture named twice is brought in once.
void localize(Json& v, const PackPicture& pack_picture, std::map<std::string, std::string>& done) {
  if (!is_pack_ref(v)) return;
  const std::string ref = v.get<std::string>();
  // A picture that could not be had is remembered too, as an empty path, so it is asked for once
  // and the value keeps its pack reference.
  auto it = done.find(ref);
  if (it == done.end()) it = done.emplace(ref, pack_picture(ref)).first;
  if (!it->second.empty()) v = it->second;
}

}  // namespace

// The set holds bare addresses, valid as long as the rows or a list keep the records.
IdSet identities(const std::vector<Picked>& rows) {
  IdSet ids;
  ids.reserve(rows.size());
  for (const Picked& r : rows) ids.insert(r.fiche.get());
  return ids;
}

// Each module comes once, in order of first appearance: rows from B, A, B give B, A.
std::vector<std::string> source_modules(const std::vector<Picked>& rows) {
  std::vector<std::string> out;
  std::set<std::string, std::less<>> seen;
  for (const Picked& r : rows)
    if (seen.insert(r.module).second) out.push_back(r.module);
  return out;
}

// A record listed twice in a module is removed twice and counts as two. Modules without a list are
// skipped.
size_t remove_cards(ModuleCollection& data, const std::vector<std::string>& modules, const IdSet& ids) {
  size_t removed = 0;
  for (const std::string& m : modules) {
    const FicheListRef list = data.get(m);
    if (!list) continue;
    const auto end =
        std::remove_if(list->begin(), list->end(), [&](const FicheRef& f) { return ids.contains(f.get()); });
    // Counted before the erase, which invalidates both iterators.
    removed += static_cast<size_t>(list->end() - end);
    list->erase(end, list->end());
  }
  return removed;
}

FicheRef fresh_copy(const Fiche& source, const std::string& today, const PackPicture& pack_picture) {
  // Json's copy is deep: the copy shares no nested list, map or styled text with the source.
  auto copy = std::make_shared<Fiche>(source);
  card::UID.erase(*copy);
  card::FAVORI.erase(*copy);
  reset_progress(*copy);
  // Written after the reset, so that the copy is due today whatever the reset leaves in this
  // field.
  card::DUE_DATE.write(*copy, today);
  if (copy->contains(card::PACK.key)) {
    card::PACK.erase(*copy);
    if (pack_picture) {
      // Shared by the three fields, so a picture used on both the question and the answer is
      // brought in once.
      std::map<std::string, std::string> done;
      for (const char* key : {card::IMAGE_PATH.key, card::IMAGE_PATHS.key, card::ANSWER_IMAGE_PATHS.key}) {
        auto it = copy->find(key);
        if (it == copy->end()) continue;
        // A field may hold a list of pictures or a single one.
        if (it->is_array())
          for (Json& v : *it) localize(v, pack_picture, done);
        else
          localize(*it, pack_picture, done);
      }
    }
  }
  return copy;
}

// Does nothing when the module exists. Otherwise the collection is rebuilt by normalize, so
// references into `data` taken before the call must not be used after it.
void ensure_module(ModuleCollection& data, const std::string& target) {
  if (data.contains(target)) return;
  const std::string parent = parent_of(target);
  // Only the direct parent is added here, as an empty module.
  if (!parent.empty() && !data.contains(parent)) data.set(parent, std::make_shared<FicheList>());
  data.set(target, std::make_shared<FicheList>());
  data = normalize(std::move(data));
}

void copy_cards(ModuleCollection& data, const std::vector<Picked>& rows, const std::string& target,
                const std::string& today, const PackPicture& pack_picture) {
  FicheListRef& list = data[target];
  if (!list) list = std::make_shared<FicheList>();
  // Growing the target is harmless even when it is also the source, since the loop reads the rows
  // and not the list.
  list->reserve(list->size() + rows.size());
  for (const Picked& r : rows) list->push_back(fresh_copy(*r.fiche, today, pack_picture));
}

SendResult move_cards(ModuleCollection& data, const std::vector<Picked>& rows, const std::string& target) {
  const std::vector<std::string> sources = source_modules(rows);
  // Only a selection lying wholly in the target is refused. In a mixed one, the cards already
  // there keep their place and the others join them.
  if (sources.size() == 1 && sources.front() == target) return SendResult::already_there;
  std::vector<Picked> moving;
  for (const Picked& r : rows)
    if (r.module != target) moving.push_back(r);
  std::vector<std::string> others;
  for (const std::string& m : sources)
    if (m != target) others.push_back(m);
  remove_cards(data, others, identities(moving));
  FicheListRef& list = data[target];
  if (!list) list = std::make_shared<FicheList>();
  // The records themselves change lists, so progress, star and identity go with them, unlike the
  // copies of fresh_copy.
  for (const Picked& r : moving) list->push_back(r.fiche);
  return SendResult::done;
}

QString send_toast(size_t n, bool move, const std::string& target) {
  QString name = QString::fromStdString(target);
  name.replace(QString::fromUtf8(SEP.data(), static_cast<int>(SEP.size())), QStringLiteral(" › "));
  const auto count = static_cast<long long>(n);
  return QStringLiteral("✅ ") +
         (move ? fr::count(count, u"fiche déplacée", u"fiches déplacées")
               : fr::count(count, u"fiche copiée", u"fiches copiées")) +
         QStringLiteral(" vers « ") + name + QStringLiteral(" »");
}

QString delete_toast(size_t n) {
  return QStringLiteral("🗑  ") +
         fr::count(static_cast<long long>(n), u"fiche supprimée", u"fiches supprimées");
}

// One card without a star is enough to star the whole selection; stars are taken off when all have
// one. An empty selection gives false.
bool star_target(const std::vector<Picked>& rows) {
  return !std::all_of(rows.begin(), rows.end(), [](const Picked& r) { return starred(*r.fiche); });
}

size_t set_stars(const std::vector<Picked>& rows, bool on) {
  size_t changed = 0;
  for (const Picked& r : rows) {
    // Cards already in the wanted state are left untouched and uncounted, so the result is the
    // number of real changes.
    if (starred(*r.fiche) == on) continue;
    if (on)
      card::FAVORI.write(*r.fiche, true);
    else
      card::FAVORI.erase(*r.fiche);
    ++changed;
  }
  return changed;
}

QString star_toast(size_t n, bool starred_now) {
  const auto count = static_cast<long long>(n);
  return QStringLiteral("⭐  ") +
         (starred_now ? fr::count(count, u"fiche ajoutée", u"fiches ajoutées")
                      : fr::count(count, u"fiche retirée", u"fiches retirées")) +
         (starred_now ? QStringLiteral(" aux") : QStringLiteral(" des")) + QStringLiteral(" favoris");
}

std::vector<QString> ordered_kinds(const std::vector<QString>& present) {
  std::vector<QString> out;
  // The set drops repeated labels and keeps those absent from KIND_ORDER sorted, which is the
  // order they follow in at the end.
  std::set<QString> others(present.begin(), present.end());
  for (std::string_view k : KIND_ORDER) {
    const QString label = QString::fromUtf8(k.data(), static_cast<int>(k.size()));
    if (others.erase(label)) out.push_back(label);
  }
  out.insert(out.end(), others.begin(), others.end());
  return out;
}

// With the kinds A and B, successive calls go from none to A, to B and back to none. A current
// kind that is no longer listed also goes back to none.
std::optional<QString> next_type_filter(const std::vector<QString>& ordered,
                                        const std::optional<QString>& current) {
  if (!current) {
    if (ordered.empty()) return std::nullopt;
    return ordered.front();
  }
  const auto it = std::find(ordered.begin(), ordered.end(), *current);
  if (it == ordered.end() || it + 1 == ordered.end()) return std::nullopt;
  return *(it + 1);
}

}  // namespace korvane::card_actions
