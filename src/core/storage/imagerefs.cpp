/*
 * Rewrites or walks the picture references held in cards. Both paths take the single picture
 * first, skipping a falsy value, then the lists with all their elements. The walk keeps a position
 * and a pointer into the card's own JSON, so it copies nothing.
 */
#include "core/storage/imagerefs.h"

#include "core/storage/record.h"

namespace korvane {

void _map_image_fields(Fiche& fiche, const std::function<Json(const Json&)>& mapper) {
  if (!fiche.is_object()) return;
  for (const char* key : IMG_SINGLE) {
    auto it = fiche.find(key);
    if (it != fiche.end() && json_truthy(*it)) *it = mapper(*it);
  }
  for (const char* key : IMG_LISTS) {
    auto it = fiche.find(key);
    if (it == fiche.end() || !it->is_array() || it->empty()) continue;
    // Results gather in a separate array: if the mapper throws, this list stays as it was, though
    // fields already handled keep their new values.
    Json mapped = Json::array();
    mapped.get_ref<Json::array_t&>().reserve(it->size());
    for (const auto& path : *it) mapped.push_back(mapper(path));
    *it = std::move(mapped);
  }
}

ImagePathRange::iterator::iterator(const FicheList* cards) : cards_(cards) {
  seek();
}

void ImagePathRange::iterator::advance() {
  // The single picture has no second element, so the walk moves on to the first list.
  if (key_ == 0) {
    key_ = 1;
    element_ = 0;
  } else {
    ++element_;
  }
  seek();
}

// Finds the first reference at or after the position (card_, key_, element_): a card's single
// picture (key 0), then the elements of each list (keys 1 and 2), then the next card.
void ImagePathRange::iterator::seek() {
  // Left null when the cards run out, which makes the iterator equal to end().
  current_ = nullptr;
  for (; card_ < cards_->size(); ++card_, key_ = 0, element_ = 0) {
    const FicheRef& card = (*cards_)[card_];
    if (!is_card(card)) continue;
    if (key_ == 0) {
      auto it = card->find(IMG_SINGLE[0]);
      if (it != card->end() && json_truthy(*it)) {
        current_ = &*it;
        return;
      }
      key_ = 1;
      element_ = 0;
    }
    for (; key_ <= IMG_LISTS.size(); ++key_, element_ = 0) {
      auto it = card->find(IMG_LISTS[key_ - 1]);
      // After the last element of a two-picture list element_ is 2, so this test fails and the
      // next list starts at 0.
      if (it != card->end() && it->is_array() && element_ < it->size()) {
        current_ = &(*it)[element_];
        return;
      }
    }
  }
}

}  // namespace korvane
