/*
 * Builds two modal windows, one showing the badges and their rules, the other listing exams with a
 * form to add one. The badges window only reads the state. ExamsWindow works on list_, its own
 * copy of the stored exams: add() and remove() change that copy, then save() stores it, rebuilds
 * the rows and tells the caller. Button callbacks hold plain pointers to the dialog or the window,
 * so both functions at the end of each part keep their object alive until run_modal returns.
 */
#include "ui/play/badges_ui.h"

#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/play/badges.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/days.h"
#include "core/storage/values.h"
#include "core/text/french.h"
#include "core/text/richtext.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// Built from pointer and length, so the constant need not end with a null character.
QString green() {
  return QString::fromUtf8(richtext::GREEN.data(), qsizetype(richtext::GREEN.size()));
}

}  // namespace

// ---------------------------------------------------------------- badges window

std::unique_ptr<QDialog> build_badges_dialog(BadgesHost& host) {
  // Returns the dialog unshown and owned by the caller. The strip and the lines below are filled
  // once from the state of this moment and do not follow later changes.
  const AppState& st = host.state();
  const Theme& theme = host.theme();
  DialogFrame f = dialog_frame(host.main_window(), QStringLiteral("Mes badges"), 760, 560);
  std::unique_ptr<QDialog> dlg(f.dialog);
  QVBoxLayout* lay = f.layout;
  lay->addWidget(label(QStringLiteral("🏅  Mes badges de régularité"),
                       {.size = 20, .weight = "bold", .color = theme.role("accent")}));
  lay->addWidget(label(QStringLiteral("Série actuelle\u00a0: ") + fr::number(st.history().streak()) +
                           QStringLiteral(" j  ·  Record\u00a0: ") + fr::number(badges::best_streak(st)) +
                           QStringLiteral(" j  ·  ❄️ Gels en réserve\u00a0: ") +
                           QString::number(badges::gels(st)) + " / " + QString::number(badges::GEL_MAX),
                       {.size = 13, .color = theme.role("fg_muted")}));
  lay->addSpacing(6);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // Created without a parent: adding it to the layout hands it to the dialog, which deletes it.
  // The stretches on both sides keep the fixed-size strip centred.
  row->addWidget(new BadgeStrip(host, 64));
  row->addStretch(1);
  lay->addLayout(row);
  lay->addSpacing(6);

  auto* card = new Card;
  auto* cl = new QVBoxLayout(card);
  cl->setContentsMargins(18, 12, 18, 12);
  cl->setSpacing(6);
  cl->addWidget(label(QStringLiteral("Comment ça marche"), {.size = 14, .weight = "bold"}));
  for (const char* line :
       {"🔥  Un badge à 7 jours, 1 mois, 3 mois, 6 mois, 1 an et 2 ans de révision sans interruption. Une "
        "fois "
        "gagné, un badge est à vous pour toujours.",
        "❄️  Chaque semaine complète vous donne un gel (2 au plus). Un jour manqué en utilise un "
        "automatiquement\u00a0: votre série continue.",
        "✨  Les badges surprises récompensent les beaux moments\u00a0: certains sont secrets, à vous de les "
        "découvrir."})
    cl->addWidget(
        label(QString::fromUtf8(line), {.size = 12, .color = theme.role("fg_muted"), .wrap = true}));
  const Json& got = badges::earned(st);
  for (const badges::Surprise& s : badges::SURPRISES) {
    const bool on = got.contains(s.id);
    // A secret surprise is left out until it is earned, so its name and text are not given away;
    // the strip above shows a placeholder in its place.
    if (s.secret && !on) continue;
    const QString line = QString::fromUtf8(s.icon) + "  " + QString::fromUtf8(s.name) + " — " +
                         QString::fromUtf8(s.text) + (on ? QStringLiteral("  ✓") : QString());
    QLabel* l = on ? label(line, {.size = 12, .weight = "bold", .color = green(), .wrap = true})
                   : label(line, {.size = 12, .color = theme.role("fg_text"), .wrap = true});
    // Naming the label after the surprise's id lets the line be found among the dialog's children
    // without relying on its text.
    l->setObjectName(QString::fromUtf8(s.id));
    cl->addWidget(l);
  }
  lay->addWidget(card);
  lay->addStretch(1);
  // The button belongs to the dialog, so the plain pointer in its callback lasts as long as the
  // button does; holding the unique_ptr there is not possible, as it is returned.
  QDialog* raw = dlg.get();
  lay->addWidget(color_button(QStringLiteral("Fermer"), theme.role("accent"),
                              {.on_click = [raw] { raw->accept(); }, .height = 40, .radius = 12}));
  return dlg;
}

void badges_dialog(BadgesHost& host) {
  std::unique_ptr<QDialog> dlg = build_badges_dialog(host);
  run_modal(*dlg);
}

// ---------------------------------------------------------------- exams window

namespace badges_ui {
// A text that names no day is shown as it is stored, so the row still says something about it.
QString _fr(const std::string& iso) {
  const QDate d = days::parse(std::string_view(iso));
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString::fromStdString(iso);
}
}  // namespace badges_ui

// The order matters here: list_ and rows must be set before show_list() runs, and the dialog must
// exist before its layout is filled. The form's fields are kept as members because add() reads
// them later.
ExamsWindow::ExamsWindow(BadgesHost& host, std::function<void()> on_change)
    : host_(host), on_change_(std::move(on_change)) {
  const AppState& st = host.state();
  const Theme& theme = host.theme();
  DialogFrame f = dialog_frame(host.main_window(), QStringLiteral("Mes examens"), 640, 640);
  dialog_.reset(f.dialog);
  QVBoxLayout* lay = f.layout;
  lay->addWidget(
      label(QStringLiteral("📅  Mes examens"), {.size = 20, .weight = "bold", .color = theme.role("accent")}));
  lay->addWidget(
      label(QStringLiteral("Sollvanta compte les jours et estime si vous êtes prêt\u00a0: la part des "
                           "fiches que vous retiendrez encore le jour J."),
            {.size = 12, .color = theme.role("fg_muted"), .wrap = true}));
  list_ = badges::exams(st);
  rows = new QVBoxLayout;
  rows->setSpacing(6);
  lay->addLayout(rows);
  show_list();

  auto* form = new Card;
  auto* fl = new QVBoxLayout(form);
  fl->setContentsMargins(16, 12, 16, 12);
  fl->setSpacing(8);
  fl->addWidget(label(QStringLiteral("Ajouter un examen"), {.size = 14, .weight = "bold"}));
  auto* line = new QHBoxLayout;
  name = new QLineEdit;
  name->setPlaceholderText(QStringLiteral("Partiel de cardiologie"));
  name->setMinimumHeight(34);
  line->addWidget(name, 1);
  date = new QDateEdit;
  date->setCalendarPopup(true);
  date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  const QDate today = badges::_today(st);
  // The calendar offers no day before today as the state gives it, and the form starts two weeks
  // ahead; with today at 1 March the field opens on 15 March.
  date->setMinimumDate(today);
  date->setDate(today.addDays(14));
  date->setMinimumHeight(34);
  date->setStyleSheet(
      "QDateEdit { background: " + theme.role("bg_panel") + "; color: " + theme.role("fg_text") +
      "; border: 1px solid " + theme.role("border") +
      "; border-radius: 8px; padding: 2px 8px; }"
      "QDateEdit::drop-down { subcontrol-origin: padding; subcontrol-position: center right; "
      "width: 22px; border: none; }"
      "QDateEdit::down-arrow { image: url(:/kit/images/fleche_bas.png); width: 9px; height: 5px; }");
  // The date and the calendar's arrow side by side, whatever the font makes of the digits.
  date->setMinimumWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 2 * 8 + 22 +
                        12);
  line->addWidget(date);
  fl->addLayout(line);
  fl->addWidget(label(QStringLiteral("Modules concernés (leurs sous-modules sont inclus)\u00a0:"),
                      {.size = 12, .color = theme.role("fg_muted")}));
  modules = new QListWidget;
  modules->setMinimumHeight(150);
  modules->setStyleSheet(
      "QListWidget { background: " + theme.role("bg_panel") + "; color: " + theme.role("fg_text") +
      "; border: none; }QListWidget::item { padding: 3px 2px; }QListWidget::indicator { width: 16px; height: "
      "16px; border-radius: 4px; border: 1px solid " +
      theme.role("fg_muted") + "; background: " + theme.role("bg_panel") +
      "; }QListWidget::indicator:checked { background: " + theme.role("accent") + "; border: 1px solid " +
      theme.role("accent") + "; }");
  for (const std::string& m : st.module_names()) {
    // Names containing " > " are submodules. They are skipped because choosing a parent already
    // covers them, as the caption above tells the student.
    if (m.find(" > ") != std::string::npos) continue;
    auto* item = new QListWidgetItem((st.is_pack_module(m) ? QStringLiteral("📦  ") : QStringLiteral("📚  ")) +
                                     QString::fromStdString(m));
    // The visible text carries an icon in front, so the bare module name is kept apart as item
    // data, which add() reads back.
    item->setData(Qt::UserRole, QString::fromStdString(m));
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    modules->addItem(item);
  }
  // The row's click toggles the item, box included: the box is shown but left to the row, or a
  // click on it would toggle twice.
  QObject::connect(modules, &QListWidget::itemClicked, modules, [](QListWidgetItem* item) {
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });
  fl->addWidget(modules, 1);
  // The callback captures this, so the window must stay at the same address and outlive any click
  // on the button.
  fl->addWidget(color_button(QStringLiteral("＋  Ajouter cet examen"), green(),
                             {.on_click = [this] { add(); }, .height = 38, .radius = 10}));
  lay->addWidget(form, 1);
  QDialog* raw = dialog_.get();
  lay->addWidget(color_button(QStringLiteral("Fermer"), theme.role("accent"),
                              {.on_click = [raw] { raw->accept(); }, .height = 40, .radius = 12}));
}

ExamsWindow::~ExamsWindow() = default;

// Rebuilds the rows from list_, emptying the layout first. It serves the constructor, where there
// is nothing to remove yet, and save(), after a change.
void ExamsWindow::show_list() {
  while (QLayoutItem* item = rows->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      // The call may come from the "Retirer" button inside this very card, through remove() and
      // save(). Deleting the widget at once would destroy the button while its click is still
      // being handled, so deletion waits for the event loop and hide() takes the card out of sight
      // meanwhile.
      w->deleteLater();
    }
    // takeAt() passes the layout item to the caller, and deleting it does not delete the widget it
    // holds.
    delete item;
  }
  const Theme& theme = host_.theme();
  if (list_.empty()) {
    rows->addWidget(label(QStringLiteral("Aucun examen prévu pour l'instant."),
                          {.size = 13, .color = theme.role("fg_muted")}));
    return;
  }
  for (const Json& exam : list_) {
    // Worked out afresh on each rebuild, so the days left and the percentage follow the state at
    // that time.
    const badges::Readiness r = badges::readiness(host_.state(), exam);
    QStringList mods;
    const Json& ms = text::member(exam, "modules");
    // Entries that are not strings are skipped, and a list with no usable name shows "aucun
    // module".
    if (ms.is_array())
      for (const auto& m : ms)
        if (m.is_string()) mods << QString::fromStdString(leaf_of(m.get<std::string>())).toHtmlEscaped();
    // The label is drawn as rich text, so the student's exam name, the date and the module names
    // are escaped; a name such as "A<B" would otherwise be read as markup.
    const QString html = "<b>" + text::text_or(exam, "nom").toHtmlEscaped() + "</b> · " +
                         badges_ui::_fr(text::string_or(exam, "date")).toHtmlEscaped() + " (J-" +
                         QString::number(r.jours) + ") · prêt à " + QString::number(r.pret) +
                         " %<br><span style='color:" + theme.role("fg_muted") + "'>" +
                         (mods.isEmpty() ? QStringLiteral("aucun module") : mods.join(", ")) + "</span>";
    auto* card = new Card;
    auto* hl = new QHBoxLayout(card);
    hl->setContentsMargins(14, 8, 10, 8);
    hl->addWidget(label(html, {.size = 12, .wrap = true, .format = Qt::RichText}), 1);
    // The callback needs its own copy: exam refers into list_, whose elements are moved or
    // replaced by later additions and removals.
    const Json copy = exam;
    hl->addWidget(ghost_button(QStringLiteral("🗑  Retirer"),
                               {.on_click = [this, copy] { remove(copy); }, .height = 30, .size = 11}));
    rows->addWidget(card);
  }
}

// The list is stored before the rows are rebuilt, so readiness() is asked once the host's state
// has been given the new exams. The caller's callback comes last and may be empty.
void ExamsWindow::save() {
  badges::set_exams(host_.state(), list_, dialog_.get());
  show_list();
  if (on_change_) on_change_();
}

// The exam is looked up by value, not position, so a row still finds its exam after the list was
// sorted again. Of two identical exams the first goes, which makes no visible difference. A second
// click on a row already removed finds nothing and stores nothing, unless an identical exam
// remains.
void ExamsWindow::remove(const Json& exam) {
  auto it = std::find(list_.begin(), list_.end(), exam);
  if (it == list_.end()) return;
  list_.erase(it);
  save();
}

void ExamsWindow::add() {
  // Modules are gathered in the order of the widget, not the order in which they were ticked.
  Json chosen = Json::array();
  for (int i = 0; i < modules->count(); ++i)
    if (modules->item(i)->checkState() == Qt::Checked)
      chosen.push_back(modules->item(i)->data(Qt::UserRole).toString().toStdString());
  const QString nom = name->text().trimmed();
  // Both checks come before list_ is touched, so a refused entry leaves the form and the stored
  // exams as they were. A name made of spaces counts as empty after trimming.
  if (nom.isEmpty()) {
    warn(dialog_.get(), QStringLiteral("Mes examens"), QStringLiteral("Donnez un nom à l'examen."));
    return;
  }
  if (chosen.empty()) {
    warn(dialog_.get(), QStringLiteral("Mes examens"), QStringLiteral("Cochez au moins un module."));
    return;
  }
  Json exam = Json::object();
  exam["nom"] = nom.toStdString();
  // Stored in ISO form whatever the field displays: 07/03/2026 on screen becomes 2026-03-07, the
  // form _fr() reads back.
  exam["date"] = date->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  exam["modules"] = std::move(chosen);
  list_.push_back(std::move(exam));
  std::vector<Json> sorted(list_.begin(), list_.end());
  // The list is kept by date, and the stable sort leaves exams of the same day in the order they
  // had, with the new one after them.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Json& a, const Json& b) {
    return days::parse(text::member(a, "date")) < days::parse(text::member(b, "date"));
  });
  list_ = Json(sorted);
  // The name and the ticks are cleared for the next exam, while the date stays where the student
  // left it.
  name->clear();
  for (int i = 0; i < modules->count(); ++i) modules->item(i)->setCheckState(Qt::Unchecked);
  save();
}

// The window lives on the stack for the length of the modal run, which keeps the this captured by
// its buttons valid.
void exams_dialog(BadgesHost& host, std::function<void()> on_change) {
  ExamsWindow w(host, std::move(on_change));
  run_modal(*w.dialog());
}

}  // namespace korvane
