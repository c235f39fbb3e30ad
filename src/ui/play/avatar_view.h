#pragma once

// The whole profile character on a rounded card, holding each of its poses and cross-fading into
// the next, with the student's cat small in the lower right corner when there is one. The profile
// window shows it as its live preview and stops `timer` when it closes.

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "core/play/pet.h"
#include "core/storage/fiche.h"

namespace korvane {

class AvatarView : public QWidget {
  Q_OBJECT

 public:
  static constexpr double HOLD = 2.6;   // seconds a pose shows alone
  static constexpr double FADE = 0.35;  // seconds of the cross-fade into the next pose
  static constexpr double TICK = 0.04;  // seconds counted per timer tick

  explicit AvatarView(const Json& av, std::optional<pet::PetLook> pet_look = std::nullopt, int w = 250,
                      int h = 300, const QString& bg = QStringLiteral("#DCEBF7"), QWidget* parent = nullptr);

  // Shows a copy of av from its first pose at full opacity.
  void set_record(const nlohmann::json& av);

  // Ticks every 40 ms from construction on; the owner stops it.
  QTimer* timer = nullptr;

  // The cycle's position, for whoever needs to know what is shown.
  int pose_index() const { return k_; }
  double pose_clock() const { return clock_; }
  // The fraction of the next pose faded in: 0 while a pose is held.
  double fade() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void step();

  Json av_;
  std::optional<pet::PetLook> pet_look_;
  QColor bg_;
  double t_ = 0.0;
  int k_ = 0;
  double clock_ = 0.0;
};

}  // namespace korvane
