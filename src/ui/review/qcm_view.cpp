/*
 * Shows a multiple-choice card as checkable buttons, marks the answers, and chains such cards into
 * a scored modal quiz. Each button carries its own correctness as a property, which the styling,
 * the marks and the score all read, so no separate answer table has to stay in step. quiz_dialog()
 * filters and shuffles the cards, then QcmQuiz shows one QcmView at a time. Its single action
 * button alternates between checking the current card and moving on, with `checked` telling which
 * comes next.
 */
#include "ui/review/qcm_view.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <random>

#include "core/review/content.h"
#include "core/review/translation.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/text/french.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/review/labels.h"

namespace korvane {

// The card must not be null, as it is read without a test. A translation that is absent, empty or
// not an object counts as none, and fr_only then has no effect: the original text is shown.
QcmView::QcmView(CardHost& app_, FicheRef fiche_, const QString& accent, QWidget* parent,
                 const std::optional<Json>& trad, bool fr_only)
    : QWidget(parent), app(app_), fiche(std::move(fiche_)), c(app_.palette()) {
  const Json tr = trad && trad->is_object() && !trad->empty() ? *trad : Json::object();
  const Json* listed = card::trad::CHOICES.find(tr);
  const Json fr_list = listed && listed->is_array() ? *listed : Json::array();
  const bool only = fr_only && !tr.empty();
  const Fiche& f = *fiche;

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(2, 4, 8, 4);
  outer->setSpacing(12);

  QFrame* question = new Card();
  QVBoxLayout* ql = titled_panel(question, "📝 QCM — cochez la ou les bonnes réponses", accent, 10);
  const auto fr_q = traduction::translation_entry(tr, card::trad::QUESTION.key);
  ql->addWidget(rich_label(only && fr_q ? *fr_q : f.value(card::QUESTION.key, Json("")), 16));
  if (fr_q && !only) ql->addWidget(trad_label(app, content::plain(*fr_q), std::nullopt, 15));

  const auto pairs = content::choices(f);
  // Translations are matched to propositions by position alone, so a list of another length is
  // dropped whole: four translations for five propositions could put a text under the wrong
  // letter.
  const bool paired = fr_list.size() == pairs.size();
  for (size_t k = 0; k < pairs.size(); ++k) {
    QString text = pairs[k].first, addition;
    if (paired) {
      const QString fr = content::plain(fr_list[k]);
      // A blank translation leaves the original proposition in place, even in French-only mode.
      if (!fr.isEmpty()) {
        if (only)
          text = fr;
        else
          addition = QStringLiteral("\n       🇫🇷 ") + fr;
      }
    }
    auto* b = new QPushButton(content::proposition_letter(int(k)) + ".  " + text + addition);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    // A click does not take the keyboard focus, so later key presses still go to the widget that
    // had it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("_ok", pairs[k].second);
    connect(b, &QPushButton::toggled, this, [this, b] { _style(b); });
    buttons.push_back(b);
    ql->addWidget(b);
  }
  outer->addWidget(question);

  expl_card = new Card();
  auto* el = new QVBoxLayout(expl_card);
  el->setContentsMargins(18, 12, 18, 14);
  verdict = label(QString(), {.size = 14, .weight = "bold"});
  el->addWidget(verdict);
  const auto fr_r = traduction::translation_entry(tr, card::trad::REPONSE.key);
  const Json explanation = only && fr_r ? *fr_r : f.value(card::REPONSE.key, Json(""));
  // Tested as plain text, so that markup without words adds no empty label; `expl` then stays
  // null.
  if (!content::plain(explanation).trimmed().isEmpty()) {
    expl = rich_label(explanation, 15);
    el->addWidget(expl);
    if (fr_r && !only) el->addWidget(trad_label(app, content::plain(*fr_r)));
  }
  outer->addWidget(expl_card);
  outer->addStretch(1);
  // Comes last because it needs the buttons and the explanation card. It also gives the buttons
  // their first style, which toggling alone would not do until a click.
  set_answer(false);
}

bool QcmView::is_right(const QPushButton* b) {
  return b->property("_ok").toBool();
}

// Reads the palette copied when the view was made, so a later theme change does not reach it. An
// unknown role gives black, which keeps the style sheet well formed.
QString QcmView::col(const char* role) const {
  auto it = c.find(role);
  return it == c.end() ? QStringLiteral("#000000") : it->second;
}

void QcmView::_style(QPushButton* b) {
  QString back = col("bg_main"), border = col("border");
  // Once revealed, a right proposition turns to the success colour whether checked or not, so the
  // ones the student overlooked stand out; the danger colour is for wrong ones that were checked.
  if (revealed && is_right(b)) {
    back = blend(col("bg_panel"), col("success"), 0.18);
    border = col("success");
  } else if (revealed && b->isChecked()) {
    back = blend(col("bg_panel"), col("danger"), 0.16);
    border = col("danger");
  } else if (b->isChecked()) {
    back = blend(col("bg_panel"), col("accent"), 0.16);
    border = col("accent");
  }
  b->setStyleSheet("QPushButton { text-align: left; padding: 8px 14px; font-size: 14px; background: " + back +
                   "; color: " + col("fg_text") + "; border: 2px solid " + border +
                   "; border-radius: 10px; }");
}

void QcmView::set_answer(bool show) {
  revealed = show;
  for (QPushButton* b : buttons) {
    QString mark;
    if (show) mark = is_right(b) ? QStringLiteral("✅  ") : b->isChecked() ? QStringLiteral("❌  ") : QString();
    QString base = b->text();
    // Earlier marks and the spaces after them are stripped first, so that repeated calls do not
    // pile them up. "✅  A.  Foie" loses the mark, then both spaces, and the letter ends the loop.
    while (true) {
      if (base.startsWith(QStringLiteral("✅")))
        base.remove(0, QStringLiteral("✅").size());
      else if (base.startsWith(QStringLiteral("❌")))
        base.remove(0, QStringLiteral("❌").size());
      else if (base.startsWith(' '))
        base.remove(0, 1);
      else
        break;
    }
    b->setText(mark + base);
    _style(b);
  }
  expl_card->setVisible(show);
  if (!show) return;
  const bool right = score();
  const bool picked =
      std::any_of(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->isChecked(); });
  // With A and C right, checking only A gives "Pas tout à fait"; checking nothing gives the
  // neutral "Correction".
  verdict->setText(right    ? QStringLiteral("🎉 Bonne réponse\u00a0!")
                   : picked ? QStringLiteral("❌ Pas tout à fait")
                            : QStringLiteral("Correction"));
  verdict->setStyleSheet("color: " + col(right ? "success" : "danger") + ";");
}

// There is no partial credit: a right proposition left unchecked fails the card just as a wrong
// one checked does. Without buttons the result would be true, which is why quiz_dialog() drops
// cards that have no choices.
bool QcmView::score() const {
  return std::all_of(buttons.begin(), buttons.end(),
                     [](QPushButton* b) { return b->isChecked() == is_right(b); });
}

int quiz_percent(int good, int count) {
  if (count <= 0) return 0;
  // In the default rounding mode, 1 of 8 (12.5) gives 12 and 3 of 8 (37.5) gives 38.
  return int(std::nearbyint(100.0 * good / count));
}

// `cards` must hold at least one card, since show_item() reads the first at once. That call ends
// the constructor because it fills the labels, the scroll area and the button made before it.
QcmQuiz::QcmQuiz(CardHost& app_, FicheList cards_, const QString& title, QWidget* parent)
    : QDialog(parent), app(app_), cards(std::move(cards_)) {
  setWindowTitle(QStringLiteral("QCM — ") + title);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect avail = screen->availableGeometry();
    // At least 60 px of the screen stay free each way: 1366 by 728 available gives a window of 900
    // by 668.
    resize(std::min(900, avail.width() - 60), std::min(780, avail.height() - 60));
  }
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(18, 14, 18, 14);
  auto* top = new QHBoxLayout();
  progress = label(QString(), {.size = 14, .weight = "bold", .color = app.color("accent")});
  score_label = label(QString(), {.weight = "bold", .color = app.color("fg_muted")});
  top->addWidget(progress);
  top->addStretch(1);
  top->addWidget(score_label);
  lay->addLayout(top);
  area = new QScrollArea();
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  lay->addWidget(area, 1);
  auto* bottom = new QHBoxLayout();
  bottom->addStretch(1);
  action = color_button(QString(), VIOLET, {.height = 42});
  bottom->addWidget(action);
  lay->addLayout(bottom);
  connect(action, &QPushButton::clicked, this, &QcmQuiz::next_step);
  show_item();
}

void QcmQuiz::show_item() {
  view = new QcmView(app, cards[size_t(i)], app.color("accent"));
  area->setWidget(view);  // the scroll area deletes the widget it showed before
  checked = false;
  progress->setText("📝 Question " + fr::out_of(i + 1, static_cast<long long>(cards.size())));
  // `i` counts from 0, so it is also the number of cards already answered: on the third question
  // the score is out of 2.
  score_label->setText("Score\u00a0: " + fr::out_of(good, i));
  action->setText(QStringLiteral("✔  Valider"));
}

void QcmQuiz::next_step() {
  const int count = int(cards.size());
  // The first press on a card marks it and returns, the second advances. Setting `checked` in
  // between means a card adds to `good` at most once.
  if (!checked) {
    if (view) view->set_answer(true);
    checked = true;
    if (view && view->score()) ++good;
    score_label->setText("Score\u00a0: " + fr::out_of(good, i + 1));
    action->setText(i + 1 < count ? QStringLiteral("Question suivante  ➔")
                                  : QStringLiteral("Voir le résultat  ➔"));
    return;
  }
  ++i;
  if (i < count) {
    show_item();
    return;
  }
  // The rounded percentage decides the message: 7 of 9 becomes 78 and stays under the top one, 4
  // of 5 reaches it at 80.
  const int p = quiz_percent(good, count);
  auto* result = new QWidget();
  auto* rl = new QVBoxLayout(result);
  rl->addStretch(1);
  QLabel* big = label(fr::out_of(good, count),
                      {.size = 48, .weight = "bold", .color = app.color(p >= 50 ? "success" : "danger")});
  big->setAlignment(Qt::AlignCenter);
  rl->addWidget(big);
  QLabel* message = label(p >= 80   ? QStringLiteral("🎉 Excellent, Docteur\u00a0!")
                          : p >= 50 ? QStringLiteral("👍 Pas mal, continuez\u00a0!")
                                    : QStringLiteral("💪 À retravailler"),
                          {.size = 18, .weight = "bold"});
  message->setAlignment(Qt::AlignCenter);
  rl->addWidget(message);
  rl->addStretch(1);
  area->setWidget(result);
  progress->setText("📝 Terminé — " + QString::number(p) + "\u00a0%");
  action->setText(QStringLiteral("Fermer"));
  // The button now closes the dialog. Left connected, next_step() would run again at that press
  // and build the result a second time.
  disconnect(action, &QPushButton::clicked, nullptr, nullptr);
  connect(action, &QPushButton::clicked, this, &QDialog::accept);
  if (p >= 80) {
    app.confetti(this);
    app.sfx(QStringLiteral("succes"));
  }
}

void quiz_dialog(CardHost& app, const FicheList& fiches, const QString& title) {
  FicheList kept;
  // The null test comes first, as the other two read the card.
  for (const FicheRef& f : fiches)
    if (f && content::is_qcm(*f) && !content::choices(*f).empty()) kept.push_back(f);
  if (kept.empty()) {
    info(app.main_window(), QStringLiteral("QCM"),
         QStringLiteral("Aucun QCM dans ce module.\n\nCréez-en avec l'Assistant IA (Menu & outils → 🤖 "
                        "Assistant IA → Type\u00a0: QCM)."));
    return;
  }
  std::shuffle(kept.begin(), kept.end(), std::mt19937(std::random_device{}()));
  // The dialog lives on the stack: exec() returns only once it is closed, so `app` outlives it
  // here.
  QcmQuiz quiz(app, std::move(kept), title, app.main_window());
  quiz.exec();
}

}  // namespace korvane
