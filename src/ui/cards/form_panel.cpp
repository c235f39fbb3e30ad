/*
 * Builds the tabbed form for new cards and turns the visible tab into a card. Every panel refers
 * to the same host-owned draft: image lists and the current tab are used there directly, while
 * text and answer rows live in the widgets until keep_drafts copies them, and reload_drafts brings
 * them back. Each saver follows one path: find the module, build the card, stop with a warning if
 * either fails, then store the card, empty the tab and emit saved. Switching tabs by hand can also
 * move typed text to the new tab.
 */
#include "ui/cards/form_panel.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <algorithm>

#include "core/state/state.h"
#include "core/theme/palettes.h"
#include "ui/cards/card_host.h"
#include "ui/cards/image_row.h"
#include "ui/kit/formatbar.h"
#include "ui/kit/module_picker.h"
#include "ui/kit/richedit.h"
#include "ui/kit/theme.h"

namespace korvane {

using namespace cards;

namespace {

const QString SAVE_GREEN = QStringLiteral("#10B981");
const QString SAVE_BLUE = QStringLiteral("#0EA5E9");
const QString SAVE_VIOLET = QStringLiteral("#8B5CF6");

// Only the plain text counts, so a field holding nothing but spaces or line breaks is blank
// whatever its formatting.
bool is_blank(const RichEdit* e) {
  return e->toPlainText().trimmed().isEmpty();
}

// A negative spacing keeps the style's default, as the occlusion page does by passing -1.
QVBoxLayout* page_layout(QWidget* page, int top, int spacing) {
  auto* lay = new QVBoxLayout(page);
  lay->setContentsMargins(0, top, 0, 0);
  if (spacing >= 0) lay->setSpacing(spacing);
  return lay;
}

}  // namespace

// The draft member is a reference to the host's draft, so the host must outlive the panel. The
// large variant adds a module button to the heading; the others have none, and module_btn stays
// null there.
FormPanel::FormPanel(CardFormHost& app_, int width, QWidget* parent, bool big_,
                     std::function<void()> on_expand, const std::vector<QWidget*>& head_extra)
    : Card(parent), app(app_), big(big_), draft(app_.draft()) {
  const Theme& th = app.theme();
  const auto c = [&](const char* role) { return th.role(role); };
  // A width of 0 leaves the panel free to stretch with its parent, which the large window relies
  // on.
  if (width > 0) setFixedWidth(width);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(16, 16, 16, 14);
  main->setSpacing(8);

  auto* head = new QHBoxLayout;
  head->addWidget(label(QStringLiteral("Nouvelle fiche"), {.size = 17, .weight = "bold"}));
  head->addStretch(1);
  if (big) {
    // The current module is proposed only if it still exists in the data and is not a pack module.
    // Otherwise nothing is chosen and the button invites the user to pick one.
    AppState& st = app.state();
    if (st.current_module && st.data.contains(*st.current_module) && !st.is_pack_module(*st.current_module))
      _chosen = st.current_module;
    module_btn = ghost_button(
        {}, {.on_click = [this] { _pick_module(); }, .height = 32, .size = 12, .bold = true, .parent = this});
    module_btn->setMinimumWidth(260);
    module_btn->setToolTip(
        QStringLiteral("Dossiers et modules ; survolez un module pour voir ses sous-modules"));
    _show_chosen();
    head->addWidget(module_btn);
  }
  for (QWidget* w : head_extra) head->addWidget(w);
  if (on_expand) {
    QPushButton* expand =
        ghost_button(QStringLiteral("⤢"), {.on_click = on_expand, .height = 28, .size = 15, .parent = this});
    expand->setObjectName("Ghost");
    expand->setFixedSize(30, 28);
    expand->setStyleSheet(QStringLiteral("QPushButton#Ghost { padding: 0px; }"));
    expand->setToolTip(QStringLiteral("Ouvrir en grand (choix du module)"));
    expand->setProperty("expand", true);
    head->addWidget(expand);
  }
  main->addLayout(head);

  const QString tab_bg = blend(c("bg_panel"), c("accent"), 0.12);
  auto* bar = new QWidget(this);
  bar->setStyleSheet(QStringLiteral("background: ") + tab_bg + QStringLiteral("; border-radius: 10px;"));
  auto* bar_lay = new QHBoxLayout(bar);
  bar_lay->setContentsMargins(3, 3, 3, 3);
  bar_lay->setSpacing(2);
  tab_group = new QButtonGroup(this);
  const QString hover = blend(tab_bg, c("accent"), 0.12);
  // Buttons follow the order of TABS, and select_tab uses a name's position in TABS as its page
  // index. The pages below must therefore be added in that same order, or a button would open the
  // wrong page.
  for (const QString& name : TABS) {
    auto* b = new QPushButton(name, bar);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(30);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: ") + c("fg_text") +
                     QStringLiteral("; border: none; border-radius: 8px; font-weight: bold; font-size: 12px; "
                                    "}QPushButton:hover { background: ") +
                     hover + QStringLiteral("; }QPushButton:checked { background: ") + c("bg_panel") +
                     QStringLiteral("; }"));
    connect(b, &QPushButton::clicked, this, [this, name] { select_tab(name); });
    tab_group->addButton(b);
    bar_lay->addWidget(b);
    tab_buttons[name] = b;
  }
  main->addWidget(bar);
  pages = new QStackedWidget(this);
  main->addWidget(pages, 1);
  // Read at the moment of use rather than now: the fields do not exist yet, and one lambda serves
  // the bars of all three text pages.
  const auto target = [this]() -> RichEdit* { return _target; };

  // Each page is made in its place and filled there, top down: a filled subtree given a parent
  // would have its whole style walked again at each step.
  // Question / answer.
  QWidget* qr = _scroll_page(pages);
  auto* qr_lay = page_layout(qr, 4, 4);
  qr_lay->addWidget(new FormatBar(th, target, QStringLiteral("Mise en forme"), qr));
  qr_lay->addWidget(
      label(QStringLiteral("Question / Intitulé"), {.size = 12, .weight = "bold", .parent = qr}));
  q_text = new RichEdit(th, 70, 14, qr);
  qr_lay->addWidget(q_text, 1);
  qr_lay->addSpacing(4);
  auto* r_head = new QHBoxLayout;
  r_head->addWidget(label(QStringLiteral("Réponse"), {.size = 12, .weight = "bold"}));
  r_head->addWidget(label(QStringLiteral("· facultative si la question a des trous [… ]"),
                          {.size = 11, .color = c("fg_muted")}));
  r_head->addStretch(1);
  qr_lay->addLayout(r_head);
  r_text = new RichEdit(th, 70, 14, qr);
  qr_lay->addWidget(r_text, 1);
  qr_lay->addSpacing(4);
  // The row is built on the draft's own lists, which is why the savers clear those lists and then
  // call refresh.
  qr_images = new ImageRow(app, draft.q_imgs, draft.r_imgs, qr);
  qr_images->connect_paste(q_text, r_text);
  qr_lay->addWidget(qr_images);
  qr_lay->addWidget(color_button(QStringLiteral("💾  Enregistrer la fiche"), SAVE_GREEN,
                                 {.on_click = [this] { save_qr(); }, .height = 44, .parent = qr}));

  // Occlusion.
  auto* io = new QWidget(pages);
  pages->addWidget(io);
  auto* io_lay = page_layout(io, 8, -1);
  io_lay->addWidget(
      label(QStringLiteral("Choisissez une image (schéma, coupe, radio…). Vous pourrez la rogner, puis "
                           "masquer les zones à retenir\u00a0: une fiche est créée par masque."),
            {.size = 13, .color = c("fg_muted"), .wrap = true}));
  io_lay->addSpacing(12);
  io_lay->addWidget(color_button(QStringLiteral("🖼️  Choisir une image…"), SAVE_VIOLET,
                                 {.on_click = [this] { _occlusion(); }, .height = 46}));
  io_lay->addStretch(1);

  // Clinical case.
  QWidget* dx = _scroll_page(pages);
  auto* dx_lay = page_layout(dx, 4, 4);
  dx_lay->addWidget(new FormatBar(th, target, QStringLiteral("Mise en forme"), dx, false));
  dx_lay->addWidget(
      label(QStringLiteral("Cas clinique / Question"), {.size = 12, .weight = "bold", .parent = dx}));
  dx_q = new RichEdit(th, 70, 14, dx);
  dx_lay->addWidget(dx_q, 1);
  dx_lay->addSpacing(4);
  dx_lay->addWidget(
      label(QStringLiteral("Réponse / Diagnostic (Dx)"), {.size = 12, .weight = "bold", .parent = dx}));
  dx_r = new RichEdit(th, 70, 14, dx);
  dx_lay->addWidget(dx_r, 1);
  dx_lay->addSpacing(4);
  dx_images = new ImageRow(app, draft.dx_imgs, draft.dx_a_imgs, dx);
  dx_images->connect_paste(dx_q, dx_r);
  dx_images->require_question(QStringLiteral("* Image requise pour un cas clinique"));
  dx_lay->addWidget(dx_images);
  dx_lay->addWidget(color_button(QStringLiteral("💾  Enregistrer le cas clinique"), SAVE_BLUE,
                                 {.on_click = [this] { save_dx(); }, .height = 44, .parent = dx}));

  // Multiple choice.
  QWidget* qcm = _scroll_page(pages);
  auto* qcm_lay = page_layout(qcm, 4, 4);
  qcm_lay->addWidget(new FormatBar(th, target, QStringLiteral("Mise en forme"), qcm, false));
  qcm_lay->addWidget(label(QStringLiteral("Énoncé du QCM"), {.size = 12, .weight = "bold", .parent = qcm}));
  qcm_q = new RichEdit(th, 60, 14, qcm);
  qcm_lay->addWidget(qcm_q, 1);
  qcm_lay->addWidget(label(QStringLiteral("Propositions — cochez la ou les bonnes réponses"),
                           {.size = 12, .weight = "bold", .parent = qcm}));
  // Created before the rows although it is placed below them: add_row ends in relabel, which shows
  // or hides this button and would otherwise go through a null pointer. The rows' layout is needed
  // early for the same reason.
  _qcm_add = ghost_button(QStringLiteral("＋  Ajouter une proposition"),
                          {.on_click = [this] { add_row(); }, .height = 28, .size = 11, .parent = qcm});
  auto* rows_box = new QWidget(qcm);
  _qcm_rows_lay = new QVBoxLayout(rows_box);
  _qcm_rows_lay->setContentsMargins(0, 0, 0, 0);
  _qcm_rows_lay->setSpacing(4);
  for (int i = 0; i < QCM_START; ++i) add_row();
  qcm_lay->addWidget(rows_box);
  qcm_lay->addWidget(_qcm_add, 0, Qt::AlignLeft);
  qcm_lay->addWidget(label(QStringLiteral("Explication de la correction (facultatif)"),
                           {.size = 12, .weight = "bold", .parent = qcm}));
  qcm_r = new RichEdit(th, 50, 14, qcm);
  qcm_lay->addWidget(qcm_r, 1);
  qcm_lay->addWidget(color_button(QStringLiteral("💾  Enregistrer le QCM"), SAVE_GREEN,
                                  {.on_click = [this] { save_qcm(); }, .height = 44, .parent = qcm}));

  // The last field to gain focus becomes the one the formatting bars act on, so clicking a bar
  // still reaches the text being edited.
  for (RichEdit* e : {q_text, r_text, dx_q, dx_r, qcm_q, qcm_r})
    connect(e, &RichEdit::focused, this, [this](RichEdit* ed) { _set_target(ed); });
  _target = q_text;

  // An empty optional means nothing was kept for that field. The widgets are new and already blank
  // here, so unlike reload_drafts there is nothing to clear.
  for (auto [field, value] : {std::pair{q_text, &draft.qr.first}, std::pair{r_text, &draft.qr.second},
                              std::pair{dx_q, &draft.dx.first}, std::pair{dx_r, &draft.dx.second}})
    if (*value) field->load(**value);
  load_qcm();
  // Passing false restores the tab without carrying text, so each draft stays in the tab it was
  // written in.
  select_tab(draft.tab, false);
}

QWidget* FormPanel::_scroll_page(QStackedWidget* pages) {
  auto* area = new QScrollArea(pages);
  auto* page = new QWidget;
  // The page follows the width of the viewport, which suits the missing horizontal bar: content
  // wraps and only scrolls vertically.
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
  area->viewport()->setAutoFillBackground(false);
  page->setAutoFillBackground(false);
  // The style below selects this name, so the transparent background applies to the page alone and
  // is not inherited by the fields and buttons inside it.
  page->setObjectName("FormPage");
  page->setStyleSheet(QStringLiteral("QWidget#FormPage { background: transparent; }"));
  area->setWidget(page);
  pages->addWidget(area);
  return page;
}

// ---------------------------------------------------------------- answer rows

void FormPanel::add_row() {
  // At QCM_MAX rows the call does nothing. load_qcm counts on this limit as well as on the lower
  // one in remove_row.
  if (int(_qcm_row_widgets.size()) >= QCM_MAX) return;
  const Theme& th = app.theme();
  auto* row = new QWidget;
  auto* lay = new QHBoxLayout(row);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(6);
  auto* box = new QCheckBox(row);
  box->setToolTip(QStringLiteral("Cochée = bonne réponse"));
  box->setMinimumWidth(40);
  auto* edit = new QLineEdit(row);
  edit->setPlaceholderText(QStringLiteral("Proposition"));
  edit->setMinimumHeight(30);
  auto* remove = new QPushButton(QStringLiteral("✕"), row);
  remove->setFixedSize(26, 26);
  remove->setCursor(Qt::PointingHandCursor);
  // Keeps the Tab key moving between check boxes and texts, without stopping on a delete button in
  // each row.
  remove->setFocusPolicy(Qt::NoFocus);
  remove->setToolTip(QStringLiteral("Supprimer cette proposition"));
  remove->setStyleSheet(
      QStringLiteral("QPushButton { border: none; border-radius: 13px; background: transparent; "
                     "color: ") +
      th.role("fg_muted") +
      QStringLiteral("; font-size: 13px; font-weight: bold; }QPushButton:hover { background: ") +
      blend(th.role("bg_panel"), QStringLiteral("#e5484d"), 0.15) + QStringLiteral("; color: #e5484d; }"));
  connect(remove, &QPushButton::clicked, this, [this, row] { remove_row(row); });
  lay->addWidget(box);
  lay->addWidget(edit, 1);
  lay->addWidget(remove);
  row->setMinimumHeight(32);
  // The row was made without a parent; adding it to the layout hands it to the box that holds the
  // rows, which then owns it.
  _qcm_rows_lay->addWidget(row);
  _qcm_row_widgets.push_back({row, box, edit, remove});
  relabel();
}

void FormPanel::remove_row(QWidget* row_w) {
  // The form never goes below QCM_MIN rows. relabel hides the delete buttons at that point, and
  // this check covers calls made from code.
  if (int(_qcm_row_widgets.size()) <= QCM_MIN) return;
  auto it = std::find_if(_qcm_row_widgets.begin(), _qcm_row_widgets.end(),
                         [row_w](const RowWidgets& r) { return r.row == row_w; });
  if (it == _qcm_row_widgets.end()) return;
  _qcm_row_widgets.erase(it);
  _qcm_rows_lay->removeWidget(row_w);
  // Deletion is deferred because this usually runs inside the click signal of a button belonging
  // to the row, and destroying the sender there would be unsafe. Hiding it first makes the row
  // disappear at once.
  row_w->hide();
  row_w->deleteLater();
  relabel();
}

void FormPanel::relabel() {
  // Must follow every change to the row list: it rebuilds qcm_rows, the box and text pairs that
  // reading, loading and clearing go through. After a removal, stale pairs would point to widgets
  // about to be deleted.
  const int n = int(_qcm_row_widgets.size());
  qcm_rows.clear();
  for (int i = 0; i < n; ++i) {
    const RowWidgets& r = _qcm_row_widgets[size_t(i)];
    // Letters come from the position, so with rows A, B and C, removing B turns the old C into B.
    r.box->setText(QString(QChar(u'A' + i)) + QStringLiteral("."));
    r.remove->setVisible(n > QCM_MIN);
    qcm_rows.emplace_back(r.box, r.edit);
  }
  _qcm_add->setVisible(n < QCM_MAX);
}

std::vector<QcmRow> FormPanel::qcm_values() const {
  std::vector<QcmRow> out;
  // Blank rows are included, so a kept draft brings back the same number of rows in the same
  // order.
  for (const auto& [box, edit] : qcm_rows) out.push_back({edit->text(), box->isChecked()});
  return out;
}

// ---------------------------------------------------------------- drafts and tabs

void FormPanel::keep_qcm() {
  draft.qcm = {qcm_q->extract(), qcm_r->extract()};
  draft.qcm_rows = qcm_values();
}

void FormPanel::load_qcm() {
  // A field without a kept value is cleared, since this panel may still show text that another
  // panel has saved or emptied in the meantime.
  for (auto [field, value] : {std::pair{qcm_q, &draft.qcm.first}, std::pair{qcm_r, &draft.qcm.second}}) {
    if (*value)
      field->load(**value);
    else
      field->clear_all();
  }
  // With no rows kept, the present ones are left untouched; in a new panel these are the QCM_START
  // blank rows.
  if (!draft.qcm_rows) return;
  const std::vector<QcmRow>& rows = *draft.qcm_rows;
  // The clamp is what lets both loops end. With zero rows kept, for instance, the target becomes
  // QCM_MIN; aiming for zero would repeat forever, because remove_row refuses to go below that
  // minimum.
  const size_t want = std::clamp(rows.size(), size_t(QCM_MIN), size_t(QCM_MAX));
  while (_qcm_row_widgets.size() < want) add_row();
  while (_qcm_row_widgets.size() > want) remove_row(_qcm_row_widgets.back().row);
  for (size_t i = 0; i < qcm_rows.size(); ++i) {
    // Rows beyond the kept ones, present only to reach the minimum, are unchecked and emptied.
    qcm_rows[i].first->setChecked(i < rows.size() && rows[i].right);
    qcm_rows[i].second->setText(i < rows.size() ? rows[i].text : QString());
  }
}

void FormPanel::keep_drafts() {
  // Only text and answer rows are copied. The image lists and the tab name already live in the
  // draft.
  draft.qr = {q_text->extract(), r_text->extract()};
  draft.dx = {dx_q->extract(), dx_r->extract()};
  keep_qcm();
}

void FormPanel::reload_drafts() {
  // Replaces whatever the fields show, including with nothing, so unsaved text in this panel is
  // lost unless keep_drafts ran first.
  for (auto [field, value] : {std::pair{q_text, &draft.qr.first}, std::pair{r_text, &draft.qr.second},
                              std::pair{dx_q, &draft.dx.first}, std::pair{dx_r, &draft.dx.second}}) {
    if (*value)
      field->load(**value);
    else
      field->clear_all();
  }
  load_qcm();
  qr_images->refresh();
  dx_images->refresh();
  // Comes last and without carrying: the text has just been put in its proper tabs and must not
  // move.
  select_tab(draft.tab, false);
}

QString FormPanel::current_tab() const {
  return draft.tab.isEmpty() ? TAB_QR : draft.tab;
}

// The occlusion tab has no text fields and gives nullopt, which _carry_text uses to recognise a
// tab that cannot give or receive text.
std::optional<std::pair<RichEdit*, RichEdit*>> FormPanel::_text_fields(const QString& tab) const {
  if (tab == TAB_QR) return std::pair{q_text, r_text};
  if (tab == TAB_DX) return std::pair{dx_q, dx_r};
  if (tab == TAB_QCM) return std::pair{qcm_q, qcm_r};
  return std::nullopt;
}

void FormPanel::_carry_text(QString old, const QString& new_tab) {
  // Leaving a tab without text fields, the source is the last text tab recorded. Going from
  // question/answer to occlusion and then to clinical case thus still carries the question. This
  // must be read before the next line records the new tab.
  if (!_text_fields(old)) old = _last_text_tab.value_or(TAB_QR);
  if (_text_fields(new_tab)) _last_text_tab = new_tab;
  const auto from = _text_fields(old), to = _text_fields(new_tab);
  if (old == new_tab || !from || !to) return;
  // Text moves only from a tab with something in it to one whose two fields are both blank, so
  // nothing already typed is overwritten. Images stay with their own tab.
  if (is_blank(from->first) && is_blank(from->second)) return;
  if (!is_blank(to->first) || !is_blank(to->second)) return;
  for (auto [src, dst] : {std::pair{from->first, to->first}, std::pair{from->second, to->second}}) {
    // Taken before the source is cleared. A blank half is not loaded, so spaces alone do not
    // travel.
    const Json value = src->extract();
    if (!is_blank(src)) dst->load(value);
    src->clear_all();
  }
}

void FormPanel::select_tab(const QString& name_in, bool reveal) {
  // An unknown or empty name, such as that of a draft never used, opens the question/answer tab.
  const QString name = tab_buttons.count(name_in) ? name_in : TAB_QR;
  // Has to run before draft.tab changes, because current_tab reads the tab being left from there.
  if (reveal) _carry_text(current_tab(), name);
  tab_buttons[name]->setChecked(true);
  pages->setCurrentIndex(int(std::find(TABS.begin(), TABS.end(), name) - TABS.begin()));
  draft.tab = name;
  // Moves the formatting target to the first field of the new tab, so the bar does not act on a
  // field that is now hidden.
  _target = name == TAB_QR ? q_text : name == TAB_QCM ? qcm_q : dx_q;
}

void FormPanel::_show_chosen() {
  if (!module_btn) return;
  QString text = QStringLiteral("📂  ");
  // An empty name counts as no choice. In a nested name, each " > " separator is shown as a spaced
  // angle mark.
  if (_chosen && !_chosen->empty())
    text += menu_text(*_chosen).replace(QStringLiteral(" > "), QStringLiteral("  \u203A  "));
  else
    text += QStringLiteral("Choisir un module");
  module_btn->setText(text + QStringLiteral("   \u25BE"));
}

void FormPanel::_pick_module() {
  // The choice stays in this panel and does not change the program's current module; saving passes
  // it on through _module.
  pick_module_menu(app.state(), module_btn, _chosen.value_or(""), [this](const std::string& name) {
    _chosen = name;
    _show_chosen();
  });
}

void FormPanel::_occlusion() {
  AppState& st = app.state();
  // The editor works on the current module, so the one chosen here must become current before it
  // starts. A name no longer in the data is ignored and the current module stays.
  if (_chosen && st.data.contains(*_chosen)) st.current_module = _chosen;
  app.create_occlusion();
}

// ---------------------------------------------------------------- saving

void FormPanel::save_current() {
  // The occlusion tab has nothing to save from here, so the shortcut does nothing on it.
  const QString tab = current_tab();
  if (tab == TAB_DX)
    save_dx();
  else if (tab == TAB_QR)
    save_qr();
  else if (tab == TAB_QCM)
    save_qcm();
}

std::optional<std::string> FormPanel::_module() {
  // Gives nullopt after showing the warning itself, so the savers only have to return.
  const ModuleChoice choice = target_module(app.state(), big, _chosen);
  if (!choice.module) warn(this, QStringLiteral("Attention"), choice.warning);
  return choice.module;
}

void FormPanel::save_qr() {
  const auto module = _module();
  if (!module) return;
  AppState& st = app.state();
  // Built before anything is cleared: a refused card leaves the text and images in place for
  // correction.
  const NewCard card = build_qr(q_text->extract(), r_text->extract(), draft.q_imgs, draft.r_imgs, st.today());
  if (!card.fiche) return warn(this, QStringLiteral("Attention"), card.warning);
  draft.q_imgs.clear();
  draft.r_imgs.clear();
  qr_images->refresh();
  // The result only decides whether the toast appears; the fields are emptied and saved is emitted
  // either way.
  const bool written = store_new_card(st, *module, card.fiche, this);
  q_text->clear_all();
  r_text->clear_all();
  // The draft is emptied along with the fields, otherwise the next panel to reload would show the
  // stored card's text again.
  draft.qr = {};
  emit saved();
  if (written) toast(this, card.toast);
  q_text->setFocus();
}

void FormPanel::save_dx() {
  const auto module = _module();
  if (!module) return;
  AppState& st = app.state();
  const NewCard card = build_dx(dx_q->extract(), dx_r->extract(), draft.dx_imgs, draft.dx_a_imgs, st.today());
  if (!card.fiche) return warn(this, QStringLiteral("Attention"), card.warning);
  // The card was built from these lists just above, so they can be emptied now; refresh then
  // brings the image row in line with them.
  draft.dx_imgs.clear();
  draft.dx_a_imgs.clear();
  dx_images->refresh();
  dx_q->clear_all();
  dx_r->clear_all();
  draft.dx = {};
  const bool written = store_new_card(st, *module, card.fiche, this);
  emit saved();
  if (written) toast(this, card.toast);
}

void FormPanel::save_qcm() {
  const auto module = _module();
  if (!module) return;
  AppState& st = app.state();
  const NewCard card = build_qcm(qcm_q->extract(), qcm_r->extract(), qcm_values(), st.today());
  if (!card.fiche) return warn(this, QStringLiteral("Attention"), card.warning);
  const bool written = store_new_card(st, *module, card.fiche, this);
  qcm_q->clear_all();
  qcm_r->clear_all();
  // The rows are emptied but not removed: after a question with five answers, five blank rows
  // await the next one.
  for (auto& [box, edit] : qcm_rows) {
    box->setChecked(false);
    edit->clear();
  }
  draft.qcm = {};
  // Blank rows are stored rather than none, because load_qcm leaves a panel's rows alone when the
  // draft has none, and another panel would keep showing the old answers.
  draft.qcm_rows = qcm_values();
  emit saved();
  if (written) toast(this, card.toast);
  qcm_q->setFocus();
}

}  // namespace korvane
