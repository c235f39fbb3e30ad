#pragma once

// Small builders for stored styled texts in the text units' tests.

#include <string>
#include <utility>

#include "core/storage/fiche.h"

namespace korvane::test_support {

inline Json styled(std::string text, Json styles) {
  return Json{{"text", std::move(text)}, {"styles", std::move(styles)}};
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
