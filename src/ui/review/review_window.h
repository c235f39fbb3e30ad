#pragma once

#include <QDialog>
#include <QPointer>
#include <QSpacerItem>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/review/session.h"
#include "core/storage/fiche.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace korvane {

class CardView;
class DraftEdit;
class ReviewHost;
class StudyCompanion;

// The common frame of the two review windows (free browsing and the spaced-repetition session):
// key hints, counter and progress, the card, the draft answer box, the header toggles (star,
// draft, translation), full screen and the compact form of image plates, the keyboard, and
// editing, deleting and starring the card on screen. A modal child of the main window.
class ReviewWindow : public QDialog {
  Q_OBJECT
 public:
  static const QStringList COUNTER_PREFIXES;
  static const QString TRAD_TEXT;

  ReviewWindow(ReviewHost& app, const QString& title, const QString& accent);
  ~ReviewWindow() override;

  // Binds a configured key ("<space>", "<Control-n>", "1"); a single digit goes to the key handler.
  void shortcut(const Json& tk_seq, std::function<void()> fn);
  QPushButton* button(const QString& text, const QString& color, std::function<void()> fn, int height = 46);
  void toggle_fullscreen();
  virtual FicheRef current_fiche() const;

  virtual void reveal_answer();
  void toggle_draft();

  void toggle_fullscreen_label();
  void go_home();

  void toggle_trad_mode();
  void toggle_translate();
  // The cards the student meets next, the shown card first, at most n.
  virtual FicheList upcoming(int n) const;

  // Editing, deleting, starring.
  void edit_current();
  QPushButton* delete_button(int height = 46);
  void delete_current();
  virtual void after_edit(const FicheRef& fiche);
  virtual void after_delete(const FicheRef& fiche);
  void live_counts();
  FicheIds alive_ids() const;
  void toggle_favorite();
  void sync_favorite();

  ReviewHost& app;
  QString accent;
  // The module the window was opened on, or the starred pseudo-module.
  std::string module;
  QLabel* hint = nullptr;
  QPushButton* fav_btn = nullptr;
  QPushButton* draft_btn = nullptr;
  QPushButton* trad_btn = nullptr;
  QPushButton* en_btn = nullptr;
  QLabel* counter = nullptr;
  QPushButton* extra_btn = nullptr;
  QProgressBar* progress = nullptr;
  CardView* card = nullptr;
  DraftEdit* draft = nullptr;
  // The study cat beside the card (a child widget of the window), or none.
  StudyCompanion* study_cat = nullptr;
  QVBoxLayout* bottom = nullptr;
  QPushButton* fs_btn = nullptr;
  QPushButton* home_btn = nullptr;
  // The floating companion placed in the window, or none.
  QPointer<QWidget> chibi;

  // Hands the window the host it was built on, to keep for as long as the window lives.
  void keep_host(std::unique_ptr<ReviewHost> host);

  // What the window shows of its own state: the digits the key handler answers, in the order they
  // were first bound; whether it stands in the compact form of image plates; whether a translation
  // it asked for is still on its way.
  QStringList digit_keys() const;
  bool compact() const { return _compact; }
  bool translating() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

  const Json& cfg() const;
  bool trad_on() const;
  // Keeps the full-screen button in the top right corner, above the rest, after the header changed.
  void place_fs_btn();

 private:
  // Frame.
  void _size_to_screen(int w = 960, int h = 860);
  // Keys and draft box.
  void _study_all_key();
  bool _draft_allowed() const;
  void _draft_new_card();
  void _draft_reveal();
  // Compact form, floating buttons, study cat.
  void _sync_compact();
  // Seats the study cat where it covers nothing the student reads or uses, or hides it.
  void _place_cat();
  void _cat_new_card();
  // The empty height kept at the end of the page for the cat.
  int _cat_room() const;
  // Away for this card: an occlusion card, or the cat switched off.
  bool _cat_off = false;
  // Translation.
  void _trad_sync();
  void _en_sync();
  void _trad_done(bool ok, const QString& msg, const FicheIds& got);
  void _trad_fetch(const FicheRef& fiche);
  void _trad_prefetch();
  std::vector<std::pair<QString, std::function<void()>>> _digit_keys;
  QPointer<QTimer> _trad_timer;
  // Room kept at the right of the header row for the buttons floating over its corner.
  QSpacerItem* _corner_room = nullptr;
  bool _compact = false;
  QPointer<QTimer> _trad_timer2;

  std::unique_ptr<ReviewHost> own_host_;
};

}  // namespace korvane
