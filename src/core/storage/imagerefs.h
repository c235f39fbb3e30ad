#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <iterator>

#include "core/storage/card_fields.h"
#include "core/storage/fiche.h"

namespace korvane {

// The card keys that hold pictures: one path, then the question and answer lists of paths.
inline constexpr std::array<const char*, 1> IMG_SINGLE = {card::key::IMAGE_PATH};
inline constexpr std::array<const char*, 2> IMG_LISTS = {card::key::IMAGE_PATHS,
                                                         card::key::ANSWER_IMAGE_PATHS};

// Replaces every picture reference of the card by `mapper` of it, in the order "image_path", the
// question pictures, the answer pictures. Keys holding no picture are neither changed nor added;
// list elements are all passed and all results kept. An error of `mapper` stops at once.
void _map_image_fields(Fiche& fiche, const std::function<Json(const Json&)>& mapper);

// Every picture reference of a list of cards, read lazily while it is walked, repeats included:
//   for (const Json& path : iter_image_paths(cards)) ...
// The cards must not change while the walk goes on.
class ImagePathRange {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Json;
    using difference_type = std::ptrdiff_t;
    using pointer = const Json*;
    using reference = const Json&;

    iterator() = default;
    reference operator*() const { return *current_; }
    pointer operator->() const { return current_; }
    iterator& operator++() {
      advance();
      return *this;
    }
    void operator++(int) { advance(); }
    bool operator==(const iterator& o) const { return current_ == o.current_; }

   private:
    friend class ImagePathRange;
    explicit iterator(const FicheList* cards);
    void advance();
    void seek();

    const FicheList* cards_ = nullptr;
    size_t card_ = 0;
    size_t key_ = 0;  // 0: "image_path"; 1, 2: the lists
    size_t element_ = 0;
    const Json* current_ = nullptr;  // null at the end
  };

  explicit ImagePathRange(const FicheList& cards) : cards_(&cards) {}
  iterator begin() const { return iterator(cards_); }
  iterator end() const { return iterator(); }

 private:
  const FicheList* cards_;
};

inline ImagePathRange iter_image_paths(const FicheList& fiches) {
  return ImagePathRange(fiches);
}

}  // namespace korvane
