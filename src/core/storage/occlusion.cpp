/*
 * Recognises the cards that belong to one image-occlusion set and carries an edited mask list over
 * to them. Masks are compared as vectors of doubles, so 10, 10.0 and "10" name the same
 * coordinate. update_occlusion_set matches old cards to new masks by rectangle, then tells cards
 * apart by address, because the lists hold references to shared records and a kept card is changed
 * where it stands. reset_progress is separate and touches only scheduling data.
 */
#include "core/storage/occlusion.h"

#include <charconv>
#include <unordered_set>

#include "core/error.h"
#include "core/storage/card_fields.h"
#include "core/storage/jsonio.h"
#include "core/storage/record.h"
#include "core/storage/values.h"

namespace korvane {

namespace {

const std::string MASK_LABEL = "Masque n°";

// A text is trimmed and must be consumed whole: " +12.5 " gives 12.5, while "12px" throws. The
// leading '+' is skipped by hand because std::from_chars does not accept one.
double to_double(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    const auto first = s.find_first_not_of(" \t\n\r\f\v");
    const auto last = s.find_last_not_of(" \t\n\r\f\v");
    if (first != std::string::npos) {
      const char* b = s.data() + first;
      const char* e = s.data() + last + 1;
      if (*b == '+') ++b;
      double d = 0;
      auto r = std::from_chars(b, e, d);
      if (r.ec == std::errc() && r.ptr == e) return d;
    }
  }
  throw Error("Coordonnée de masque non numérique\u00a0: " + v.dump());
}

std::vector<double> rect_key(const Json& rect) {
  if (!rect.is_array()) throw Error("Masque qui n'est pas une liste de nombres\u00a0: " + rect.dump());
  std::vector<double> out;
  out.reserve(rect.size());
  for (const auto& v : rect) out.push_back(to_double(v));
  return out;
}

Json rect_json(const std::vector<double>& rect) {
  Json out = Json::array();
  for (double v : rect) out.push_back(v);
  return out;
}

// "Masque n°<digits>..." renumbered to `idx`; any other answer unchanged.
void renumber_answer(Fiche& card, size_t idx) {
  auto it = card.find(card::ANSWER.key);
  if (it == card.end() || !it->is_string()) return;
  // This refers to the text inside the card. The new answer is built in full before it is assigned
  // over it, so the reference is still good when its tail is copied.
  const auto& answer = it->get_ref<const std::string&>();
  if (answer.compare(0, MASK_LABEL.size(), MASK_LABEL) != 0) return;
  size_t end = MASK_LABEL.size();
  while (end < answer.size() && answer[end] >= '0' && answer[end] <= '9') ++end;
  // A label with no digit after it is not a numbered answer and stays as it is. With idx 2,
  // "Masque n°13 bis" becomes "Masque n°2 bis".
  if (end == MASK_LABEL.size()) return;
  *it = MASK_LABEL + std::to_string(idx) + answer.substr(end);
}

}  // namespace

std::vector<Json> occlusion_targets(const Fiche& fiche) {
  if (!fiche.is_object()) return {};
  if (auto it = fiche.find(card::TARGET_RECTS.key); it != fiche.end() && json_truthy(*it)) {
    // A non-empty value that is not a list counts as one mask; rect_key throws on it later if it
    // is used for matching.
    if (!it->is_array()) return {*it};
    return std::vector<Json>(it->begin(), it->end());
  }
  if (auto it = fiche.find(card::TARGET_RECT.key); it != fiche.end() && json_truthy(*it)) return {*it};
  return {};
}

// Null and an empty list both give the empty key, so cards without masks compare equal whichever
// way they say so.
RectsKey _rects_key(const Json& rects) {
  RectsKey key;
  if (!json_truthy(rects)) return key;
  if (!rects.is_array()) throw Error("Liste de masques invalide\u00a0: " + rects.dump());
  key.reserve(rects.size());
  for (const auto& r : rects) key.push_back(rect_key(r));
  return key;
}

FicheList find_occlusion_set(const FicheList& fiches, const Fiche& fiche) {
  const Json& path = card::IMAGE_PATH.value(fiche);
  const RectsKey key = _rects_key(card::ALL_RECTS.value(fiche));
  FicheList out;
  for (const auto& card : fiches) {
    if (!card) continue;
    // Type and picture are tested first, so a malformed mask list can throw only from an occlusion
    // card of the same picture.
    if (card::TYPE.value(*card) != "image_occlusion") continue;
    if (card::IMAGE_PATH.value(*card) != path) continue;
    if (_rects_key(card::ALL_RECTS.value(*card)) != key) continue;
    out.push_back(card);
  }
  return out;
}

// The conversions that throw on bad coordinates, for new masks and old cards alike, run before the
// first write, so such an error leaves `fiches` and its cards unchanged.
OcclusionUpdate update_occlusion_set(FicheList& fiches, const FicheList& old_cards, const Json& new_rects,
                                     const std::string& image_path) {
  const RectsKey rects = _rects_key(new_rects);
  Json rects_json = Json::array();
  for (const auto& r : rects) rects_json.push_back(rect_json(r));

  // The first old card hiding exactly one mask is entered under that mask.
  std::vector<std::pair<std::vector<double>, FicheRef>> by_rect;
  for (const auto& card : old_cards) {
    if (!card) continue;
    const auto targets = occlusion_targets(*card);
    // A card hiding several masks, or none, is never matched and so ends up in `removed`.
    if (targets.size() != 1) continue;
    auto key = rect_key(targets[0]);
    bool taken = false;
    for (const auto& [k, c] : by_rect) taken = taken || k == key;
    if (!taken) by_rect.emplace_back(std::move(key), card);
  }

  OcclusionUpdate result;
  std::unordered_set<const Fiche*> used;
  for (size_t i = 0; i < rects.size(); ++i) {
    const size_t idx = i + 1;
    FicheRef card;
    for (const auto& [k, c] : by_rect)
      if (k == rects[i]) {
        card = c;
        break;
      }
    // An old card serves one mask only. With old masks A, B and new masks B, B, C, the card of B
    // is kept as number 1, the second B and C get new cards 2 and 3, and the card of A is removed.
    if (card && !used.count(card.get())) {
      used.insert(card.get());
      card::ALL_RECTS.write(*card, rects_json);
      renumber_answer(*card, idx);
      result.kept.push_back(card);
    } else {
      result.added.push_back(
          new_fiche("image_occlusion", {{card::IMAGE_PATH.key, image_path},
                                        {card::TARGET_RECT.key, rect_json(rects[i])},
                                        {card::ALL_RECTS.key, rects_json},
                                        {card::ANSWER.key, MASK_LABEL + std::to_string(idx)}}));
    }
  }
  std::unordered_set<const Fiche*> removed;
  for (const auto& card : old_cards)
    if (card && !used.count(card.get())) {
      result.removed.push_back(card);
      removed.insert(card.get());
    }
  // `old_cards` has been read to its end before `fiches` changes. The references in result.removed
  // keep the addresses compared here valid during the erasure.
  std::erase_if(fiches, [&](const FicheRef& c) { return removed.count(c.get()) > 0; });
  fiches.insert(fiches.end(), result.added.begin(), result.added.end());
  return result;
}

Fiche& reset_progress(Fiche& fiche) {
  return reset_progress(fiche, today_str());
}

Fiche& reset_progress(Fiche& fiche, const std::string& today) {
  card::INTERVAL.write(fiche, 0);
  card::REPETITION.write(fiche, 0);
  card::EASE.write(fiche, 2.5);
  card::DUE_DATE.write(fiche, today);
  // These keys are taken out rather than zeroed; erasing a key the card lacks does nothing.
  for (const char* key : {card::FSRS.key, card::LAPSES.key, card::LEECH.key, card::REVLOG.key})
    fiche.erase(key);
  return fiche;
}

}  // namespace korvane
