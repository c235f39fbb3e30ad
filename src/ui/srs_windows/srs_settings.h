#pragma once

// "Réglages de la révision": the algorithm, the desired retention with a live example of the
// intervals, the maximum interval, the 19 FSRS weights, the learning steps, the daily intake,
// the variation of intervals, the leech threshold, the cap of returning cards and the colour of
// revealed cloze words. Nothing is written until the save button; the window can be built and
// driven without running it.

#include <QDate>
#include <QDialog>

#include "core/storage/fiche.h"
#include "ui/srs_windows/srs_host.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QVBoxLayout;

namespace korvane {

class Card;

class SrsSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  SrsSettingsDialog(SrsWindowsHost& host, QWidget* parent = nullptr);

  // The algorithm, retention, maximum interval, variation and the five learning settings, as
  // configuration keys.
  Json current_cfg() const;
  // Writes the scheduler settings the window shows into cfg, in the order a save stores them.
  void write_current(Json& cfg) const;
  void refresh();
  void toggle_adv();
  void show_cloze();
  void pick_cloze(const std::optional<QString>& col);
  void reset_weights();
  // Checks the weights, writes the thirteen keys, applies the cloze colour, saves and accepts;
  // a weights text that does not read keeps the window open with a warning and writes nothing.
  void do_save();

  QRadioButton *r_fsrs = nullptr, *r_sm2 = nullptr;
  QButtonGroup* grp = nullptr;
  Card *algo_card = nullptr, *fsrs_card = nullptr, *new_card = nullptr, *com = nullptr;
  QSlider* slider = nullptr;
  QLabel *ret_lbl = nullptr, *ret_help = nullptr, *example = nullptr;
  QSpinBox* max_spin = nullptr;
  QPushButton *adv_btn = nullptr, *reset = nullptr;
  QWidget* adv = nullptr;
  QPlainTextEdit* weights = nullptr;
  QSpinBox *new_day = nullptr, *again_min = nullptr, *hard_min = nullptr, *good_min = nullptr,
           *easy_max = nullptr;
  QCheckBox* fuzz = nullptr;
  QSpinBox *leech = nullptr, *spread = nullptr;
  QPushButton* cloze_btn = nullptr;
  QLabel* cloze_demo = nullptr;
  QMenu* cloze_menu = nullptr;
  QPushButton *cancel = nullptr, *save = nullptr;
  QScrollArea* scroll = nullptr;
  // The colour the window shows and would save; the one in force changes only on save.
  QString cloze_col;

 private:
  QSpinBox* spin_row(const QString& text, int lo, int hi, int value, const QString& suffix, int width = 150);

  SrsWindowsHost& host_;
  QVBoxLayout* nl_ = nullptr;
  QDate today_;
};

// Builds and runs the window; true when it was closed by a successful save.
bool srs_settings_dialog(SrsWindowsHost& host);

}  // namespace korvane
