/*
 * Builds the French sentences of the pet window from plain values: counts, flags, names and table
 * entries. Each function returns a finished string and keeps no state, so the calls need no order.
 * Number and agreement go through the fr helpers, and the limits quoted come from the shared
 * constants, so a changed constant shows up in the texts. Some results are rich text, where the
 * colour is placed inside a style attribute exactly as the caller gave it.
 */
#include "core/play/pet_texts.h"

#include "core/text/french.h"

namespace korvane::pet {

PetLook preview_look(const std::string& coat, std::set<std::string> acc) {
  return look_of(coat, "chaton", "content", std::move(acc));
}

std::string teaser_croq_line(int n, bool full) {
  // Zero returns here, before `full` is looked at, so the note on a full reserve can only follow a
  // count.
  if (n == 0)
    return "🍪  Révisez dès maintenant\u00a0: chaque fiche notée met des croquettes de côté pour lui.";
  // The QString around the sum gives toStdString a real string to work on even where operator+
  // yields a QStringBuilder expression.
  std::string line =
      QString(QStringLiteral("🍪  Vous avez déjà ") + fr::count(n, u"croquette mise", u"croquettes mises") +
              QStringLiteral(" de côté\u00a0: ") + fr::agree(n, u"elle l'attend.", u"elles l'attendent."))
          .toStdString();
  if (full) line += " (Réserve pleine\u00a0: " + std::to_string(CAP) + " au plus.)";
  return line;
}

namespace {

QString num(int n) {
  return fr::number(n);
}

}  // namespace

QString mood_line(const Mood& mood, const QString& colour) {
  return QStringLiteral("<span style='color:") + colour + "'>" + QString::fromUtf8(mood.label) +
         QStringLiteral("</span> · ") + QString::fromUtf8(mood.action);
}

QString growth_line(const std::string& stage_label, int fed_days,
                    const std::optional<std::pair<int, std::string>>& next) {
  const QString label = QString::fromStdString(stage_label);
  // Only the first letter ends up as a capital, whatever the case of the label: "JEUNE CHAT"
  // becomes "Jeune chat". An empty label stays empty.
  QString line = label.left(1).toUpper() + label.mid(1).toLower() + QStringLiteral(" · nourri ") +
                 fr::count(fed_days, u"jour");
  // The pair holds the fed days still to go, then the label of the stage they lead to.
  if (next)
    line += QStringLiteral(" · ") + QString::fromStdString(next->second) + " dans " +
            fr::count(next->first, u"jour") + " nourri";
  return line;
}

QString croq_line(int n, bool full) {
  QString line =
      QStringLiteral("🍖  ") + num(n) + " / " + num(CAP) + fr::agree(n, u" croquette", u" croquettes");
  if (full) line += QStringLiteral("  ·  🥣 gamelle pleine");
  return line;
}

QString croq_tooltip() {
  // CAP is filled in, but the three days are fixed text, to be kept in step by hand when CAP or
  // the meals change.
  return QStringLiteral("Sa gamelle garde ") + num(CAP) +
         QStringLiteral(
             " croquettes au plus (3 jours de repas)\u00a0: au-delà, les croquettes gagnées sont perdues. "
             "Servez-lui ses repas\u00a0!");
}

QString feed_button_text(bool fed_today, int meals_today) {
  // Once the cat is fed, meals_today is not read. Until then the button names the meal about to be
  // served, hence the + 1: with none served it reads 1 out of MEALS.
  if (fed_today) return QStringLiteral("✓  Ses ") + num(MEALS) + " repas du jour sont servis";
  return QStringLiteral("🍽  Repas ") + num(meals_today + 1) + "/" + num(MEALS) + " (" + num(MEAL) +
         " croquettes)";
}

QString rules_line() {
  return QStringLiteral("1 croquette = ") + num(PER_CROQ) +
         QStringLiteral(" fiches notées en révision  ·  toutes les fiches du jour faites = +") +
         num(DAILY_BONUS) + QStringLiteral("  ·  un repas = ") + num(MEAL) + " croquettes, " + num(MEALS) +
         QStringLiteral(" repas par jour pour qu'il grandisse  ·  sa gamelle garde ") + num(CAP) +
         " croquettes au plus";
}

QString accessory_cell(const Accessory& a, bool owned, const QString& muted) {
  // The parentheses keep the rest of the cell out of the second branch; without them an owned
  // accessory would show its tick alone.
  return (owned ? QStringLiteral("✅ ") : QStringLiteral("🔒 ")) + QString::fromUtf8(a.label) +
         QStringLiteral("<br><span style='color:") + muted + ";font-size:10px'>" + QString::fromUtf8(a.how) +
         "</span>";
}

QString sky_switch_text(const QString& name) {
  return QStringLiteral("Afficher ") + (name.isEmpty() ? QStringLiteral("mon chat") : name) +
         QStringLiteral(" dans le ciel (accueil et tableau de bord)");
}

QString study_switch_text(const QString& name) {
  return (name.isEmpty() ? QStringLiteral("Mon chat") : name) +
         QStringLiteral(" révise avec moi (assis dans un coin de la fenêtre de révision)");
}

QString friends_button_text(int friends) {
  if (friends > 0) return QStringLiteral("👥 Mes amis (") + num(friends) + ")";
  return QStringLiteral("👥 Mes amis\u00a0: leurs chats passent vous voir");
}

QString already_fed_toast(const QString& name) {
  return name + QStringLiteral(" a eu ses ") + num(MEALS) +
         QStringLiteral(" repas aujourd'hui\u00a0: revenez demain\u00a0!");
}

QString missing_toast(int missing, int fiches, bool bonus_open) {
  QString text = QStringLiteral("Il manque ") + fr::count(missing, u"croquette") +
                 QStringLiteral("\u00a0: révisez encore ") + fr::count(fiches, u"fiche");
  if (bonus_open)
    text += QStringLiteral(", ou finissez toutes les fiches du jour (+") + num(DAILY_BONUS) + ")";
  return text + QStringLiteral("\u00a0!");
}

int fiches_for(int missing, int fiches_to_next) {
  // The first missing croquette costs only what is left of the one in progress, the others
  // PER_CROQ each: 3 missing with 2 cards to go gives 2 × PER_CROQ + 2. It expects missing to be
  // at least 1.
  return (missing - 1) * PER_CROQ + fiches_to_next;
}

QString fauve_toast(const QString& name, const std::string& stage_label) {
  return QStringLiteral("✨  ") + name + QStringLiteral(" est devenu un ") +
         QString::fromStdString(stage_label) + QStringLiteral("\u00a0!");
}

}  // namespace korvane::pet
