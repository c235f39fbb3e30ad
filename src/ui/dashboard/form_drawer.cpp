/*
 * Runs the drawer at the right of the card table and the buttons that open it. The form is made
 * once, in ensure_built, which toggle_form_panel, toggle_panel_sync and open_big_form call first.
 * toggle_form_panel flips _panel_open, then _layout_form_panel brings the toolbar and the sliding
 * width in line; on closing, _drawer_closed finishes the work when the slide ends. While the link
 * setting is on, _sync_panel puts the panel's bottom on the table's.
 */
#include "ui/dashboard/form_drawer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

#include "core/config/settings.h"
#include "core/dashboard/constants.h"
#include "core/storage/constants.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/drawer.h"
#include "ui/dashboard/fiches_block.h"
#include "ui/dashboard/grips.h"
#include "ui/kit/anim.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

FormDrawer::FormDrawer(Dashboard& page_) : page(page_) {}

FormDrawer::~FormDrawer() = default;

// Runs before FichesBlock::build, which puts both buttons in its toolbar row.
void FormDrawer::build_buttons(QFrame* panel) {
  const Theme& th = page.app.theme();
  panel_toggle = color_button(QStringLiteral("＋  Nouvelle fiche"), GREEN,
                              {.on_click = [this] { open_big_form(); },
                               .height = 34,
                               .radius = 10,
                               .size = 12,
                               .parent = panel,
                               .padding = "4px 12px"});
  panel_toggle->setToolTip(
      QStringLiteral("Nouvelle fiche dans une grande fenêtre (Ctrl+Entrée\u00a0: enregistrer)"));
  // The page-corner look: no frame, the text colour, a veil under the pointer.
  side_btn = new QPushButton(QStringLiteral("◧"), panel);
  {
    const QString fg = th.role("fg_text");
    const QColor c(fg);
    side_btn->setStyleSheet(
        QStringLiteral(
            "QPushButton { border: none; background: transparent; border-radius: 8px; color: %1; "
            "font-size: 22px; padding: 0px; }QPushButton:hover { background: rgba(%2, %3, %4, 30); "
            "color: %1; }")
            .arg(fg)
            .arg(c.red())
            .arg(c.green())
            .arg(c.blue()));
    side_btn->setCursor(Qt::PointingHandCursor);
    // A click on the button leaves the keyboard focus where it was.
    side_btn->setFocusPolicy(Qt::NoFocus);
    side_btn->setToolTip(
        QStringLiteral("Panneau à droite\u00a0: créer des fiches en gardant la liste sous les yeux"));
    side_btn->setFixedSize(34, 34);
    QObject::connect(side_btn, &QPushButton::clicked, &page, [this] { toggle_form_panel(); });
  }
}

void FormDrawer::build_drawer(QHBoxLayout* body) {
  // The drawer starts with an empty panel; the form arrives on first need.
  drawer = new Drawer(new QWidget, FORM_WIDTH, settings::FORM_HEIGHT.read(page.config()));
  drawer->grip = new FormGrip(page, drawer);
  if (!page.neighbours.make_form_panel) ensure_built();  // nothing to wait for
  body->addWidget(drawer, 0);
  drawer->installEventFilter(&page);
}

void FormDrawer::ensure_built() {
  if (_built) return;
  // Set before the work, so a call that comes back in while the form is being made returns at
  // once.
  _built = true;
  // Without a parent until the form's head takes it, so that it joins the Tab order there.
  QWidget* sync_parent = page.neighbours.make_form_panel ? nullptr : page._main_panel;
  sync_btn = ghost_button(
      QStringLiteral("🔗"),
      {.on_click = [this] { toggle_panel_sync(); }, .height = 28, .size = 13, .parent = sync_parent});
  sync_btn->setCheckable(true);
  sync_btn->setFixedSize(30, 28);
  sync_btn->setChecked(panel_synced());
  _style_sync_btn();
  // Without a maker form_panel stays null, and open_big_form then opens nothing.
  if (!page.neighbours.make_form_panel) return;
  FormPanelRequest request;
  request.parent = drawer;
  request.width = FORM_WIDTH;
  request.head_extra = {sync_btn};
  request.on_expand = [this] { open_big_form(); };
  request.on_saved = [this] { page._after_new_fiche(); };
  form_panel = page.neighbours.make_form_panel(std::move(request));
  drawer->set_panel(form_panel->widget());
}

void FormDrawer::toggle_form_panel() {
  ensure_built();
  _panel_open = !_panel_open;
  _layout_form_panel();
}

void FormDrawer::open_form_panel() {
  if (!_panel_open) toggle_form_panel();
}

void FormDrawer::_layout_form_panel() {
  side_btn->setText(_panel_open ? QStringLiteral("✕") : QStringLiteral("◧"));
  side_btn->setToolTip(
      _panel_open
          ? QStringLiteral("Fermer le panneau")
          : QStringLiteral("Panneau à droite\u00a0: créer des fiches en gardant la liste sous les yeux"));
  // Comes after _panel_open has changed, since it picks the short labels from it, and before
  // _arrange_toolbar, which measures the buttons with their new labels.
  page.block().apply_sky_visibility();
  if (_panel_open) {
    page.block()._arrange_toolbar(page._narrow.value_or(false));
    drawer->show();
    _sync_panel();
    slide_width(page.app.link(), drawer, FORM_WIDTH);
  } else {
    // The page may be destroyed before the slide ends; the callback then finds a null pointer and
    // leaves the drawer alone.
    QPointer<Dashboard> self(&page);
    slide_width(page.app.link(), drawer, 0, 220, [self] {
      if (self) self->form()._drawer_closed();
    });
  }
}

void FormDrawer::_drawer_closed() {
  // Reopened while it was still closing: the drawer must stay shown.
  if (_panel_open) return;
  drawer->hide();
  page.block()._arrange_toolbar(false);
}

bool FormDrawer::panel_synced() const {
  return settings::FORM_SYNC.read(page.app.state().config);
}

void FormDrawer::_style_sync_btn() {
  const Theme& th = page.app.theme();
  const bool on = panel_synced();
  QString sheet = GHOST_UNPADDED;
  if (on)
    sheet += QStringLiteral("QPushButton#Ghost { background: ") +
             blend(th.role("bg_panel"), th.role("accent"), 0.22) + QStringLiteral("; border-color: ") +
             th.role("accent") + QStringLiteral("; }");
  sync_btn->setStyleSheet(sheet);
  sync_btn->setToolTip(
      on ? QStringLiteral("Hauteur alignée sur le tableau\u00a0: cliquer pour la régler séparément")
         : QStringLiteral("Aligner la hauteur du panneau sur le tableau (symétriques)"));
}

void FormDrawer::toggle_panel_sync() {
  ensure_built();
  settings::FORM_SYNC.write(page.config(), !panel_synced());
  page.save_config();
  sync_btn->setChecked(panel_synced());
  _style_sync_btn();
  // Linking takes the table's height at once; unlinking goes back to the stored height, which
  // FormGrip leaves untouched while the two are linked.
  if (panel_synced())
    _sync_panel();
  else
    drawer->set_panel_height(settings::FORM_HEIGHT.read(page.config()));
}

void FormDrawer::_sync_panel() {
  _sync_panel_now();
}

void FormDrawer::_sync_panel_now() {
  if (!drawer || !panel_synced()) return;
  QWidget* card = page.block()._fiches_card;
  if (page.block()._table_mode() == "rows" && card->isVisible()) {
    // The distance from the drawer's top to the card's, both in page coordinates. With the card's
    // top at 80, the drawer's at 60 and a card 492 high, top is 20 and the panel gets 512, so both
    // end at 572.
    const int top = card->mapTo(&page, QPoint(0, 0)).y() - drawer->mapTo(&page, QPoint(0, 0)).y();
    drawer->set_panel_height(card->height() + top, false);
  } else {
    // No shortened table to line up with: 0 asks for the whole height, as in FormGrip.
    drawer->set_panel_height(0);
  }
}

void FormDrawer::open_big_form() {
  ensure_built();
  // The big form works on the drawer's own form, so the panel has to be built even if the drawer
  // was never opened.
  if (page.neighbours.big_form_dialog && form_panel)
    page.neighbours.big_form_dialog(*form_panel, [this] { page._after_new_fiche(); });
}

}  // namespace korvane
