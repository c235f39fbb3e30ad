#include "core/dashboard/browse.h"

#include <unordered_map>

#include "core/state/folder_keys.h"
#include "core/state/module_tree.h"
#include "core/state/state_settings.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"
#include "core/text/french.h"
#include "core/text/summaries.h"

namespace korvane {

namespace {

// The names stored under "srs_off" for `kind`, in stored order.
std::vector<std::string> stored_off(const AppState& st, std::string_view kind) {
  std::vector<std::string> out;
  const Json& list = text::member(text::member(st.config, settings::SRS_OFF.key), kind);
  if (!list.is_array()) return out;
  for (const Json& item : list)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

bool is_new(const Fiche& card) {
  const Json& rep = card::REPETITION.value(card);
  return rep.is_null() || (rep.is_number() && rep.get<double>() == 0);
}

std::string due_of(const Fiche& card) {
  const Json& due = card::DUE_DATE.value(card);
  return due.is_string() ? due.get<std::string>() : std::string("N/A");
}

}  // namespace

// ---------------------------------------------------------------- the sidebar tree

TreeArguments tree_arguments(const AppState& st, const std::string& today) {
  TreeArguments a;
  a.names = st.module_names();
  const NameSet excluded = st.due_rules().srs_excluded_modules();
  for (const std::string& n : a.names) a.due[n] = st.due_rules().due_count(n, today, &excluded);
  a.favorites = static_cast<long long>(st.due_rules().due_fiches(st.favorites(), today).size());
  for (const auto& [module, pack] : st.pack_modules) a.icons[module] = "📦";
  a.paused.insert(excluded.begin(), excluded.end());

  // all_folders gives the student's folders and then the packs' ones, all untangled together.
  a.folders = st.folders().all_folders();
  NameSet mine;
  for (const FolderRecord& f : st.folders().list()) mine.insert(f.name);
  for (const FolderRecord& f : a.folders) {
    if (!mine.contains(f.name)) {
      a.pack_folders.insert(f.name);
      a.icons[folder_key(f.name)] = "📦";
    }
    if (st.due_rules().folder_srs_off(f.name)) a.paused.insert(folder_key(f.name));
    Json rec = {{"name", f.name}, {"modules", f.modules}, {"parent", f.parent ? Json(*f.parent) : Json()}};
    if (f.section) rec["section"] = *f.section;
    a.folder_records.push_back(std::move(rec));
  }

  const Json& stored = text::member(st.config, settings::MODULE_FOLDERS.key);
  if (stored.is_object()) {
    for (const auto& [module, list] : stored.items()) {
      if (!st.data.contains(module)) continue;
      Json folders = Json::array();
      for (const ModuleFolder& mf : st.folders().module_folders(module))
        folders.push_back({{"name", mf.name}, {"modules", mf.modules}});
      a.module_folders[module] = std::move(folders);
    }
  }
  return a;
}

// ---------------------------------------------------------------- the cards of the view

ViewCards visible_pairs(const AppState& st, const std::optional<std::string>& name) {
  ViewCards out;
  if (!name || name->empty()) return out;
  if (*name == FAV_KEY) {
    // The starred cards of a module come in list order: one cursor per module finds each card's
    // own place by identity in a single pass over that list.
    std::unordered_map<std::string, long long> cursor;
    for (const auto& [module, card] : st.favorites()) {
      const FicheListRef& list = st.data.get(module);
      long long& at = cursor[module];
      long long found = -1;
      if (list) {
        for (long long i = at; i < static_cast<long long>(list->size()); ++i)
          if ((*list)[static_cast<size_t>(i)] == card) {
            found = i;
            break;
          }
        if (found < 0)  // a card listed twice: look again from the top
          for (long long i = 0; i < static_cast<long long>(list->size()); ++i)
            if ((*list)[static_cast<size_t>(i)] == card) {
              found = i;
              break;
            }
      }
      if (found >= 0) at = found + 1;
      out.push_back({module, found < 0 ? 0 : found, card});
    }
    return out;
  }
  const FicheListRef& own = st.data.get(*name);
  if (own && !own->empty()) {
    long long i = 0;
    for (const FicheRef& f : *own) out.push_back({*name, i++, f});
    return out;
  }
  const std::string pre = *name + std::string(SEP);
  for (const std::string& m : st.module_names()) {
    if (!m.starts_with(pre)) continue;
    const FicheListRef& list = st.data.get(m);
    if (!list) continue;
    long long i = 0;
    for (const FicheRef& f : *list) out.push_back({m, i++, f});
  }
  return out;
}

bool tree_view(const std::optional<std::string>& name, const ViewCards& pairs) {
  if (!name || name->empty() || *name == FAV_KEY) return false;
  for (const ViewCard& p : pairs)
    if (p.module != *name) return true;
  return false;
}

// ---------------------------------------------------------------- the card table

TableFill fill_table(const std::optional<std::string>& name, const ViewCards& pairs, const TableQuery& q,
                     const std::string& today, const NameSet& excluded) {
  TableFill fill;
  const bool fav_view = name && *name == FAV_KEY;
  const bool multi = fav_view || tree_view(name, pairs);
  const QString query = text::qstr(q.query).trimmed().toLower();
  const QDate day = QDate::fromString(text::qstr(today), Qt::ISODate);
  long long n = -1;
  for (const ViewCard& p : pairs) {
    ++n;
    const Fiche& card = *p.fiche;
    const bool paused = !DueRules::in_srs(card, p.module, excluded);
    if (q.filter == "due" && (paused || !(due_of(card) <= today))) continue;
    if (q.filter == "new" && !is_new(card)) continue;
    if (q.filter == "fav" && text::is_falsy(card::FAVORI.value(card))) continue;
    if (!query.isEmpty() && !summaries::fiche_haystack(card).contains(query)) continue;
    if (q.type && summaries::fiche_kind(card).label != *q.type) continue;
    fill.rows.push_back(make_fiche_row(p.fiche, RowPlace{p.module, p.index, n, multi}, !paused, day));
    fill.shown.push_back(p.fiche);
  }
  if (fav_view && pairs.empty())
    fill.empty_text = QStringLiteral(
        "Aucune fiche favorite pour l'instant.\nCliquez sur ☆ dans un tableau, ou sur « ☆ Favori » pendant "
        "la "
        "révision.");
  else if (!name || name->empty())
    fill.empty_text = QStringLiteral("Sélectionnez un module dans la barre latérale.");
  else if (pairs.empty())
    fill.empty_text =
        QStringLiteral("Ce module est vide. Créez une fiche avec le bouton « ＋ Nouvelle fiche ».");
  else
    fill.empty_text = QStringLiteral("Aucune fiche ne correspond à ce filtre.");
  return fill;
}

BrowseFilter browse_filter(const DashboardView& view, const std::string& module) {
  const std::string query = trimmed(view.fiche_query);
  if (view.fiche_filter == "all" && query.empty()) return {};
  if (view.table_view.first != module) return {};
  std::vector<std::string> pieces;
  if (view.fiche_filter == "due") pieces.push_back("à réviser");
  if (view.fiche_filter == "new") pieces.push_back("nouvelles");
  if (view.fiche_filter == "fav") pieces.push_back("favoris");
  if (!query.empty()) pieces.push_back("« " + query + " »");
  std::string label = "filtre\u00a0: ";
  for (size_t i = 0; i < pieces.size(); ++i) label += (i ? ", " : "") + pieces[i];
  std::vector<const Fiche*> ids;
  ids.reserve(view.table_view.second.size());
  for (const FicheRef& f : view.table_view.second) ids.push_back(f.get());
  return {std::move(ids), std::move(label)};
}

// ---------------------------------------------------------------- header figures

HeaderFigures header_figures(const AppState& st, const std::optional<std::string>& name,
                             const ViewCards& pairs, const std::string& today, const QString& danger) {
  const QString button = QStringLiteral("🧠  Réviser maintenant");
  if (!name || name->empty()) return {QString(), button};
  std::vector<ModuleCard> cards;
  cards.reserve(pairs.size());
  long long fresh = 0;
  for (const ViewCard& p : pairs) {
    cards.emplace_back(p.module, p.fiche);
    if (is_new(*p.fiche)) ++fresh;
  }
  const long long due = static_cast<long long>(st.due_rules().due_fiches(cards, today).size());
  const QString due_piece = due >= 1 ? QStringLiteral("<span style='color:") + danger +
                                           QStringLiteral("; font-weight:600'>") + fr::number(due) +
                                           QStringLiteral(" à réviser</span>")
                                     : QStringLiteral("0 à réviser");
  const QString line = fr::count(static_cast<long long>(pairs.size()), u"fiche") + summaries::LABEL_JOINER +
                       due_piece + summaries::LABEL_JOINER + fr::count(fresh, u"nouvelle");
  return {line, due >= 1 ? button + QStringLiteral("  (") + fr::number(due) + QLatin1Char(')') : button};
}

KeywordButton keyword_button(const std::string& keyword, const QString& accent) {
  if (keyword.empty()) return {QStringLiteral("🔎  Par mot-clé"), QString()};
  // Counted in code points, so that an emoji counts once.
  const std::u32string points = text::qstr(keyword).toStdU32String();
  const QString shown = points.size() > 18
                            ? QString::fromStdU32String(points.substr(0, 17)) + QStringLiteral("…")
                            : text::qstr(keyword);
  return {QStringLiteral("🔎  Mot-clé\u00a0: ") + shown,
          QStringLiteral("QPushButton#Ghost { border: 1px solid ") + accent + QStringLiteral("; color: ") +
              accent + QStringLiteral("; }")};
}

// ---------------------------------------------------------------- review on and off

std::optional<SrsEntry> srs_module_entry(const AppState& st, const std::string& name) {
  if (name.empty() || !st.data.contains(name)) return std::nullopt;
  if (!st.due_rules().srs_excluded_modules().contains(name))
    return SrsEntry{QStringLiteral("⏸️ Retirer de la révision FSRS"), true, "modules", name, true};
  for (const std::string& root : stored_off(st, "modules")) {
    if (!is_inside(name, root)) continue;
    const QString suffix =
        root == name ? QString()
                     : QStringLiteral(" (avec « ") + text::qstr(leaf_of(root)) + QStringLiteral(" »)");
    return SrsEntry{QStringLiteral("▶️ Remettre en révision FSRS") + suffix, true, "modules", root,
                    false};
  }
  return SrsEntry{QStringLiteral("⏸️ Hors révision par son dossier (clic droit sur le dossier)"),
                  false,
                  {},
                  {},
                  false};
}

SrsEntry srs_folder_entry(const AppState& st, const std::string& name) {
  const std::vector<std::string> off = stored_off(st, "folders");
  if (std::find(off.begin(), off.end(), name) != off.end())
    return {QStringLiteral("▶️ Remettre le dossier en révision FSRS"), true, "folders", name, false};
  if (st.due_rules().folder_srs_off(name))
    return {QStringLiteral("⏸️ Hors révision par un dossier parent"), false, {}, {}, false};
  return {QStringLiteral("⏸️ Retirer le dossier de la révision FSRS"), true, "folders", name, true};
}

ToastText srs_toast(bool off, int days, int per_day) {
  if (off)
    return {QStringLiteral(
                "⏸️ Retiré de la révision\u00a0: ces fiches ne sont plus comptées « à réviser »"),
            3000};
  if (days != 0)
    return {QStringLiteral("▶️ Remis en révision · fiches dues étalées sur ") +
                fr::count(days, u"jour") + QStringLiteral(" (") + fr::number(per_day) +
                QStringLiteral(" max. par jour)"),
            3500};
  return {QStringLiteral("▶️ Remis en révision FSRS"), 2200};
}

}  // namespace korvane
