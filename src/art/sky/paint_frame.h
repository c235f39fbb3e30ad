#pragma once

// One whole frame of the sky, back to front: background layer, clouds, birds, foreground layer,
// the cards' soft shadows, the walking cat, the visiting and the student's cat, the ball, hearts,
// leaves and, for a framed sky, the border. The frame only draws: everything that moves was
// stepped beforehand and arrives in SkyFrameInput; the scenery comes as two cached layers and
// each cloud as one cached sprite.

#include <QPaintDevice>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "art/sky/clouds.h"
#include "art/sky/colours.h"
#include "art/sky/layers.h"
#include "art/sky/paint_cats.h"
#include "art/sky/paint_motion.h"
#include "art/sky/shadows.h"
#include "core/play/pet.h"

namespace korvane::sky {

// What a frame reads of the sky's scene. Positions are in the sky's logical pixels unless said.
struct SkyFrameInput {
  int w = 1;
  int h = 1;
  double dpr = 1.0;  // the widget's devicePixelRatioF()
  double t = 0.0;    // the sky's clock, seconds
  bool eco = false;  // economy mode: no walking cat, no leaves

  struct Cloud {
    double x = 0, y = 0;  // centre, fractions of the width and height
    double s = 1;         // size factor
  };
  std::vector<Cloud> clouds;  // in ascending order of size, so small clouds lie behind
  std::vector<Bird> flock;

  // The walking cat (drawn outside economy mode): its feet point, jump included, its record
  // and its eased gaze.
  QPointF walker_feet;
  WalkerPose walker;
  QPointF walker_gaze;

  // The student's cat, always drawn: its seat, its blink, its eased gaze and its look (none: no cat
  // adopted, or hidden, or the look could not be made; the default cat is drawn).
  QPointF sitter_feet;
  double sitter_blink = 0;
  QPointF sitter_gaze;
  const pet::PetLook* pet = nullptr;
  bool pointer_over = false;  // the pointer is over the sky's open space

  struct Visitor {
    QPointF feet;
    double blink = 0;
    const pet::PetLook* look = nullptr;
    double alpha = 1;  // the visit's fade in and out
  };
  std::optional<Visitor> visitor;

  std::optional<Ball> ball;
  std::vector<Heart> hearts;
  std::vector<Leaf> leaves;

  // The cards laid over a backdrop sky, in the page's order, mapped into the sky through global
  // coordinates; not set when the page lays none. Never read by a framed sky.
  std::optional<std::vector<Cover>> covers;
};

// The painting of one sky: its colours, its mode and its caches (layers, hill outlines, cloud
// outlines and sprites), which live as long as the sky.
class SkyPainter {
 public:
  SkyPainter(SkyColours colours, bool framed, double cat_scale);
  SkyPainter(const SkyPainter&) = delete;
  SkyPainter& operator=(const SkyPainter&) = delete;

  // Paints a whole frame onto device (a widget, or an image in tests). The layers are fetched
  // before the painter opens. The region Qt limits the painting to is the device's business.
  void paint(QPaintDevice& device, const SkyFrameInput& in);
  // Paints the frame with a painter already open on a kept picture at in.dpr and clipped to
  // region (logical coordinates): the picture is changed only inside region.
  void paint(QPainter& p, const SkyFrameInput& in, const QRegion& region);

  // Makes the cats' pictures for frame `in`, and gives the sky's rectangles (logical pixels) where
  // the cats' pixels differ from those of the frame of the previous call, or of any frame painted
  // since that call: what a frame must repaint of its cats. Nothing when no cat changed a pixel.
  std::vector<QRect> cat_changes(const SkyFrameInput& in);

  // Pictures made of the cats' still parts since the painter was made.
  int stills_built() const { return stills_built_; }
  // Pictures made of the cats' moving parts since the painter was made, and the bytes they hold.
  int parts_built() const { return parts_built_; }
  long part_bytes() const { return part_bytes_; }
  // Pictures (scenery, clouds, cats) laid by hand rather than through the painter.
  int laid_by_hand() const { return laid_by_hand_; }

  const SkyColours& colours() const { return c_; }
  bool framed() const { return framed_; }
  double cat_scale() const { return cat_scale_; }
  SkyLayers& layers() { return layers_; }
  CloudSprites& clouds() { return clouds_; }
  ShadowSprites& shadows() { return shadows_; }

 private:
  // The frame onto an open painter; the layers laid only inside pieces (all of them when empty);
  // region: the clip the caller set, none for a device's own.
  void draw(QPainter& p, const SkyFrameInput& in, const std::vector<QRectF>& pieces, const QRegion* region);

  // What the cats' drawing reads of a frame; equal ones give the same pictures.
  struct CatsKey {
    double dpr = 0, t = 0;
    std::optional<std::tuple<QPointF, WalkerPose, QPointF>> walker;
    std::optional<SittingCat> visitor;
    SittingCat own;
    // What the drawing reads of the looks themselves: the cats point to records that may change
    // in place.
    using Look = std::tuple<std::string, std::string, QColor, QColor, std::optional<std::string>,
                            std::optional<QColor>, QColor, std::set<std::string>, double>;
    std::optional<Look> visitor_look, own_look;
    bool operator==(const CatsKey&) const = default;
  };
  struct Cats {
    std::optional<CatsKey> key;
    std::vector<CatPicture> pictures;  // back to front
  };
  // What a cat's still part is drawn from: its pose without what moves, its look, and its place
  // between two device pixels in sixty-fourths.
  struct StillKey {
    WalkerPose pose;
    QPointF gaze;
    std::optional<SittingCat> sitting;
    std::optional<CatsKey::Look> look;
    QPoint phase;
    double dpr = 0;
    bool operator==(const StillKey&) const = default;
  };
  // A picture of one part of a cat, cut to its pixels.
  struct Kept {
    QImage image;   // null when the part has no pixel
    QPoint offset;  // its corner from the device pixel holding the feet
  };
  struct Still : Kept {
    StillKey key;
  };
  // The moving parts drawn for a cat's pose and place, by part and phase. Where the cat looks and
  // whether its eyes are shut are not in the key: the legs and tail do not show them.
  struct Moving {
    StillKey key;
    std::map<std::pair<CatParts, int>, Kept> parts;
  };
  // A moving part of a cat and the phase it is drawn at, as an index that tells its pictures.
  struct Motion {
    CatParts part;
    int phase;
  };
  using DrawParts = std::function<void(QPainter&, QPointF, CatParts)>;
  // A cat's picture: its moving parts and the rest of it laid from kept pictures, each drawn by
  // `draw` once for its pose, its place between two device pixels and, for a moving part, its phase.
  // moving: the key of the moving parts, still's less what they do not show; none while the cat
  // passes through poses it holds a frame or two (a turn, a fade), whose parts are drawn anew.
  CatPicture cat_with_still(QPointF feet, double dpr, StillKey key, std::optional<StillKey> moving,
                            const std::vector<Motion>& motions, const DrawParts& draw);
  // What `draw` lays of `parts` for a cat at `placed`, cut to its pixels, from the device pixel `whole`.
  Kept kept_part(QPointF placed, QPoint whole, double dpr, CatParts parts, const DrawParts& draw) const;
  static CatsKey cats_key(const SkyFrameInput& in);
  static CatsKey::Look look_key(const pet::PetLook& look);
  // The pictures of in's cats: the kept ones when they were made for the same cats.
  const Cats& cats_for(const SkyFrameInput& in);

  SkyColours c_;
  bool framed_;
  double cat_scale_;
  SkyLayers layers_;
  CloudSprites clouds_;
  ShadowSprites shadows_;
  // The cats' pictures last made; those of the last cat_changes; and the places of pictures a
  // frame painted between two calls without being either.
  std::vector<Still> stills_;
  int stills_built_ = 0;
  std::vector<Moving> movings_;
  // The bytes of the moving parts' pictures kept in movings_.
  long part_bytes_ = 0;
  int parts_built_ = 0;
  int laid_by_hand_ = 0;
  Cats made_;
  Cats marked_;
  std::vector<QRect> strays_;
};

}  // namespace korvane::sky
