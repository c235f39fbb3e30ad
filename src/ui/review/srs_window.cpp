#include "ui/review/srs_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <numeric>

#include "core/clock/session_clock.h"
#include "core/review/images.h"
#include "core/review/review_values.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/storage/legacy_sm2.h"
#include "ui/kit/errors.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/review/cardview.h"
#include "ui/review/grade_buttons.h"

namespace korvane {
namespace {

bool study_ahead(const std::optional<QString>& label) {
  return label && label->startsWith(QStringLiteral("⏩"));
}

QString srs_title(const std::string& module, const std::optional<QString>& label) {
  QString title = "Répétition Espacée (SRS) — " + QString::fromStdString(module);
  if (label && !label->isEmpty())
    title += "  ·  " + (study_ahead(label) ? QString() : QStringLiteral("🔎 ")) + *label;
  return title;
}

QString session_name(const std::string& module) {
  return module == FAV_KEY ? QStringLiteral("⭐ Favoris") : QString::fromStdString(leaf_of(module));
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

const std::array<GradeRow, 4> SrsWindow::GRADES = {{{"again", "À revoir", RED, "srs_1", "1"},
                                                    {"hard", "Assez bien", AMBER, "srs_2", "2"},
                                                    {"good", "Bien", GREEN, "srs_3", "3"},
                                                    {"easy", "Facile", BLUE, "srs_4", "4"}}};

QString interval_text(long long days, int return_minutes) {
  if (days <= 0) return QString::number(return_minutes) + QStringLiteral(" min");
  QString text = QString::fromStdString(format_days(double(days)));
  if (text.endsWith(QStringLiteral(" j"))) text = text.left(text.size() - 2) + QStringLiteral(" jours");
  return text;
}

std::optional<QString> pet_line(bool adopted, const QString& name, int got, int bonus, bool lost, int stock,
                                int reserve) {
  if (got <= 0 && !lost) return std::nullopt;
  const QString s = got > 1 ? QStringLiteral("s") : QString();
  const QString cap = QString::number(reserve);
  QString line;
  if (adopted) {
    line = QStringLiteral("🐱  ") + name;
    if (got > 0) {
      line += QStringLiteral(" : +") + QString::number(got) + QStringLiteral(" croquette") + s;
      if (bonus > 0)
        line += QStringLiteral(" (dont ") + QString::number(bonus) +
                QStringLiteral(" pour toutes les fiches du jour)");
    }
    line += QStringLiteral(" · ") + QString::number(stock) + QStringLiteral(" en réserve");
    if (lost)
      line += QStringLiteral(" · 🥣 gamelle pleine (") + cap +
              QStringLiteral(") : servez-lui ses repas pour faire de la place");
  } else {
    line = got > 0 ? QStringLiteral("🍪  +") + QString::number(got) + QStringLiteral(" croquette") + s +
                         QStringLiteral(" mise") + s + QStringLiteral(" de côté pour votre futur chat")
                   : QStringLiteral("🍪  Croquettes de côté pour votre futur chat");
    line += QStringLiteral(" · ") + QString::number(stock) + QStringLiteral(" en réserve");
    if (lost) line += QStringLiteral(" · réserve pleine (") + cap + QStringLiteral(")");
  }
  return line;
}

SrsWindow::SrsWindow(ReviewHost& host, const std::string& module_name, const FicheList& cards,
                     std::optional<QString> label_arg)
    : ReviewWindow(host, srs_title(module_name, label_arg), VIOLET) {
  AppState& state = app.state();
  const Json& config = state.config;
  const Json& c = app.theme().c();
  module = module_name;

  // Session order: cards seen today first, then the weakest memories, then new cards; equal keys
  // keep the caller's order.
  const std::string today = state.today();
  std::vector<std::pair<srs::SessionKey, FicheRef>> keyed;
  for (const auto& f : cards_of(cards)) keyed.emplace_back(srs::session_key(*f, today), f);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [key, f] : keyed) due.push_back(f);
  label_text = std::move(label_arg);
  _counts = Json::object();
  for (const auto& g : GRADES) _counts[g.grade] = 0;
  _t0 = session_now();

  const QString algo =
      srs::settings(config).srs_algo == "fsrs" ? QStringLiteral("FSRS") : QStringLiteral("SM-2");
  const QString answer_key = setting_text(config, "shortcut_name", "Espace");
  hint->setText("⌨️ Réponse / retourner : " + answer_key +
                "  |  Notes : 1, 2, 3, 4  |  Annuler : Ctrl+Z  |  Algorithme : " + algo);

  extra_btn->setText(QStringLiteral("↶  Annuler"));
  extra_btn->setToolTip(QStringLiteral("Annuler la dernière note (Ctrl+Z)"));
  extra_btn->setFocusPolicy(Qt::NoFocus);
  connect(extra_btn, &QPushButton::clicked, this, [this] { undo(); });
  auto* undo_key = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Z")), this);
  connect(undo_key, &QShortcut::activated, this, [this] { undo(); });

  leech_banner = label(QString(), {.size = 12, .weight = "bold", .color = RED, .wrap = true});
  leech_banner->setStyleSheet("background: " + blend(setting_text(c, "bg_panel", "#FFFFFF"), RED, 0.12) +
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
    const std::string grade = g.grade;
    auto* b = new RateButton(
        QString::fromUtf8(g.label), g.color, c, [this, grade] { rate(grade); }, 60);
    grades->addWidget(b, 1);
    rate_btns.push_back({grade, b, QString::fromUtf8(g.label), g.key_setting});
    shortcut(setting_or(config, g.key_setting, g.digit), [this, grade] { rate(grade); });
  }

  face_btn = soft_button(
      QStringLiteral("↩ Question"), SLATE, c, [this] { card->toggle(); }, 60);
  face_btn->setToolTip("Retourner la carte (" + answer_key + ") — ne donne aucune note");
  QPushButton* side_edit = soft_button(
      QStringLiteral("✏️ Modifier"), SLATE, c, [this] { edit_current(); }, 60);
  side_edit->setToolTip(
      QStringLiteral("Modifier cette fiche — la réponse reste affichée, aucune note donnée"));
  _side = {face_btn, side_edit, _soft_delete(60)};
  for (QPushButton* b : _side) grades->addWidget(b);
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

  _narrow.reset();
  _fit_rate_row();
  int grade_widths = 0;
  for (const auto& e : rate_btns) grade_widths += e.button->minimumWidth();
  setMinimumWidth(std::max(minimumWidth(), grade_widths + 18 + 60));

  bottom->addWidget(leech_banner);
  bottom->addWidget(show_row);
  bottom->addWidget(rate_row);

  shortcut(setting_or(config, "shortcut", "<space>"), [this] { show_answer(); });
  connect(this, &QDialog::finished, this, [this](int) { app.state().flush_data(this); });

  update_card();

  try {
    if (app.services.attach_review) app.services.attach_review(app, *this);
  } catch (...) {
    chibi = nullptr;
  }
}

// ----------------------------------------------------------------------------------------------
// Queue and end of session

FicheRef SrsWindow::current_fiche() const {
  return index < int(due.size()) ? due[size_t(index)] : nullptr;
}

void SrsWindow::update_card() {
  if (_ended) return;
  extra_btn->setVisible(!_undo.empty());
  if (index >= int(due.size()) && !_pending.empty()) {
    // The session never waits for a timed return: the earliest waiting card comes now.
    std::stable_sort(_pending.begin(), _pending.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    due.push_back(_pending.front().second);
    _pending.erase(_pending.begin());
  }
  if (index >= int(due.size())) {
    _end_session();
    return;
  }
  const FicheRef f = due[size_t(index)];
  const int total = int(due.size() + _pending.size());
  const int left = total - index;
  counter->setText(QString("🔥 Carte SRS %1 sur %2  ·  %3 restante").arg(index + 1).arg(total).arg(left) +
                   (left > 1 ? QStringLiteral("s") : QString()));
  progress->setValue(int(1000.0 * index / total));
  answered = false;
  card->set_card(f);
  preload_later(index + 1 < int(due.size()) ? due[size_t(index + 1)] : nullptr);
  sync_favorite();
  if (on_when_true(*f, "leech")) {
    leech_banner->setText(
        QString("🩸 Fiche « sangsue » : oubliée %1 fois. Pensez à la reformuler ou à la découper "
                "(bouton ✏️ Modifier).")
            .arg(int_field(*f, "lapses")));
    leech_banner->show();
  } else {
    leech_banner->hide();
  }
  rate_row->hide();
  show_row->show();
}

void SrsWindow::after_edit(const FicheRef& fiche) {
  const FicheIds alive = alive_ids();
  if (alive.count(fiche.get())) {
    card->refresh();
    if (answered) card->reveal();
    return;
  }
  int removed_before = 0;
  for (int i = 0; i < index && i < int(due.size()); ++i)
    if (!alive.count(due[size_t(i)].get())) ++removed_before;
  std::erase_if(due, [&](const FicheRef& f) { return !alive.count(f.get()); });
  std::erase_if(_pending, [&](const auto& p) { return !alive.count(p.second.get()); });
  index = std::max(0, index - removed_before);
  update_card();
}

void SrsWindow::after_delete(const FicheRef& fiche) {
  std::erase_if(_undo, [&](const UndoEntry& e) { return e.card.get() == fiche.get(); });
  after_edit(fiche);
  live_counts();
}

SessionStats SrsWindow::session_stats(const std::optional<QString>& pet) const {
  AppState& state = app.state();
  SessionStats stats = Json::object();
  stats["counts"] = _counts;
  stats["seconds"] = session_now() - _t0;
  stats["leeches"] = _leeches;
  stats["streak"] = state.streak();
  Json badges = Json::array();
  std::vector<std::string> seen;
  for (const auto& b : _new_badges)
    if (std::find(seen.begin(), seen.end(), b) == seen.end()) {
      seen.push_back(b);
      badges.push_back(b);
    }
  stats["badges"] = badges;
  stats["pet"] = pet ? Json(pet->toStdString()) : Json();
  stats["module"] = module;
  const QString name = session_name(module);
  stats["module_name"] = name.toStdString();
  QString scope = name;
  if (label_text && !label_text->isEmpty())
    scope += study_ahead(label_text) ? QString("  ·  " + *label_text)
                                     : QString("  ·  mot-clé « " + *label_text + " »");
  stats["scope"] = scope.toStdString();
  stats["remaining"] = state.due_in(*state.fiches(module), module).size();
  return stats;
}

void SrsWindow::_end_session() {
  if (_ended) return;
  _ended = true;
  AppState& state = app.state();
  const ReviewServices& s = app.services;
  // Whatever a neighbour raises here, the session still closes: the grades are already saved and
  // a window left open half-way would offer grades on cards that are gone.
  std::exception_ptr failure;
  guarded(failure, [&] { state.flush_data(this); });
  if (module != FAV_KEY)
    guarded(failure, [&] {
      for (auto& b : s.check_mastery(state, module, this)) _new_badges.push_back(b);
    });
  int bonus_result = 0;
  guarded(failure, [&] { bonus_result = s.pet_daily_bonus(state, this); });
  if (bonus_result != 0) guarded(failure, [&] { s.minijeu_give_token(state, this); });
  const bool lost = _croq_lost != 0 || bonus_result < 0;
  const int bonus = std::max(0, bonus_result);
  const int got = _croq + bonus;
  std::optional<QString> line;
  guarded(failure, [&] {
    const PetStatus pet = s.pet_status(state);
    line = pet_line(pet.adopted, pet.name, got, bonus, lost, pet.croquettes, pet.cap);
    if (pet.adopted && line) app.refresh_pet();
  });
  guarded(failure, [&] { s.session_summary(app, this, session_stats(line)); });
  accept();
  if (failure) report_uncaught(failure, "fin de la séance de révision");
}

// ----------------------------------------------------------------------------------------------
// Answer and previews

void SrsWindow::show_answer() {
  const FicheRef f = current_fiche();
  if (!f) return;
  if (answered) {
    card->toggle();
    return;
  }
  answered = true;
  card->reveal();
  AppState& state = app.state();
  const Json& config = state.config;
  _load = _module_load(f);
  const srs::SchedulerSettings cfg = srs::settings(config);
  for (const auto& e : rate_btns) {
    const long long days = srs::preview_days(*f, e.grade, cfg, state.today(), _load ? &*_load : nullptr);
    QString key = _key_hint(e.key_setting);
    while (!key.isEmpty() && (key.front() == ' ' || key.front() == '[' || key.front() == ']'))
      key.remove(0, 1);
    while (!key.isEmpty() && (key.back() == ' ' || key.back() == '[' || key.back() == ']')) key.chop(1);
    e.button->set_info(key, interval_text(days, srs::return_minutes(e.grade, cfg)));
  }
  show_row->hide();
  rate_row->show();
}

void SrsWindow::reveal_answer() {
  if (!answered) show_answer();
}

QString SrsWindow::_key_hint(const std::string& cfg_key) const {
  const QString value = setting_text(app.state().config, cfg_key.c_str());
  if (value.isEmpty() || value == "None") return QString();
  return " [" + value + "]";
}

std::optional<srs::DueLoad> SrsWindow::_module_load(const FicheRef& fiche) const {
  try {
    const AppState& state = app.state();
    const std::optional<std::string> holder = state.module_of(fiche);
    FicheListRef list = holder ? state.data.get(*holder) : nullptr;
    return srs::due_load(list ? *list : FicheList{}, state.today());
  } catch (...) {
    // Previews and grading then simply run without load balancing.
    return std::nullopt;
  }
}

FicheList SrsWindow::upcoming(int n) const {
  FicheList out;
  for (int i = index; i < int(due.size()) && i < index + n; ++i) {
    const FicheRef& f = due[size_t(i)];
    if (std::none_of(out.begin(), out.end(), [&](const FicheRef& o) { return o.get() == f.get(); }))
      out.push_back(f);
  }
  return out;
}

// ----------------------------------------------------------------------------------------------
// Grading, timed returns, pause hint, undo

std::optional<std::string> SrsWindow::review_module(const FicheRef& fiche) const {
  if (module == FAV_KEY) return app.state().module_of(fiche);
  return module;
}

void SrsWindow::rate(const std::string& grade) {
  if (!answered) return;
  const FicheRef f = current_fiche();
  if (!f) return;
  AppState& state = app.state();
  const Json& config = state.config;
  Fiche snap = srs::snapshot(*f);
  std::optional<srs::DueLoad> load = _load ? _load : _module_load(f);
  const bool became_leech = srs::apply(*f, grade, config, state.today(), load ? &*load : nullptr);
  // The card is graded: from here on no second grade may land on it, whatever happens next.
  answered = false;
  _load.reset();
  auto ivl = f->find("interval");
  if (ivl != f->end() && ivl->is_number() && ivl->get<double>() == 0)
    _pending.emplace_back(session_now() + 60.0 * srs::return_minutes(grade, config), f);
  _undo.push_back({f, std::move(snap), grade, became_leech});
  _counts[grade] = _counts.value(grade, 0) + 1;
  if (became_leech) ++_leeches;
  state.save_data_soon();
  const std::optional<std::string> mod = review_module(f);
  state.record_review(mod, this);

  const ReviewServices& s = app.services;
  std::exception_ptr failure;
  guarded(failure, [&] {
    const int won = s.pet_on_rating(state, this);
    if (won > 0) _croq += won;
    if (won < 0) ++_croq_lost;
  });
  guarded(failure, [&] { s.minijeu_on_rating(state); });
  guarded(failure, [&] { s.note_rating(state, mod.value_or(module)); });
  guarded(failure, [&] {
    if (study_cat && study_cat->widget()->isVisible()) study_cat->react(QString::fromStdString(grade));
  });
  guarded(failure, [&] {
    for (auto& b : s.badges_on_rating(state, grade, this)) _new_badges.push_back(b);
  });
  guarded(failure, [&] {
    if (chibi) s.chibi_on_rating(*this, grade);
  });

  _pause_hint();
  ++index;
  _release_pending();
  update_card();
  live_counts();
  if (failure) report_uncaught(failure, "réactions après une note");
}

void SrsWindow::_release_pending() {
  const double now = session_now();
  std::vector<std::pair<double, FicheRef>> ready, waiting;
  for (auto& p : _pending) (p.first <= now ? ready : waiting).push_back(p);
  if (ready.empty()) return;
  std::stable_sort(ready.begin(), ready.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  _pending = std::move(waiting);
  FicheList cards;
  for (auto& p : ready) cards.push_back(p.second);
  due.insert(due.begin() + std::min<ptrdiff_t>(index, ptrdiff_t(due.size())), cards.begin(), cards.end());
}

void SrsWindow::_pause_hint() {
  if (_pause_hinted || session_now() - _t0 < PAUSE_AFTER) return;
  _pause_hinted = true;
  if (!on_unless_false(app.state().config, "pause_hint")) return;
  toast(this,
        QStringLiteral("☕  25 min de révision : une petite pause ? ☰ Menu & outils → ☕ Pause (jardin zen…)"),
        6000);
}

void SrsWindow::undo() {
  if (_undo.empty() || _ended) return;
  UndoEntry entry = std::move(_undo.back());
  _undo.pop_back();
  const FicheRef& f = entry.card;
  srs::restore(*f, entry.snapshot);
  auto waiting = std::find_if(_pending.rbegin(), _pending.rend(),
                              [&](const auto& p) { return p.second.get() == f.get(); });
  if (waiting != _pending.rend()) {
    _pending.erase(std::next(waiting).base());
  } else if (index < int(due.size()) && index > 0 && due[size_t(index)].get() == f.get() &&
             due[size_t(index - 1)].get() == f.get()) {
    // The copy that came back right after this grade.
    due.erase(due.begin() + index);
  }
  _counts[entry.grade] = std::max(0, _counts.value(entry.grade, 0) - 1);
  if (entry.became_leech) _leeches = std::max(0, _leeches - 1);
  AppState& state = app.state();
  state.save_data_soon();
  state.unrecord_review(this);
  index = std::max(0, index - 1);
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
  if (_side.empty()) return;
  int sum = 0;
  for (const auto& e : rate_btns) sum += e.button->minimumWidth();
  const bool narrow = width() < sum + 130 + 130 + 56 + 36 + 60;
  if (_narrow == narrow) return;
  _narrow = narrow;
  QHBoxLayout* from = narrow ? _grades_layout : _side_layout;
  QHBoxLayout* to = narrow ? _side_layout : _grades_layout;
  const int h = narrow ? 38 : 60;
  const int widths[] = {130, 130, 56};
  for (size_t i = 0; i < _side.size(); ++i) {
    from->removeWidget(_side[i]);
    to->addWidget(_side[i]);
    _side[i]->setFixedSize(widths[i], h);
  }
  _side_row->setVisible(narrow);
}

void SrsWindow::resizeEvent(QResizeEvent* event) {
  ReviewWindow::resizeEvent(event);
  _fit_rate_row();
}

}  // namespace korvane
