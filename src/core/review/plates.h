#pragma once

// The plate side of a card: occlusion masks, the paper colour of a plate, the texts of an occlusion
// answer, the label printed under a mask, and the numbered anatomy plates with their card order.

#include <QImage>
#include <QPixmap>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/state/card_changes.h"
#include "core/storage/fiche.h"

namespace korvane {

inline constexpr const char* CANVAS_BG = "#0B0F19";
inline constexpr int PLATE_RADIUS = 14;
inline constexpr int OCC_SIDE_W = 290;
inline constexpr int LEGEND_W = 340;
inline constexpr double OCC_MAX_UP = 3.0;
inline constexpr double ATLAS_FIT = 0.9;
inline constexpr const char* ATLAS_TAG = "Anatomie_Sollvanta";

// A mask [x1, y1, x2, y2] in pixels of the full-size picture; anything that is not exactly four
// numbers is no mask (cards come from packs and imports, so every reader must skip such entries).
using Mask = std::array<double, 4>;
std::optional<Mask> mask_of(const Json& entry);

// True when one entry of `rects` holds four numbers each within `tol` of those of `rect`.
bool _rect_in(const Json& rect, const Json& rects, double tol = 1e-06);

struct OccAnswer {
  QString name;
  QString title;
  QString source;
};
// "Nom\n\nTitre de la planche (source)" into its three parts; each may be empty.
OccAnswer split_occ_answer(const QString& answer);

// The label printed on the plate under the card's target, with a margin, fitted into max_w x max_h
// (never enlarged more than 2.5 times); nothing when there is no usable target or picture.
std::optional<QPixmap> label_crop(const QImage& img, const Fiche& fiche, int max_w, int max_h = 110);

// The paper colour of a plate, read from its rim; CANVAS_BG when the picture gives none.
QString edge_color(const QImage& img);

// Numbered anatomy plates: ordinary cards with one picture and the anatomy tag.
bool atlas_card(const Fiche* fiche);
int _atlas_number(const Fiche& fiche);
// The card's place (k, n) among the cards of its plate, from 1; nothing for a plate of one card or
// a card that is not itself stored in the collection.
std::optional<std::pair<int, int>> atlas_position(const ModuleCollection& data, const Fiche* fiche);

struct AtlasParts {
  QString title;
  QString short_question;
  QString answer;
  QString credit;
  bool legend = false;
};
AtlasParts split_atlas(const Fiche& fiche);

// The place (k, n) of an occlusion card among the cards of its plate, in the plate's reading order.
std::optional<std::pair<int, int>> plate_position(const ModuleCollection& data, const Fiche* fiche);

// plate_position without a walk of the collection at every card: the occlusion cards of each
// picture are gathered in one walk, then kept up to date from the cards named as changed since
// (a grade leaves a card on its plate), and gathered again after any other change of the cards.
class PlateIndex {
 public:
  std::optional<std::pair<int, int>> position(const ModuleCollection& data, const CardChanges& changes,
                                              const Fiche* fiche);

 private:
  void gather(const ModuleCollection& data);
  CardChanges::Mark seen_ = 0;
  // The occlusion cards of each picture, in the collection's order, and the picture of each.
  std::unordered_map<std::string, std::vector<FicheRef>> cards_;
  std::unordered_map<const Fiche*, std::string> picture_;
};

}  // namespace korvane
