/*
 * Lays out the home page, fills it from the state and passes the student's choices on to the
 * program. The constructor builds the header and the cards from top to bottom, then calls refresh,
 * which reads the figures once and hands them to the parts. Module choices go through _on_module,
 * which makes the module current before a session is launched. Changes made while the page is
 * hidden can be put off with the stale flag, which showEvent acts on. Resizing drives the compact
 * mode and the size of the greeting, both worked out from the page's real dimensions.
 */
#include "ui/home/home.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <map>

#include "art/brand/artwork.h"
#include "core/config/settings.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/text/codepoints.h"
#include "ui/home/pieces.h"
#include "ui/kit/anim.h"
#include "ui/kit/layer_paint.h"
#include "ui/kit/modal.h"
#include "ui/kit/module_picker.h"
#include "ui/kit/music_button.h"
#include "ui/kit/page_background.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// The wait between showing the dashboard and asking it for a new module, used by _first_module.
constexpr int FIRST_MODULE_MS = 400;
// The wait before refresh brings up a freeze toast or new badges.
constexpr int ANNOUNCE_MS = 600;

// Gives the page's two colours for a theme. Both make the gradient of the dashboard button; the
// second also colours the tiles and the review buttons. A theme missing from the table gets the
// same pair as "sombre".
std::pair<QString, QString> home_pair(const std::string& theme) {
  static const std::map<std::string, std::pair<const char*, const char*>> HOME_PAIRS = {
      {"clair", {"#0369A1", "#0EA5E9"}},
      {"sombre", {"#0EA5E9", "#8B5CF6"}},
      {"gradient_aurora", {"#0284C7", "#6366F1"}},
      {"gradient_ocean", {"#1D4ED8", "#0891B2"}},
      {"gradient_sunset", {"#E11D48", "#EA580C"}},
      {"gradient_emerald", {"#047857", "#0D9488"}},
      {"gradient_midnight", {"#3B82F6", "#8B5CF6"}},
      {"prestige_blanc", {"#B0852A", "#B3121F"}},
      {"medina_clair", {"#1F6F99", "#1F8A70"}},
      {"medina_nuit", {"#B7832F", "#0F766E"}},
  };
  auto it = HOME_PAIRS.find(theme);
  if (it == HOME_PAIRS.end()) return {"#0EA5E9", "#8B5CF6"};
  return {it->second.first, it->second.second};
}

}  // namespace

// ---------------------------------------------------------------- construction

HomePage::HomePage(HomeHost& app_ref, HomeNeighbours given, QWidget* parent)
    : QFrame(parent),
      app(app_ref),
      neighbours(std::move(given)),
      streak_part(std::make_unique<StreakCard>(*this)),
      exam_part(std::make_unique<ExamCard>(*this)),
      today_part(std::make_unique<TodayList>(*this)),
      resume_part(std::make_unique<ContinueCard>(*this)) {
  // The order matters. The colours come first because the builders read col_b; the build calls
  // then follow the order of the cards down the page; build_quick comes after the cards because it
  // collects their pointers; and refresh comes last because it writes to widgets from each part.
  setObjectName(QStringLiteral("Home"));
  const Theme& th = app.theme();
  std::tie(col_a, col_b) = home_pair(th.name());
  build_header(th);
  exam_part->build(th, _body);
  build_welcome(th);
  today_part->build(th, _body);
  resume_part->build(th, _body);
  build_quick(th);
  refresh();
}

void HomePage::build_header(const Theme& th) {
  // The backdrop belongs to no layout. It is lowered beneath its siblings here, and resizeEvent
  // gives it its size.
  if (neighbours.make_backdrop) {
    sky = neighbours.make_backdrop(this);
    sky->lower();
  }
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(48, 22, 40, 26);
  outer->setSpacing(0);

  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  auto* brand = new QVBoxLayout;
  brand->setSpacing(4);
  auto* brand_row = new QHBoxLayout;
  brand_row->setSpacing(10);
  auto* logo = new QLabel(this);
  logo->setPixmap(logo_pixmap(th.logo_stops(), 34));
  brand_row->addWidget(logo);
  brand_row->addSpacing(4);
  brand_row->addWidget(
      label(QStringLiteral("Sollvanta"), {.size = 18, .weight = "bold", .color = th.role("accent")}));
  brand_row->addStretch(1);
  brand->addLayout(brand_row);
  date_label = label({}, {.size = 13, .color = th.role("fg_muted")});
  date_label->setContentsMargins(2, 0, 0, 0);
  brand->addWidget(date_label);
  top->addLayout(brand);
  top->addStretch(1);

  // Made without a parent, since the owner depends on what follows: the corner bar when there is
  // one, otherwise the page.
  music_btn = new QPushButton;
  music_btn->setCursor(Qt::PointingHandCursor);
  music_btn->setFixedSize(34, 30);
  music_btn->setFont(korvane::font(13));
  music_btn->setFocusPolicy(Qt::NoFocus);
  connect(music_btn, &QPushButton::clicked, this, [this] { _toggle_music(); });
  if (neighbours.make_corner_bar) {
    CornerBarParts bar = neighbours.make_corner_bar(this);
    corner = bar.widget;
    music_btn->setParent(corner);
    if (bar.add_before_time) bar.add_before_time(music_btn);
  } else {
    music_btn->setParent(this);
  }
  music_btn->setVisible(app.music_available());
  sync_music_button();

  outer->addLayout(top);
  outer->addStretch(1);

  _column = new QWidget;
  // The column's stretch of 100 against 1 on each side gives it nearly the whole width until it
  // reaches 1000 pixels; the sides then share the rest. On a page 1400 wide the margins leave
  // 1312, so the column takes 1000 and each side about 156.
  _column->setMaximumWidth(1000);
  _column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* center = new QHBoxLayout;
  center->addStretch(1);
  center->addWidget(_column, 100);
  center->addStretch(1);
  outer->addLayout(center);
  // With a stretch of 1 above the column and 2 here, spare height leaves the column a little above
  // the middle.
  outer->addStretch(2);

  auto [legal_row, menu_btn] = bottom_bar(
      th, [this] { _tools_menu(); }, neighbours.legal);
  tools_btn = menu_btn;
  outer->addSpacing(10);
  outer->addLayout(legal_row);

  auto* body = new QVBoxLayout(_column);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(16);
  // _outer and _body are kept because _apply_compact changes their margins and spacing later; the
  // other builders also add their cards to _body.
  _outer = outer;
  _body = body;

  auto* head = new QHBoxLayout;
  head->setSpacing(0);
  const int portrait_size = static_cast<int>(std::lround(HEAD_H * 1.05));
  if (neighbours.make_portrait) {
    PortraitParts parts = neighbours.make_portrait(this, portrait_size, [this] { _profile(); });
    portrait = parts.widget;
    _refresh_portrait = parts.refresh;
  } else {
    // An empty widget of the same size holds the portrait's place, so the header keeps its shape
    // and _fit_hello still has a width to subtract.
    portrait = new QWidget(this);
    portrait->setFixedSize(portrait_size, portrait_size);
  }
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(20);
  grid->setVerticalSpacing(8);
  grid->addWidget(portrait, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);

  auto* brow = new QHBoxLayout;
  brow->setContentsMargins(0, 0, 0, 0);
  brow->addSpacing((HEAD_H - 34) / 2);
  if (neighbours.make_badge_strip) {
    BadgeStripParts strip = neighbours.make_badge_strip(this, [this] { _badges(); });
    badge_strip = strip.widget;
    _refresh_badges = strip.refresh;
    brow->addWidget(badge_strip);
  }
  brow->addStretch(1);
  // The badge row lies under both columns of the grid, the portrait and the greeting, and the
  // stretch on column 1 gives the greeting the spare width.
  grid->addLayout(brow, 1, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  head->addLayout(grid, 1);

  auto* hello_col = new QVBoxLayout;
  hello_col->setSpacing(4);
  hello_col->addStretch(1);
  // A greeting without a name for now; refresh writes the full one, using display_name when it is
  // given.
  hello_label =
      label(home::greeting(app.state().clock().now().time().hour()), {.size = HELLO_PT, .weight = "bold"});
  hello_col->addWidget(hello_label, 0, Qt::AlignLeft);
  hello_col->addStretch(1);

  cat_line = new CatBubble(th.role("fg_muted"), th.dark());
  cat_line->setFont(korvane::font(12));
  cat_line->setCursor(Qt::PointingHandCursor);
  cat_line->setToolTip(QStringLiteral("Mon chat"));
  cat_line->on_press = [this] { app.open_pet(this); };
  // Stays hidden until refresh has a line for the cat, so that no empty bubble shows.
  cat_line->hide();
  grid->addLayout(hello_col, 0, 1);
  _left_box = portrait;

  streak_part->build_streak(th, head);

  body->addLayout(head);
  auto* bubble_row = new QHBoxLayout;
  bubble_row->addStretch(1);
  bubble_row->addWidget(cat_line);
  bubble_row->addStretch(1);
  body->addLayout(bubble_row);
}

// The card is always built, but refresh shows it only while home::has_own_cards says no.
void HomePage::build_welcome(const Theme& th) {
  // The welcome card.
  auto* wel = new Card;
  auto* wl = new QVBoxLayout(wel);
  wl->setContentsMargins(22, 16, 22, 18);
  wl->setSpacing(8);
  wl->addWidget(label(QStringLiteral("Bienvenue, commençons"), {.size = 17, .weight = "bold"}));
  wl->addWidget(
      label(QStringLiteral("Choisissez par où démarrer."), {.size = 13, .color = th.role("fg_muted")}));
  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(12);
  tiles->addWidget(_tile(
                       QStringLiteral("📁"), QStringLiteral("Créer mon premier module"),
                       QStringLiteral("Vos propres fiches"), [this] { _first_module(); }, col_b),
                   1);
  tiles->addWidget(_tile(
                       QStringLiteral("🤖"), QStringLiteral("Essayer l'assistant IA"),
                       QStringLiteral("Un PDF devient des fiches"), [this] { app.open_ai(); }, col_b),
                   1);
  wl->addLayout(tiles);
  _body->addWidget(wel);
  welcome = wel;
}

void HomePage::build_quick(const Theme& th) {
  auto* quick = new QHBoxLayout;
  quick->setSpacing(10);
  // The cards must exist by now, as their pointers are copied here. The buttons made below are
  // added as they come.
  _covers = {streak_part->_streak, welcome, today_part->today_card, resume_part->cont_card,
             exam_part->exam_card};
  // The list is read at each call, not copied now, so the backdrop also sees the buttons pushed
  // after this line.
  if (sky) sky->covers = [this] { return _covers; };
  // A prestige theme brings its own button look: the first quick button then gets no accent tint,
  // and the dashboard button takes the prestige style in place of the gradient and shadow.
  const bool prestige = th.prestige().has_value() && !th.prestige()->empty();
  struct Quick {
    const char* text;
    std::function<void()> command;
    bool new_card;
  };
  const Quick quicks[] = {
      {"＋  Nouvelle fiche", [this] { _new_fiche(); }, true},
      {"🤖  Assistant IA", [this] { app.open_ai(); }, false},
      {"🔎  Par mot-clé", [this] { _keyword(); }, false},
      {"📅  Mes examens", [this] { exam_part->_exams(); }, false},
  };
  for (const Quick& q : quicks) {
    // These heights, like the margins and spacings set at construction, are the normal values that
    // _apply_compact puts back; change them in both places.
    QPushButton* b = ghost_button(QString::fromUtf8(q.text),
                                  {.on_click = q.command, .height = 42, .size = 13, .keep_look = true});
    if (q.new_card && !prestige) {
      const QString bg = th.role("bg_panel"), acc = th.role("accent");
      b->setStyleSheet(QStringLiteral("QPushButton#Ghost { background: ") + blend(bg, acc, 0.1) +
                       QStringLiteral("; border: 1px solid ") + blend(th.role("border"), acc, 0.35) +
                       QStringLiteral("; }QPushButton#Ghost:hover { background: ") + blend(bg, acc, 0.18) +
                       QStringLiteral("; }"));
    }
    quick->addWidget(b, 1);
    _covers.push_back(b);
    _quick_btns.push_back(b);
  }
  _body->addLayout(quick);
  _body->addSpacing(8);

  _dash_btn = new QPushButton(QStringLiteral("🛠️   Ouvrir le tableau de bord   ➔"));
  _dash_btn->setCursor(Qt::PointingHandCursor);
  _dash_btn->setMinimumHeight(46);
  if (prestige) {
    _dash_btn->setStyleSheet(prestige_button_style(GREEN, 15, QStringLiteral("8px 28px"), 15, 46));
  } else {
    // Hovering swaps the two colours, so the gradient runs the other way.
    _dash_btn->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: white; border: none; border-radius: 15px; padding: 8px 28px; font-size: "
            "15px; font-weight: bold; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 ") +
        col_a + QStringLiteral(", stop:1 ") + col_b +
        QStringLiteral(
            "); }QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 ") +
        col_b + QStringLiteral(", stop:1 ") + col_a + QStringLiteral("); }"));
    auto* shadow = new KeptDropShadow(_dash_btn);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 6);
    QColor sc(col_b);
    sc.setAlpha(110);
    shadow->setColor(sc);
    // The button takes ownership of the effect, so nothing here has to delete it.
    _dash_btn->setGraphicsEffect(shadow);
  }
  connect(_dash_btn, &QPushButton::clicked, this, [this] { emit open_dashboard(); });
  _covers.push_back(_dash_btn);
  auto* drow = new QHBoxLayout;
  drow->addStretch(1);
  drow->addWidget(_dash_btn);
  drow->addStretch(1);
  _body->addLayout(drow);
}

HoverFrame* HomePage::_tile(const QString& icon, const QString& title, const QString& text,
                            std::function<void()> command, const QString& col) {
  const Theme& th = app.theme();
  const QString normal = QStringLiteral("QFrame#Tile { background: ") + th.role("bg_panel") +
                         QStringLiteral("; border: 1px solid ") + th.tint(col, 0.35) +
                         QStringLiteral("; border-radius: 14px; }");
  const QString hover = QStringLiteral("QFrame#Tile { background: ") + th.tint(col, 0.07) +
                        QStringLiteral("; border: 1px solid ") + col +
                        QStringLiteral("; border-radius: 14px; }");
  // Both looks are full style sheets for the name "Tile", which must match the object name given
  // here for the selector to apply.
  auto* tile = new HoverFrame(normal, hover, true, QStringLiteral("Tile"));
  connect(tile, &HoverFrame::clicked, this, std::move(command));
  // The icon stands beside its two lines: a tile as low as its text, which a window of 800 pixels
  // with a pack's cards below still has room for.
  auto* lay = new QHBoxLayout(tile);
  lay->setContentsMargins(14, 10, 14, 10);
  lay->setSpacing(12);
  auto* lines_box = new QVBoxLayout;
  lines_box->setSpacing(2);
  // Texts are held by reference, which is enough as the array does not outlive the call; the
  // colour is held by value because two of the lines have none to refer to.
  const struct {
    const QString& text;
    int size;
    const char* weight;
    QString color;
  } lines[] = {{icon, 20, "normal", {}}, {title, 14, "bold", {}}, {text, 12, "normal", th.role("fg_muted")}};
  for (const auto& line : lines) {
    // The icon is recognised by its address in the array, so the loop must go over references: a
    // copy would never match.
    const bool is_icon = &line == &lines[0];
    QLabel* l =
        label(line.text, {.size = line.size, .weight = line.weight, .color = line.color, .wrap = !is_icon});
    QString sheet = QStringLiteral("border: none; background: transparent;");
    // Setting a sheet replaces the one the label had, so a line's colour has to be written into
    // the new one.
    if (!line.color.isEmpty()) sheet += QStringLiteral(" color: ") + line.color + QStringLiteral(";");
    l->setStyleSheet(sheet);
    if (is_icon)
      lay->addWidget(l, 0, Qt::AlignVCenter);
    else
      lines_box->addWidget(l);
  }
  lay->addLayout(lines_box, 1);
  return tile;
}

void HomePage::_clear(QLayout* layout) {
  clear_layout(layout);
}

// ---------------------------------------------------------------- refresh

void HomePage::refresh_when_shown() {
  // Only leaves a mark; the work is done by the next showEvent, so several calls on a hidden page
  // cost a single refresh.
  stale = true;
}

// A snapshot of the current layout values, with a copy of the list of quick buttons; the pointers
// in it still belong to the page.
HomePage::Shown HomePage::shown() const {
  return {_compact,
          _body->spacing(),
          _outer->contentsMargins(),
          {_quick_btns.begin(), _quick_btns.end()},
          _dash_btn};
}

// Brings the page up to date with the state. It may run while the page is hidden, in which case
// fitting the greeting is left to showEvent.
void HomePage::refresh() {
  ++refreshes;
  // Cleared before the work, so that a request made during the refresh is still there at the next
  // show.
  stale = false;
  AppState& st = app.state();
  const std::string today = st.today();
  if (music_btn) sync_music_button();
  const QDate d0 = QDate::fromString(text::qstr(today), Qt::ISODate);
  const NameSet excluded = st.due_rules().srs_excluded_modules();
  const home::Figures figures = home::figures(st, today, d0, excluded);
  const home::Dues& dues = figures.dues;
  long long total_due = 0;
  // Adds up the modules' counts: 12 due in one and 5 in another give 17, the total that goes to
  // the cat's line and to the list of the day.
  for (const auto& [name, n] : dues) total_due += n;
  const int done = st.history().reviewed_today();

  const QString name = neighbours.display_name ? neighbours.display_name(st) : QStringLiteral("Docteur");
  hello_label->setText(home::greeting(st.clock().now().time().hour(), name));
  // A hidden page has no width of its own to fit to yet: it is fitted when it is shown.
  if (isVisible()) _fit_hello();
  if (_refresh_portrait) _refresh_portrait();

  date_label->setText(home::date_line(d0, done));

  QString line;
  try {
    if (neighbours.message_for) line = neighbours.message_for(st, static_cast<int>(total_due));
  } catch (...) {
    line.clear();  // the cat keeps quiet; the rest of the page is refreshed all the same
  }
  cat_line->setText(line);
  cat_line->setVisible(!line.isEmpty());

  // The freezes are updated before they are counted below, so the streak part receives the number
  // left afterwards.
  const int used = neighbours.update_gels ? neighbours.update_gels(st, this) : 0;
  std::vector<std::string> fresh =
      neighbours.sync_badges ? neighbours.sync_badges(st, this) : std::vector<std::string>{};
  // One announcement at most per refresh: when a freeze was used its toast is scheduled and the
  // new badges are not announced. Badges are synced in either case.
  if (used != 0)
    later(this, ANNOUNCE_MS, QStringLiteral("announce"),
          [this, used] { toast(this, home::freeze_toast(used), 4500); });
  else if (!fresh.empty() && neighbours.announce)
    later(this, ANNOUNCE_MS, QStringLiteral("announce"), [this, fresh] { neighbours.announce(fresh, this); });

  const int g = neighbours.gels ? neighbours.gels(st) : 0;
  if (_refresh_badges) _refresh_badges();
  exam_part->_refresh_exam();
  streak_part->show(st.history().streak(), g, home::forecast_text(figures.ahead));

  const bool sky_on = settings::SHOW_SKY.read(st.config);
  if (sky) sky->setVisible(sky_on);
  QWidget* today_card = today_part->today_card;
  QWidget* cont_card = resume_part->cont_card;
  // The cards are told whether the sky is on, so that their look follows the setting at each
  // refresh; the backdrop is repainted after that.
  soften_cards({welcome, today_card, cont_card, exam_part->exam_card}, sky_on);
  if (sky) sky->update();

  welcome->setVisible(!home::has_own_cards(st));
  const bool has_modules = !st.data.empty();
  today_card->setVisible(has_modules);
  cont_card->setVisible(has_modules);

  today_part->show(home::ordered_dues(dues), total_due);

  // This has to come before _show_module, which reads the current module. The last module studied
  // takes over unless the favourites are chosen: with "A" current and "B" last, the card shows
  // "B", while the favourites stay.
  st.ensure_current_module();
  const std::optional<std::string> last = st.history().last_module();
  if (last && st.current_module != std::optional<std::string>(FAV_KEY)) st.current_module = *last;
  resume_part->_show_module();
}

// ---------------------------------------------------------------- module launchers

bool HomePage::_on_module(const std::string& name) {
  AppState& st = app.state();
  // Refuses an empty name and a module absent from the data, leaving the state untouched. The
  // favourites pass although they are not an entry of the data.
  if (name.empty() || (!st.data.contains(name) && name != FAV_KEY)) return false;
  st.current_module = name;
  st.history().remember_module(name, app.main_window());
  resume_part->_show_module();
  emit module_changed(text::qstr(name));
  return true;
}

void HomePage::_review(const std::string& module) {
  // A module gone since the list was drawn: a session on whatever else is current would surprise.
  if (!_on_module(module)) {
    refresh();
    return;
  }
  // The signal carries no name: the session relies on the current module, which _on_module has
  // just set.
  emit launch_srs();
}

void HomePage::_ahead() {
  const std::optional<std::string>& current = app.state().current_module;
  if (!current || current->empty()) return;
  app.ahead_dialog(*current);
  // The dialog may have changed what is due, so the figures are read again once it returns.
  refresh();
}

void HomePage::_qcm() {
  app.dashboard_open_qcm();
}

void HomePage::_keyword() {
  app.dashboard_open_keyword_review();
}

void HomePage::_new_fiche() {
  // The page may be destroyed while the dialog is open, for instance by a rebuild. Both the
  // callback and the code after the dialog therefore test the guarded pointer before touching the
  // page.
  QPointer<HomePage> self(this);
  app.big_form_dialog([self] {
    if (self) self->refresh();
  });
  if (self) refresh();
}

void HomePage::_first_module() {
  app.show_dashboard();
  // The dashboard is looked up when the timer fires: a rebuild in between leaves no stale page.
  later(this, FIRST_MODULE_MS, QStringLiteral("first_module"), [this] { app.dashboard_add_module(); });
}

// ---------------------------------------------------------------- header actions

void HomePage::sync_music_button() {
  if (music_btn) show_music_state(music_btn, app.theme(), app.music_on());
}

void HomePage::_toggle_music() {
  // The music is switched first, because the button then shows the state it reads back from the
  // program; the dashboard's own button is brought in line last.
  app.music_toggle();
  sync_music_button();
  app.sync_dashboard_music();
}

void HomePage::_tools_menu() {
  app.tools_menu(tools_btn);
}

void HomePage::_profile() {
  // Guarded as in _new_fiche: the callback does nothing once the page is gone.
  QPointer<HomePage> self(this);
  app.profile_dialog([self] {
    if (self) self->refresh();
  });
}

void HomePage::_badges() {
  if (neighbours.badges_dialog) neighbours.badges_dialog();
}

// ---------------------------------------------------------------- heights and compact mode

void HomePage::_apply_compact() {
  const bool compact = home::is_compact(height());
  // resizeEvent comes here at each change of size; the margins and heights are touched only when
  // the mode really switches, which spares needless layouts.
  if (compact == _compact) return;
  _compact = compact;
  if (compact)
    _outer->setContentsMargins(48, 12, 40, 12);
  else
    _outer->setContentsMargins(48, 22, 40, 26);
  _body->setSpacing(compact ? 8 : 16);
  for (QPushButton* b : _quick_btns) b->setFixedHeight(compact ? 36 : 42);
  _dash_btn->setMinimumHeight(compact ? 40 : 46);
  // Asked for again after the switch, with the new mode already stored in _compact; updateGeometry
  // then tells the layout that the area's needs have changed.
  today_part->rows_area->setMinimumHeight(today_part->_rows_min());
  today_part->rows_area->updateGeometry();
}

// ---------------------------------------------------------------- greeting

void HomePage::_fit_hello() {
  QWidget* streak = streak_part->_streak;
  // Nothing to measure until the header and the streak part are built.
  if (!streak || !_column || !_left_box || !hello_label) return;
  const int side = std::max(streak->sizeHint().width(), 160);
  // The width left to the greeting: the column less the portrait, the grid's spacing of 20, the
  // streak (counted as at least 160) and 24 of slack. With a column of 1000, a portrait of 130 and
  // a streak of 200, 626 remain.
  const int avail = _column->width() - _left_box->width() - 20 - side - 24;
  int size = HELLO_PT;
  // Starts again from the full size each time, so the greeting grows back when the page widens. It
  // then loses one point at a time and stops at 17, even if the text is still too wide.
  hello_label->setFont(korvane::font(size, "bold"));
  while (size > 17 && hello_label->sizeHint().width() > avail) {
    --size;
    hello_label->setFont(korvane::font(size, "bold"));
  }
}

void HomePage::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  // A refresh that was put off happens here, before the flame is started from the streak.
  if (stale) refresh();
  streak_part->_animate_flame(app.state().history().streak() > 0);
  // Put off to the next turn of the event loop, when the layouts have had a chance to give the
  // widgets their widths. With the page as context, the call is dropped if the page is destroyed
  // first.
  QTimer::singleShot(0, this, [this] { _fit_hello(); });
}

void HomePage::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  // The flame does not go on animating behind a hidden page; showEvent takes it up again.
  streak_part->_stop_flame();
}

void HomePage::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // No layout manages the backdrop, so it has to be stretched over the page by hand.
  if (sky) sky->setGeometry(rect());
  _apply_compact();
  QTimer::singleShot(0, this, [this] { _fit_hello(); });
}

}  // namespace korvane
