/*
 * Builds the dialog in which cards are reviewed and ties together what surrounds the card. The
 * card view's card_changed signal drives most of it: its handlers reset the draft box, sync the
 * translation buttons, move the study cat and switch the compact form, in the order they are
 * connected. Key presses try the bound digits first, then Escape, then the dialog's own handling.
 * Translation runs in batches whose callback refreshes the card and may start the next batch.
 * Editing, deleting and starring act on current_fiche(), which is null in this class, and do
 * nothing without a card.
 */
#include "ui/review/review_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/config/settings.h"
#include "core/review/keys.h"
#include "core/review/plates.h"
#include "core/state/state.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/storage/values.h"
#include "core/text/summaries.h"
#include "ui/kit/anim.h"
#include "ui/kit/clear_place.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/review/cardview.h"
#include "ui/review/draft_edit.h"
#include "ui/review/review_host.h"
#include "ui/review/review_keys.h"

namespace korvane {
namespace {

// The first n code points of a text: card titles are cut as the student counts letters, an emoji
// being one.
QString cut_title(const QString& title, int n) {
  // Counted in UCS-4, a character outside the basic plane is one point and not two QChars, so the
  // cut can't split a surrogate pair. The ellipsis comes on top of n: with n = 120, a title of 121
  // points gives 120 points and the "…".
  const QList<uint> points = title.toUcs4();
  if (points.size() <= n) return title;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), n) + QStringLiteral("…");
}

}  // namespace

const QStringList ReviewWindow::COUNTER_PREFIXES = {QStringLiteral("📊 Progression de la session\u00a0: ")};
const QString ReviewWindow::TRAD_TEXT = QStringLiteral("🌐  Traduire");

// Builds the rows from top to bottom, then the two buttons that float outside the layout. Sizing
// comes last because the resize handler places those buttons and the cat, and reads the header's
// spacer and the card's geometry, so all of them must exist by then.
ReviewWindow::ReviewWindow(ReviewHost& host, const QString& title, const QString& accent_color)
    : QDialog(host.main_window()), app(host), accent(accent_color) {
  setWindowTitle(title);
  setModal(true);
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setWindowFlag(Qt::WindowMinimizeButtonHint);

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(16, 12, 16, 14);
  lay->setSpacing(4);

  hint = label(QString(), {.size = 11, .color = app.color("fg_muted")});
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  // The right margin holds the hint away from the floating buttons in the top corner; the equal
  // left one keeps it centred in the window.
  hint->setContentsMargins(200, 0, 200, 0);
  lay->addWidget(hint);

  auto* head = new QHBoxLayout();
  fav_btn = ghost_button(QStringLiteral("☆  Favori"),
                         {.on_click = [this] { toggle_favorite(); }, .height = 28, .size = 12});
  // Without NoFocus a click would leave the keyboard on the button, and the next Space would press
  // it again instead of reaching the window. The other buttons here follow the same rule.
  fav_btn->setFocusPolicy(Qt::NoFocus);
  fav_btn->setToolTip(QStringLiteral("Ajouter / retirer des favoris (touche F)"));
  head->addWidget(fav_btn);
  draft_btn = ghost_button(QStringLiteral("✏️  Brouillon"),
                           {.on_click = [this] { toggle_draft(); }, .height = 28, .size = 12});
  draft_btn->setFocusPolicy(Qt::NoFocus);
  draft_btn->setCheckable(true);
  draft_btn->setToolTip(QStringLiteral("Afficher / masquer la case « Ma réponse » (brouillon)"));
  head->addWidget(draft_btn);
  trad_btn = ghost_button(TRAD_TEXT, {.on_click = [this] { toggle_translate(); }, .height = 28, .size = 12});
  trad_btn->setFocusPolicy(Qt::NoFocus);
  trad_btn->setCheckable(true);
  trad_btn->setToolTip(
      QStringLiteral("Fiche en anglais\u00a0: afficher la traduction française sous le texte (Gemini). Reste "
                     "activé d'une fiche à l'autre."));
  trad_btn->hide();
  head->addWidget(trad_btn);
  en_btn = ghost_button(QStringLiteral("EN"),
                        {.on_click = [this] { toggle_trad_mode(); }, .height = 28, .size = 11});
  en_btn->setFocusPolicy(Qt::NoFocus);
  en_btn->hide();
  head->addWidget(en_btn);
  head->addStretch(1);
  counter = label(QString(), {.size = 15, .weight = "bold", .color = accent});
  head->addWidget(counter);
  extra_btn = ghost_button(QString(), {.height = 28});
  // At least its text's height within the frame's padding, or a low window cuts its accents.
  extra_btn->ensurePolished();
  extra_btn->setMinimumHeight(std::max(28, extra_btn->sizeHint().height()));
  extra_btn->hide();
  head->addWidget(extra_btn);
  head->addStretch(1);
  // Starts with no width; place_fs_btn() widens it when the extra button would run under the
  // floating ones.
  _corner_room = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  head->addSpacerItem(_corner_room);
  lay->addLayout(head);

  progress = new QProgressBar();
  progress->setTextVisible(false);
  progress->setFixedHeight(8);
  progress->setRange(0, 1000);
  progress->setStyleSheet("QProgressBar { background: " + app.color("border") +
                          "; border: none; border-radius: 4px; }QProgressBar::chunk { background: " + accent +
                          "; border-radius: 4px; }");
  auto* bar_row = new QHBoxLayout();
  bar_row->setContentsMargins(24, 2, 24, 6);
  bar_row->addWidget(progress);
  lay->addLayout(bar_row);

  card = new CardView(app, accent);
  connect(card, &CardView::toggle_fullscreen, this, [this] { toggle_fullscreen(); });
  lay->addWidget(card, 1);

  draft = new DraftEdit();
  draft->setFont(korvane::font(13));
  draft->setFixedHeight(84);
  draft->setPlaceholderText(
      QStringLiteral("✏️  Ma réponse (brouillon\u00a0: effacé à la carte suivante)   ·   "
                     "Ctrl+Entrée\u00a0: afficher "
                     "la réponse   ·   "
                     "Échap\u00a0: quitter la case"));
  draft->setStyleSheet("QPlainTextEdit { background: " + app.color("bg_panel") +
                       "; color: " + app.color("fg_text") + "; border: 1px dashed " + accent +
                       "; border-radius: 10px; padding: 6px 10px; }");
  // Only a click (or a card change after typing) puts the keyboard in the box: as the first
  // focusable child it would otherwise take it when the window opens, and the answer key and the
  // grade keys would type into it.
  draft->setFocusPolicy(Qt::ClickFocus);
  connect(draft, &DraftEdit::reveal_requested, this, [this] { _draft_reveal(); });
  lay->addSpacing(6);
  lay->addWidget(draft);

  connect(card, &CardView::card_changed, this, [this] { _draft_new_card(); });
  connect(card, &CardView::card_changed, this, [this] { _trad_sync(); });

  AppState& state = app.state();
  // Null when no cat is studying, so each use of study_cat outside this block has to check it.
  study_cat = app.services.study_cat(app, this);
  if (study_cat) {
    card->bottom_pad = _cat_room();
    card->keep_still = {QPointer<QWidget>(study_cat->widget())};
    // The answer shown, the grade row come, the draft box moved or the page scrolled: the cat
    // looks again for a place clear of what the student reads and uses.
    auto* watch = new LayoutWatch(
        this, [this] { _place_cat(); }, this);
    // Placing the cat moves the cat itself; if the watch counted that move, each placing would
    // call for another.
    watch->ignore(study_cat->widget());
    connect(card, &CardView::card_changed, this, [this] { _cat_new_card(); });
    connect(card, &CardView::face_changed, this, [this](bool answer) {
      if (answer) study_cat->react(study::Cue::reveal);
    });
  }

  // A missing setting counts as wanted; any value the student stored counts by its truth.
  draft_btn->setChecked(settings::REVIEW_DRAFT.read(state.config));

  // Empty at this point. _sync_compact() walks whatever buttons and nested rows have been put in
  // it.
  bottom = new QVBoxLayout();
  bottom->setContentsMargins(0, 8, 0, 0);
  lay->addLayout(bottom);

  fs_btn =
      ghost_button(QStringLiteral("⛶  Plein écran (F11)"),
                   {.on_click = [this] { toggle_fullscreen(); }, .height = 30, .size = 12, .parent = this});
  fs_btn->setFocusPolicy(Qt::NoFocus);

  home_btn = new QPushButton(QStringLiteral("🏠"), this);
  home_btn->setFixedSize(34, 30);
  home_btn->setCursor(Qt::PointingHandCursor);
  home_btn->setFocusPolicy(Qt::NoFocus);
  home_btn->setToolTip(QStringLiteral("Accueil (la séance s'arrête ici ; vos réponses sont gardées)"));
  const QColor fg(app.color("fg_text"));
  // The hover tint is the theme's text colour at an alpha of 30 out of 255, about 12%, so it shows
  // on light and dark backgrounds alike.
  home_btn->setStyleSheet(QString("QPushButton { border: none; border-radius: 15px; background: transparent; "
                                  "font-size: 16px; }QPushButton:hover { background: rgba(%1, %2, %3, 30); }")
                              .arg(fg.red())
                              .arg(fg.green())
                              .arg(fg.blue()));
  connect(home_btn, &QPushButton::clicked, this, [this] { go_home(); });

  auto fixed_key = [this](const char* seq, std::function<void()> fn) {
    auto* sc = new QShortcut(QKeySequence(QString::fromLatin1(seq)), this);
    sc->setContext(Qt::WindowShortcut);
    connect(sc, &QShortcut::activated, this, std::move(fn));
  };
  fixed_key("F11", [this] { toggle_fullscreen(); });
  fixed_key("F", [this] { toggle_favorite(); });
  fixed_key("V", [this] { _study_all_key(); });
  _compact = false;
  connect(card, &CardView::card_changed, this, [this] { _sync_compact(); });
  fixed_key("Delete", [this] { delete_current(); });

  _size_to_screen();
}

// C++ destroys the members before the QDialog base deletes its child widgets, so a kept host would
// die while the card view built on it still lives. Only direct children are listed, since deleting
// each one takes its own children along; a recursive list would delete those twice.
ReviewWindow::~ReviewWindow() {
  // The widgets built over the host go before a host the window keeps.
  if (own_host_) qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// Takes ownership and nothing more: `app` stays bound to the host given to the constructor, so the
// host passed here should be that same one.
void ReviewWindow::keep_host(std::unique_ptr<ReviewHost> host) {
  own_host_ = std::move(host);
}

const Json& ReviewWindow::cfg() const {
  return app.state().config;
}

bool ReviewWindow::trad_on() const {
  return settings::TRADUIRE.read(cfg());
}

// ----------------------------------------------------------------------------------------------
// Frame

void ReviewWindow::_size_to_screen(int w, int h) {
  // The main window's screen is used, or the primary one without it; with no screen at all the
  // size is left alone. On an available area of 1366 by 728, the window gets at most 1326 by 668.
  QWidget* main = app.main_window();
  QScreen* scr = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
  if (!scr) return;
  const QRect area = scr->availableGeometry();
  w = std::min(w, area.width() - 40);
  h = std::min(h, area.height() - 60);
  resize(w, h);
  QRect frame = frameGeometry();
  frame.moveCenter(main ? main->frameGeometry().center() : area.center());
  // Centred on the main window, then pushed back inside the screen, with 30 pixels spared at the
  // bottom. The outer max() wins when the frame is larger than the area, so the top left corner
  // stays reachable.
  const int x = std::max(area.left(), std::min(frame.left(), area.right() - frame.width()));
  const int y = std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() - 30));
  move(x, y);
}

// Binds a key to an action. A single digit goes to _digit_keys, where keyPressEvent() matches the
// physical key, because a QShortcut on "1" follows the typed symbol and would need Shift on a
// French layout. Binding a digit again replaces its action. Any other key gets a new QShortcut on
// each call, so bind it once: Qt reports two equal shortcuts as ambiguous rather than activated.
void ReviewWindow::shortcut(const Json& tk_seq, std::function<void()> fn) {
  const QString key = tk_to_qt_key(tk_seq);
  if (key.isEmpty()) return;
  if (key.size() == 1 && key[0].isDigit()) {
    for (auto& entry : _digit_keys)
      if (entry.first == key) {
        entry.second = std::move(fn);
        return;
      }
    _digit_keys.emplace_back(key, std::move(fn));
    return;
  }
  auto* sc = new QShortcut(QKeySequence(key), this);
  sc->setContext(Qt::WindowShortcut);
  connect(sc, &QShortcut::activated, this, std::move(fn));
}

QStringList ReviewWindow::digit_keys() const {
  QStringList out;
  for (const auto& entry : _digit_keys) out << entry.first;
  return out;
}

bool ReviewWindow::translating() const {
  // Either poll timer counts, the one of the current card's batch or the one of the cards ahead.
  return (_trad_timer && _trad_timer->isActive()) || (_trad_timer2 && _trad_timer2->isActive());
}

QPushButton* ReviewWindow::button(const QString& text, const QString& color, std::function<void()> fn,
                                  int height) {
  QPushButton* b =
      color_button(text, color, {.on_click = std::move(fn), .height = height, .radius = 10, .size = 13});
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

void ReviewWindow::toggle_fullscreen() {
  if (isFullScreen())
    showNormal();
  else
    showFullScreen();
  // The label goes first because its two texts differ in width, and place_fs_btn() measures the
  // button to align it on the right edge.
  toggle_fullscreen_label();
  place_fs_btn();
}

// No card at this level. Callers must accept null, and the actions on the current card return
// early on it.
FicheRef ReviewWindow::current_fiche() const {
  return nullptr;
}

// ----------------------------------------------------------------------------------------------
// Keys and the draft box

void ReviewWindow::keyPressEvent(QKeyEvent* event) {
  // The keypad flag is dropped so that keypad digits pass the test below, and Shift is let through
  // because some layouts need it to type a digit. With Ctrl or Alt held, the key goes on to the
  // dialog. is_digit_key() still receives the untouched event, since it reads the keypad flag
  // itself.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (!_digit_keys.empty() && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
    for (const auto& [digit, action] : _digit_keys) {
      if (is_digit_key(*event, digit.toInt())) {
        // A copy: the action may rebind keys or close the window.
        auto run = action;
        event->accept();
        run();
        // Leaves the loop at once: the action may have changed _digit_keys, and going on would use
        // dead iterators.
        return;
      }
    }
  }
  if (event->key() == Qt::Key_Escape) {
    // Escape leaves full screen and never closes a review window.
    if (isFullScreen()) toggle_fullscreen();
    // Accepted even when the window is not full screen, because QDialog's own handler would take
    // Escape as a reject and close it.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ReviewWindow::_study_all_key() {
  const FicheRef f = card->fiche;
  // Only image occlusion cards have this mode, and a V meant for the draft box must not switch it.
  if (f && text::card_type(*f) == "image_occlusion" && !draft->hasFocus()) card->toggle_study_all();
}

// The box shows when the student wants it and the card is not a "qcm". With no card, the button
// alone decides.
bool ReviewWindow::_draft_allowed() const {
  const FicheRef f = current_fiche();
  return draft_btn->isChecked() && !(f && text::card_type(*f) == "qcm");
}

void ReviewWindow::_draft_new_card() {
  // Read before the next two lines, which would erase the evidence: clear() empties the text and
  // hiding the box takes its focus away.
  const bool used = !draft->toPlainText().trimmed().isEmpty() || draft->hasFocus();
  draft->clear();
  draft->setVisible(_draft_allowed());
  // A student who was using the box keeps the keyboard in it for the next card. isHidden() tells
  // whether the box itself was hidden, even if the window is not on screen yet, where isVisible()
  // would be false.
  if (used && !draft->isHidden()) draft->setFocus();
}

void ReviewWindow::_draft_reveal() {
  draft->leave();
  reveal_answer();
}

void ReviewWindow::reveal_answer() {
  card->reveal();
}

void ReviewWindow::toggle_draft() {
  // The button is checkable, so by the time its click is handled isChecked() already gives the new
  // state.
  const bool on = draft_btn->isChecked();
  settings::REVIEW_DRAFT.write(app.state().config, on);
  app.state().save_config(this);
  draft->setVisible(_draft_allowed());
  if (!on) {
    draft->clear();
    draft->leave();
  }
}

// ----------------------------------------------------------------------------------------------
// Compact form, floating buttons, study cat

void ReviewWindow::_sync_compact() {
  const FicheRef f = card->fiche;
  const bool occ = f && (text::card_type(*f) == "image_occlusion" || atlas_card(f.get()));
  // The compact form gives the picture the height of the hint line and of a slimmer frame; the top
  // bar keeps its labels, which take width the bar has to spare, and says what each button does.
  counter->setToolTip(occ ? hint->text() : QString());
  // The tooltip above follows each card; the work below is needed only when the form really
  // changes.
  if (occ == _compact) return;
  _compact = occ;
  hint->setVisible(!occ);
  progress->setFixedHeight(occ ? 4 : 8);

  // Visits the nested rows with an explicit stack, including the layouts of container widgets.
  // Buttons are resized and not searched further.
  std::vector<QLayout*> stack{bottom};
  while (!stack.empty()) {
    QLayout* layout = stack.back();
    stack.pop_back();
    for (int i = 0; i < layout->count(); ++i) {
      QLayoutItem* item = layout->itemAt(i);
      if (QLayout* inner = item->layout()) stack.push_back(inner);
      QWidget* w = item->widget();
      if (auto* b = qobject_cast<QPushButton*>(w)) {
        // The first visit stores the button's full height in a property, so that later switches
        // always start from it and never shrink an already shrunk value. A height of 46 gives
        // int(35.88) = 35, while 40 gives 31 and is held at 32.
        QVariant h0 = b->property("_h0");
        if (!h0.isValid()) {
          h0 = b->minimumHeight();
          b->setProperty("_h0", h0);
        }
        // Never below what the button's own text needs, or a compact row cuts its accents.
        b->setMinimumHeight(occ ? std::max({32, int(h0.toInt() * 0.78), b->minimumSizeHint().height()})
                                : h0.toInt());
      } else if (w && w->layout()) {
        stack.push_back(w->layout());
      }
    }
  }
  place_fs_btn();
}

void ReviewWindow::toggle_fullscreen_label() {
  const bool full = isFullScreen();
  fs_btn->setText(full ? QStringLiteral("🗗  Quitter le plein écran (Échap)")
                       : QStringLiteral("⛶  Plein écran (F11)"));
}

void ReviewWindow::place_fs_btn() {
  // Measured first, since the position is worked out from the right edge and the label may have
  // changed.
  fs_btn->adjustSize();
  fs_btn->move(width() - fs_btn->width() - 18, 10);
  fs_btn->raise();
  if (home_btn) {
    // Centres the home button on the other one. floor() also rounds down when the home button is
    // the taller: heights 27 and 30 give -1.5, hence -2, where a plain int() would give -1.
    const int dy = int(std::floor((fs_btn->height() - home_btn->height()) / 2.0));
    home_btn->move(fs_btn->x() - home_btn->width() - 8, fs_btn->y() + dy);
    home_btn->raise();
  }
  // Only the extra header button, at the row's far end, would reach under the corner's buttons.
  const int left_edge = home_btn ? home_btn->x() : fs_btn->x();
  // Covers the strip from 8 pixels left of the floating buttons to the right edge of the content.
  // With a width of 1000, a right margin of 16 and the buttons starting at 700, that is 1000 - 16
  // - 700 + 8 = 292. isVisibleTo() gives the right answer before the window is shown.
  const int room =
      extra_btn->isVisibleTo(this) ? width() - layout()->contentsMargins().right() - left_edge + 8 : 0;
  if (_corner_room->sizeHint().width() != room) {
    _corner_room->changeSize(room, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A layout does not notice changeSize() on a spacer it already holds; it has to be
    // invalidated. Doing so only on a real change spares a new layout on each resize.
    layout()->invalidate();
  }
}

void ReviewWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // Maximising over a full-screen main window becomes full screen here too. The switch waits for
  // the event loop so that the window state is not changed from inside its own change event.
  QWidget* main = app.main_window();
  // A maximise can report its state change more than once: only the first queued switch acts.
  if (isMaximized() && !isFullScreen() && main && main->isFullScreen())
    QTimer::singleShot(0, this, [this] {
      if (!isFullScreen()) toggle_fullscreen();
    });
}

void ReviewWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  place_fs_btn();
  _place_cat();
}

void ReviewWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Put off until the pending layout work is done, since the cat's place is computed from the
  // card's geometry.
  QTimer::singleShot(0, this, [this] { _place_cat(); });
}

void ReviewWindow::go_home() {
  // Asked while this window (and the host it may keep) still lives; the host brings the home page
  // once the window has gone.
  app.show_home();
  close();
}

int ReviewWindow::_cat_room() const {
  // The end of the page scrolls clear of the cat seated in the card's corner.
  return study_cat ? study_cat->widget()->height() + 4 : 0;
}

void ReviewWindow::_place_cat() {
  if (!study_cat) return;
  const QRect g = card->geometry();
  QWidget* cat = study_cat->widget();
  // Fitting comes before any placing because it can change the cat's size. The card is then
  // redrawn with a bottom pad that matches the new height.
  if (study_cat->fit(height(), g.width())) {
    card->bottom_pad = _cat_room();
    if (card->fiche) card->refresh();
  }
  if (_cat_off || !settings::STUDY_CAT.read(cfg())) {
    cat->hide();
    return;
  }
  // Seated in the card's lower right corner when that is clear; else in the nearest clear place
  // of the card; with none, out of sight until the card leaves it room.
  const QPoint home(g.right() - cat->width() - 16, g.bottom() - cat->height() + 1);
  // The allowed positions of the cat's top left corner, not the area it covers: a card 800 wide
  // and a cat 100 wide leave 701 columns. A cat larger than the card leaves no position.
  const QRect span(g.topLeft(), QSize(g.width() - cat->width() + 1, g.height() - cat->height() + 1));
  // The cat and the floating companion are left out, or the cat would find its own place taken.
  const QRegion work = work_region(this, {cat, chibi.data()});
  const QRegion shape(cat->rect());
  // Home is tried first, so a cat pushed aside goes back once the corner clears. Failing that, a
  // visible cat stays put while its spot is clear, which keeps it from jumping about as the page
  // scrolls.
  std::optional<QPoint> at;
  if (!work.intersects(shape.translated(home)))
    at = home;
  else if (cat->isVisible() && span.contains(cat->pos()) && !work.intersects(shape.translated(cat->pos())))
    at = cat->pos();
  else
    at = free_place(work, shape, home, span);
  if (!at) {
    cat->hide();
    return;
  }
  cat->move(*at);
  cat->show();
  cat->raise();
}

void ReviewWindow::_cat_new_card() {
  if (!study_cat) return;
  const FicheRef f = card->fiche;
  // Decided once for the card: no cat on an image occlusion card. _place_cat() also reads the
  // setting itself, so switching it off takes effect at the next placing, while switching it on
  // waits for the next card.
  _cat_off = (f && text::card_type(*f) == "image_occlusion") || !settings::STUDY_CAT.read(cfg());
  study_cat->wake();
  _place_cat();
}

// ----------------------------------------------------------------------------------------------
// Translation

void ReviewWindow::_trad_sync() {
  const FicheRef f = card->fiche;
  // The button is offered when a translation is already there or the text looks English; on other
  // cards it hides and shows unchecked, though the setting stays as it was.
  const bool show = f && (app.services.translation.cached(*f) || app.services.translation.looks_english(*f));
  trad_btn->setVisible(show);
  const bool on = trad_on();
  trad_btn->setChecked(on && show);
  const bool busy = show && on && app.services.translation.needs(f.get());
  trad_btn->setText(busy ? QStringLiteral("🌐  Traduction…") : TRAD_TEXT);
  // The card on screen comes first. When it needs nothing, or a running batch already holds it,
  // the cards ahead are considered instead.
  if (busy && !app.services.translation.inflight(f.get()))
    _trad_fetch(f);
  else if (on)
    _trad_prefetch();
  _en_sync();
}

// Depends on the translate button's checked state, so it must run after that has been set. The
// label names what a click will bring, not the current mode.
void ReviewWindow::_en_sync() {
  const FicheRef f = card->fiche;
  const bool shown = f && trad_btn->isChecked() && app.services.translation.cached(*f);
  const bool both = settings::TRAD_MODE.read(cfg()) == "both";
  en_btn->setText(both ? QStringLiteral("FR seul") : QStringLiteral("EN"));
  en_btn->setToolTip(both ? QStringLiteral("Revenir au français seul")
                          : QStringLiteral("Afficher aussi le texte d'origine (anglais)"));
  en_btn->setVisible(shown);
}

void ReviewWindow::toggle_translate() {
  const bool on = trad_btn->isChecked();
  settings::TRADUIRE.write(app.state().config, on);
  app.state().save_config(this);
  const FicheRef f = card->fiche;
  // A fetch leaves the card as it is until _trad_done() refreshes it; in the other cases the card
  // is redrawn at once with or without its translation.
  if (on && f && app.services.translation.needs(f.get()))
    _trad_fetch(f);
  else
    card->refresh();
  _en_sync();
  // Only a message: the setting stays on for the cards that follow.
  if (on && f && !app.services.translation.looks_english(*f) && !app.services.translation.cached(*f))
    warn(this, QStringLiteral("Traduire"), QStringLiteral("Cette fiche semble déjà en français."));
}

void ReviewWindow::toggle_trad_mode() {
  const bool both = settings::TRAD_MODE.read(cfg()) == "both";
  settings::TRAD_MODE.write(app.state().config, both ? "fr" : "both");
  app.state().save_config(this);
  card->refresh();
  _en_sync();
}

void ReviewWindow::_trad_fetch(const FicheRef& fiche) {
  // Once the student has switched translation off, no card text leaves the computer any more,
  // not even from the end of a batch started before.
  if (!trad_on()) return;
  trad_btn->setText(QStringLiteral("🌐  Traduction…"));
  QTimer* timer = app.services.translation.translate_many(
      app.state(), this, upcoming(app.services.translation.live_batch),
      [this](bool ok, const QString& msg, const FicheIds& got) { _trad_done(ok, msg, got); }, false);
  // Null means that no batch started. The label goes back only if the card is neither in a running
  // batch nor already translated.
  if (timer) {
    _trad_timer = timer;
  } else if (!app.services.translation.inflight(fiche.get()) && !app.services.translation.cached(*fiche)) {
    trad_btn->setText(TRAD_TEXT);
  }
}

void ReviewWindow::_trad_prefetch() {
  if (!trad_on()) return;
  const FicheList next = upcoming(8);
  bool wanted = false;
  // Starts at 1 because the current card heads the list and is _trad_fetch()'s business. One card
  // that needs translating and is in no batch is enough. The base upcoming() gives at most one
  // card, so nothing is fetched ahead with it.
  for (size_t i = 1; i < next.size() && !wanted; ++i)
    wanted =
        app.services.translation.needs(next[i].get()) && !app.services.translation.inflight(next[i].get());
  if (!wanted) return;
  QTimer* timer = app.services.translation.translate_many(
      app.state(), this, upcoming(app.services.translation.live_batch),
      [this](bool ok, const QString& msg, const FicheIds& got) { _trad_done(ok, msg, got); }, true);
  if (timer) _trad_timer2 = timer;
}

void ReviewWindow::_trad_done(bool ok, const QString& msg, const FicheIds& got) {
  // A batch can end after the window was closed; its result then changes nothing here.
  if (!isVisible()) return;
  const FicheRef cur = card->fiche;
  if (ok) {
    if (cur && got.count(cur.get())) card->refresh();
    const bool waiting =
        cur && app.services.translation.needs(cur.get()) && app.services.translation.inflight(cur.get());
    if (!waiting) trad_btn->setText(TRAD_TEXT);
    _en_sync();
    // Each finished batch starts the next: the current card if it still needs one, otherwise the
    // cards ahead. Both paths check trad_on(), so switching translation off ends the chain.
    if (cur && app.services.translation.needs(cur.get()) && !app.services.translation.inflight(cur.get()))
      _trad_fetch(cur);
    else
      _trad_prefetch();
    return;
  }
  // A failure matters only if the current card is left without a translation and no other batch is
  // bringing it. A failed fetch ahead therefore passes unnoticed while the card on screen is
  // served.
  if (!cur || app.services.translation.cached(*cur) || app.services.translation.inflight(cur.get())) return;
  trad_btn->setText(TRAD_TEXT);
  trad_btn->setChecked(false);
  // Switched off and saved before the message, so that the next card does not run into the same
  // failure.
  settings::TRADUIRE.write(app.state().config, false);
  app.state().save_config(this);
  if (!msg.isEmpty()) warn(this, QStringLiteral("Traduire"), "La traduction n'a pas abouti\u00a0:\n\n" + msg);
}

// Ignores the count asked for and gives the current card alone, or an empty list.
FicheList ReviewWindow::upcoming(int) const {
  const FicheRef f = current_fiche();
  return f ? FicheList{f} : FicheList{};
}

// ----------------------------------------------------------------------------------------------
// Editing, deleting, starring

void ReviewWindow::edit_current() {
  const FicheRef f = current_fiche();
  if (!f) return;
  if (app.edit_fiche(f, this, module)) after_edit(f);
}

QPushButton* ReviewWindow::delete_button(int height) {
  QPushButton* b = button(
      QStringLiteral("🗑"), RED, [this] { delete_current(); }, height);
  b->setFixedWidth(56);
  b->setToolTip(QStringLiteral("Supprimer cette fiche (touche Suppr)"));
  return b;
}

void ReviewWindow::delete_current() {
  const FicheRef f = current_fiche();
  if (!f) return;
  // Pack cards are read-only: they are turned away before the student is asked to confirm.
  if (text::switch_by_truth(*f, card::PACK.key)) {
    app.pack_readonly(this);
    return;
  }
  const QString title = cut_title(summaries::fiche_title(*f), 120);
  if (!confirm(
          this, QStringLiteral("Supprimer la fiche"),
          QStringLiteral("Supprimer définitivement cette fiche\u00a0?\n\n« ") + title + QStringLiteral(" »")))
    return;
  AppState& state = app.state();
  // Looked up in the data and not taken from `module`, which may be the favourites or a parent
  // whose cards sit in its sub-modules.
  const std::optional<std::string> holder = state.module_of(f);
  if (!holder) return;
  // Compared by address, so another card with the same content is kept.
  if (FicheListRef list = state.data.get(*holder))
    std::erase_if(*list, [&](const FicheRef& x) { return x.get() == f.get(); });
  state.save_data(this);
  after_delete(f);
  // after_delete() may have ended the session and closed the window, hence the test before the
  // toast.
  if (isVisible()) toast(this, QStringLiteral("🗑  Fiche supprimée"));
}

void ReviewWindow::after_edit(const FicheRef&) {
  card->refresh();
}

void ReviewWindow::after_delete(const FicheRef& fiche) {
  after_edit(fiche);
  live_counts();
}

void ReviewWindow::live_counts() {
  if (!isVisible()) return;
  // Runs once the current handler has returned, and is dropped if the window is destroyed first.
  QTimer::singleShot(0, this, [this] { app.refresh_counts_live(); });
}

FicheIds ReviewWindow::alive_ids() const {
  const AppState& state = app.state();
  FicheIds ids;
  // Favourites can come from any module, so here each card in the data counts as existing.
  if (module == FAV_KEY) {
    for (const auto& [name, list] : state.data)
      for (const auto& f : *list) ids.insert(f.get());
    return ids;
  }
  // A module without cards of its own was opened on its sub-modules' cards: those are the ones
  // that must still count as existing, or the first edit would end the window.
  FicheListRef own = cards_of(state.data.get(module));
  // A module with cards of its own counts those alone and leaves out its sub-modules' cards.
  if (!own->empty()) {
    for (const auto& f : *own) ids.insert(f.get());
  } else {
    for (const auto& f : state.fiches_tree(module)) ids.insert(f.get());
  }
  return ids;
}

void ReviewWindow::toggle_favorite() {
  const FicheRef f = current_fiche();
  if (!f) return;
  const bool now = app.state().toggle_favorite(f, this);
  sync_favorite();
  if (now) {
    // The animation may outlive the button, so its callback holds a guarded pointer that turns
    // null with it.
    QPointer<QPushButton> btn = fav_btn;
    pulse(
        app.link(),
        [btn](double v) {
          // A factor of 1.5 gives size 18 and 1 gives 12; anything lower is held at 12.
          if (btn) btn->setFont(korvane::font(std::max(12, int(std::nearbyint(12 * v)))));
        },
        1.5, 300, fav_btn);
  }
}

void ReviewWindow::sync_favorite() {
  const FicheRef f = current_fiche();
  // No card, a missing field or any value other than a stored true shows the empty star.
  const bool starred = f && f->contains(card::FAVORI.key) && f->at(card::FAVORI.key) == Json(true);
  const QString sign = starred ? QStringLiteral("⭐") : QStringLiteral("☆");
  fav_btn->setText(sign + QStringLiteral("  Favori"));
  // The empty style sheet removes the gold look and lets the shared ghost style apply again.
  fav_btn->setStyleSheet(
      starred ? QStringLiteral("QPushButton#Ghost { color: #B45309; border: 1px solid #F59E0B; "
                               "background: #FEF3C7; }")
              : QString());
}

}  // namespace korvane
