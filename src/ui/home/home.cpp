#include "ui/home/home.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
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
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/text/settings.h"
#include "ui/home/pieces.h"
#include "ui/kit/anim.h"
#include "ui/kit/modal.h"
#include "ui/kit/module_picker.h"
#include "ui/kit/music_button.h"
#include "ui/kit/page_background.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

constexpr const char* FLAME_ORANGE = "#F97316";
constexpr const char* FREEZE_BLUE = "#2563EB";
constexpr const char* FREEZE_TINT = "#60A5FA";
constexpr int FIRST_MODULE_MS = 400;
constexpr int ANNOUNCE_MS = 600;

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

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

// A label whose own style sheet replaces the one label() gave it for its colour.
QLabel* styled_label(const QString& text, const LabelOptions& opt, const QString& sheet) {
  QLabel* l = label(text, opt);
  l->setStyleSheet(sheet);
  return l;
}

// Runs fn once after ms unless the page goes first: the timer is a named child of the page, so it
// dies with it, and a test finds it and runs it without waiting.
void later(HomePage* page, int ms, const QString& name, std::function<void()> fn) {
  auto* timer = new QTimer(page);
  timer->setObjectName(name);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, page, [timer, fn = std::move(fn)] {
    timer->deleteLater();
    fn();
  });
  timer->start(ms);
}

}  // namespace

// ---------------------------------------------------------------- construction

HomePage::HomePage(HomeHost& app_ref, HomeNeighbours given, QWidget* parent)
    : QFrame(parent), app(app_ref), neighbours(std::move(given)) {
  setObjectName(QStringLiteral("Home"));
  const Theme& th = app.theme();
  std::tie(col_a, col_b) = home_pair(th.name());
  build_header(th);
  build_cards(th);
  build_continue(th);
  refresh();
}

void HomePage::build_header(const Theme& th) {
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
  _column->setMaximumWidth(1000);
  _column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* center = new QHBoxLayout;
  center->addStretch(1);
  center->addWidget(_column, 100);
  center->addStretch(1);
  outer->addLayout(center);
  outer->addStretch(2);

  auto [legal_row, menu_btn] = bottom_bar(
      th, [this] { _tools_menu(); }, neighbours.legal);
  tools_btn = menu_btn;
  outer->addSpacing(10);
  outer->addLayout(legal_row);

  auto* body = new QVBoxLayout(_column);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(16);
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
  grid->addLayout(brow, 1, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  head->addLayout(grid, 1);

  auto* hello_col = new QVBoxLayout;
  hello_col->setSpacing(4);
  hello_col->addStretch(1);
  hello_label =
      label(home::greeting(app.state().clock().now().time().hour()), {.size = HELLO_PT, .weight = "bold"});
  hello_col->addWidget(hello_label, 0, Qt::AlignLeft);
  hello_col->addStretch(1);

  cat_line = new CatBubble(th.role("fg_muted"), th.dark());
  cat_line->setFont(korvane::font(12));
  cat_line->setCursor(Qt::PointingHandCursor);
  cat_line->setToolTip(QStringLiteral("Mon chat"));
  cat_line->on_press = [this] { app.open_pet(this); };
  cat_line->hide();
  grid->addLayout(hello_col, 0, 1);
  _left_box = portrait;

  build_streak(th, head);

  body->addLayout(head);
  auto* bubble_row = new QHBoxLayout;
  bubble_row->addStretch(1);
  bubble_row->addWidget(cat_line);
  bubble_row->addStretch(1);
  body->addLayout(bubble_row);
}

void HomePage::build_streak(const Theme& th, QHBoxLayout* head) {
  const QString normal = QStringLiteral("QFrame#Streak { background: ") + th.role("bg_panel") +
                         QStringLiteral("; border: 1px solid ") + th.tint(FLAME_ORANGE, 0.3) +
                         QStringLiteral("; border-radius: 16px; }");
  const QString hover = QStringLiteral("QFrame#Streak { background: ") + th.tint(FLAME_ORANGE, 0.06) +
                        QStringLiteral("; border: 1px solid #F97316; border-radius: 16px; }");
  auto* card = new HoverFrame(normal, hover, true, QStringLiteral("Streak"));
  card->setToolTip(QStringLiteral("Voir le calendrier de régularité"));
  connect(card, &HoverFrame::clicked, this, [this] { app.open_regularity(); });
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
  const QFontMetrics peak(korvane::font(std::lround(20 * FLAME_PEAK) + 1));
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

void HomePage::build_cards(const Theme& th) {
  // The exam card.
  auto* exam = new Card;
  auto* el = new QHBoxLayout(exam);
  el->setContentsMargins(22, 12, 18, 12);
  el->setSpacing(14);
  el->addWidget(label(QStringLiteral("📅"), {.size = 24}));
  auto* ecol = new QVBoxLayout;
  ecol->setSpacing(3);
  ecol->addWidget(
      label(QStringLiteral("PROCHAIN EXAMEN"), {.size = 11, .weight = "bold", .color = th.role("fg_muted")}));
  exam_title = label({}, {.size = 16, .weight = "bold"});
  ecol->addWidget(exam_title);
  auto* prow = new QHBoxLayout;
  prow->setSpacing(10);
  exam_bar = new QProgressBar;
  exam_bar->setRange(0, 100);
  exam_bar->setTextVisible(false);
  exam_bar->setFixedHeight(8);
  exam_bar->setStyleSheet(
      QStringLiteral("QProgressBar { background: ") + th.role("border") +
      QStringLiteral("; border: none; border-radius: 4px; } QProgressBar::chunk { background: ") +
      th.role("success") + QStringLiteral("; border-radius: 4px; }"));
  prow->addWidget(exam_bar, 1);
  exam_pct = label({}, {.size = 13, .weight = "bold", .color = th.role("success")});
  prow->addWidget(exam_pct);
  ecol->addLayout(prow);
  exam_hint = label({}, {.size = 12, .color = th.role("fg_muted")});
  ecol->addWidget(exam_hint);
  el->addLayout(ecol, 1);
  exam_btn = color_button({}, col_b,
                          {.on_click = [this] { _exam_review(); },
                           .height = 36,
                           .radius = 10,
                           .size = 12,
                           .padding = "4px 14px"});
  el->addWidget(exam_btn);
  el->addWidget(
      ghost_button(QStringLiteral("✏️"), {.on_click = [this] { _exams(); }, .height = 36, .size = 13}));
  _body->addWidget(exam);
  exam_card = exam;
  _exam_module.reset();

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

  // The today card.
  auto* today = new Card;
  auto* tl = new QVBoxLayout(today);
  tl->setContentsMargins(22, 14, 22, 14);
  tl->setSpacing(6);
  today_title = label({}, {.size = 16, .weight = "bold"});
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("TodayRows"));
  // The rows' buttons and counts take their look from the box: a sheet per widget would be parsed
  // again for each of hundreds of rows at every refresh.
  box->setStyleSheet(QStringLiteral("QWidget#TodayRows { background: transparent; }") +
                     button_style(col_b, {}, 9, {}, QStringLiteral("4px 14px"), 12, 32)
                         .replace(QStringLiteral("QPushButton"), QStringLiteral("QPushButton#RowReview")) +
                     QStringLiteral("QLabel#RowCount { color: ") + th.role("danger") + QStringLiteral("; }"));
  rows = new QGridLayout(box);
  rows->setContentsMargins(0, 0, 8, 0);
  rows->setHorizontalSpacing(14);
  rows->setVerticalSpacing(4);
  rows->setColumnStretch(0, 1);
  rows_area = new RowsArea;
  rows_area->setWidgetResizable(true);
  rows_area->setFrameShape(QFrame::NoFrame);
  rows_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rows_area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
  rows_area->viewport()->setAutoFillBackground(false);
  rows_area->setWidget(box);
  rows_area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  connect(rows_area->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          [this](int, int) { _update_more_hint(); });
  _n_due_modules = 0;
  more_hint = label({}, {.size = 11, .color = th.role("fg_muted")});
  tl->addWidget(today_title);
  tl->addWidget(rows_area);
  tl->addWidget(more_hint);
  _body->addWidget(today);
  today_card = today;
}

void HomePage::build_continue(const Theme& th) {
  auto* cont = new Card;
  auto* cl = new QHBoxLayout(cont);
  cl->setContentsMargins(22, 14, 22, 14);
  cl->setSpacing(12);
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  text->addWidget(label(QStringLiteral("CONTINUER LÀ OÙ VOUS EN ÉTIEZ"),
                        {.size = 11, .weight = "bold", .color = th.role("fg_muted")}));
  auto* mrow = new QHBoxLayout;
  mrow->setSpacing(8);
  mod_name = label({}, {.size = 18, .weight = "bold"});
  mod_btn = ghost_button(QStringLiteral("changer ▾"),
                         {.on_click = [this] { _pick_module(); }, .height = 28, .size = 12});
  mod_btn->setToolTip(QStringLiteral("Choisir un autre module (dossiers, modules, sous-modules)"));
  mrow->addWidget(mod_name);
  mrow->addWidget(mod_btn);
  mrow->addStretch(1);
  text->addLayout(mrow);
  cl->addLayout(text, 1);
  btn_srs = color_button({}, col_b,
                         {.on_click = [this] { emit launch_srs(); },
                          .height = 40,
                          .radius = 10,
                          .size = 13,
                          .padding = "6px 16px"});
  cl->addWidget(btn_srs);
  cl->addWidget(ghost_button(QStringLiteral("👁  Explorer"),
                             {.on_click = [this] { emit launch_browse(); }, .height = 40}));
  cl->addWidget(ghost_button(QStringLiteral("📝  QCM"), {.on_click = [this] { _qcm(); }, .height = 40}));
  _body->addWidget(cont);
  cont_card = cont;

  auto* quick = new QHBoxLayout;
  quick->setSpacing(10);
  _covers = {_streak, welcome, today_card, cont_card, exam_card};
  if (sky) sky->covers = [this] { return _covers; };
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
      {"📅  Mes examens", [this] { _exams(); }, false},
  };
  for (const Quick& q : quicks) {
    QPushButton* b =
        ghost_button(QString::fromUtf8(q.text), {.on_click = q.command, .height = 42, .size = 13});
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
    _dash_btn->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: white; border: none; border-radius: 15px; padding: 8px 28px; font-size: "
            "15px; font-weight: bold; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 ") +
        col_a + QStringLiteral(", stop:1 ") + col_b +
        QStringLiteral(
            "); }QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 ") +
        col_b + QStringLiteral(", stop:1 ") + col_a + QStringLiteral("); }"));
    auto* shadow = new QGraphicsDropShadowEffect(_dash_btn);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 6);
    QColor sc(col_b);
    sc.setAlpha(110);
    shadow->setColor(sc);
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
  auto* tile = new HoverFrame(normal, hover, true, QStringLiteral("Tile"));
  connect(tile, &HoverFrame::clicked, this, std::move(command));
  auto* lay = new QVBoxLayout(tile);
  lay->setContentsMargins(14, 12, 14, 12);
  lay->setSpacing(2);
  const struct {
    const QString& text;
    int size;
    const char* weight;
    QString color;
  } lines[] = {{icon, 20, "normal", {}}, {title, 14, "bold", {}}, {text, 12, "normal", th.role("fg_muted")}};
  for (const auto& line : lines) {
    QLabel* l =
        label(line.text, {.size = line.size, .weight = line.weight, .color = line.color, .wrap = true});
    QString sheet = QStringLiteral("border: none; background: transparent;");
    if (!line.color.isEmpty()) sheet += QStringLiteral(" color: ") + line.color + QStringLiteral(";");
    l->setStyleSheet(sheet);
    lay->addWidget(l);
  }
  return tile;
}

void HomePage::_clear(QLayout* layout) {
  clear_layout(layout);
}

// ---------------------------------------------------------------- refresh

void HomePage::refresh() {
  ++refreshes;
  AppState& st = app.state();
  const std::string today = st.today();
  if (music_btn) sync_music_button();
  const QDate d0 = QDate::fromString(qs(today), Qt::ISODate);
  const NameSet excluded = st.srs_excluded_modules();
  const home::Figures figures = home::figures(st, today, d0, excluded);
  const home::Dues& dues = figures.dues;
  long long total_due = 0;
  for (const auto& [name, n] : dues) total_due += n;
  const int done = st.reviewed_today();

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

  const int used = neighbours.update_gels ? neighbours.update_gels(st, this) : 0;
  std::vector<std::string> fresh =
      neighbours.sync_badges ? neighbours.sync_badges(st, this) : std::vector<std::string>{};
  if (used != 0)
    later(this, ANNOUNCE_MS, QStringLiteral("announce"),
          [this, used] { toast(this, home::freeze_toast(used), 4500); });
  else if (!fresh.empty() && neighbours.announce)
    later(this, ANNOUNCE_MS, QStringLiteral("announce"), [this, fresh] { neighbours.announce(fresh, this); });

  const int streak = st.streak();
  streak_text->setText(home::streak_text(streak));
  const int g = neighbours.gels ? neighbours.gels(st) : 0;
  gel_text->setText(home::gel_text(g));
  gel_text->setVisible(g > 0);
  if (_refresh_badges) _refresh_badges();
  _refresh_exam();

  forecast->setText(home::forecast_text(figures.ahead));
  _animate_flame(streak > 0);

  const bool sky_on = settings::SHOW_SKY.read(st.config);
  if (sky) sky->setVisible(sky_on);
  soften_cards({welcome, today_card, cont_card, exam_card}, sky_on);
  if (sky) sky->update();

  welcome->setVisible(!home::has_own_cards(st));
  const bool has_modules = !st.data.empty();
  today_card->setVisible(has_modules);
  cont_card->setVisible(has_modules);

  today_title->setText(home::today_title(total_due));
  fill_rows(home::ordered_dues(dues));
  _n_due_modules = static_cast<int>(_ordered.size());
  _fit_rows();
  rows_area->verticalScrollBar()->setValue(0);

  st.ensure_current_module();
  const std::optional<std::string> last = st.last_module();
  if (last && st.current_module != std::optional<std::string>(FAV_KEY)) st.current_module = *last;
  _show_module();
}

// The rows' widgets are kept from one refresh to the next and only rewritten: a collection of
// hundreds of modules due would otherwise cost hundreds of new widgets at every refresh.
void HomePage::fill_rows(const home::Dues& ordered) {
  const Theme& th = app.theme();
  _ordered = ordered;
  const size_t now = std::max(_today_rows.size(), std::min(ordered.size(), FIRST_ROWS));
  for (size_t r = 0; r < std::min(ordered.size(), now); ++r) _fill_row(r);
  _start_growing();
  for (size_t r = ordered.size(); r < _today_rows.size(); ++r) {
    _today_rows[r].name->hide();
    _today_rows[r].count->hide();
    _today_rows[r].review->hide();
  }
  if (ordered.empty() && !_all_done) {
    _all_done = label(QStringLiteral("🎉  Tout est révisé pour aujourd'hui."),
                      {.size = 14, .color = th.role("success")});
    _ahead_btn = ghost_button(QStringLiteral("⏩  Réviser en avance"),
                              {.on_click = [this] { _ahead(); }, .height = 32, .size = 12});
    rows->addWidget(_all_done, 0, 0);
    rows->addWidget(_ahead_btn, 0, 2);
  }
  if (_all_done) {
    _all_done->setVisible(ordered.empty());
    _ahead_btn->setVisible(ordered.empty());
  }
}

// Row r of the today list shows the r-th module of _ordered; it is made when first needed.
void HomePage::_fill_row(size_t r) {
  AppState& st = app.state();
  if (r == _today_rows.size()) {
    TodayRow row;
    row.name = label({}, {.size = 14});
    row.count = label({}, {.size = 14, .weight = "bold"});
    row.count->setObjectName(QStringLiteral("RowCount"));
    row.review = new QPushButton(QStringLiteral("🧠  Réviser"));
    row.review->setObjectName(QStringLiteral("RowReview"));
    row.review->setMinimumHeight(32);
    row.review->setCursor(Qt::PointingHandCursor);
    connect(row.review, &QPushButton::clicked, this, [this, r] { _review(_today_rows[r].module); });
    const int at = static_cast<int>(r);
    rows->addWidget(row.name, at, 0);
    rows->addWidget(row.count, at, 1, Qt::AlignRight);
    rows->addWidget(row.review, at, 2);
    _today_rows.push_back(row);
  }
  TodayRow& row = _today_rows[r];
  const auto& [module, count] = _ordered[r];
  row.module = module;
  const QString icon = st.is_pack_module(module) ? QStringLiteral("📦  ") : QStringLiteral("📚  ");
  row.name->setText(icon + qs(leaf_of(module)));
  row.name->setToolTip(home::path_tip(module));
  row.count->setText(QString::number(count));
  for (QWidget* w :
       {static_cast<QWidget*>(row.name), static_cast<QWidget*>(row.count), static_cast<QWidget*>(row.review)})
    w->setVisible(true);
}

// The rows past the first ones are made once the page is on screen, a few at a time and a frame
// apart, so that the window paints and answers in between.
void HomePage::_start_growing() {
  if (_growing || _today_rows.size() >= _ordered.size() || !isVisible()) return;
  _growing = true;
  later(this, ROWS_EVERY_MS, QStringLiteral("rows"), [this] { _grow_rows(); });
}

// Makes the next rows of a long list, then comes back for more until every module has its row.
void HomePage::_grow_rows() {
  const size_t until = std::min(_ordered.size(), _today_rows.size() + ROWS_PER_TURN);
  for (size_t r = _today_rows.size(); r < until; ++r) _fill_row(r);
  if (_today_rows.size() < _ordered.size()) {
    later(this, ROWS_EVERY_MS, QStringLiteral("rows"), [this] { _grow_rows(); });
    return;
  }
  _growing = false;
  _fit_rows();
}

// The list's height follows its tallest row; past five rows it scrolls.
void HomePage::_fit_rows() {
  int row_h = 32;
  for (int i = 0; i < rows->count(); ++i)
    if (QWidget* w = rows->itemAt(i)->widget(); w && !w->isHidden())
      row_h = std::max(row_h, w->sizeHint().height());
  const int n = static_cast<int>(_ordered.size());
  _rows_metrics = home::rows_metrics(n, row_h, rows->verticalSpacing());
  const int h_max = home::rows_max(std::max(1, n), *_rows_metrics);
  rows_area->setMinimumHeight(_rows_min());
  rows_area->setMaximumHeight(h_max);
  rows_area->want_h = h_max;
  rows_area->updateGeometry();
  _update_more_hint();
}

// ---------------------------------------------------------------- exam card

void HomePage::_refresh_exam() {
  AppState& st = app.state();
  const std::vector<home::Exam> exams = neighbours.exams ? neighbours.exams(st) : std::vector<home::Exam>{};
  const home::Exam* exam = home::shown_exam(exams);
  exam_card->setVisible(exam != nullptr);
  if (!exam) {
    _exam_module.reset();
    return;
  }
  const home::Readiness ready = neighbours.readiness ? neighbours.readiness(st, *exam) : home::Readiness{};
  exam_title->setText(home::exam_title(*exam, ready.jours));
  exam_bar->setValue(ready.pret);
  exam_pct->setText(QStringLiteral("prêt à ") + QString::number(ready.pret) + QStringLiteral("\u00a0%"));
  exam_hint->setText(home::exam_hint(ready.par_jour));
  _exam_module = home::exam_module(st, *exam, st.today(), st.srs_excluded_modules());
  exam_btn->setText(_exam_module ? QStringLiteral("🧠  Réviser ") + qs(leaf_of(*_exam_module))
                                 : QStringLiteral("🧠  Réviser"));
  exam_btn->setVisible(_exam_module.has_value());
}

void HomePage::_exams() {
  if (neighbours.exams_dialog) neighbours.exams_dialog([this] { _refresh_exam(); });
}

void HomePage::_exam_review() {
  if (_exam_module) _review(*_exam_module);
}

// ---------------------------------------------------------------- module launchers

void HomePage::_show_module() {
  AppState& st = app.state();
  const std::optional<std::string>& current = st.current_module;
  mod_name->setText(home::module_label(current));
  if (current && !current->empty() && *current != FAV_KEY) mod_name->setToolTip(home::path_tip(*current));
  btn_srs->setText(home::review_label(current ? home::continue_due(st, *current) : 0));
}

bool HomePage::_on_module(const std::string& name) {
  AppState& st = app.state();
  if (name.empty() || (!st.data.contains(name) && name != FAV_KEY)) return false;
  st.current_module = name;
  st.remember_module(name, app.main_window());
  _show_module();
  emit module_changed(qs(name));
  return true;
}

void HomePage::_review(const std::string& module) {
  // A module gone since the list was drawn: a session on whatever else is current would surprise.
  if (!_on_module(module)) {
    refresh();
    return;
  }
  emit launch_srs();
}

void HomePage::_ahead() {
  const std::optional<std::string>& current = app.state().current_module;
  if (!current || current->empty()) return;
  app.ahead_dialog(*current);
  refresh();
}

void HomePage::_qcm() {
  app.dashboard_open_qcm();
}

void HomePage::_keyword() {
  app.dashboard_open_keyword_review();
}

void HomePage::_new_fiche() {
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

QMenu* HomePage::_module_menu() {
  AppState& st = app.state();
  const std::string today = st.today();
  const NameSet excluded = st.srs_excluded_modules();
  picker::Options opt;
  opt.current = st.current_module.value_or(std::string());
  opt.include_packs = true;
  opt.here_label = "▶  Tout le module (sous-modules compris)";
  opt.suffix = home::MenuSuffixes(st, today, excluded);
  opt.top = home::menu_head(st);
  QPointer<HomePage> self(this);
  return build_module_menu(
      st, mod_btn,
      [self](const std::string& m) {
        if (self) self->_on_module(m);
      },
      opt);
}

void HomePage::_pick_module() {
  if (app.state().data.empty()) return;
  std::unique_ptr<QMenu> menu(_module_menu());
  run_menu(*menu, mod_btn->mapToGlobal(mod_btn->rect().bottomLeft()));
}

// ---------------------------------------------------------------- header actions

void HomePage::sync_music_button() {
  if (music_btn) show_music_state(music_btn, app.theme(), app.music_on());
}

void HomePage::_toggle_music() {
  app.music_toggle();
  sync_music_button();
  app.sync_dashboard_music();
}

void HomePage::_tools_menu() {
  app.tools_menu(tools_btn);
}

void HomePage::_profile() {
  QPointer<HomePage> self(this);
  app.profile_dialog([self] {
    if (self) self->refresh();
  });
}

void HomePage::_badges() {
  if (neighbours.badges_dialog) neighbours.badges_dialog();
}

// ---------------------------------------------------------------- heights and compact mode

int HomePage::_rows_min() const {
  return home::rows_min(_rows_metrics.value_or(home::RowsMetrics{}), _compact);
}

void HomePage::_apply_compact() {
  const bool compact = home::is_compact(height());
  if (compact == _compact) return;
  _compact = compact;
  if (compact)
    _outer->setContentsMargins(48, 12, 40, 12);
  else
    _outer->setContentsMargins(48, 22, 40, 26);
  _body->setSpacing(compact ? 8 : 16);
  for (QPushButton* b : _quick_btns) b->setFixedHeight(compact ? 36 : 42);
  _dash_btn->setMinimumHeight(compact ? 40 : 46);
  rows_area->setMinimumHeight(_rows_min());
  rows_area->updateGeometry();
}

void HomePage::_update_more_hint() {
  const bool cut = rows_area->verticalScrollBar()->maximum() > 0;
  more_hint->setText(home::more_hint(cut, _n_due_modules));
  more_hint->setVisible(cut);
}

// ---------------------------------------------------------------- flame and greeting

void HomePage::_animate_flame(bool on) {
  _stop_flame();
  flame->setFont(korvane::font(20));
  if (!on || !isVisible()) return;
  QPointer<QLabel> target(flame);
  _flame_anim = pulse(
      app.link(),
      // Most frames of a beat round to the size already shown: only a new size touches the label.
      [target, shown = 20](double v) mutable {
        const int n = static_cast<int>(std::nearbyint(20 * v));
        if (!target || n == shown) return;
        shown = n;
        target->setFont(korvane::font(n));
      },
      FLAME_PEAK, 1400, this, true);
}

void HomePage::_stop_flame() {
  if (!_flame_anim) return;
  QVariantAnimation* anim = _flame_anim;
  _flame_anim = nullptr;
  anim->stop();
  _release(anim);
  anim->deleteLater();
}

void HomePage::_fit_hello() {
  if (!_streak || !_column || !_left_box || !hello_label) return;
  const int side = std::max(_streak->sizeHint().width(), 160);
  const int avail = _column->width() - _left_box->width() - 20 - side - 24;
  int size = HELLO_PT;
  hello_label->setFont(korvane::font(size, "bold"));
  while (size > 17 && hello_label->sizeHint().width() > avail) {
    --size;
    hello_label->setFont(korvane::font(size, "bold"));
  }
}

void HomePage::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  _animate_flame(app.state().streak() > 0);
  _start_growing();
  QTimer::singleShot(0, this, [this] { _fit_hello(); });
}

void HomePage::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  _stop_flame();
}

void HomePage::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (sky) sky->setGeometry(rect());
  _apply_compact();
  QTimer::singleShot(0, this, [this] { _fit_hello(); });
}

}  // namespace korvane
