/*
 * Builds the streak card into the page's header, rewrites its labels at each refresh and runs the
 * flame's beat. build_streak() has to come before show(), which writes through the label pointers
 * it sets. show() hands the state of the streak to _animate_flame(), which stops the beat in
 * progress before it may start another, so the card holds one at most. A click goes through the
 * page to its host.
 */
#include "ui/home/streak_card.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "ui/kit/anim.h"

#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "ui/home/home.h"
#include "ui/home/pieces.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// This orange and FREEZE_BLUE are also written out in the style sheets below, so a change here has
// to be repeated there.
constexpr const char* FLAME_ORANGE = "#F97316";
constexpr const char* FREEZE_BLUE = "#2563EB";
constexpr const char* FREEZE_TINT = "#60A5FA";

// A label whose own style sheet replaces the one label() gave it for its colour.
QLabel* styled_label(const QString& text, const LabelOptions& opt, const QString& sheet) {
  QLabel* l = label(text, opt);
  l->setStyleSheet(sheet);
  return l;
}

}  // namespace

StreakCard::StreakCard(HomePage& page_) : page(page_) {}

// Each call restarts the beat, even with an unchanged streak; at zero freezes their label is
// hidden.
void StreakCard::show(int streak, int gels, const QString& forecast_line) {
  streak_text->setText(home::streak_text(streak));
  gel_text->setText(home::gel_text(gels));
  gel_text->setVisible(gels > 0);
  forecast->setText(forecast_line);
  _animate_flame(streak > 0);
}

void StreakCard::build_streak(const Theme& th, QHBoxLayout* head) {
  // The name in the selector keeps the border off the labels inside: QLabel is a QFrame too, so a
  // bare QFrame rule would reach them.
  const QString normal = QStringLiteral("QFrame#Streak { background: ") + th.role("bg_panel") +
                         QStringLiteral("; border: 1px solid ") + th.tint(FLAME_ORANGE, 0.3) +
                         QStringLiteral("; border-radius: 16px; }");
  const QString hover = QStringLiteral("QFrame#Streak { background: ") + th.tint(FLAME_ORANGE, 0.06) +
                        QStringLiteral("; border: 1px solid #F97316; border-radius: 16px; }");
  auto* card = new HoverFrame(normal, hover, true, QStringLiteral("Streak"));
  card->setToolTip(QStringLiteral("Voir le calendrier de régularité"));
  QObject::connect(card, &HoverFrame::clicked, &page, [this] { page.app.open_regularity(); });
  card->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
  auto* sl = new QVBoxLayout(card);
  sl->setContentsMargins(14, 9, 14, 9);
  sl->setSpacing(4);
  auto* srow = new QHBoxLayout;
  srow->setSpacing(8);

  flame = styled_label(QStringLiteral("🔥"), {.size = 20},
                       QStringLiteral("background: transparent; border: none;"));
  flame->setAlignment(Qt::AlignCenter);
  // The box holds the flame at the peak of its beat, so the beat moves nothing around it.
  const QFontMetrics peak(korvane::font(std::lround(20 * HomePage::FLAME_PEAK) + 1));
  // 20 * 1.22 = 24.4 rounds to 24, and the added 1 measures the box at size 25, one above the
  // largest the beat sets.
  flame->setFixedSize(peak.horizontalAdvance(QStringLiteral("🔥")) + 6, peak.height() + 2);
  streak_text = styled_label({}, {.size = 14, .weight = "bold", .color = FLAME_ORANGE},
                             QStringLiteral("background: transparent; border: none; color: #F97316;"));
  gel_text = styled_label(
      {}, {.size = 12, .weight = "bold", .color = FREEZE_BLUE},
      QStringLiteral("background: ") + th.tint(FREEZE_TINT, 0.16) +
          QStringLiteral("; color: #2563EB; border: none; border-radius: 9px; padding: 1px 8px;"));
  gel_text->setToolTip(QStringLiteral(
      "Gels de série\u00a0: un jour manqué en utilise un, la série continue. 1 gel gagné par semaine "
      "complète (2 au plus)."));
  srow->addWidget(flame);
  srow->addWidget(streak_text);
  srow->addStretch(1);
  srow->addWidget(gel_text);
  sl->addLayout(srow);
  forecast = styled_label({}, {.size = 12, .color = th.role("fg_muted")},
                          QStringLiteral("background: transparent; border: none; color: ") +
                              th.role("fg_muted") + QStringLiteral(";"));
  sl->addWidget(forecast);
  head->addWidget(card, 0, Qt::AlignVCenter);
  _streak = card;
}

const QWidget* StreakCard::card() const {
  return _streak;
}

const QVariantAnimation* StreakCard::flame_beat() const {
  return _flame_anim.data();
}

void StreakCard::_animate_flame(bool on) {
  _stop_flame();
  // A beat can be stopped at any size, so the flame goes back to 20; the callback below also
  // starts from shown = 20 and would skip that size if the label had another.
  flame->setFont(korvane::font(20));
  // A hidden page gets no beat, so one is started only by a later call made while the page is
  // visible.
  if (!on || !page.isVisible()) return;
  // The animation may outlive the label; the guarded pointer then turns null and the callback
  // returns.
  QPointer<QLabel> target(flame);
  _flame_anim = pulse(
      page.app.link(),
      // Most frames of a beat round to the size already shown: only a new size touches the label.
      [target, shown = 20](double v) mutable {
        // At v = 1.01, 20.2 rounds to 20 and nothing is set; at 1.03, 20.6 gives 21 and the font
        // changes.
        const int n = static_cast<int>(std::nearbyint(20 * v));
        if (!target || n == shown) return;
        shown = n;
        target->setFont(korvane::font(n));
      },
      HomePage::FLAME_PEAK, 1400, &page, true);
}

void StreakCard::_stop_flame() {
  if (!_flame_anim) return;
  QVariantAnimation* anim = _flame_anim;
  // Cleared before stop(), which emits signals at once: code reached from them finds no beat, and
  // a nested call returns on the first line.
  _flame_anim = nullptr;
  anim->stop();
  _release(anim);
  anim->deleteLater();
}

}  // namespace korvane
