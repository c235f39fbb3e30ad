/*
 * Creates the header's widgets once, then rewrites their texts and arrangement as the application
 * state changes. build_title makes the outer box layout that build_actions adds to, so it has to
 * run first. The refreshing methods use the widgets without testing for null, so they need both
 * builders to have run. A change of module goes through set_module_title, which sets the texts and
 * then asks for a new choice between one row and two.
 */
#include "ui/dashboard/page_header.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dashboard/constants.h"
#include "core/state/module_tree.h"
#include "core/storage/constants.h"
#include "core/text/codepoints.h"
#include "ui/dashboard/dashboard.h"
#include "ui/kit/flow_row.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

DashboardHeader::DashboardHeader(Dashboard& page_) : page(page_) {}

void DashboardHeader::build_title(QFrame* panel) {
  const Theme& th = page.app.theme();
  header = new QBoxLayout(QBoxLayout::LeftToRight);
  header->setSpacing(10);
  auto* block = new QVBoxLayout;
  block->setSpacing(0);
  crumb = label(QStringLiteral("Mes modules"), {.size = 12, .color = th.role("fg_muted"), .parent = panel});
  title = label(QStringLiteral("Bienvenue Docteur 👋"),
                {.size = 28, .weight = "bold", .parent = panel, .format = Qt::RichText});
  title->setMinimumWidth(80);
  // With the Ignored policy the length of a module path cannot force the page wider; the title
  // keeps at least 80 px. The page filters the events of both labels, which is how it learns of a
  // press on them.
  for (QLabel* l : {crumb, title}) {
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(&page);
    block->addWidget(l);
  }
  block->addSpacing(4);
  stats_line = label({}, {.size = 13, .color = th.role("fg_muted"), .parent = panel, .format = Qt::RichText});
  block->addWidget(stats_line);
  block->addSpacing(6);
  const DashboardNeighbours& neighbours = page.neighbours;
  // The strip is optional: without a factory, or when it returns no widget, the block simply ends
  // at the figures. The click handler looks up badges_dialog when pressed, so that callback may be
  // set after the strip is built.
  if (neighbours.make_badge_strip) {
    BadgeStripParts strip = neighbours.make_badge_strip(panel, [this] {
      if (page.neighbours.badges_dialog) page.neighbours.badges_dialog();
    });
    badge_strip = strip.widget;
    // This stays an empty std::function when there is no factory, and calling an empty one throws,
    // so test it before use.
    _refresh_badges = std::move(strip.refresh);
    if (badge_strip) block->addWidget(badge_strip, 0, Qt::AlignLeft);
  }
  header->addLayout(block, 1);
}

void DashboardHeader::build_actions(QFrame* panel) {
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
  btn_keyword = ghost("🔎  Par mot-clé", [this] { page.open_keyword_review(); });
  btn_browse = ghost("👁  Exploration libre", [this] { page.app.start_browse(); });
  btn_ai = filled("🤖  Assistant IA", BLUE, [this] { page.app.open_ai(); });
  btn_ai->setToolTip(QStringLiteral("Créer des fiches ou des QCM à partir d'un cours PDF (Gemini)"));
  btn_qcm = ghost("📝  QCM", [this] { page.open_qcm(); });
  btn_qcm->setToolTip(
      QStringLiteral("S'entraîner sur les QCM du module (et de ses sous-modules), avec un score"));
  btn_srs = filled("🧠  Réviser maintenant", VIOLET, [this] { page.app.start_srs(); });
  actions_row = new FlowRow(nullptr, 8, true);
  for (QPushButton* b : {btn_ai, btn_keyword, btn_browse, btn_qcm, btn_srs}) {
    b->setFixedHeight(32);
    actions_row->addWidget(b);
  }
  // The buttons start as children of the panel; setLayout moves them into this box. The Maximum
  // policy caps the box at its size hint but lets it shrink.
  actions_box = new QWidget(panel);
  actions_box->setLayout(actions_row);
  actions_box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  header->addWidget(actions_box, 0, Qt::AlignBottom);
}

// Returns at once while the page has no body yet. Otherwise the usable width is the body less its
// side margins: a 1000 px body with margins of 24 px each side leaves 952.
void DashboardHeader::_fit_header() {
  if (!page._body_host) return;
  const QMargins m = page._body_host->layout()->contentsMargins();
  const int avail = page._body_host->width() - m.left() - m.right();
  // The title's size hint is measured, not its current width, because its Ignored policy lets the
  // layout squeeze it below what the text needs.
  const bool one_row = dashboard::header_one_row(page.width(), avail, title->sizeHint().width(),
                                                 header->spacing(), actions_box->sizeHint().width());
  const auto want = one_row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (header->direction() != want) header->setDirection(want);
  header->setAlignment(actions_box, one_row ? Qt::AlignBottom : Qt::AlignRight);
}

void DashboardHeader::set_module_title() {
  const auto& current = page.app.state().current_module;
  QString text;
  // The favourites key is tested first, so that it is not split and shown as a module path.
  if (current && *current == FAV_KEY) {
    crumb->setText(QStringLiteral("Toutes les fiches étoilées, tous modules confondus"));
    text = QStringLiteral("⭐ Favoris");
  } else if (current && !current->empty()) {
    // A key of three parts A, B and C gives the title C and a crumb reading Mes modules, A, B. The
    // split yields at least one part, so takeLast has one to take; a top-level module leaves none,
    // and the crumb then ends with the gap.
    QStringList parts = text::qstr(*current).split(QString::fromUtf8(SEP.data(), SEP.size()));
    text = parts.takeLast();
    const QString gap = QStringLiteral("   /   ");
    crumb->setText(QStringLiteral("Mes modules") + gap + parts.join(gap));
  } else {
    crumb->setText(QStringLiteral("Mes modules"));
    text = QStringLiteral("Bienvenue Docteur 👋");
  }
  // toHtmlEscaped leaves the single quote; the title escapes it too.
  title->setText(text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#x27;")) +
                 QStringLiteral(" <span style='font-size:15px; color:") + page.app.theme().role("fg_muted") +
                 QStringLiteral("'>▾</span>"));
  page.app.update_window_title();
  // A new title has a new width, so each change asks for a new fit, through page.defer and not by
  // a direct call.
  page.defer([this] { _fit_header(); });
}

// The figures line and the label of the review button come from one header_figures result, so both
// describe the same cards and the same day. The line is shown as rich text.
void DashboardHeader::_update_stats(const ViewCards& pairs, const std::string& today) {
  const HeaderFigures t = header_figures(page.app.state(), page.app.state().current_module, pairs, today,
                                         page.app.theme().role("danger"));
  stats_line->setText(t.line);
  btn_srs->setText(t.button);
}

// setStyleSheet replaces the button's whole sheet, so k.style has to carry everything the button
// needs both with and without an active keyword.
void DashboardHeader::_keyword_button() {
  const KeywordButton k = keyword_button(page.app.state().active_keyword(), page.app.theme().role("accent"));
  btn_keyword->setText(k.text);
  btn_keyword->setStyleSheet(k.style);
}

}  // namespace korvane
