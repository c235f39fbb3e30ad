#include "ui/play/study_cat.h"

#include <QDate>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/play/pet.h"
#include "core/state/state.h"
#include "core/text/settings.h"
#include "core/text/values.h"

namespace korvane {

bool study_enabled(const AppState& state) {
  return pet::released(state) && pet::adopted(state) && settings::STUDY_CAT.read(state.config);
}

std::optional<Json> study_look(const AppState& state) {
  const std::optional<pet::PetLook> lk = pet::look(state, true);
  if (!lk) return std::nullopt;
  Json look = Json::object();
  look["name"] = lk->name;
  look["coat"] = lk->coat;
  look["stage"] = lk->stage;
  look["mood"] = "content";
  look["fur"] = lk->fur.name().toStdString();
  look["scale"] = lk->scale;
  return look;
}

double study_scale(const AppState& state, int win_h, int card_w) {
  const std::string size = settings::STUDY_CAT_SIZE.read(state.config);
  double k;
  if (size == "petit")
    k = 1.0;
  else if (size == "moyen")
    k = 1.5;
  else if (size == "grand")
    k = 2.0;
  else
    k = win_h < 600 ? 1.0 : win_h < 900 ? 1.5 : 2.0;
  if (card_w != 0) k = std::min(k, std::max(1.0, card_w * 0.4 / 150));
  return k;
}

void note_rating(AppState& state, const std::string& module) {
  Json& rec = text::record_in(state.config, "companion");
  const QDate day = QDate::fromString(QString::fromStdString(state.today()), Qt::ISODate);
  int year = 0;
  const int week = day.weekNumber(&year);
  const std::string key = std::to_string(year) + "-W" + std::to_string(week);
  if (rec.value("week", std::string()) != key || !rec.contains("mods") || !rec["mods"].is_object()) {
    rec["week"] = key;
    rec["mods"] = Json::object();
  }
  const std::string top = module.substr(0, module.find(" > "));
  Json& mods = rec["mods"];
  mods[top] = mods.value(top, 0) + 1;
}

StudyCat::StudyCat(const AppLink*, const Json& look, QWidget* parent) : QWidget(parent), look_(look) {
  setFixedSize(150, 140);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_TranslucentBackground);
  timer_ = new QTimer(this);
  timer_->setInterval(120);
  connect(timer_, &QTimer::timeout, this, [this] {
    ++frame_;
    update();
  });
}

bool StudyCat::set_scale(double value) {
  value = std::clamp(value, 0.8, 2.5);
  if (std::abs(value - k) < 0.01) return false;
  k = value;
  setFixedSize(int(150 * k), int(140 * k));
  update();
  return true;
}

void StudyCat::wake() {
  asleep = false;
  reaction.clear();
  update();
}

void StudyCat::react(const QString& kind) {
  static const QStringList KINDS = {"again", "hard", "good", "easy", "reveal"};
  if (KINDS.contains(kind)) reaction = kind;
  update();
}

void StudyCat::paintEvent(QPaintEvent*) {
  // A sitting cat reading: a plain silhouette until the companion's own drawing arrives.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = width(), h = height();
  const double bob = std::sin(frame_ * 0.15) * 2 * k;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(QString::fromStdString(look_.value("fur", std::string("#F59E0B")))));
  p.drawEllipse(QRectF(w * 0.30, h * 0.42 + bob, w * 0.42, h * 0.50));
  p.drawEllipse(QRectF(w * 0.34, h * 0.16 + bob, w * 0.34, h * 0.32));
  QPolygonF ear_l({QPointF(w * 0.36, h * 0.24 + bob), QPointF(w * 0.40, h * 0.06 + bob),
                   QPointF(w * 0.48, h * 0.18 + bob)});
  QPolygonF ear_r({QPointF(w * 0.66, h * 0.24 + bob), QPointF(w * 0.62, h * 0.06 + bob),
                   QPointF(w * 0.54, h * 0.18 + bob)});
  p.drawPolygon(ear_l);
  p.drawPolygon(ear_r);
  p.setBrush(QColor("#FFFFFF"));
  p.drawRoundedRect(QRectF(w * 0.18, h * 0.62, w * 0.40, h * 0.26), 4 * k, 4 * k);
}

void StudyCat::hideEvent(QHideEvent* event) {
  timer_->stop();
  QWidget::hideEvent(event);
}

void StudyCat::showEvent(QShowEvent* event) {
  timer_->start();
  QWidget::showEvent(event);
}

}  // namespace korvane
