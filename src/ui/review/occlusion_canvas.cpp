/*
 * Draws one picture fitted to its scroll area and paints a shape over each mask of the card, its
 * look set by the card's mode and by whether the answer is shown. Sizes flow one way: _scale()
 * turns the viewport and the zoom into a factor, geom() turns that into the drawn rectangle, and
 * painting and visible_part() place everything from it. The scaled picture is kept between paints
 * under a key of size, pixel ratio and covered part. A change of zoom or fit_factor needs
 * relayout() so that the scroll range follows; show_answer and study_all need only a repaint.
 */
#include "ui/review/occlusion_canvas.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

#include "core/review/content.h"
#include "core/review/images.h"
#include "core/review/plates.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/storage/occlusion.h"
#include "ui/kit/clear_place.h"

namespace korvane {
namespace {

// The corner radius is 22% of the shorter side, held between 2 and 8 px: a 100 by 20 mask gets
// 4.4, a 100 by 60 one stops at 8. `grow` pushes every side outwards, so that an outline can lie
// around the mask.
QPainterPath rpath(const QRectF& r, double grow = 0.0) {
  const QRectF rr = r.adjusted(-grow, -grow, grow, grow);
  const double radius = std::max(2.0, std::min(8.0, 0.22 * std::min(rr.width(), rr.height())));
  QPainterPath path;
  path.addRoundedRect(rr, radius, radius);
  return path;
}

// A mask drawn as a raised block: its shadow 2 px lower, then the block itself.
void draw_block(QPainter& p, const QRectF& r, int shadow_alpha, const QPen& pen, const QColor& fill) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, shadow_alpha));
  p.drawPath(rpath(r.translated(0, 2)));
  p.setPen(pen);
  p.setBrush(fill);
  p.drawPath(rpath(r));
}

}  // namespace

void PlateBox::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  if (overlay) {
    // Sized before it is moved, since its width sets its distance from the right edge.
    overlay->adjustSize();
    overlay->move(width() - overlay->width() - 12, 10);
    overlay->raise();
  }
}

OcclusionCanvas::OcclusionCanvas(FicheRef fiche_, QScrollArea* scroll_, QWidget* parent)
    : QWidget(parent), fiche(std::move(fiche_)), scroll(scroll_) {
  // The plate is what the student studies: nothing that floats over the window lies on it.
  mark_work(this);
  const Fiche& f = fiche ? *fiche : Json::object();
  const std::string mode = card::OCC_MODE.read(f);
  // Any other mode leaves both flags false, and the masks not asked about are then only outlined.
  hide_all = mode == "all";
  veil = mode == "voile";
  const Json raw = f.is_object() ? f.value(card::IMAGE_PATH.key, Json()) : Json();
  if (auto path = content::resolve_image_path(raw)) img = load_image(*path);
  bg = edge_color(img);
}

// zoom counts doublings: 1 doubles the fitted size, -1 halves it, and a change of 0.5 multiplies
// it by about 1.41.
double OcclusionCanvas::_scale() const {
  const QSize vp = scroll ? scroll->viewport()->size() : size();
  const double base = fit_scale(img.width(), img.height(), vp.width() - 8, vp.height() - 8, OCC_MAX_UP);
  return base * fit_factor * std::pow(2.0, zoom);
}

OcclusionCanvas::Geom OcclusionCanvas::geom() const {
  const double s = _scale();
  // Neither side drops below 1 px, because painting divides by both. A 600 px picture on a 1000 px
  // canvas starts at x = 200; one wider than the canvas starts at 0.
  const int w = std::max(1, int(img.width() * s)), h = std::max(1, int(img.height() * s));
  const int x = std::max(0, int(std::floor((width() - w) / 2.0)));
  const int y = std::max(0, int(std::floor((height() - h) / 2.0)));
  return {s, w, h, x, y};
}

void OcclusionCanvas::relayout() {
  if (img.isNull()) {
    setMinimumSize(0, 0);
    return;
  }
  // The fit follows the viewport, and the viewport narrows when scroll bars appear: a few passes
  // settle the size, so that a zoomed plate starts at the canvas origin instead of keeping the
  // margin the wider viewport gave it.
  for (int pass = 0; pass < 3; ++pass) {
    const double s = _scale();
    const int w = int(img.width() * s), h = int(img.height() * s);
    const QSize vp = scroll ? scroll->viewport()->size() : size();
    // A side that fits asks for no minimum and so calls up no scroll bar; a longer side is given
    // its full length.
    const QSize wanted(w > vp.width() ? w : 0, h > vp.height() ? h : 0);
    if (wanted == minimumSize() && pass > 0) break;
    setMinimumSize(wanted);
    // The frame only hears of its widget's new minimum size through a layout request of its own.
    if (!scroll) break;
    // Sent rather than posted: the scroll area must be laid out before the next pass reads its
    // viewport.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scroll, &request);
  }
  update();
}

void OcclusionCanvas::wheelEvent(QWheelEvent* event) {
  if ((event->modifiers() & Qt::ControlModifier) && !img.isNull()) {
    const int d = event->angleDelta().y();
    if (d != 0) emit wheel_zoom(d > 0 ? 0.5 : -0.5, event->position());
    // Accepted even without vertical movement, so that Ctrl with the wheel does not scroll the
    // frame as well.
    event->accept();
    return;
  }
  QWidget::wheelEvent(event);
}

void OcclusionCanvas::mouseDoubleClickEvent(QMouseEvent*) {
  emit double_clicked();
}

QRect OcclusionCanvas::visible_part(const Geom& g, bool widened) const {
  // The part of the drawn picture in view, in drawn-picture coordinates; widened by half a view on
  // every side so that scrolling a little does not rescale at once.
  QRect view = rect();
  if (scroll) view = QRect(mapFrom(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size());
  // An 800 by 600 view at (1000, 500) becomes 1600 by 1200 at (600, 200), before it is cut to the
  // picture.
  if (widened) view.adjust(-view.width() / 2, -view.height() / 2, view.width() / 2, view.height() / 2);
  return view.translated(-g.x, -g.y).intersected(QRect(0, 0, g.w, g.h));
}

void OcclusionCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QWidget* vp = scroll ? scroll->viewport() : this;
  const QPoint tl = mapFrom(vp, QPoint(0, 0));
  QPainterPath clip;
  // The rounded clip follows the viewport, not the canvas, so the corners stay at the frame's
  // edges while the plate scrolls.
  clip.addRoundedRect(QRectF(tl, QSizeF(vp->size())), PLATE_RADIUS, PLATE_RADIUS);
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipPath(clip);
  p.fillRect(rect(), QColor(bg));

  if (img.isNull()) {
    p.setPen(QColor(RED));
    const Json raw = fiche && fiche->is_object() ? fiche->value(card::IMAGE_PATH.key, Json()) : Json();
    const QString stored = content::text_of(raw);
    p.drawText(QPointF(30, 40), QStringLiteral("⚠️ Image introuvable\u00a0: ") + stored);
    return;
  }

  const Geom g = geom();
  double dpr = devicePixelRatioF();
  if (dpr == 0) dpr = 1.0;
  // A 3000 by 2000 drawing at pixel ratio 2 takes 24 million device pixels, over the budget of
  // about 16.8 million, so it is scaled in part. The 64-bit product keeps a high zoom from
  // overflowing int.
  const bool whole = qint64(g.w * dpr) * qint64(g.h * dpr) <= PLATE_PIXMAP_BUDGET;
  const bool same_size = _key && _key->w == g.w && _key->h == g.h && _key->dpr == dpr;
  // A partial pixmap is made for the widened view but tested against the bare one, so it serves
  // until scrolling leaves its margin.
  const bool reuse = same_size && (whole ? _key->part == QRect(0, 0, g.w, g.h)
                                         : _key->part.contains(visible_part(g, false)));
  if (!reuse) {
    if (whole) {
      _scaled = QPixmap::fromImage(
          img.scaled(int(g.w * dpr), int(g.h * dpr), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
      _key = Key{g.w, g.h, dpr, QRect(0, 0, g.w, g.h)};
    } else {
      // Only the picture pixels behind the part in view are scaled: a large plate at a high zoom
      // would otherwise need gigabytes.
      const QRect wanted = visible_part(g, true);
      const double kx = double(img.width()) / g.w, ky = double(img.height()) / g.h;
      // Rounded outwards to whole source pixels, then mapped back so the pixmap is drawn where
      // those pixels belong. With kx = 0.5, a wanted x of 601 and width of 1600 give source 300
      // and 801, drawn at 600 over 1602.
      const QRect src = QRectF(wanted.x() * kx, wanted.y() * ky, wanted.width() * kx, wanted.height() * ky)
                            .toAlignedRect()
                            .intersected(img.rect());
      const QRect drawn(int(src.x() / kx), int(src.y() / ky), std::max(1, int(src.width() / kx)),
                        std::max(1, int(src.height() / ky)));
      _scaled = QPixmap::fromImage(img.copy(src).scaled(int(drawn.width() * dpr), int(drawn.height() * dpr),
                                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
      _key = Key{g.w, g.h, dpr, drawn};
    }
    _scaled.setDevicePixelRatio(dpr);
  }
  p.drawPixmap(QPointF(g.x + _key->part.x(), g.y + _key->part.y()), _scaled);

  if (study_all || !fiche || !fiche->is_object()) return;
  const double sx = double(g.w) / img.width(), sy = double(g.h) / img.height();
  const Json targets = [this] {
    Json list = Json::array();
    for (const Json& t : occlusion_targets(*fiche)) list.push_back(t);
    return list;
  }();
  QFont text_font(QStringLiteral("Segoe UI"));
  text_font.setBold(true);
  const Json all = fiche->value(card::ALL_RECTS.key, Json::array());
  if (!all.is_array()) return;
  for (const Json& entry : all) {
    const auto m = mask_of(entry);
    if (!m) continue;
    // Masks hold left, top, right and bottom in picture pixels. At half size with g.x = 20, a mask
    // from 100 to 300 starts at 70 and is 100 wide.
    const QRectF r(g.x + (*m)[0] * sx, g.y + (*m)[1] * sy, ((*m)[2] - (*m)[0]) * sx,
                   ((*m)[3] - (*m)[1]) * sy);
    // The target test comes before the mode, so a target looks the same in each mode. Among the
    // other masks, hide_all keeps its blocks once the answer is shown, while the veil then gives
    // way to a dashed outline.
    const bool is_target = _rect_in(entry, targets);
    if (is_target && !show_answer) {
      draw_block(p, r, 60, QPen(QColor("#B45309"), 1.6), QColor("#F59E0B"));
      QFont f = text_font;
      f.setPixelSize(std::max(1, int(std::max(10.0, std::min(26.0, 0.62 * r.height())))));
      p.setFont(f);
      p.setPen(QColor(Qt::white));
      p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
    } else if (is_target) {
      p.setPen(QPen(QColor("#10B981"), 2.6));
      p.setBrush(QColor(16, 185, 129, 38));
      // Grown by 2 px so that the 2.6 px stroke runs just outside the mask and leaves the
      // uncovered structure readable.
      p.drawPath(rpath(r, 2));
    } else if (hide_all) {
      draw_block(p, r, 45, QPen(QColor("#64748B"), 1), QColor("#475569"));
    } else if (veil && !show_answer) {
      p.setPen(QPen(QColor(100, 116, 139, 70), 1));
      p.setBrush(QColor(241, 245, 249, 45));
      p.drawPath(rpath(r));
    } else {
      p.setPen(QPen(QColor(56, 189, 248, 95), 1.0, Qt::DashLine));
      p.setBrush(Qt::NoBrush);
      p.drawPath(rpath(r, 1));
    }
  }
}

}  // namespace korvane
