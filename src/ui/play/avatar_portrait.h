#pragma once

// The round portrait of the student's character on the home page: the bust on a disc tinted with
// the accent colour, ringed in it, stepping through the poses every 3 s while visible. A left
// click emits `clicked`; the page opens the profile window from it.

#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

class AppState;
class Theme;

class AvatarPortrait : public QWidget {
  Q_OBJECT

 public:
  AvatarPortrait(AppState& state, const Theme& theme, int size = 64, QWidget* parent = nullptr);

  // Reads the record again and repaints; the pose counter stays.
  void refresh();
  // The pose shown now: "salut" first, then the look's other poses in their order.
  std::string current_pose() const;
  int pose_counter() const { return k_; }

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void next_pose();

  AppState& state_;
  const Theme& theme_;
  Json av_;
  // The look's poses in the portrait's order, read with the record: a repaint under a moving
  // background only looks the pose up.
  std::vector<std::string> order_;
  int k_ = 0;
  QTimer* poses_ = nullptr;
  // The portrait drawn in each pose, and the colour, size and ratio they were drawn for: the
  // character's whole pictures are not kept for it.
  std::map<std::string, QPixmap> pictures_;
  QString pictures_for_;
};

}  // namespace korvane
