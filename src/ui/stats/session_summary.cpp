/*
 * Turns a session record into short French lines and shows them in a modal box. summary_lines does
 * the reading and the arithmetic without touching a widget, and session_summary gives each line
 * its own label. Missing fields fall back to defaults, and some lines are dropped when they have
 * nothing to say.
 */
#include "ui/stats/session_summary.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

// A grade that is absent or not a number counts as zero.
long long count_of(const Json& counts, const char* grade) {
  auto it = counts.find(grade);
  return it != counts.end() && it->is_number() ? it->get<long long>() : 0;
}

QString text_of(const Json& stats, const char* key, const QString& fallback = {}) {
  auto it = stats.find(key);
  return it != stats.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : fallback;
}

}  // namespace

QStringList summary_lines(const Json& stats) {
  QStringList lines;
  const Json counts = stats.value("counts", Json::object());
  const long long again = count_of(counts, "again"), hard = count_of(counts, "hard");
  const long long good = count_of(counts, "good"), easy = count_of(counts, "easy");
  const long long total = again + hard + good + easy;
  const QString scope = text_of(stats, "scope");
  lines << (scope.isEmpty() ? QStringLiteral("Toutes les fiches dues de cette session ont été validées.")
                            : "Séance : " + scope);
  lines << QString("À revoir %1 · Assez bien %2 · Bien %3 · Facile %4")
               .arg(again)
               .arg(hard)
               .arg(good)
               .arg(easy);
  // Without any grade the line is left out, which also avoids a division by zero. Only « À revoir
  // » counts as failure: 2 again, 1 hard, 5 good and 2 easy give 8 out of 10, shown as 80 %.
  if (total > 0)
    lines << QString("Réussite : %1 %").arg(std::lround(100.0 * double(total - again) / double(total)));
  const double seconds = stats.value("seconds", 0.0);
  // Fractions of a second are cut off: 125.7 gives 2 min 5 s.
  lines << QString("Durée : %1 min %2 s").arg(int(seconds) / 60).arg(int(seconds) % 60);
  if (const long long leeches = stats.value("leeches", 0LL)) lines << QString("Sangsues : %1").arg(leeches);
  lines << QString("Série : %1 jour(s)").arg(stats.value("streak", 0LL));
  const long long remaining = stats.value("remaining", 0LL);
  if (remaining > 0)
    lines << QString("Encore %1 fiche(s) dues dans %2.")
                 .arg(remaining)
                 .arg(text_of(stats, "module_name", "ce module"));
  const QString pet = text_of(stats, "pet");
  if (!pet.isEmpty()) lines << pet;
  return lines;
}

// The box lives on the stack, and exec blocks until it closes, so the button's reference to it
// stays valid.
void session_summary(const Theme& theme, QWidget* parent, const Json& stats) {
  QDialog box(parent);
  box.setWindowTitle("Session terminée");
  auto* lay = new QVBoxLayout(&box);
  lay->addWidget(label("🎉  Session terminée", {.size = 20, .weight = "bold", .parent = &box}));
  for (const QString& line : summary_lines(stats))
    lay->addWidget(label(line, {.size = 13, .color = theme.role("fg_text"), .parent = &box, .wrap = true}));
  lay->addWidget(
      color_button("Fermer", theme.role("accent"), {.on_click = [&box] { box.accept(); }, .parent = &box}));
  box.exec();
}

}  // namespace korvane
