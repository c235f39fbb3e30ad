#include "ui/dashboard/dashboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/dashboard/browse.h"
#include "core/dashboard/constants.h"
#include "core/review/keys.h"
#include "core/state/module_tree.h"
#include "core/storage/constants.h"
#include "core/text/settings.h"
#include "ui/dashboard/drawer.h"
#include "ui/dashboard/edge_handle.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/grips.h"
#include "ui/dashboard/module_tree.h"
#include "ui/kit/anim.h"
#include "ui/kit/flow_row.h"
#include "ui/kit/footer.h"
#include "ui/kit/music_button.h"
#include "ui/kit/page_background.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

constexpr const char* PAD0 = "QPushButton#Ghost { padding: 0px; }";
// A press on the title this soon after the switcher closed is the press that closed it.
constexpr double SWITCHER_REOPEN_S = 0.35;

void mark_plain(QPushButton* b) {
  b->setProperty("plain", true);
  // A button not polished yet takes the property at its first polish.
  if (!b->testAttribute(Qt::WA_WState_Polished)) return;
  b->style()->unpolish(b);
  b->style()->polish(b);
}

// The main panel lets the sky through when the sky shows.
QString main_panel_sheet(bool sky_on) {
  return sky_on ? QStringLiteral("QFrame#MainPanel { background: transparent; border: none; }") : QString();
}

}  // namespace

QString menu_text(const QString& text) {
  QString out = text;
  return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// ---------------------------------------------------------------- construction

Dashboard::Dashboard(DashboardHost& app_, DashboardNeighbours neighbours_, QWidget* parent)
    : QWidget(parent), app(app_), neighbours(std::move(neighbours_)) {
  exec_menu = [](QMenu* menu, const QPoint& at) { menu->exec(at); };
  const int gap = app.theme().panel_gap();
  auto* root = new QHBoxLayout(this);
  root->setContentsMargins(gap, gap, gap, gap);
  root->setSpacing(gap);

  _pinned = settings::SIDEBAR_PINNED.read(config());
  _side_open = false;

  sidebar = _build_sidebar();
  sidebar->installEventFilter(this);

  side_slot = new SideHandle(*this, this);
  root->addWidget(side_slot);
  root->addWidget(_build_main(), 1);

  _hide_timer = new QTimer(this);
  _hide_timer->setInterval(450);
  connect(_hide_timer, &QTimer::timeout, this, &Dashboard::_maybe_hide_sidebar);

  _apply_sidebar_mode();
  _narrow.reset();
  _panel_open = false;

  QString key = tk_to_qt_key(settings::SAVE_SHORTCUT.read(config()));
  if (key.isEmpty()) key = QStringLiteral("Ctrl+Return");
  auto* save = new QShortcut(QKeySequence(key), this);
  connect(save, &QShortcut::activated, this, [this] {
    if (_panel_open && form_panel) form_panel->save_current();
  });
}

Dashboard::~Dashboard() {
  // The children would go after this object's own members: they go first, so that nothing they
  // emit on their way reaches a page already half gone.
  form_panel.reset();
  // Nor does what they send reach this page's filter (a shown sidebar's leaving would start a timer
  // already deleted).
  for (QObject* watched : {static_cast<QObject*>(sidebar), static_cast<QObject*>(title),
                           static_cast<QObject*>(crumb), static_cast<QObject*>(_main_panel),
                           static_cast<QObject*>(_fiches_card), static_cast<QObject*>(drawer)})
    if (watched) watched->removeEventFilter(this);
  qDeleteAll(findChildren<QObject*>(Qt::FindDirectChildrenOnly));
}

QFrame* Dashboard::_build_sidebar() {
  const Theme& th = app.theme();
  // Made inside the page: a finished subtree given a parent afterwards has its style walked again.
  auto* frame = new QFrame(this);
  frame->setObjectName("Sidebar");
  frame->setFixedWidth(SIDEBAR_W);
  auto* lay = new QVBoxLayout(frame);
  lay->setContentsMargins(16, 18, 14, 16);
  lay->setSpacing(0);

  auto* brand = new QHBoxLayout;
  brand->setContentsMargins(2, 0, 0, 0);
  brand->setSpacing(6);
  auto* logo = new QLabel(frame);
  logo->setPixmap(logo_pixmap(th.logo_stops(), 34));
  logo->setToolTip(QStringLiteral("Sollvanta — espace de révision"));
  brand->addWidget(logo);
  brand->addStretch(1);
  struct Icon {
    const char* text;
    int size;
    std::function<void()> act;
    const char* tip;
  };
  const Icon icons[] = {
      {"🏠", 15, [this] { app.show_home(); }, "Retour à l'accueil"},
      {"⛶", 15, [this] { app.toggle_fullscreen(); }, "Plein écran (F11)"},
      {"📌", 14, [this] { toggle_pin(); }, ""},
  };
  std::vector<QPushButton*> made;
  for (const Icon& ic : icons) {
    QPushButton* b = ghost_button(QString::fromUtf8(ic.text),
                                  {.on_click = ic.act, .height = 34, .size = ic.size, .parent = frame});
    b->setFixedSize(40, 34);
    b->setStyleSheet(PAD0);
    mark_plain(b);
    b->setToolTip(QString::fromUtf8(ic.tip));
    brand->addWidget(b);
    made.push_back(b);
  }
  pin_btn = made[2];
  app.register_fullscreen_button(made[1], true);
  lay->addLayout(brand);
  lay->addSpacing(14);

  module_search = new QLineEdit(frame);
  module_search->setText(qs(app.state().module_filter));
  module_search->setPlaceholderText(QStringLiteral("🔎  Rechercher un module"));
  module_search->setMinimumHeight(36);
  connect(module_search, &QLineEdit::textChanged, this, &Dashboard::_on_module_search);
  lay->addWidget(module_search);
  lay->addSpacing(16);

  auto* head = new QHBoxLayout;
  head->setContentsMargins(2, 0, 0, 0);
  head->setSpacing(3);
  head->addWidget(label(QStringLiteral("MES MODULES"),
                        {.size = 11, .weight = "bold", .color = th.role("fg_muted"), .parent = frame}));
  head->addStretch(1);
  auto small = [&](const char* text, const char* tip, std::function<void()> act, const char* sheet) {
    QPushButton* b = ghost_button(QString::fromUtf8(text),
                                  {.on_click = std::move(act), .height = 28, .size = 11, .parent = frame});
    b->setFixedSize(30, 28);
    b->setStyleSheet(QString::fromUtf8(sheet));
    b->setToolTip(QString::fromUtf8(tip));
    head->addWidget(b);
    return b;
  };
  small(
      "▲", "Monter le module", [this] { move_module_step(-1); }, PAD0);
  small(
      "▼", "Descendre le module", [this] { move_module_step(1); }, PAD0);
  more_btn = small(
      "⋯", "Actions sur le module", [this] { show_module_actions_menu(); },
      "QPushButton#Ghost { padding: 0px; font-size: 15px; font-weight: bold; }");

  QPushButton* plus = color_button(QStringLiteral("＋"), th.role("accent"),
                                   {.on_click = [this] { add_module(); },
                                    .height = 28,
                                    .radius = 8,
                                    .size = 14,
                                    .parent = frame,
                                    .padding = "0px"});
  plus->setFixedSize(30, 28);
  plus->setToolTip(QStringLiteral("Nouveau module"));
  head->addWidget(plus);
  lay->addLayout(head);
  lay->addSpacing(4);

  tree = new ModuleTree(th, frame);
  connect(tree, &ModuleTree::module_selected, this,
          [this](const QString& key) { on_module_select(key.toStdString()); });
  connect(tree, &ModuleTree::context_requested, this,
          [this](const QString&, const QPoint& at) { _run_menu(_module_menu(), at); });
  connect(tree, &ModuleTree::fold_changed, this, &Dashboard::_save_folds);
  connect(tree, &ModuleTree::folder_context_requested, this,
          [this](const QString& folder, const QPoint& at) { _run_menu(_folder_menu(folder), at); });
  tree->hidden_sections.clear();
  const Json hidden = settings::SIDEBAR_SECTIONS_HIDDEN.read(config());
  if (hidden.is_array())
    for (const Json& s : hidden)
      if (s.is_string()) tree->hidden_sections.insert(s.get<std::string>());
  connect(tree, &ModuleTree::sections_changed, this, &Dashboard::_save_sections);
  connect(tree, &ModuleTree::modules_dropped, this, &Dashboard::_on_modules_dropped);
  connect(tree, &ModuleTree::folder_dropped, this, &Dashboard::_on_folder_dropped);
  connect(tree, &ModuleTree::module_opened, this, &Dashboard::_open_module_view);
  connect(tree, &ModuleTree::mfolder_context_requested, this,
          [this](const QString& module, const QString& folder, const QPoint& at) {
            _run_menu(_mfolder_menu(module, folder), at);
          });
  connect(tree, &ModuleTree::submodules_dropped, this, &Dashboard::_on_submodules_dropped);
  connect(tree, &ModuleTree::header_context_requested, this,
          [this](const QString& section, const QPoint& at) { _run_menu(_header_menu(section), at); });
  lay->addWidget(tree, 1);
  lay->addSpacing(6);
  return frame;
}

QFrame* Dashboard::_build_main() {
  const Theme& th = app.theme();
  auto* panel = new QFrame(this);
  panel->setObjectName("MainPanel");
  // Its sheet set while it is still empty: set later, it would restyle every widget below it.
  panel->setStyleSheet(main_panel_sheet(_sky_on()));
  auto* lay = new QVBoxLayout(panel);
  lay->setContentsMargins(24, 18, 24, 18);
  lay->setSpacing(0);

  // Header: the title block, then the action buttons.
  header = new QBoxLayout(QBoxLayout::LeftToRight);
  header->setSpacing(10);
  auto* block = new QVBoxLayout;
  block->setSpacing(0);
  crumb = label(QStringLiteral("Mes modules"), {.size = 12, .color = th.role("fg_muted"), .parent = panel});
  title = label(QStringLiteral("Bienvenue Docteur 👋"),
                {.size = 28, .weight = "bold", .parent = panel, .format = Qt::RichText});
  title->setMinimumWidth(80);
  for (QLabel* l : {crumb, title}) {
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(this);
    block->addWidget(l);
  }
  block->addSpacing(4);
  stats_line = label({}, {.size = 13, .color = th.role("fg_muted"), .parent = panel, .format = Qt::RichText});
  block->addWidget(stats_line);
  block->addSpacing(6);
  if (neighbours.make_badge_strip) {
    BadgeStripParts strip = neighbours.make_badge_strip(panel, [this] {
      if (neighbours.badges_dialog) neighbours.badges_dialog();
    });
    badge_strip = strip.widget;
    _refresh_badges = std::move(strip.refresh);
    if (badge_strip) block->addWidget(badge_strip, 0, Qt::AlignLeft);
  }
  header->addLayout(block, 1);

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
    side_btn->setFocusPolicy(Qt::NoFocus);
    side_btn->setToolTip(
        QStringLiteral("Panneau à droite\u00a0: créer des fiches en gardant la liste sous les yeux"));
    side_btn->setFixedSize(34, 34);
    connect(side_btn, &QPushButton::clicked, this, [this] { toggle_form_panel(); });
  }
  auto ghost = [&](const char* text, std::function<void()> act) {
    return ghost_button(
        QString::fromUtf8(text),
        {.on_click = std::move(act), .height = 32, .size = 11, .bold = true, .parent = panel});
  };
  auto filled = [&](const char* text, const char* bg, std::function<void()> act) {
    return color_button(QString::fromUtf8(text), bg,
                        {.on_click = std::move(act),
                         .height = 32,
                         .radius = 10,
                         .size = 12,
                         .parent = panel,
                         .padding = "4px 14px"});
  };
  btn_keyword = ghost("🔎  Par mot-clé", [this] { open_keyword_review(); });
  btn_browse = ghost("👁  Exploration libre", [this] { app.start_browse(); });
  btn_ai = filled("🤖  Assistant IA", BLUE, [this] { app.open_ai(); });
  btn_ai->setToolTip(QStringLiteral("Créer des fiches ou des QCM à partir d'un cours PDF (Gemini)"));
  btn_qcm = ghost("📝  QCM", [this] { open_qcm(); });
  btn_qcm->setToolTip(
      QStringLiteral("S'entraîner sur les QCM du module (et de ses sous-modules), avec un score"));
  btn_srs = filled("🧠  Réviser maintenant", VIOLET, [this] { app.start_srs(); });
  actions_row = new FlowRow(nullptr, 8, true);
  for (QPushButton* b : {btn_ai, btn_keyword, btn_browse, btn_qcm, btn_srs}) {
    b->setFixedHeight(32);
    actions_row->addWidget(b);
  }
  actions_box = new QWidget(panel);
  actions_box->setLayout(actions_row);
  actions_box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  header->addWidget(actions_box, 0, Qt::AlignBottom);
  lay->addLayout(header);
  lay->addSpacing(14);

  // Body: the card block over the sky's spacer, and the drawer at the right.
  auto* body = new QHBoxLayout;
  body->setSpacing(16);
  _fiches_card = new Card(panel);
  auto* card_lay = new QVBoxLayout(_fiches_card);
  card_lay->setContentsMargins(1, 1, 1, 1);
  card_lay->setSpacing(0);
  _toolbar_box = new QVBoxLayout;
  _toolbar_box->setContentsMargins(12, 10, 12, 10);
  _toolbar_box->setSpacing(0);
  _toolbar_row1 = new QHBoxLayout;
  _toolbar_row1->setSpacing(8);
  _toolbar_row2 = new QHBoxLayout;
  _toolbar_row2->setSpacing(8);
  _toolbar_row2->setAlignment(Qt::AlignLeft);
  _filter_btns.clear();

  fiche_search = new QLineEdit(_fiches_card);
  fiche_search->setText(qs(app.state().fiche_query));
  fiche_search->setPlaceholderText(QStringLiteral("🔎  Filtrer les fiches"));
  fiche_search->setMinimumHeight(34);
  fiche_search->setMinimumWidth(110);
  connect(fiche_search, &QLineEdit::textChanged, this, &Dashboard::_on_fiche_search);
  _toolbar_row1->addWidget(fiche_search, 1);

  filter_group = new QButtonGroup(this);
  filter_group->setExclusive(true);
  const std::pair<const char*, const char*> filters[] = {
      {"all", "Toutes"}, {"due", "À réviser"}, {"new", "Nouvelles"}, {"fav", "⭐ Favoris"}};
  for (const auto& [key, text] : filters) {
    auto* b = new QPushButton(QString::fromUtf8(text), _fiches_card);
    b->setObjectName("Filter");
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(32);
    b->setChecked(app.state().fiche_filter == key);
    const std::string k = key;
    connect(b, &QPushButton::clicked, this, [this, k] { set_fiche_filter(k); });
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    filter_group->addButton(b);
    _toolbar_row1->addWidget(b);
    _filter_btns.push_back(b);
  }
  panel_toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _toolbar_row1->addWidget(panel_toggle);
  _toolbar_row1->addWidget(side_btn);
  expand_btn = ghost_button(
      {},
      {.on_click = [this] { toggle_table_expanded(); }, .height = 34, .size = 12, .parent = _fiches_card});
  expand_btn->setCheckable(true);
  expand_btn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _toolbar_row1->addWidget(expand_btn);
  hide_btn = ghost_button(
      {}, {.on_click = [this] { toggle_table_hidden(); }, .height = 34, .size = 12, .parent = _fiches_card});
  hide_btn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _toolbar_row1->addWidget(hide_btn);
  _toolbar_box->addLayout(_toolbar_row1);
  _toolbar_box->addLayout(_toolbar_row2);
  _toolbar_compact = false;
  card_lay->addLayout(_toolbar_box);

  const std::vector<FicheAction> actions = {
      {QStringLiteral("📤  Copier / déplacer"), [this] { send_fiches(); }, BLUE},
      {QStringLiteral("⭐  Favori"), [this] { _fav_selected(); }, "#CA8A04"},
      {QStringLiteral("⏸  Révision"), [this] { _srs_selected_menu(); }, SLATE},
      {QStringLiteral("✏  Modifier"), [this] { edit_fiche(); }, AMBER, true},
      {QStringLiteral("🗑  Supprimer"), [this] { delete_fiche(); }, th.role("danger")},
  };
  table = new FicheTable(th, actions, _fiches_card);
  connect(table, &FicheTable::open_requested, this, &Dashboard::open_selected_fiche);
  _type_filter.reset();
  connect(table, &FicheTable::kind_clicked, this, &Dashboard::_cycle_type_filter);
  table->view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(table->view, &QWidget::customContextMenuRequested, this, &Dashboard::_fiche_menu);
  connect(table, &FicheTable::star_toggled, this, &Dashboard::_on_star);
  card_lay->addWidget(table, 1);

  _left = new QVBoxLayout;
  _left->setSpacing(0);
  _left->addWidget(_fiches_card, 0);

  if (neighbours.make_backdrop) sky = neighbours.make_backdrop(this);
  if (!sky) sky = new PageBackground(this);
  sky->lower();

  panel->installEventFilter(this);
  table_grip = new TableGrip(*this, _fiches_card);
  _fiches_card->installEventFilter(this);

  music_btn = new QPushButton(panel);
  music_btn->setCursor(Qt::PointingHandCursor);
  music_btn->setFixedSize(34, 30);
  music_btn->setFont(korvane::font(13));
  music_btn->setFocusPolicy(Qt::NoFocus);
  connect(music_btn, &QPushButton::clicked, this, [this] {
    app.music_toggle();
    sync_music_button();
    app.sync_home_music();
  });
  music_btn->setVisible(app.music_available());
  sync_music_button();

  sky_spacer = new QWidget(panel);
  sky_spacer->setAttribute(Qt::WA_TransparentForMouseEvents);
  _left->addWidget(sky_spacer, 1);
  body->addLayout(_left, 1);

  // The drawer starts with an empty panel; the form arrives on first need.
  drawer = new Drawer(new QWidget, FORM_WIDTH, settings::FORM_HEIGHT.read(config()));
  drawer->grip = new FormGrip(*this, drawer);
  _main_panel = panel;
  if (!neighbours.make_form_panel) ensure_built();  // nothing to wait for
  body->addWidget(drawer, 0);
  drawer->installEventFilter(this);
  lay->addLayout(body, 1);

  auto [row, menu_btn] = bottom_bar(
      th, [this] { show_tools_menu(); }, neighbours.legal);
  tools_btn = menu_btn;
  lay->addSpacing(8);
  lay->addLayout(row);

  apply_sky_visibility();
  _body_host = panel;

  if (neighbours.make_corner_bar) {
    CornerBarParts bar = neighbours.make_corner_bar(panel);
    corner = bar.widget;
    if (bar.add_before_time) bar.add_before_time(music_btn);
  }

  QPointer<Dashboard> self(this);
  sky->covers = [self] {
    std::vector<QWidget*> out;
    if (!self) return out;
    QWidget* panel_w = self->form_panel ? self->form_panel->widget() : nullptr;
    for (QWidget* w :
         {static_cast<QWidget*>(self->_fiches_card), panel_w, static_cast<QWidget*>(self->sidebar)})
      if (w && w->isVisible()) out.push_back(w);
    return out;
  };
  return panel;
}

void Dashboard::ensure_built() {
  if (_built) return;
  _built = true;
  // Without a parent until the form's head takes it, so that it joins the Tab order there.
  QWidget* sync_parent = neighbours.make_form_panel ? nullptr : _main_panel;
  sync_btn = ghost_button(
      QStringLiteral("🔗"),
      {.on_click = [this] { toggle_panel_sync(); }, .height = 28, .size = 13, .parent = sync_parent});
  sync_btn->setCheckable(true);
  sync_btn->setFixedSize(30, 28);
  sync_btn->setChecked(panel_synced());
  _style_sync_btn();
  if (!neighbours.make_form_panel) return;
  FormPanelRequest request;
  request.parent = drawer;
  request.width = FORM_WIDTH;
  request.head_extra = {sync_btn};
  request.on_expand = [this] { open_big_form(); };
  request.on_saved = [this] { _after_new_fiche(); };
  form_panel = neighbours.make_form_panel(std::move(request));
  drawer->set_panel(form_panel->widget());
}

void Dashboard::showEvent(QShowEvent* event) {
  ensure_built();
  QWidget::showEvent(event);
}

void Dashboard::defer(std::function<void()> fn) {
  // The page is the timer's context: a call still queued when the page goes is dropped with it.
  QTimer::singleShot(0, this, std::move(fn));
}

void Dashboard::_run_menu(QMenu* menu, const QPoint& global) {
  if (!menu) return;
  exec_menu(menu, global);
  menu->deleteLater();
}

// ---------------------------------------------------------------- refresh and the music button

void Dashboard::refresh() {
  calls.push_back("refresh");
  sync_music_button();
  AppState& st = app.state();
  if (st.current_module && *st.current_module != FAV_KEY && !st.data.contains(*st.current_module))
    st.current_module.reset();
  _rows_view.reset();
  if (_refresh_badges) _refresh_badges();
  update_module_list();
  on_module_select(st.current_module.value_or(std::string()), true);
}

void Dashboard::sync_music_button() {
  if (music_btn) show_music_state(music_btn, app.theme(), app.music_on());
}

// ---------------------------------------------------------------- the event filter

bool Dashboard::eventFilter(QObject* obj, QEvent* event) {
  const QEvent::Type type = event->type();
  // A. The floating pieces moved: the sky shades under them.
  if ((obj == sidebar || (drawer && obj == drawer)) &&
      (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide) && sky)
    sky->update();
  // B. The main panel resized.
  if (_body_host && obj == _body_host && type == QEvent::Resize) {
    defer([this] { _apply_table_rows(); });
    return false;
  }
  // C. The table card.
  if (_fiches_card && obj == _fiches_card) {
    if (type == QEvent::Resize || type == QEvent::Move) {
      if (table_grip) table_grip->place();
      if (sky) sky->update();
      if (type == QEvent::Resize) {
        defer([this] { _sync_panel(); });
        // The filters follow the room the card's first row really has.
        defer([this] { _arrange_toolbar(_narrow.value_or(false) && _panel_open); });
      }
    } else if (type == QEvent::LayoutRequest) {
      defer([this] { _apply_table_rows(); });
    }
    return false;
  }
  // D. The pointer left the floating sidebar.
  if (obj == sidebar && type == QEvent::Leave && !_pinned) {
    _hide_timer->start();
    return QWidget::eventFilter(obj, event);
  }
  // E. The module switcher from the header.
  if (((title && obj == title) || (crumb && obj == crumb)) && type == QEvent::MouseButtonPress) {
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::LeftButton) {
      auto* lbl = static_cast<QLabel*>(obj);
      if (press->position().x() > lbl->sizeHint().width() + 6) return false;
      const double now = app.state().clock().monotonic();
      if (now - _switcher_closed.value_or(0.0) > SWITCHER_REOPEN_S) show_module_switcher();
      return true;
    }
  }
  // F.
  return QWidget::eventFilter(obj, event);
}

// ---------------------------------------------------------------- sidebar pinning and auto-hide

void Dashboard::toggle_pin() {
  _pinned = !_pinned;
  config()[settings::SIDEBAR_PINNED.key] = _pinned;
  save_config();
  _side_open = false;
  _apply_sidebar_mode();
}

void Dashboard::_apply_sidebar_mode() {
  side_slot->setFixedWidth(dashboard::sidebar_slot_width(_pinned));
  pin_btn->setText(_pinned ? QStringLiteral("📌") : QStringLiteral("📍"));
  pin_btn->setToolTip(_pinned ? QStringLiteral("Détacher\u00a0: la barre se cache et réapparaît au survol")
                              : QStringLiteral("Épingler la barre (toujours visible)"));
  pin_btn->setStyleSheet(
      QStringLiteral("QPushButton#Ghost { padding: 0px; ") +
      (_pinned ? QStringLiteral("border: 1px solid ") + app.theme().role("accent") + QStringLiteral("; }")
               : QStringLiteral("}")));
  _hide_timer->stop();
  side_slot->update();
  _place_sidebar();
}

std::tuple<int, int, int> Dashboard::_sidebar_rect(bool opened) const {
  const QRect slot = side_slot->geometry();
  const int x = _pinned || opened ? slot.left() : -SIDEBAR_W - 12;
  return {x, slot.top(), slot.height()};
}

void Dashboard::_place_sidebar() {
  auto [x, y, h] = _sidebar_rect(_side_open);
  sidebar->setGeometry(x, y, SIDEBAR_W, std::max(1, h));
  sidebar->raise();
}

void Dashboard::reveal_sidebar() {
  if (_pinned || _side_open) return;
  _side_open = true;
  auto [x, y, h] = _sidebar_rect(true);
  sidebar->setGeometry(sidebar->x(), y, SIDEBAR_W, std::max(1, h));
  sidebar->raise();
  slide_pos(app.link(), sidebar, QPoint(x, y));
  _hide_timer->start();
}

void Dashboard::hide_sidebar() {
  if (_pinned || !_side_open) return;
  _side_open = false;
  _hide_timer->stop();
  auto [x, y, h] = _sidebar_rect(false);
  (void)h;
  slide_pos(app.link(), sidebar, QPoint(x, y));
}

void Dashboard::_maybe_hide_sidebar() {
  if (_pinned || !_side_open) {
    _hide_timer->stop();
    return;
  }
  const bool inside = sidebar->rect().contains(sidebar->mapFromGlobal(QCursor::pos()));
  // A menu, a dialog or a drag from the tree keeps the sidebar out until it is over.
  const bool busy = QApplication::activePopupWidget() || QApplication::activeModalWidget() || tree->_drag;
  if (inside || busy) return;
  hide_sidebar();
}

// ---------------------------------------------------------------- header and toolbar fitting

void Dashboard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _fit_sky();
  defer([this] { _place_sidebar(); });
  defer([this] { _apply_table_rows(); });
  const int width = event->size().width();
  _fit_header();
  defer([this] { _fit_header(); });
  const bool narrow = dashboard::is_narrow(width);
  if (_narrow != narrow) {
    _narrow = narrow;
    _arrange_toolbar(*_narrow && _panel_open);
  }
}

void Dashboard::_fit_header() {
  if (!_body_host) return;
  const QMargins m = _body_host->layout()->contentsMargins();
  const int avail = _body_host->width() - m.left() - m.right();
  const bool one_row = dashboard::header_one_row(width(), avail, title->sizeHint().width(), header->spacing(),
                                                 actions_box->sizeHint().width());
  const auto want = one_row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (header->direction() != want) header->setDirection(want);
  header->setAlignment(actions_box, one_row ? Qt::AlignBottom : Qt::AlignRight);
}

bool Dashboard::_toolbar_crowded() const {
  const int gap = _toolbar_row1->spacing();
  int need = fiche_search->minimumWidth();
  for (QPushButton* b : _filter_btns) need += gap + b->sizeHint().width();
  for (QWidget* w : {static_cast<QWidget*>(panel_toggle), static_cast<QWidget*>(side_btn),
                     static_cast<QWidget*>(expand_btn), static_cast<QWidget*>(hide_btn)})
    if (w && !w->isHidden()) need += gap + w->sizeHint().width();
  const QMargins m = _toolbar_box->contentsMargins();
  const QMargins card = _fiches_card->layout()->contentsMargins();
  return _fiches_card->width() - m.left() - m.right() - card.left() - card.right() < need;
}

void Dashboard::_arrange_toolbar(bool compact) {
  // A row too short for every button sends the filters down too, or the buttons would be cut.
  compact = compact || _toolbar_crowded();
  if (compact == _toolbar_compact) return;
  _toolbar_compact = compact;
  for (size_t i = 0; i < _filter_btns.size(); ++i) {
    QPushButton* b = _filter_btns[i];
    if (compact) {
      _toolbar_row1->removeWidget(b);
      _toolbar_row2->addWidget(b);
    } else {
      _toolbar_row2->removeWidget(b);
      _toolbar_row1->insertWidget(static_cast<int>(i) + 1, b);
    }
  }
  _toolbar_box->setSpacing(compact ? 8 : 0);
}

// ---------------------------------------------------------------- card table height

int Dashboard::table_rows() const {
  return settings::TABLE_ROWS.read(app.state().config);
}

int Dashboard::_row_h() const {
  return table->view->verticalHeader()->defaultSectionSize();
}

int Dashboard::_table_extra() const {
  return _fiches_card->height() - table->view->viewport()->height();
}

int Dashboard::_card_room() const {
  return height() - layout()->contentsMargins().bottom() - _fiches_card->mapTo(this, QPoint(0, 0)).y();
}

int Dashboard::_max_table_rows() const {
  const int diff = _card_room() - _table_extra();
  const int row_h = std::max(1, _row_h());
  // Rounded down, so a room smaller than the card's extra height also ends at 1.
  return std::max(1, static_cast<int>(std::floor(static_cast<double>(diff) / row_h)));
}

std::string Dashboard::_table_mode() const {
  const Json& cfg = app.state().config;
  if (settings::TABLE_HIDDEN.read(cfg)) return "hidden";
  if (!_sky_on() || settings::TABLE_EXPANDED.read(cfg)) return "full";
  return "rows";
}

void Dashboard::_apply_table_rows(std::optional<int> rows) {
  _apply_table_rows_now(rows);
}

void Dashboard::_apply_table_rows_now(std::optional<int> rows) {
  if (!table_grip) return;
  if (_table_mode() != "rows" || !table->isVisible()) return;
  int n = rows.value_or(table_rows());
  // The room wins over the floor here: fewer than TABLE_ROWS_MIN rows show when no more fit.
  n = std::min(std::max(TABLE_ROWS_MIN, n), _max_table_rows());
  int h = _table_extra() + n * _row_h() + 2;
  h = std::min(h, std::max(120, _card_room()));
  if (_fiches_card->minimumHeight() != h || _fiches_card->maximumHeight() != h)
    _fiches_card->setFixedHeight(h);
  _sync_panel();
}

void Dashboard::drag_table_to(int h) {
  Json& cfg = config();
  if (settings::TABLE_EXPANDED.read(cfg) && _sky_on()) {
    cfg[settings::TABLE_EXPANDED.key] = false;  // written by the save that ends the drag
    apply_sky_visibility();
  }
  // Here the floor wins: the count kept is never below TABLE_ROWS_MIN.
  const int n = dashboard::rows_for_height(h, _table_extra(), _row_h(), _max_table_rows());
  if (_drag_rows != n) {
    _drag_rows = n;
    _apply_table_rows(n);
  }
}

void Dashboard::save_table_rows() {
  if (_drag_rows) config()[settings::TABLE_ROWS.key] = *_drag_rows;
  save_config();
  _drag_rows.reset();
}

void Dashboard::toggle_table_hidden() {
  config()[settings::TABLE_HIDDEN.key] = !settings::TABLE_HIDDEN.read(config());
  save_config();
  apply_sky_visibility();
}

void Dashboard::toggle_table_expanded() {
  config()[settings::TABLE_EXPANDED.key] = !settings::TABLE_EXPANDED.read(config());
  save_config();
  apply_sky_visibility();
}

// ---------------------------------------------------------------- sky

void Dashboard::_fit_sky() {
  if (!sky) return;
  sky->setGeometry(rect());
  sky->lower();
}

bool Dashboard::_sky_on() const {
  return settings::SHOW_SKY.read(app.state().config);
}

void Dashboard::apply_sky_visibility() {
  const Json& cfg = app.state().config;
  const bool hidden = settings::TABLE_HIDDEN.read(cfg);
  const bool short_labels = _panel_open;
  const bool sky_on = _sky_on();
  hide_btn->setText(hidden ? (short_labels ? QStringLiteral("⊞") : QStringLiteral("▴  Afficher le tableau"))
                           : (short_labels ? QStringLiteral("⊟") : QStringLiteral("▾  Masquer")));
  hide_btn->setToolTip(hidden ? QStringLiteral("Réafficher le tableau des fiches")
                              : QStringLiteral("Masquer complètement le tableau des fiches"));
  fiche_search->setVisible(!hidden);
  for (QPushButton* b : _filter_btns) b->setVisible(!hidden);
  table->setVisible(!hidden);
  sky->setVisible(sky_on);
  const QString sheet = main_panel_sheet(sky_on);
  if (_main_panel->styleSheet() != sheet) _main_panel->setStyleSheet(sheet);
  soften_cards({_fiches_card, sidebar}, sky_on);
  const std::string mode = _table_mode();
  _fiches_card->setMinimumHeight(0);
  _fiches_card->setMaximumHeight(QWIDGETSIZE_MAX);
  _left->setStretchFactor(_fiches_card, mode == "full" ? 1 : 0);
  sky_spacer->setVisible(mode != "full");
  if (mode == "hidden") _fiches_card->setFixedHeight(_fiches_card->sizeHint().height());
  table_grip->setVisible(mode == "rows");
  expand_btn->setVisible(!hidden && sky_on);
  const bool expanded = settings::TABLE_EXPANDED.read(cfg);
  expand_btn->setChecked(expanded);
  expand_btn->setText(expanded ? (short_labels ? QStringLiteral("▾") : QStringLiteral("▾  Réduire"))
                               : (short_labels ? QStringLiteral("▴") : QStringLiteral("▴  Agrandir")));
  expand_btn->setToolTip(expanded
                             ? QStringLiteral("Revenir à ") + QString::number(table_rows()) +
                                   QStringLiteral(" fiches (le ciel se voit dessous)")
                             : QStringLiteral("Agrandir le tableau sur toute la hauteur\n(ou tirer la petite "
                                              "barre sous le tableau)"));
  defer([this] { _apply_table_rows(); });
  defer([this] { _sync_panel(); });
}

void Dashboard::toggle_sky(bool on) {
  config()[settings::SHOW_SKY.key] = on;
  save_config();
  apply_sky_visibility();
}

// ---------------------------------------------------------------- form drawer

void Dashboard::toggle_form_panel() {
  ensure_built();
  _panel_open = !_panel_open;
  _layout_form_panel();
}

void Dashboard::open_form_panel() {
  if (!_panel_open) toggle_form_panel();
}

void Dashboard::_layout_form_panel() {
  side_btn->setText(_panel_open ? QStringLiteral("✕") : QStringLiteral("◧"));
  side_btn->setToolTip(
      _panel_open
          ? QStringLiteral("Fermer le panneau")
          : QStringLiteral("Panneau à droite\u00a0: créer des fiches en gardant la liste sous les yeux"));
  apply_sky_visibility();
  if (_panel_open) {
    _arrange_toolbar(_narrow.value_or(false));
    drawer->show();
    _sync_panel();
    slide_width(app.link(), drawer, FORM_WIDTH);
  } else {
    QPointer<Dashboard> self(this);
    slide_width(app.link(), drawer, 0, 220, [self] {
      if (self) self->_drawer_closed();
    });
  }
}

void Dashboard::_drawer_closed() {
  if (_panel_open) return;
  drawer->hide();
  _arrange_toolbar(false);
}

bool Dashboard::panel_synced() const {
  return settings::FORM_SYNC.read(app.state().config);
}

void Dashboard::_style_sync_btn() {
  const Theme& th = app.theme();
  const bool on = panel_synced();
  QString sheet = PAD0;
  if (on)
    sheet += QStringLiteral("QPushButton#Ghost { background: ") +
             blend(th.role("bg_panel"), th.role("accent"), 0.22) + QStringLiteral("; border-color: ") +
             th.role("accent") + QStringLiteral("; }");
  sync_btn->setStyleSheet(sheet);
  sync_btn->setToolTip(
      on ? QStringLiteral("Hauteur alignée sur le tableau\u00a0: cliquer pour la régler séparément")
         : QStringLiteral("Aligner la hauteur du panneau sur le tableau (symétriques)"));
}

void Dashboard::toggle_panel_sync() {
  ensure_built();
  config()[settings::FORM_SYNC.key] = !panel_synced();
  save_config();
  sync_btn->setChecked(panel_synced());
  _style_sync_btn();
  if (panel_synced())
    _sync_panel();
  else
    drawer->set_panel_height(settings::FORM_HEIGHT.read(config()));
}

void Dashboard::_sync_panel() {
  _sync_panel_now();
}

void Dashboard::_sync_panel_now() {
  if (!drawer || !panel_synced()) return;
  if (_table_mode() == "rows" && _fiches_card->isVisible()) {
    const int top = _fiches_card->mapTo(this, QPoint(0, 0)).y() - drawer->mapTo(this, QPoint(0, 0)).y();
    drawer->set_panel_height(_fiches_card->height() + top, false);
  } else {
    drawer->set_panel_height(0);
  }
}

void Dashboard::open_big_form() {
  ensure_built();
  if (neighbours.big_form_dialog && form_panel)
    neighbours.big_form_dialog(*form_panel, [this] { _after_new_fiche(); });
}

// ---------------------------------------------------------------- module switcher

QMenu* Dashboard::build_module_switcher() {
  AppState& st = app.state();
  SwitcherInput in;
  in.names = st.module_names();
  if (in.names.empty()) return nullptr;
  in.current = st.current_module;
  in.icons = tree->icons;
  in.folders = _all_folders.empty() ? st.folders() : _all_folders;
  for (const std::string& n : in.names) {
    const FicheListRef& list = st.data.get(n);
    in.counts[n] = list ? static_cast<long long>(list->size()) : 0;
    std::vector<ModuleFolder> mf = st.module_folders(n);
    if (!mf.empty()) in.module_folders[n] = std::move(mf);
  }
  auto* menu = new QMenu(this);
  std::function<void(QMenu*, const std::vector<SwitcherEntry>&)> fill =
      [&](QMenu* into, const std::vector<SwitcherEntry>& entries) {
        for (const SwitcherEntry& e : entries) {
          switch (e.kind) {
            case SwitcherEntry::Kind::separator:
              into->addSeparator();
              break;
            case SwitcherEntry::Kind::menu:
              fill(into->addMenu(menu_text(e.text)), e.children);
              break;
            case SwitcherEntry::Kind::action: {
              const std::string module = e.module;
              connect(into->addAction(menu_text(e.text)), &QAction::triggered, this, [this, module] {
                on_module_select(module);
                update_module_list();
              });
              break;
            }
          }
        }
      };
  fill(menu, plan_module_switcher(in));
  connect(menu, &QMenu::aboutToHide, this, [this] { _switcher_closed = app.state().clock().monotonic(); });
  return menu;
}

void Dashboard::show_module_switcher() {
  QMenu* menu = build_module_switcher();
  if (!menu) return;
  _run_menu(menu, title->mapToGlobal(QPoint(0, title->height())));
}

// ---------------------------------------------------------------- browsing: the sidebar list

void Dashboard::update_module_list() {
  calls.push_back("update_module_list");
  _rebuild_tree();
}

void Dashboard::_rebuild_tree() {
  AppState& st = app.state();
  TreeArguments a = tree_arguments(st, st.clock().today_str());
  tree->icons = std::move(a.icons);
  tree->paused = std::move(a.paused);
  _virtual_folders = std::move(a.pack_folders);
  _all_folders = std::move(a.folders);
  tree->set_modules(a.names, a.due, tree->expanded(), st.current_module, qs(st.module_filter),
                    a.folder_records, a.favorites, a.module_folders);
}

void Dashboard::_on_module_search(const QString& text) {
  app.state().module_filter = text.toStdString();
  update_module_list();
}

void Dashboard::_save_sections() {
  Json hidden = Json::array();
  for (const std::string& s : tree->hidden_sections) hidden.push_back(s);  // a sorted set
  config()["sidebar_sections_hidden"] = std::move(hidden);
  save_config();
}

void Dashboard::_save_folds() {}

void Dashboard::reset_folds() {
  tree->_expanded.clear();
  update_module_list();
}

void Dashboard::_open_in_tree(const std::string& key) {
  tree->_expanded.insert(key);
}

ViewCards Dashboard::_visible_pairs() const {
  return visible_pairs(app.state(), app.state().current_module);
}

// ---------------------------------------------------------------- the current module and the title

void Dashboard::on_module_select(const std::string& name, bool) {
  calls.push_back("on_module_select:" + name);
  AppState& st = app.state();
  std::optional<std::string> chosen;
  if (!name.empty()) chosen = name;
  if (st.current_module != chosen) {
    st.fiche_filter = "all";
    st.fiche_query.clear();
    _type_filter.reset();
    {
      const QSignalBlocker quiet(fiche_search);
      fiche_search->clear();
    }
    for (QAbstractButton* b : filter_group->buttons()) b->setChecked(b->text() == QStringLiteral("Toutes"));
    if (auto it = st.pack_modules.find(name);
        it != st.pack_modules.end() && std::find(ANATOMY_PACKS.begin(), ANATOMY_PACKS.end(),
                                                 std::string_view(it->second)) != ANATOMY_PACKS.end())
      toast(this,
            QStringLiteral(
                "🦴  Anatomie\u00a0: des changements arriveront prochainement sur l'ensemble du contenu "
                "d'anatomie."),
            6000);
  }
  st.current_module = chosen;
  set_module_title();
  _fill_table();
  _keyword_button();
}

void Dashboard::set_module_title() {
  const auto& current = app.state().current_module;
  QString text;
  if (current && *current == FAV_KEY) {
    crumb->setText(QStringLiteral("Toutes les fiches étoilées, tous modules confondus"));
    text = QStringLiteral("⭐ Favoris");
  } else if (current && !current->empty()) {
    QStringList parts = qs(*current).split(QString::fromUtf8(SEP.data(), SEP.size()));
    text = parts.takeLast();
    const QString gap = QStringLiteral("   /   ");
    crumb->setText(QStringLiteral("Mes modules") + gap + parts.join(gap));
  } else {
    crumb->setText(QStringLiteral("Mes modules"));
    text = QStringLiteral("Bienvenue Docteur 👋");
  }
  // toHtmlEscaped leaves the single quote; the title escapes it too.
  title->setText(text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#x27;")) +
                 QStringLiteral(" <span style='font-size:15px; color:") + app.theme().role("fg_muted") +
                 QStringLiteral("'>▾</span>"));
  app.update_window_title();
  defer([this] { _fit_header(); });
}

// ---------------------------------------------------------------- the card table

void Dashboard::update_fiches_list() {
  calls.push_back("update_fiches_list");
  _fill_table();
}

void Dashboard::_fill_table() {
  AppState& st = app.state();
  const std::optional<std::string>& name = st.current_module;
  const ViewCards pairs = _visible_pairs();
  const std::string today = st.clock().today_str();
  TableQuery q{st.fiche_filter, st.fiche_query, _type_filter};
  TableFill fill = fill_table(name, pairs, q, today, st.srs_excluded_modules());
  table->set_kind_header(_type_filter);
  const std::tuple view{name, st.fiche_filter, st.fiche_query, _type_filter};
  table->set_rows(std::move(fill.rows), fill.empty_text, _rows_view == view);
  _rows_view = view;
  st.table_view = {name, std::move(fill.shown)};
  _update_stats(pairs, today);
}

void Dashboard::set_fiche_filter(const std::string& key) {
  app.state().fiche_filter = key;
  _rows_view.reset();
  update_fiches_list();
}

void Dashboard::_on_fiche_search(const QString& text) {
  app.state().fiche_query = text.toStdString();
  _rows_view.reset();
  update_fiches_list();
}

void Dashboard::_on_star(const FicheRowRef& row) {
  if (!row || !row->fiche) return;
  row->fav = app.state().toggle_favorite(row->fiche, this);
  table->refresh_row(row);
  if (row->fav) table->pop_star(app.link(), row);
  update_module_list();
}

Dashboard::TableFilter Dashboard::table_filter(const std::string& module) const {
  BrowseFilter f = browse_filter(app.state(), module);
  return {std::move(f.ids), std::move(f.label)};
}

// ---------------------------------------------------------------- the header's figures

void Dashboard::_update_stats(const ViewCards& pairs, const std::string& today) {
  const HeaderFigures t =
      header_figures(app.state(), app.state().current_module, pairs, today, app.theme().role("danger"));
  stats_line->setText(t.line);
  btn_srs->setText(t.button);
}

void Dashboard::refresh_counts() {
  calls.push_back("refresh_counts");
  _rebuild_tree();
  AppState& st = app.state();
  if (st.current_module) _update_stats(_visible_pairs(), st.clock().today_str());
}

void Dashboard::update_keyword_button() {
  calls.push_back("update_keyword_button");
  _keyword_button();
}

void Dashboard::_keyword_button() {
  const KeywordButton k = keyword_button(app.state().active_keyword(), app.theme().role("accent"));
  btn_keyword->setText(k.text);
  btn_keyword->setStyleSheet(k.style);
}

// ---------------------------------------------------------------- review on and off

void Dashboard::_add_srs_entry(QMenu* m, const SrsEntry& e) {
  QAction* act = m->addAction(menu_text(e.text));
  if (!e.enabled) {
    act->setEnabled(false);
    return;
  }
  connect(act, &QAction::triggered, this, [this, e] { _set_srs_off(e.kind, e.name, e.off); });
}

void Dashboard::_srs_module_action(QMenu* m, const std::string& name) {
  if (std::optional<SrsEntry> e = srs_module_entry(app.state(), name)) _add_srs_entry(m, *e);
}

void Dashboard::_srs_folder_action(QMenu* m, const std::string& name) {
  _add_srs_entry(m, srs_folder_entry(app.state(), name));
}

void Dashboard::_set_srs_off(const std::string& kind, const std::string& name, bool off) {
  const int days = app.state().set_srs_off(kind, name, off, this);
  _after_srs_change(off, days);
}

void Dashboard::_after_srs_change(bool off, int days) {
  update_module_list();
  update_fiches_list();
  const ToastText t = srs_toast(off, days, app.state().spread_per_day());
  toast(this, t.text, t.ms);
}

// ---------------------------------------------------------------- arriving with their units

void Dashboard::translate_module() {
  neighbours.translate_module(app.state().current_module.value_or(std::string()));
}

// ---------------------------------------------------------------- what the frame widgets read

Json& Dashboard::config() {
  return app.state().config;
}

void Dashboard::save_config() {
  app.state().save_config(this);
}

const Theme& Dashboard::theme() const {
  return app.theme();
}

}  // namespace korvane
