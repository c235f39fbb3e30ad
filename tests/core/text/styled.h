#pragma once

// Small builders for stored styled texts in the text units' tests.

#include <initializer_list>
#include <string>
#include <utility>

#include "core/storage/fiche.h"

namespace korvane::test_support {

inline Json styled(std::string text, Json styles) {
  return Json{{"text", std::move(text)}, {"styles", std::move(styles)}};
}
// A braced list of entries is always the list of styles: a Json parameter would take a list of
// one as that entry itself under some compilers.
inline Json styled(std::string text, std::initializer_list<Json> styles) {
  return styled(std::move(text), Json(Json::array_t(styles)));
}

// A style entry; a null position leaves that member out.
inline Json entry(std::string tag, Json start, Json end) {
  Json e = Json::object();
  e["tag"] = std::move(tag);
  if (!start.is_null()) e["start"] = std::move(start);
  if (!end.is_null()) e["end"] = std::move(end);
  return e;
}

}  // namespace korvane::test_support
