#include "core/anki/duplicates.h"

#include <QString>
#include <functional>
#include <unordered_set>

#include "core/anki/patterns.h"
#include "core/storage/card_fields.h"
#include "core/storage/files.h"
#include "core/storage/record.h"
#include "core/storage/values.h"

namespace korvane::anki {

namespace {

std::string trimmed_text(const Fiche& f, const char* key) {
  auto it = f.find(key);
  if (it == f.end()) return {};
  return QString::fromStdString(text_of(*it)).trimmed().toStdString();
}

std::vector<double> rect_of(const Json& r) {
  std::vector<double> out;
  if (!r.is_array()) return out;
  for (const Json& v : r) {
    auto d = text::real_or_none(v);
    out.push_back(round_half_even(d.value_or(0.0), 1));
  }
  return out;
}

void mix(size_t& seed, size_t h) {
  seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

size_t SignatureHash::operator()(const Signature& s) const {
  std::hash<std::string> hs;
  size_t seed = hs(s.type);
  mix(seed, hs(s.question));
  mix(seed, hs(s.answer));
  mix(seed, hs(s.picture));
  for (const auto& r : s.targets)
    for (double v : r) mix(seed, std::hash<double>()(v));
  return seed;
}

Signature fiche_signature(const Fiche& fiche) {
  Signature sig;
  auto type = fiche.find(card::TYPE.key);
  sig.type = type == fiche.end() ? "standard" : text::text_form(*type);
  auto image = fiche.find(card::IMAGE_PATH.key);
  if (image != fiche.end() && !image->is_null())
    sig.picture = std::string(last_path_component(text::text_form(*image)));
  if (sig.type == "image_occlusion") {
    auto rects = fiche.find(card::TARGET_RECTS.key);
    if (rects != fiche.end() && rects->is_array() && !rects->empty()) {
      for (const Json& r : *rects) sig.targets.push_back(rect_of(r));
    } else if (auto one = fiche.find(card::TARGET_RECT.key); one != fiche.end() && !one->is_null()) {
      sig.targets.push_back(rect_of(*one));
    } else {
      sig.targets.push_back({});
    }
    return sig;
  }
  sig.question = trimmed_text(fiche, card::QUESTION.key);
  sig.answer = trimmed_text(fiche, card::REPONSE.key);
  return sig;
}

std::pair<FicheList, long long> split_duplicates(const FicheList& new_fiches,
                                                 const FicheList& existing_fiches) {
  std::unordered_set<Signature, SignatureHash> seen;
  seen.reserve(existing_fiches.size() + new_fiches.size());
  for (const FicheRef& f : existing_fiches)
    if (is_card(f)) seen.insert(fiche_signature(*f));
  FicheList unique;
  long long duplicates = 0;
  for (const FicheRef& f : new_fiches) {
    if (!is_card(f)) continue;
    if (seen.insert(fiche_signature(*f)).second)
      unique.push_back(f);
    else
      ++duplicates;
  }
  return {unique, duplicates};
}

}  // namespace korvane::anki
