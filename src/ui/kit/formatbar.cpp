/*
 * Builds a row of small buttons and turns their clicks into operations on a text field. Formatting
 * clicks and chosen colours go through act, which asks the getter for the field, runs the
 * operation on it and returns the focus; the table button opens a menu for the field instead. No
 * field is kept between clicks, so the getter may give another one, or null, each time. When the
 * bar is resized, the title is weighed against the buttons and hidden if it lacks room.
 */
#include "ui/kit/formatbar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "ui/kit/modal.h"
#include "ui/kit/palette.h"
#include "ui/kit/richedit.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {
// With no padding the sign has the whole 29 by 28 button to itself. The rule reaches only buttons
// whose object name is Ghost.
const QString FLAT = QStringLiteral("QPushButton#Ghost { padding: 0px; }");
}

FormatBar::FormatBar(const Theme& theme, std::function<RichEdit*()> get_target, const QString& title,
                     QWidget* parent, bool holes)
    : QWidget(parent), get_target_(std::move(get_target)) {
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(3);
  if (!title.isEmpty()) {
    _title = label(title, {.size = 12, .color = theme.role("fg_muted")});
    // The title does not grow past its hint and may shrink to one pixel. Otherwise its text would
    // set the bar's minimum width, and the bar could not become narrow enough for _fit_title to
    // hide it.
    _title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    _title->setMinimumWidth(1);
    lay->addWidget(_title);
    lay->addSpacing(6);
    _title_text = title;
  } else {
    // Without a title the stretch comes first and pushes the buttons to the right; with one it
    // comes last and keeps them beside the title.
    lay->addStretch(1);
  }
  struct ButtonLook {
    const char* text;
    int size;
    bool bold;
    const char* tip;
    std::function<void(RichEdit&)> op;
  };
  const auto add = [&](const ButtonLook& s) {
    QPushButton* b = ghost_button(QString::fromUtf8(s.text), {.height = 28, .size = s.size, .bold = s.bold});
    b->setParent(this);
    b->setFixedSize(29, 28);
    b->setStyleSheet(FLAT);
    b->setToolTip(QString::fromUtf8(s.tip));
    b->setFocusPolicy(Qt::NoFocus);
    // The handler holds its own copy of op, since the ButtonLook is gone by the time of a click.
    // An empty op connects nothing.
    if (auto op = s.op) connect(b, &QPushButton::clicked, this, [this, op] { act(op); });
    lay->addWidget(b);
    return b;
  };
  add({"↶", 13, false, "Annuler (Ctrl+Z)", [](RichEdit& e) { e.undo(); }});
  add({"↷", 13, false, "Rétablir (Ctrl+Y)", [](RichEdit& e) { e.redo(); }});
  add({"✖", 13, false, "Effacer les styles", [](RichEdit& e) { e.clear_tags(); }});
  add({"G", 13, true, "Gras (Ctrl+B)", [](RichEdit& e) { e.apply_tag(QStringLiteral("bold")); }});
  auto* color = new ColorButton(this);
  color->setStyleSheet(QStringLiteral("QToolButton { background: ") + theme.role("bg_panel") +
                       QStringLiteral("; border: 1px solid ") + theme.role("border") +
                       QStringLiteral("; border-radius: 8px; padding: 0px 2px; }QToolButton::menu-button { "
                                      "border: none; width: 14px; }"));
  connect(color, &ColorButton::color_chosen, this,
          [this](const OptColor& col) { act([col](RichEdit& e) { e.apply_color(col); }); });
  lay->addWidget(color);
  add({"🖍", 13, false, "Surligné", [](RichEdit& e) { e.apply_tag(QStringLiteral("highlight")); }});
  add({"•", 16, true, "Liste à puces (Entrée continue la liste ; Entrée sur une puce vide la termine)",
       [](RichEdit& e) { e.toggle_bullets(); }});
  // Given no op because its handler needs the button itself, to place the menu under it.
  QPushButton* table = add({"▦", 14, false, "Tableau\u00a0: insérer, ajouter une ligne ou une colonne", {}});
  connect(table, &QPushButton::clicked, this, [this, table] { open_table_menu(table); });
  if (holes) {
    QPushButton* hole = ghost_button(QStringLiteral("[…] Trou"), {.height = 28, .size = 12, .bold = true});
    hole->setParent(this);
    hole->setStyleSheet(QStringLiteral("QPushButton#Ghost { padding: 0px 8px; }"));
    hole->setToolTip(
        QStringLiteral("Sélectionnez un mot de la question puis cliquez\u00a0: il devient un trou "
                       "(Ctrl+Maj+C). La fiche devient "
                       "une fiche à trous."));
    hole->setFocusPolicy(Qt::NoFocus);
    connect(hole, &QPushButton::clicked, this, [this] { act([](RichEdit& e) { e.make_hole(); }); });
    lay->addWidget(hole);
  }
  if (_title) lay->addStretch(1);
}

// Does nothing when there is no getter or no field. The field must outlive op, as it gets the
// focus afterwards.
void FormatBar::act(const std::function<void(RichEdit&)>& op) {
  RichEdit* target = get_target_ ? get_target_() : nullptr;
  if (!target) return;
  op(*target);
  target->setFocus();
}

void FormatBar::open_table_menu(QWidget* button) {
  RichEdit* target = get_target_ ? get_target_() : nullptr;
  if (!target) return;
  // Deleted on leaving this method; left to its parent alone, a menu would pile up in the bar at
  // every click.
  auto menu = std::make_unique<QMenu>(this);
  QMenu* sub = table_menu(target, menu.get());
  run_menu(*sub, button->mapToGlobal(button->rect().bottomLeft()));
}

void FormatBar::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Put off to the next turn of the event loop, so that the title is not shown or hidden in the
  // middle of a resize. The call is dropped if the bar is destroyed first.
  if (_title) QTimer::singleShot(0, this, [this] { _fit_title(); });
}

void FormatBar::_fit_title() {
  if (!_title) return;
  QLayout* lay = layout();
  int used = 0;
  for (int i = 0; i < lay->count(); ++i) {
    QWidget* w = lay->itemAt(i)->widget();
    // isVisibleTo asks whether the button would show along with the bar, so the sum also holds
    // while the bar is off screen.
    if (!w || w == _title || !w->isVisibleTo(this)) continue;
    used += std::max(w->width(), w->minimumWidth()) + lay->spacing();
  }
  // The 6 is the space added after the title. With 330 used, a title 90 wide and a spacing of 3,
  // need is 429: a bar of 429 shows the title, one of 428 hides it.
  const int need = used + _title->sizeHint().width() + 6 + lay->spacing();
  const bool show = width() >= need;
  // Changed only when it differs, as each change makes the layout run again.
  if (_title->isVisibleTo(this) != show) _title->setVisible(show);
}

}  // namespace korvane
