/*
 * Turns the garden record into its file and back, trusting nothing it reads. On the way in, load
 * parses the bytes and sanitize rebuilds the record entry by entry through clean_stroke and
 * clean_item; whatever fails as a whole goes to the backup and an empty garden is returned. On the
 * way out, file_form trims a copy of the strokes and save hands it to the atomic writer. The
 * functions share no state: the caller keeps the record and passes it in.
 */
#include "core/zen/garden.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/error.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"

namespace korvane::zen {

namespace {

// NaN has to stop here: each comparison with it is false, so it would slip through the range test
// in clean_item.
std::optional<double> finite_number(const Json& v) {
  if (!v.is_number() || v.is_boolean()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<Json> clean_stroke(const Json& op) {
  if (!op.is_array() || op.empty() || op[0] != "r") return std::nullopt;
  Json out = Json::array({"r"});
  // The bound i + 1 < size leaves out an unpaired last number: ["r", 10, 20, 30] keeps only 10 and
  // 20.
  for (size_t i = 1; i + 1 < op.size(); i += 2) {
    auto x = finite_number(op[i]), y = finite_number(op[i + 1]);
    // One bad coordinate drops the whole stroke, since skipping the pair would join its neighbours
    // with a line that was not drawn.
    if (!x || !y) return std::nullopt;
    out.push_back(std::clamp(*x, 0.0, double(W)));
    out.push_back(std::clamp(*y, 0.0, double(H)));
  }
  return out;
}

std::optional<Json> clean_item(const Json& it) {
  if (!it.is_object()) return std::nullopt;
  auto k = it.find("k");
  if (k == it.end() || !k->is_string()) return std::nullopt;
  auto field = [&](const char* name) -> std::optional<double> {
    auto f = it.find(name);
    return f == it.end() ? std::nullopt : finite_number(*f);
  };
  auto x = field("x"), y = field("y"), r = field("r");
  if (!x || !y || !r) return std::nullopt;
  // An item outside the limits is dropped, whereas a stroke's points are clamped to the edge.
  if (*x < 0 || *x > W || *y < 0 || *y > H || *r < 1 || *r > 60) return std::nullopt;
  uint32_t seed = 0;
  if (auto s = it.find("seed"); s != it.end()) {
    // The cast keeps the low 32 bits, so 4294967303 becomes 7. The signed branch takes the
    // absolute value, so -5 becomes 5. A seed written as 3.0 is not an integer and drops the item.
    if (s->is_number_unsigned())
      seed = static_cast<uint32_t>(s->get<uint64_t>());
    else if (s->is_number_integer())
      seed = static_cast<uint32_t>(std::llabs(s->get<int64_t>()) & 0xFFFFFFFFLL);
    else
      return std::nullopt;
  }
  // Built afresh from the checked fields, so that other keys of the input do not get through.
  Json out = Json::object();
  out["k"] = *k;
  out["x"] = *x;
  out["y"] = *y;
  out["r"] = *r;
  out["seed"] = seed;
  return out;
}

bool starts_with_bom(const std::string& bytes) {
  // The casts matter where plain char is signed: the byte 0xEF would then be negative and never
  // equal the constant.
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
         static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF;
}

}  // namespace

Json empty_garden() {
  Json g = Json::object();
  g["v"] = 1;
  g["ops"] = Json::array();
  g["items"] = Json::array();
  return g;
}

// Prints with one decimal and reads the text back, which avoids the extra rounding error of
// multiplying by ten. 0.25 is an exact tie and gives 0.2; 0.35 is stored slightly below its name
// and gives 0.3.
double round1(double x) {
  if (!std::isfinite(x)) return x;
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 1);
  double out = x;
  std::from_chars(buf, res.ptr, out);
  return out;
}

std::optional<Json> sanitize(const Json& parsed) {
  if (!parsed.is_object()) return std::nullopt;
  auto ops = parsed.find("ops");
  auto items = parsed.find("items");
  if (ops == parsed.end() || items == parsed.end() || !ops->is_array() || !items->is_array())
    return std::nullopt;
  Json g = empty_garden();
  for (const Json& op : *ops)
    if (auto s = clean_stroke(op)) g["ops"].push_back(std::move(*s));
  for (const Json& it : *items)
    if (auto i = clean_item(it)) g["items"].push_back(std::move(*i));
  return g;
}

Loaded load(const std::string& dir) {
  if (dir.empty()) return {empty_garden(), std::nullopt};
  const std::string path = dir + "/" + FILE_NAME;
  std::error_code ec;
  // symlink_status does not follow links, so a link to a missing target counts as present and
  // takes the set-aside path instead of passing for a first run.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
    return {empty_garden(), std::nullopt};
  std::optional<Json> garden;
  try {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.bad() && !starts_with_bom(bytes)) garden = sanitize(parse_json(bytes));
    }
  } catch (const std::exception&) {  // a folder in the file's place, bytes that are not JSON
    garden.reset();
  }
  if (garden) return {std::move(*garden), std::nullopt};
  return {empty_garden(), backup_corrupt_file(path).value_or(std::string())};
}

Json file_form(const Json& garden) {
  Json ops = garden.value("ops", Json::array());
  if (!ops.is_array()) ops = Json::array();
  auto length = [](const Json& op) -> long long {
    return op.is_array() ? static_cast<long long>(op.size()) : 0;
  };
  long long total = 0;
  for (const Json& op : ops) total += length(op);
  // Whole strokes go, from the oldest on. With three strokes of 15001 elements the total is 45003,
  // so the first is dropped and 30002 remain. A single stroke over the bound is dropped too,
  // leaving no strokes.
  size_t first = 0;
  while (first < ops.size() && total > MAX_POINTS) total -= length(ops[first++]);
  Json out = Json::object();
  out["v"] = 1;
  out["ops"] = Json(ops.begin() + static_cast<std::ptrdiff_t>(first), ops.end());
  Json items = garden.value("items", Json::array());
  out["items"] = items.is_array() ? items : Json::array();
  return out;
}

void save(const std::string& dir, const Json& garden) {
  if (dir.empty()) return;
  atomic_write_json(dir + "/" + FILE_NAME, file_form(garden));
}

}  // namespace korvane::zen
