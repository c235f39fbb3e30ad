// TEMPORARY stand-in until the storage and engine units land on main; removed at the merge.
#include "core/state/upstream.h"

#include <QDate>
#include <QDateTime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/error.h"

namespace korvane {
bool is_new(const Fiche& f) {
  if (f.is_object() && f.contains("fsrs") && f["fsrs"].is_object() && f["fsrs"].contains("s") &&
      f["fsrs"].contains("d"))
    return false;
  auto rep = f.value("repetition", Json());
  auto iv = f.value("interval", Json());
  bool rep0 = !json_truthy(rep) || (rep.is_number() && rep.get<double>() == 0);
  bool iv0 = !json_truthy(iv);
  return rep0 && iv0;
}
int new_import_per_day(const Json& config) {
  auto v = config.value("new_import_per_day", Json(30));
  if (!v.is_number()) return 30;
  return std::clamp(static_cast<int>(v.get<double>()), 0, 9999);
}
}  // namespace korvane
