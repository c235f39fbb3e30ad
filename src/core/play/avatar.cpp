/*
 * Reads and writes the profile record inside the configuration and derives the displayed name from
 * it. Reading goes through is_set to data, which lays the stored values over a fresh set of
 * defaults, and display_name builds on that result. No state is held here, so a change to the
 * configuration shows at the next call.
 */
#include "core/play/avatar.h"

#include <QString>

#include "core/config/settings.h"
#include "core/state/state.h"
#include "core/storage/json_format.h"

namespace korvane::avatar {

Json defaults(const Json& sexe) {
  const bool f = sexe.is_string() && sexe.get<std::string>() == "f";
  Json a = Json::object();
  a["sexe"] = sexe;
  a["nom"] = "";
  a["peau"] = 1;
  a["coupe"] = f ? "long" : "court";
  a["cheveux"] = 1;
  a["hijab"] = false;
  a["hijab_col"] = 0;
  a["barbe"] = "aucune";
  a["moustache"] = false;
  a["lunettes"] = false;
  a["tenue"] = "blouse";
  a["style"] = "";
  a["teint"] = "";
  a["bloc"] = "";
  return a;
}

bool is_set(const Json& config) {
  if (!config.is_object()) return false;
  auto it = config.find(settings::AVATAR.key);
  return it != config.end() && it->is_object();
}

Json data(const Json& config) {
  if (!is_set(config)) return defaults();
  const Json& a = config[settings::AVATAR.key];
  auto sexe = a.find("sexe");
  Json base = defaults(sexe == a.end() ? Json("f") : *sexe);
  // Walks the default keys, not the stored ones; a stored value of another type, null included,
  // still replaces its default.
  for (auto& [key, value] : base.items())
    if (auto it = a.find(key); it != a.end()) value = *it;
  return base;
}

void save(AppState& state, const Json& av, QObject* parent) {
  // A value that is no object is stored as an empty record, after which is_set answers true.
  settings::AVATAR.write(state.config, av.is_object() ? av : Json::object());
  state.save_config(parent);
}

std::string display_name(const Json& config) {
  QString name;
  if (is_set(config)) {
    const Json nom = data(config)["nom"];
    // Empty values count as no name; any other value is shown as its text.
    const bool empty = nom.is_null() || (nom.is_boolean() && !nom.get<bool>()) ||
                       (nom.is_number() && nom.get<double>() == 0) || (nom.is_structured() && nom.empty());
    if (!empty)
      name = QString::fromStdString(nom.is_string() ? nom.get<std::string>() : dump_json(nom)).trimmed();
  }
  // Counts code points, so the cut cannot split a surrogate pair: "Jean-Christophe Martin" has 22,
  // keeps its first 15 and becomes "Jean-Christophe…", 16 in all.
  std::u32string cps = name.toStdU32String();
  if (cps.size() > size_t(DISPLAY_NAME_MAX)) {
    QString cut = QString::fromStdU32String(cps.substr(0, DISPLAY_NAME_MAX - 1));
    while (!cut.isEmpty() && cut.back().isSpace()) cut.chop(1);
    name = cut + QStringLiteral("…");
  }
  return name.isEmpty() ? "Docteur" : name.toStdString();
}

}  // namespace korvane::avatar
