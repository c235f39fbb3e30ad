#include "ui/zen/sand_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <random>

#include "art/zen/items.h"
#include "art/zen/sand.h"
#include "core/random/mt19937.h"
#include "core/zen/garden.h"

namespace korvane {

namespace {

constexpr double MIN_STEP = 3.5;  // sand units between two recorded points
constexpr size_t SHORTEST = 5;    // "r" and two points

struct SizeRange {
  double lo, hi;
};
SizeRange item_sizes(const std::string& tool) {
  if (tool == "pierre") return {14, 26};
  if (tool == "mousse") return {18, 28};
  return {12, 16};
}

}  // namespace

SandView::SandView(Json& garden_, QWidget* parent, Entropy entropy)
    : QWidget(parent), garden(garden_), buf(zen::W, zen::H), entropy_(std::move(entropy)) {
  if (!entropy_) entropy_ = [] { return static_cast<uint32_t>(std::random_device()()); };
  setMinimumSize(500, 320);
  setCursor(Qt::CrossCursor);
  replay();
}

void SandView::replay() {
  {
    QPainter p(&buf);
    p.setRenderHint(QPainter::Antialiasing);
    zen::paint_sand(p);
    for (const Json& op : garden["ops"]) {
      if (!op.is_array() || op.empty() || op[0] != "r") continue;
      const size_t n = op.size() - 1;  // coordinates after the tag
      for (size_t i = 0; i + 3 < n; i += 2)
        zen::paint_rake(p, op[i + 1].get<double>(), op[i + 2].get<double>(), op[i + 3].get<double>(),
                        op[i + 4].get<double>());
    }
  }
  update();
}

void SandView::end_stroke() {
  if (_stroke) {
    Json& ops = garden["ops"];
    if (*_stroke < ops.size() && ops[*_stroke].size() < SHORTEST)
      ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(*_stroke));
  }
  _last.reset();
  _stroke.reset();
}

void SandView::smooth() {
  end_stroke();  // a stroke under way ends with the old traces
  garden["ops"] = Json::array();
  replay();
}

void SandView::clear_all() {
  end_stroke();
  garden["ops"] = Json::array();
  garden["items"] = Json::array();
  replay();
}

std::tuple<double, double, double> SandView::_frame() const {
  const double s = std::min(double(width()) / zen::W, double(height()) / zen::H);
  return {s, (width() - zen::W * s) / 2, (height() - zen::H * s) / 2};
}

QPointF SandView::_to_sand(QPointF pt) const {
  const auto [s, ox, oy] = _frame();
  return {(pt.x() - ox) / s, (pt.y() - oy) / s};
}

QRect SandView::_dirty_rect(double x1, double y1, double x2, double y2, double pad) const {
  const auto [s, ox, oy] = _frame();
  const double left = std::min(x1, x2) - pad, top = std::min(y1, y2) - pad;
  const double w = std::abs(x2 - x1) + 2 * pad, h = std::abs(y2 - y1) + 2 * pad;
  return QRectF(ox + left * s, oy + top * s, w * s, h * s).toAlignedRect().adjusted(-2, -2, 2, 2);
}

Json* SandView::_item_at(double x, double y) {
  Json& items = garden["items"];
  for (size_t i = items.size(); i-- > 0;) {
    Json& it = items[i];
    if (std::hypot(x - it["x"].get<double>(), (y - it["y"].get<double>()) * 1.3) <=
        it["r"].get<double>() * 1.25)
      return &it;
  }
  return nullptr;
}

void SandView::mousePressEvent(QMouseEvent* event) {
  const QPointF sp = _to_sand(event->position());
  const double x = sp.x(), y = sp.y();
  if (x < 0 || x > zen::W || y < 0 || y > zen::H) return;
  if (event->button() == Qt::RightButton) {
    if (Json* hit = _item_at(x, y)) {
      Json& items = garden["items"];
      for (auto it = items.begin(); it != items.end(); ++it)
        if (&*it == hit) {
          items.erase(it);
          break;
        }
      update();
    }
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (tool == "rateau") {
    end_stroke();
    _last = QPointF(x, y);
    garden["ops"].push_back(Json::array({"r", zen::round1(x), zen::round1(y)}));
    _stroke = garden["ops"].size() - 1;
    return;
  }
  Mt19937 rnd(entropy_());
  const SizeRange range = item_sizes(tool);
  const double r = rnd.uniform(range.lo, range.hi);
  const int64_t seed = rnd.randint(0, 999999);
  Json item = Json::object();
  item["k"] = tool;
  item["x"] = zen::round1(x);
  item["y"] = zen::round1(y);
  item["r"] = zen::round1(r);
  item["seed"] = seed;
  garden["items"].push_back(std::move(item));
  const double ext = r * zen::SPRITE_PAD;
  update(_dirty_rect(x - ext, y - ext, x + ext, y + ext, 4));
}

void SandView::mouseMoveEvent(QMouseEvent* event) {
  if (!_last) return;
  const QPointF sp = _to_sand(event->position());
  const double x = std::clamp(sp.x(), 0.0, double(zen::W)), y = std::clamp(sp.y(), 0.0, double(zen::H));
  const double lx = _last->x(), ly = _last->y();
  if (std::hypot(x - lx, y - ly) < MIN_STEP) return;
  {
    QPainter p(&buf);
    p.setRenderHint(QPainter::Antialiasing);
    zen::paint_rake(p, lx, ly, x, y);
  }
  Json& stroke = garden["ops"][*_stroke];
  stroke.push_back(zen::round1(x));
  stroke.push_back(zen::round1(y));
  _last = QPointF(x, y);
  update(_dirty_rect(lx, ly, x, y, zen::TINES * zen::TINE_GAP));
}

void SandView::mouseReleaseEvent(QMouseEvent*) {
  end_stroke();
}

void SandView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const auto [s, ox, oy] = _frame();
  p.setClipRect(event->rect());
  p.translate(ox, oy);
  p.scale(s, s);
  p.drawPixmap(0, 0, buf);
  for (const Json& it : garden["items"]) zen::paint_item(p, it);
}

}  // namespace korvane
