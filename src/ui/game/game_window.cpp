/*
 * Surrounds the game view with its score line and footer, and links games to the stored state.
 * GameWindow owns the dialog and listens to the view: changed refreshes the figures through bar,
 * play_clicked goes through play, which may refuse, and over goes to ended, which records the
 * result and words the rewards. buttons then decides whether another game is offered. game_dialog
 * runs the whole and must call closed before the window is destroyed.
 */
#include "ui/game/game_window.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/play/minijeu.h"
#include "core/play/pet.h"
#include "core/storage/constants.h"
#include "core/storage/values.h"
#include "core/text/french.h"
#include "ui/game/game_view.h"
#include "ui/kit/big_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

QString points_text(int score) {
  return QStringLiteral("🍂  ") + fr::count(score, u"point");
}

// Rounded up, so 0.2 seconds left still reads 1 and 0 appears only once the time is up.
QString seconds_text(double left) {
  return QStringLiteral("⏱️  ") + QString::number(static_cast<long long>(std::ceil(left))) +
         QStringLiteral(" s");
}

// The clamp keeps both repeat counts from going negative. If LIVES were 5, a rain of 2 would give
// two full dots and three empty ones, and 7 would give five full ones.
QString drops_text(int rain) {
  const int caught = std::clamp(rain, 0, minijeu::LIVES);
  return QStringLiteral("💧  ") + QString(QStringLiteral("●")).repeated(caught) +
         QString(QStringLiteral("○")).repeated(minijeu::LIVES - caught);
}

GameWindow::~GameWindow() = default;

std::unique_ptr<GameWindow> GameWindow::build(GameHost& host, QWidget* parent) {
  // A hidden cat still plays: its look is asked as if it were shown, and the record stays as it is.
  const std::optional<pet::PetLook> look = pet::look(host.state(), /*ignore_hidden=*/true);
  if (!look) return nullptr;
  const Theme& theme = host.theme();

  std::unique_ptr<GameWindow> w(new GameWindow(host));
  BigDialog big = big_dialog(host.main_window(), QStringLiteral("Jeu du chat"), parent);
  w->dlg.reset(big.dialog);
  QVBoxLayout* lay = big.layout;

  w->score = label({}, {.size = 15, .weight = "bold", .color = theme.role("accent")});
  w->clock = label({}, {.size = 15, .weight = "bold", .color = VIOLET});
  w->rain = label({}, {.size = 15, .weight = "bold", .color = QStringLiteral("#3B7BD1")});
  w->rec = label({}, {.size = 13, .weight = "bold", .color = theme.role("fg_muted")});
  w->left = label({}, {.size = 12, .color = theme.role("fg_muted")});
  w->score->setObjectName(QStringLiteral("score"));
  w->clock->setObjectName(QStringLiteral("clock"));
  w->rain->setObjectName(QStringLiteral("rain"));
  w->rec->setObjectName(QStringLiteral("rec"));
  w->left->setObjectName(QStringLiteral("left"));

  auto* head = new QHBoxLayout;
  head->addWidget(w->score);
  head->addSpacing(14);
  head->addWidget(w->clock);
  head->addSpacing(14);
  head->addWidget(w->rain);
  head->addSpacing(14);
  head->addStretch(1);
  head->addWidget(w->rec);
  head->addSpacing(14);
  QPushButton* full = fullscreen_button(w->dlg.get());
  full->setObjectName(QStringLiteral("fullscreen"));
  head->addWidget(full);
  lay->addLayout(head);

  w->view = new GameView(*look, nullptr, host.play_clock(), host.play_seed());
  lay->addWidget(w->view, 1);

  auto* foot = new QHBoxLayout;
  foot->addWidget(w->left, 1);
  QDialog* raw = w->dlg.get();
  w->back = color_button(QStringLiteral("Retour aux fiches"), GREEN,
                         {.on_click = [raw] { raw->accept(); }, .height = 40});
  w->back->setObjectName(QStringLiteral("back"));
  foot->addWidget(w->back);
  lay->addLayout(foot);

  // The handlers capture a plain pointer to the window. Their context object is the dialog that
  // this window owns, so the connections do not outlast it.
  GameWindow* self = w.get();
  QObject::connect(w->view, &GameView::changed, w->dlg.get(), [self] { self->bar(); });
  QObject::connect(w->view, &GameView::over, w->dlg.get(), [self](int points) { self->ended(points); });
  QObject::connect(w->view, &GameView::play_clicked, w->dlg.get(), [self] { self->play(); });
  // No signal has fired yet, so the labels and the start button are filled by hand once.
  w->bar();
  w->buttons();
  return w;
}

void GameWindow::bar() {
  const game::Game& g = view->model;
  score->setText(points_text(g.score));
  clock->setText(seconds_text(g.left));
  rain->setText(drops_text(g.rain));
  rec->setText(QStringLiteral("🏆  Record\u00a0: ") + fr::number(minijeu::best(host_.state())));
}

// Sets either the start button or the lock text and clears the other, so the view never has both
// to show. It must run again whenever the number of available games may have changed.
void GameWindow::buttons() {
  game::Game& g = view->model;
  const int n = minijeu::tokens(host_.state());
  if (n >= 1) {
    g.button = g.message == "fin" ? "▶  Rejouer" : "▶  Jouer";
    g.lock_text.clear();
    left->setText(fr::count(n, u"partie disponible", u"parties disponibles") +
                  QStringLiteral(" · souris ou ←/→ pour déplacer le chat"));
  } else {
    g.button.clear();
    g.lock_text =
        QString(QStringLiteral("🔒  Prochaine partie dans ") +
                fr::count(minijeu::fiches_to_next(host_.state()), u"fiche révisée", u"fiches révisées"))
            .toStdString();
    left->setText(QStringLiteral("Retour aux fiches, Docteur\u00a0!"));
  }
  back->setVisible(true);
  view->update();
}

void GameWindow::play() {
  if (view->model.running) return;
  // Comes before any visible change: if the start is refused, the footer, the music and the view
  // stay as they were.
  if (!minijeu::start(host_.state(), dlg.get())) return;
  back->setVisible(false);
  left->setText(QStringLiteral("Souris ou ←/→ pour déplacer le chat"));
  if (host_.music_on()) host_.borrow(minijeu::MUSIC, true);
  view->play();
}

// Order matters here: finish updates the state first, then bar and buttons read the record and the
// remaining games from it. The view gets the reward line in between, through message_sub.
void GameWindow::ended(int points) {
  host_.borrow({}, false);
  const minijeu::GameOutcome res = minijeu::finish(host_.state(), points, dlg.get());
  QStringList parts;
  if (res.record) parts << QStringLiteral("🏆 nouveau record\u00a0!");
  if (res.croq) {
    const std::string name = text::string_or(pet::data(host_.state()), "name");
    parts << QStringLiteral("🍪 +1 croquette pour ") +
                 (name.empty() ? QStringLiteral("votre chat") : QString::fromStdString(name));
  } else if (res.full) {
    parts << QStringLiteral("🥣 gamelle pleine (") + QString::number(pet::CAP) +
                 QStringLiteral(")\u00a0: servez-lui ses repas");
  } else if (points >= minijeu::CROQ_SCORE) {
    // Reached only when no treat was given and the bowl is not full, so a sufficient score here
    // means that the day's treat has already been won.
    parts << QStringLiteral("croquette du jour déjà gagnée");
  } else {
    parts << QString::number(minijeu::CROQ_SCORE) + QStringLiteral(" points = 1 croquette (1 par jour)");
  }
  view->model.message_sub = parts.join(QStringLiteral(" · ")).toStdString();
  view->update();
  bar();
  buttons();
  // A badge has its own announcement, which replaces the success sound rather than adding to it.
  if (res.badge)
    host_.announce({"patte_or"}, dlg.get());
  else if (res.record || res.croq)
    host_.sfx(QStringLiteral("succes"));
  if (res.croq) host_.refresh_pet();
}

// Covers a window closed in the middle of a game, when ended does not run: the frames stop and the
// borrowed music is given back, without the unfinished score being recorded.
void GameWindow::closed() {
  view->stop();
  host_.borrow({}, false);
}

void game_dialog(GameHost& host, QWidget* parent) {
  std::unique_ptr<GameWindow> w = GameWindow::build(host, parent);
  if (!w) return;
  // An exception from the modal run is held back so that closed still runs and the window is
  // destroyed first; the caller then receives the same exception.
  std::exception_ptr failure;
  try {
    run_modal(*w->dlg);
  } catch (...) {
    failure = std::current_exception();
  }
  w->closed();
  w.reset();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace korvane
