#pragma once

// The "Mon chat" window of an adopted cat: the cat large and animated with its name, mood, growth,
// belly gauge, croquettes and feed button; the accessories its badges unlock; whether it shows in
// the sky and in the review window, and how large there; the friends window when friends can be
// offered. Every setting acts at once; "Fermer" only closes.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <vector>

#include "ui/pet/pet_host.h"
#include "ui/pet/pet_view.h"

namespace korvane {

inline constexpr int CARE_VIEW_SIZE = 260;
// The wild-cat check waits until the window is showing.
inline constexpr int SURPRISE_CHECK_MS = 300;
inline constexpr int MISSING_TOAST_MS = 3500;
inline constexpr int MIAM_TOAST_MS = 2500;

struct CareView {
  explicit CareView(PetHost& h) : host(h) {}

  PetHost& host;
  std::unique_ptr<QDialog> dialog;
  PetView* view = nullptr;
  QLabel* title = nullptr;
  QLabel* mood_lbl = nullptr;
  QLabel* stage_lbl = nullptr;
  QProgressBar* bar = nullptr;
  QLabel* croq_lbl = nullptr;
  QPushButton* feed_btn = nullptr;
  QLabel* rules = nullptr;
  std::vector<QLabel*> accessories;
  QCheckBox* show = nullptr;
  QCheckBox* study = nullptr;
  QComboBox* size_box = nullptr;
  QPushButton* friends_btn = nullptr;  // none while friends cannot be offered
  QPushButton* close_btn = nullptr;
  // Single shot, a child of the dialog: it dies with the window however early that closes.
  QTimer* surprise_timer = nullptr;

  // The header's texts, gauge and button, and the view's look, from the stored record.
  void refresh();
  void feed();
  void on_show(bool on);
  void open_friends();
  // What the surprise timer runs.
  void check_on_opening();
};

// Built unshown, refreshed, its surprise timer started; closing the dialog stops the cat.
std::unique_ptr<CareView> build_care(PetHost& host);
void care_dialog(PetHost& host);

}  // namespace korvane
