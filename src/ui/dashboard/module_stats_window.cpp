/*
 * Shows a module's card counts in a small modal window. build_stats_dialog takes the counts once,
 * for today's date, and lays them out as rows of caption and figure, so an open window does not
 * follow later changes. stats_dialog runs that window and destroys it when it closes.
 */
#include "ui/dashboard/module_stats_window.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/dashboard/module_stats.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/text/french.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane::module_stats {

std::unique_ptr<QDialog> build_stats_dialog(QWidget* main_window, const Theme& th, const AppState& st,
                                            const std::string& module) {
  const Counts c = count(st, module, st.clock().today_str());
  const QString name = QString::fromStdString(module);
  DialogFrame f = dialog_frame(main_window, QStringLiteral("Statistiques — ") + name, 480, 420);
  // Owned from here on, so an early exit by exception destroys the half-built window and its
  // children.
  std::unique_ptr<QDialog> dlg(f.dialog);
  f.layout->setContentsMargins(22, 20, 22, 18);
  QLabel* head =
      label(QStringLiteral("📊 Statistiques du Module\u00a0:\n") + name,
            {.size = 17, .weight = "bold", .color = th.role("accent"), .parent = dlg.get(), .wrap = true});
  head->setAlignment(Qt::AlignCenter);
  f.layout->addWidget(head);
  auto* card = new Card(dlg.get());
  auto* rows = new QVBoxLayout(card);
  rows->setContentsMargins(18, 10, 18, 10);
  // One entry makes one row, in this order. The due figure is the one whose colour depends on its
  // value: 0 is green, 5 is amber.
  const struct {
    const char* text;
    long long value;
    const char* colour;
  } lines[] = {
      {"📚 Nombre total de fiches\u00a0:", c.total, VIOLET},
      {"⏳ Fiches dues (à réviser)\u00a0:", c.due, c.due ? AMBER : GREEN},
      {"🌱 Nouvelles fiches (non apprises)\u00a0:", c.fresh, BLUE},
      {"⭐ Fiches maîtrisées (intervalle > 21 jours)\u00a0:", c.mastered, GREEN},
  };
  for (const auto& line : lines) {
    auto* row = new QWidget(card);
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    // The captions hold accents and emoji, hence UTF-8.
    lay->addWidget(label(QString::fromUtf8(line.text), {.size = 13, .parent = row}));
    lay->addStretch(1);
    QLabel* figure =
        label(fr::number(line.value),
              {.size = 15, .weight = "bold", .color = QString::fromLatin1(line.colour), .parent = row});
    // The figures share one object name, so a search by that name finds the whole set and not a
    // given count.
    figure->setObjectName("figure");
    lay->addWidget(figure);
    rows->addWidget(row);
  }
  f.layout->addWidget(card, 1);
  // The lambda holds the bare pointer because dlg is moved out to the caller. The button belongs
  // to the dialog, so the pointer stays good as long as the button can be clicked.
  QDialog* raw = dlg.get();
  f.layout->addWidget(color_button(QStringLiteral("Fermer"), QString::fromLatin1(SLATE),
                                   {.on_click = [raw] { raw->accept(); }, .height = 40, .parent = raw}));
  return dlg;
}

void stats_dialog(QWidget* main_window, const Theme& theme, const AppState& st, const std::string& module) {
  std::unique_ptr<QDialog> dlg = build_stats_dialog(main_window, theme, st, module);
  run_modal(*dlg);
}

}  // namespace korvane::module_stats
