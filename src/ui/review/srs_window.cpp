/*
 * Runs a spaced-repetition session on screen: the session object holds the queue, the answered
 * state and the undo steps, and the window shows its current card and passes the student's actions
 * to it. A card goes from update_card, which shows the question, to show_answer, which reveals the
 * answer and fills in the intervals, then to rate, which hands over the grade, moves the session
 * on and calls update_card again. When the session settles on no card, update_card leads to the
 * rewards, the summary and the closing of the window. Undo, edits and deletions change the session
 * first and the screen after it.
 */
#include "ui/review/srs_window.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <numeric>

#include "core/config/settings.h"
#include "core/review/images.h"
#include "core/srs/legacy_sm2.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/storage/values.h"
#include "core/text/french.h"
#include "ui/kit/errors.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/review/cardview.h"
#include "ui/review/grade_buttons.h"

namespace korvane {
namespace {

// The magnifying glass goes before a label that study_ahead does not recognise; with no label, or
// an empty one, the title ends at the module name.
QString srs_title(const std::string& module, const std::optional<QString>& label) {
  QString title = "Répétition Espacée (SRS) — " + QString::fromStdString(module);
  if (label && !label->isEmpty())
    title += "  ·  " + (study_ahead(label) ? QString() : QStringLiteral("🔎 ")) + *label;
  return title;
}

// Runs one reaction of the session; the first error is kept for the journal, so that a failing
// neighbour (pet, badges, companion) never stops the session between a grade and the next card.
template <class F>
void guarded(std::exception_ptr& first, F&& fn) {
  try {
    fn();
  } catch (...) {
    if (!first) first = std::current_exception();
  }
}

}  // namespace

// The buttons stand from left to right in this order. The digit is the fallback handed over when
// the grade's key is looked up in the settings.
const std::array<GradeRow, 4> SrsWindow::GRADES = {{{srs::Grade::again, "À revoir", RED, "srs_1", "1"},
                                                    {srs::Grade::hard, "Assez bien", AMBER, "srs_2", "2"},
                                                    {srs::Grade::good, "Bien", GREEN, "srs_3", "3"},
                                                    {srs::Grade::easy, "Facile", BLUE, "srs_4", "4"}}};

// With 0 days and a return of 10 minutes the text is "10 min". A text of "3 j" loses its last two
// characters and becomes "3 jours"; one with another ending stays as format_days wrote it.
QString interval_text(long long days, int return_minutes) {
  if (days <= 0) return fr::number(return_minutes) + QStringLiteral(" min");
  QString text = QString::fromStdString(format_days(double(days)));
  if (text.endsWith(QStringLiteral(" j"))) text = text.left(text.size() - 2) + QStringLiteral(" jours");
  return text;
}

// The bonus is already part of got: got 7 with bonus 5 reads as +7, of which 5 for the day's
// cards. That split is told only to a student who has adopted the pet.
std::optional<QString> pet_line(bool adopted, const QString& name, int got, int bonus, bool lost, int stock,
                                int reserve) {
  // A loss to a full reserve is told even when nothing was earned, so got 0 with lost set still
  // gives a line.
  if (got <= 0 && !lost) return std::nullopt;
  const QString cap = QString::number(reserve);
  QString line;
  if (adopted) {
    line = QStringLiteral("🐱  ") + name;
    if (got > 0) {
      line += QStringLiteral("\u00a0: +") + fr::count(got, u"croquette");
      if (bonus > 0)
        line += QStringLiteral(" (dont ") + QString::number(bonus) +
                QStringLiteral(" pour toutes les fiches du jour)");
    }
    line += QStringLiteral(" · ") + QString::number(stock) + QStringLiteral(" en réserve");
    if (lost)
      line += QStringLiteral(" · 🥣 gamelle pleine (") + cap +
              QStringLiteral(")\u00a0: servez-lui ses repas pour faire de la place");
  } else {
    line = got > 0 ? QStringLiteral("🍪  +") + fr::count(got, u"croquette mise", u"croquettes mises") +
                         QStringLiteral(" de côté pour votre futur chat")
                   : QStringLiteral("🍪  Croquettes de côté pour votre futur chat");
    line += QStringLiteral(" · ") + QString::number(stock) + QStringLiteral(" en réserve");
    if (lost) line += QStringLiteral(" · réserve pleine (") + cap + QStringLiteral(")");
  }
  return line;
}

// The base window is built before the session member, so the title reads label_arg before it is
// moved into the session.
SrsWindow::SrsWindow(ReviewHost& host, const std::string& module_name, const FicheList& cards,
                     std::optional<QString> label_arg)
    : ReviewWindow(host, srs_title(module_name, label_arg), VIOLET),
      session(host.state(), host.clock(), module_name, cards, std::move(label_arg)) {
  const Json& config = app.state().config;
  const Json& c = app.theme().c();
  module = module_name;

  const QString algo = QString::fromUtf8(session.settings().name());
  const QString answer_key = settings::reveal_key_label(config);
  hint->setText("⌨️ Réponse / retourner\u00a0: " + answer_key +
                "  |  Notes\u00a0: 1, 2, 3, 4  |  Annuler\u00a0: Ctrl+Z  |  Algorithme\u00a0: " + algo);

  extra_btn->setText(QStringLiteral("↶  Annuler"));
  extra_btn->setToolTip(QStringLiteral("Annuler la dernière note (Ctrl+Z)"));
  // A focused button takes the space bar as a click; without focus this one cannot undo a grade
  // when the student presses space to see the answer.
  extra_btn->setFocusPolicy(Qt::NoFocus);
  connect(extra_btn, &QPushButton::clicked, this, [this] { undo(); });
  auto* undo_key = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Z")), this);
  connect(undo_key, &QShortcut::activated, this, [this] { undo(); });

  leech_banner = label(QString(), {.size = 12, .weight = "bold", .color = RED, .wrap = true});
  leech_banner->setStyleSheet("background: " + blend(text::text_or(c, "bg_panel", "#FFFFFF"), RED, 0.12) +
                              "; border-radius: 10px; padding: 8px 12px;");
  leech_banner->hide();

  show_row = new QWidget();
  auto* show_lay = new QHBoxLayout(show_row);
  show_lay->setContentsMargins(0, 0, 0, 0);
  show_lay->addWidget(button(
                          QStringLiteral("Afficher la réponse"), AMBER, [this] { show_answer(); }, 48),
                      1);
  show_lay->addWidget(soft_button(
                          QStringLiteral("✏️ Modifier"), SLATE, c, [this] { edit_current(); }, 48),
                      1);
  show_lay->addWidget(_soft_delete(48));

  auto* grade_row = new QWidget();
  auto* grades = new QHBoxLayout(grade_row);
  grades->setContentsMargins(0, 0, 0, 0);
  grades->setSpacing(6);
  for (const auto& g : GRADES) {
    const srs::Grade grade = g.grade;
    auto* b = new RateButton(
        QString::fromUtf8(g.label), g.color, c, [this, grade] { rate(grade); }, 60);
    grades->addWidget(b, 1);
    rate_btns.push_back({grade, b, QString::fromUtf8(g.label), g.key_setting});
    // Each key calls rate directly, whichever row is on screen, so it is the session that accepts
    // or refuses the grade.
    shortcut(text::value_or(config, g.key_setting, g.digit), [this, grade] { rate(grade); });
  }

  face_btn = soft_button(
      QStringLiteral("↩ Question"), SLATE, c, [this] { card->toggle(); }, 60);
  face_btn->setToolTip("Retourner la carte (" + answer_key + ") — ne donne aucune note");
  QPushButton* side_edit = soft_button(
      QStringLiteral("✏️ Modifier"), SLATE, c, [this] { edit_current(); }, 60);
  side_edit->setToolTip(
      QStringLiteral("Modifier cette fiche — la réponse reste affichée, aucune note donnée"));
  // The order matters: _fit_rate_row gives the widths 130, 130 and 56 by position in this list.
  _side = {face_btn, side_edit, _soft_delete(60)};
  for (QPushButton* b : _side) grades->addWidget(b);
  // The text follows the card's own signal and not the click, so it stays right when the card is
  // turned by the keyboard.
  connect(card, &CardView::face_changed, this, [this](bool answer) {
    face_btn->setText(answer ? QStringLiteral("↩ Question") : QStringLiteral("Réponse ↪"));
  });
  _grades_layout = grades;

  _side_row = new QWidget();
  _side_layout = new QHBoxLayout(_side_row);
  _side_layout->setContentsMargins(0, 0, 0, 0);
  _side_layout->setSpacing(6);
  _side_layout->addStretch(1);
  _side_row->hide();

  rate_row = new QWidget();
  auto* rate_lay = new QVBoxLayout(rate_row);
  rate_lay->setContentsMargins(0, 0, 0, 0);
  rate_lay->setSpacing(6);
  rate_lay->addWidget(_side_row);
  rate_lay->addWidget(grade_row);

  // An unset _narrow equals neither true nor false, so the call below cannot return early and
  // gives the side buttons their place and size.
  _narrow.reset();
  _fit_rate_row();
  int grade_widths = 0;
  for (const auto& e : rate_btns) grade_widths += e.button->minimumWidth();
  // Room for the grades alone, with 18 for the three gaps of 6 between four buttons. The side
  // buttons are not counted, since they can move to a row of their own.
  setMinimumWidth(std::max(minimumWidth(), grade_widths + 18 + 60));

  // The three were made without a parent; adding them to the window's layout hands them to the
  // window.
  bottom->addWidget(leech_banner);
  bottom->addWidget(show_row);
  bottom->addWidget(rate_row);

  // The same key serves twice: show_answer reveals the answer first, and turns the card on later
  // presses.
  shortcut(settings::SHORTCUT.read(config), [this] { show_answer(); });
  // The signal comes for accept and reject alike, so leaving in the middle of the session also
  // writes what is pending.
  connect(this, &QDialog::finished, this, [this](int) { app.state().write_pending(); });

  update_card();

  // The companion is an extra: if attaching it throws, the session goes on with chibi null, and
  // rate then skips its reaction.
  try {
    if (app.services.attach_review) app.services.attach_review(app, *this);
  } catch (...) {
    chibi = nullptr;
  }
}

// ----------------------------------------------------------------------------------------------
// Queue and end of session

FicheRef SrsWindow::current_fiche() const {
  return session.current();
}

void SrsWindow::update_card() {
  // Once the session has ended there is no card to draw, and its rewards and summary must not run
  // again.
  if (session.ended()) return;
  extra_btn->setVisible(!session.undo_steps().empty());
  place_fs_btn();
  const FicheRef f = session.settle();
  if (!f) {
    _end_session();
    return;
  }
  const int total = session.total();
  const int left = session.left();
  counter->setText(QStringLiteral("🔥 Carte SRS ") + fr::number(session.position() + 1) +
                   QStringLiteral(" sur ") + fr::number(total) + QStringLiteral("  ·  ") +
                   fr::count(left, u"restante"));
  // The bar counts in thousandths of the queue: position 5 of 20 gives 250.
  progress->setValue(int(1000.0 * session.position() / total));
  session.show_question();
  card->set_card(f);
  const FicheList& queue = session.queue();
  const size_t next = size_t(session.position()) + 1;
  // On the last card there is no next one, and a null card is passed instead.
  preload_later(next < queue.size() ? queue[next] : nullptr);
  sync_favorite();
  if (card::LEECH.read(*f)) {
    leech_banner->setText(
        QString(
            "🩸 Fiche « sangsue »\u00a0: oubliée %1 fois. Pensez à la reformuler ou à la découper "
            "(bouton ✏️ Modifier).")
            .arg(card::LAPSES.read(*f)));
    leech_banner->show();
  } else {
    leech_banner->hide();
  }
  // The grade buttons stay out of sight until show_answer has filled in their intervals for this
  // card.
  rate_row->hide();
  show_row->show();
}

void SrsWindow::after_edit(const FicheRef& fiche) {
  const FicheIds alive = alive_ids();
  // Cards are matched by identity, so the edited object itself must still be among the living ones
  // for the session to stay on it.
  if (alive.count(fiche.get())) {
    session.cards_changed();
    card->refresh();
    // The refresh is followed by a new reveal, so an edit made while reading the answer leaves the
    // answer on screen and the card ungraded.
    if (session.answered()) card->reveal();
    return;
  }
  // The card is gone: the session is told which cards remain, and update_card then shows the one
  // it settles on, or ends the session.
  session.keep_alive(alive);
  update_card();
}

void SrsWindow::after_delete(const FicheRef& fiche) {
  // Comes before after_edit, because update_card looks at the undo steps to show or hide the undo
  // button.
  session.forget_undo(fiche);
  after_edit(fiche);
  live_counts();
}

SessionStats SrsWindow::session_stats(const std::optional<QString>& pet) const {
  return session.record(pet);
}

void SrsWindow::_end_session() {
  // A false result stops here, before any reward is given.
  if (!session.finish()) return;
  AppState& state = app.state();
  const ReviewServices& s = app.services;
  // Whatever a neighbour raises here, the session still closes: the grades are already saved and
  // a window left open half-way would offer grades on cards that are gone.
  std::exception_ptr failure;
  guarded(failure, [&] { state.write_pending(); });
  // The starred pseudo-module is skipped: it gathers cards and has no mastery of its own to check.
  // Badges are added now so that the record built for the summary below can hold them.
  if (module != FAV_KEY) guarded(failure, [&] { session.add_badges(s.check_mastery(state, module, this)); });
  // A negative result means a full reserve, and any result but 0 gives a token. With _croq at 4, a
  // result of 3 makes got 7 and bonus 3, while -1 leaves got at 4 and sets lost.
  int bonus_result = 0;
  guarded(failure, [&] { bonus_result = s.pet_daily_bonus(state, this); });
  if (bonus_result != 0) guarded(failure, [&] { s.minijeu_give_token(state, this); });
  const bool lost = _croq_lost != 0 || bonus_result < 0;
  const int bonus = std::max(0, bonus_result);
  const int got = _croq + bonus;
  // Stays empty if reading the pet fails, and the summary is then shown without the pet's line.
  std::optional<QString> line;
  guarded(failure, [&] {
    const PetStatus pet = s.pet_status(state);
    line = pet_line(pet.adopted, pet.name, got, bonus, lost, pet.croquettes, pet.cap);
    if (pet.adopted && line) app.refresh_pet();
  });
  guarded(failure, [&] { s.session_summary(app, this, session_stats(line)); });
  // The window closes before the kept error is reported, so the report cannot hold it open.
  accept();
  if (failure) report_uncaught(failure, "fin de la séance de révision");
}

// ----------------------------------------------------------------------------------------------
// Answer and previews

void SrsWindow::show_answer() {
  if (!current_fiche()) return;
  // Once answered, the call only turns the card; the intervals are not worked out again.
  if (session.answered()) {
    card->toggle();
    return;
  }
  session.reveal();
  card->reveal();
  for (const auto& e : rate_btns) {
    const long long days = session.preview_days(e.grade);
    // _key_hint gives the form " [1]"; the two loops take blanks and brackets off both ends and
    // leave "1". With no key set the hint is empty and stays so.
    QString key = _key_hint(e.key_setting);
    while (!key.isEmpty() && (key.front() == ' ' || key.front() == '[' || key.front() == ']'))
      key.remove(0, 1);
    while (!key.isEmpty() && (key.back() == ' ' || key.back() == '[' || key.back() == ']')) key.chop(1);
    e.button->set_info(key, interval_text(days, session.return_minutes(e.grade)));
  }
  show_row->hide();
  rate_row->show();
  // The student reads the answer now: the next card's texts are measured and its pictures read
  // meanwhile, not at the grade.
  QTimer::singleShot(0, this, [this] {
    // The page first settles with its answer shown, so that its labels have been asked for every
    // width they will be.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const FicheList next = upcoming(2);
    // The student may have graded before this ran. The session is then on a fresh question, or has
    // no second card, and there is nothing to prepare.
    if (next.size() < 2 || !session.answered()) return;
    card->measure_next(next[1]);
    // Its pictures too, read at the same moment: the read-ahead the card's showing asked for
    // waits a little, for a student who grades at once.
    preload_later(next[1], 0);
  });
}

// Unlike show_answer, a second call leaves the card as it is and does not turn it.
void SrsWindow::reveal_answer() {
  if (!session.answered()) show_answer();
}

QString SrsWindow::_key_hint(const std::string& cfg_key) const {
  const QString value = text::text_or(app.state().config, cfg_key);
  // The text "None" in the settings counts as no key, just like an empty one.
  if (value.isEmpty() || value == "None") return QString();
  return " [" + value + "]";
}

std::optional<srs::DueLoad> SrsWindow::_module_load(const FicheRef& fiche) const {
  return session.module_load(fiche);
}

FicheList SrsWindow::upcoming(int n) const {
  return session.upcoming(n);
}

// ----------------------------------------------------------------------------------------------
// Grading, timed returns, pause hint, undo

void SrsWindow::rate(srs::Grade g) {
  // Without a result the grade was not taken: no reaction runs and the card stays.
  const std::optional<ReviewSession::Graded> graded = session.rate(g, this);
  if (!graded) return;
  AppState& state = app.state();
  const std::optional<std::string>& mod = graded->module;

  const ReviewServices& s = app.services;
  std::exception_ptr failure;
  guarded(failure, [&] {
    // Above 0 is the number of croquettes won, added to the total; below 0 counts as one loss,
    // whatever its size; 0 changes nothing. Both sums wait for _end_session.
    const int won = s.pet_on_rating(state, this);
    if (won > 0) _croq += won;
    if (won < 0) ++_croq_lost;
  });
  guarded(failure, [&] { s.minijeu_on_rating(state); });
  // The graded card's own module is credited, and the window's module only when the card brings
  // none.
  guarded(failure, [&] { s.note_rating(state, mod.value_or(module)); });
  guarded(failure, [&] {
    if (study_cat && study_cat->widget()->isVisible()) study_cat->react(g);
  });
  guarded(failure, [&] { session.add_badges(s.badges_on_rating(state, g, this)); });
  guarded(failure, [&] {
    if (chibi) s.chibi_on_rating(*this, g);
  });

  _pause_hint();
  // The session must move on first, since update_card draws whatever card the session then settles
  // on.
  session.move_on();
  update_card();
  live_counts();
  // Reported last, when the next card is already on screen.
  if (failure) report_uncaught(failure, "réactions après une note");
}

void SrsWindow::_release_pending() {
  session.release_pending();
}

void SrsWindow::_pause_hint() {
  if (!session.take_pause_hint()) return;
  toast(this,
        QStringLiteral(
            "☕  25 min de révision\u00a0: une petite pause\u00a0? ☰ Menu & outils → ☕ Pause (jardin zen…)"),
        6000);
}

void SrsWindow::undo() {
  // When there is nothing to take back the screen is left alone. Otherwise update_card draws the
  // session's card again from its question, with the grade row hidden.
  if (!session.undo(this)) return;
  update_card();
  live_counts();
}

// ----------------------------------------------------------------------------------------------
// Layout

QPushButton* SrsWindow::_soft_delete(int height) {
  QPushButton* b = soft_button(
      QStringLiteral("🗑"), RED, app.theme().c(), [this] { delete_current(); }, height);
  b->setFixedWidth(56);
  b->setToolTip(QStringLiteral("Supprimer cette fiche (touche Suppr)"));
  return b;
}

void SrsWindow::_fit_rate_row() {
  // A resize may come before the side buttons exist.
  if (_side.empty()) return;
  int sum = 0;
  for (const auto& e : rate_btns) sum += e.button->minimumWidth();
  // The full line needs the grades, the side buttons (130, 130, 56), 36 for the six gaps of 6
  // between seven buttons, and 60 more. With grades of 400 in all that makes 812: a width of 811
  // is narrow, 812 is not.
  const bool narrow = width() < sum + 130 + 130 + 56 + 36 + 60;
  // Resizing calls this again and again; the buttons move only when the limit is crossed.
  if (_narrow == narrow) return;
  _narrow = narrow;
  QHBoxLayout* from = narrow ? _grades_layout : _side_layout;
  QHBoxLayout* to = narrow ? _side_layout : _grades_layout;
  const int h = narrow ? 38 : 60;
  const int widths[] = {130, 130, 56};
  // Moved one by one to the end of the other layout, they keep their order: turn, edit, delete,
  // after the grades or after the stretch that pushes them right.
  for (size_t i = 0; i < _side.size(); ++i) {
    from->removeWidget(_side[i]);
    to->addWidget(_side[i]);
    _side[i]->setFixedSize(widths[i], h);
  }
  // Hidden when wide, so that the empty row takes no height above the grades.
  _side_row->setVisible(narrow);
}

SrsWindow::RateRowShown SrsWindow::rate_row_shown() const {
  // A layout not yet decided is told as wide. The pointers are only lent: the widgets belong to
  // the window.
  RateRowShown out{.narrow = _narrow.value_or(false), .side_row = _side_row, .side = {}};
  for (const QPushButton* b : _side) out.side.push_back(b);
  return out;
}

void SrsWindow::resizeEvent(QResizeEvent* event) {
  ReviewWindow::resizeEvent(event);
  _fit_rate_row();
}

}  // namespace korvane
