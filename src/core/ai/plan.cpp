/*
 * Builds and reshapes the JSON plan of a generation. new_cards_state shares the cards out among
 * overlapping stretches of the course, and _split later replaces a stretch by two smaller ones or
 * sets it aside. Positions are code points, not bytes. Through these changes "total" stays the sum
 * of the cards wanted from the parts.
 */
#include "core/ai/plan.h"

#include <algorithm>
#include <cmath>

#include "core/ai/errors.h"
#include "core/ai/settings.h"
#include "core/storage/values.h"

namespace korvane {

using namespace korvane::text;  // the lenient field readers

size_t code_points(std::string_view utf8) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted: "é" (C3 A9) counts once.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

Json _job(long long a, long long b, long long want, long long depth) {
  return Json{{"a", a},    {"b", b},    {"want", want}, {"got", 0},    {"depth", depth}, {"bad", 0},
              {"slow", 0}, {"busy", 0}, {"other", 0},   {"topups", 0}, {"done", false},  {"skip", ""}};
}

Json new_cards_state(std::string_view text, const Json& count_value, const std::string& kind) {
  long long count = whole_from_any(count_value).value_or(40);
  count = std::clamp(count, 5LL, 100LL);
  const long long size = kind == "qcm" ? 12 : 20;
  const long long length = static_cast<long long>(code_points(text));
  // The stricter of two limits, each rounded up: 40 "qr" cards need 2 parts, but 70000 characters
  // need 3, so there are 3.
  const long long n = std::max({1LL, (count + size - 1) / size, (length + PART_CHARS - 1) / PART_CHARS});
  const double step = double(length) / double(n);
  Json jobs = Json::array();
  long long total = 0;
  for (long long i = 0; i < n; ++i) {
    const long long want = count / n + (i < count % n ? 1 : 0);
    // Parts overlap by 800 characters on each side: with a step of 23333.3, the second runs from
    // 22533 to 47466.
    const auto a = static_cast<long long>(std::max(0.0, double(i) * step - 800));
    const auto b = static_cast<long long>(std::min(double(length), double(i + 1) * step + 800));
    // A long text can have more parts than cards: 5 cards over 10 parts give some a share of 0,
    // raised to 1, and total becomes 10.
    const long long w = std::max(1LL, want);
    total += w;
    jobs.push_back(_job(a, b, w, 0));
  }
  return Json{{"v", 1},
              {"kind", kind},
              {"count", count},
              {"length", length},
              {"total", total},
              {"jobs", std::move(jobs)},
              {"cards", Json::array()},
              {"providers", Json::object()},
              {"last", ""},
              {"delivered", 0},
              {"skipped", 0}};
}

bool _can_split(const Json& job) {
  const long long need = whole_field_or_zero(job, "want") - whole_field_or_zero(job, "got");
  const long long a = whole_field_or_zero(job, "a"), b = whole_field_or_zero(job, "b");
  // The length test leaves each half at least MIN_PART_CHARS long; the depth test bounds repeated
  // cutting.
  return need > 0 && whole_field_or_zero(job, "depth") < MAX_SPLIT && b - a >= 2 * MIN_PART_CHARS;
}

bool _split(Json& st, Json& job, const std::string& why) {
  const long long need = whole_field_or_zero(job, "want") - whole_field_or_zero(job, "got");
  const long long a = whole_field_or_zero(job, "a"), b = whole_field_or_zero(job, "b");
  const long long depth = whole_field_or_zero(job, "depth");
  if (!_can_split(job)) {
    job["done"] = true;
    job["skip"] = why;
    // Only the cards still missing count as skipped; those already received from the part remain.
    st["skipped"] = whole_field_or_zero(st, "skipped") + std::max(0LL, need);
    _ai_log("Lot laissé de côté (" + why + ") : " + std::to_string(a) + "-" + std::to_string(b));
    return false;
  }
  const long long mid = (a + b) / 2;
  const long long left = (need + 1) / 2;
  long long right = need / 2;
  // A single missing card is asked of both halves, since either may hold the matter for it; total
  // grows by one to match.
  if (right == 0) {
    right = 1;
    st["total"] = whole_field_or_zero(st, "total") + 1;
  }
  // The cut part keeps as its goal what it already gave. With 12 wanted and 5 received, 5 + 4 + 3
  // still makes 12.
  job["want"] = job["got"];
  job["done"] = true;
  Json& jobs = st["jobs"];
  auto& list = jobs.get_ref<Json::array_t&>();
  // Found by address, not by value, so job must be the element inside st["jobs"]; a copy throws.
  auto at = std::find_if(list.begin(), list.end(), [&](const Json& j) { return &j == &job; });
  if (at == list.end()) throw Error("part absente du plan");
  const size_t index = size_t(at - list.begin());
  // The halves overlap by 300 characters around the middle: 0-24000 gives 0-12300 and 11700-24000.
  Json first = _job(a, std::min(b, mid + 300), left, depth + 1);
  Json second = _job(std::max(a, mid - 300), b, right, depth + 1);
  // An insertion can move the array and leave job dangling, so everything needed from it was read
  // before and the place is recomputed from index.
  list.insert(list.begin() + std::ptrdiff_t(index) + 1, std::move(first));
  list.insert(list.begin() + std::ptrdiff_t(index) + 2, std::move(second));
  return true;
}

}  // namespace korvane
