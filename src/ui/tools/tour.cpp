/*
 * Runs a guided tour in a dialog, with a contents list on the left and one page at a time on the
 * right, and decides whether it should open by itself. The pages begin as empty placeholders and
 * are built at their first visit. The list, the buttons and the arrow keys all lead to show, which
 * keeps the page, the list, the step text and the buttons in agreement. tour_dialog records the
 * tour as done after the run, and tour_maybe_show reads that record.
 */
#include "ui/tools/tour.h"

#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/config/settings.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/tools/tools_host.h"

namespace korvane {

namespace {

// The entry broken at the last space that leaves its first line within `room` pixels; as it stands
// when it fits or has no such space.
QString wrap_entry(const QString& text, const QFontMetrics& fm, int room) {
  if (fm.horizontalAdvance(text) <= room) return text;
  // Trying spaces from the end makes the first fit the longest: in "aaa bbb ccc", "aaa bbb" is
  // measured before "aaa". A space that follows another is passed over, so the first line does not
  // end in one. Stopping at 0 also keeps the next search from starting at -1, which means the end
  // of the text.
  for (qsizetype at = text.lastIndexOf(QLatin1Char(' ')); at > 0;
       at = text.lastIndexOf(QLatin1Char(' '), at - 1))
    if (fm.horizontalAdvance(text.left(at)) <= room && text.at(at - 1) != QLatin1Char(' '))
      return text.left(at) + QLatin1Char('\n') + text.mid(at + 1);
  return text;
}

}  // namespace

// An empty name and a file that does not load both give no picture, and build then shows the page
// with its text alone. The height follows from the width, so proportions are kept.
std::optional<QPixmap> tour_shot(const QString& dir, const std::string& name, int width) {
  if (name.empty()) return std::nullopt;
  QPixmap pix(dir + "/" + QString::fromStdString(name) + ".webp");
  if (pix.isNull()) return std::nullopt;
  return pix.scaledToWidth(width, Qt::SmoothTransformation);
}

TourWindow::TourWindow(ToolWindowsHost& host, std::vector<TourPage> pages, QString picture_dir)
    : host_(host),
      pages_(std::move(pages)),
      picture_dir_(std::move(picture_dir)),
      dialog_(new QDialog(host.main_window())) {
  const Theme& th = host.theme();
  dialog_->setWindowTitle(QStringLiteral("Visite guidée — Sollvanta"));
  dialog_->resize(tour_size(available_area(host.main_window())));
  auto* root = new QHBoxLayout(dialog_);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* side = new QFrame(dialog_);
  side->setObjectName("TourSide");
  side->setFixedWidth(230);
  side->setStyleSheet(QStringLiteral("QFrame#TourSide { background: %1; border-right: 1px solid %2; }")
                          .arg(th.role("bg_panel"), th.role("border")));
  auto* side_lay = new QVBoxLayout(side);
  side_lay->setContentsMargins(12, 18, 12, 12);
  side_lay->addWidget(label(QStringLiteral("🧭  Visite guidée"),
                            {.size = 15, .weight = "bold", .color = th.role("accent")}));
  side_lay->addSpacing(8);
  contents = new QListWidget(side);
  contents->setCursor(Qt::PointingHandCursor);
  // The panel keeps its width: an entry longer than it goes on a second line rather than behind
  // a sideways scroll bar.
  contents->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  contents->setStyleSheet(
      QStringLiteral(
          "QListWidget { background: transparent; border: none; color: %1; font-size: 13px; outline: 0; }"
          "QListWidget::item { padding: 7px 8px; border-radius: 8px; }"
          "QListWidget::item:selected { background: %2; color: white; }"
          "QListWidget::item:hover:!selected { background: %3; }")
          .arg(th.role("fg_text"), VIOLET, th.role("border")));
  // The room an entry's text has: the panel less its margins, the entry's padding and the list's
  // scroll bar.
  const QFontMetrics fm(korvane::font(13));
  // This comes to 180 pixels. The 230, the margins of 12 and the padding of 8 repeat values set
  // above, and the font size of 13 that of the style sheet, so they must be changed together.
  const int room = 230 - 12 - 12 - 2 * 8 - 10;
  for (size_t i = 0; i < pages_.size(); ++i)
    contents->addItem(wrap_entry(
        QString::fromStdString(pages_[i].icon + "  " + std::to_string(i + 1) + ". " + pages_[i].short_title),
        fm, room));
  side_lay->addWidget(contents, 1);
  root->addWidget(side);

  auto* main = new QVBoxLayout;
  main->setContentsMargins(28, 20, 28, 16);
  stack = new QStackedWidget(dialog_);
  // One placeholder per page makes a stack index equal a page index from the start, so show can
  // jump to a page whose neighbours are not built.
  for (size_t i = 0; i < pages_.size(); ++i) stack->addWidget(new QWidget);
  main->addWidget(stack, 1);
  // Taken once the dialog has its size and before show(0) builds the first page, because build
  // scales the pictures to it.
  picture_width = tour_picture_width(dialog_->width());

  auto* bottom = new QHBoxLayout;
  skip_btn = ghost_button(QStringLiteral("Passer la visite"), {.height = 38, .parent = dialog_});
  bottom->addWidget(skip_btn);
  bottom->addSpacing(10);
  step_label =
      label(QString(), {.size = 12, .weight = "bold", .color = th.role("fg_muted"), .parent = dialog_});
  bottom->addWidget(step_label);
  bottom->addStretch(1);
  prev_btn = ghost_button(QStringLiteral("◀  Précédent"), {.height = 38, .parent = dialog_});
  bottom->addWidget(prev_btn);
  next_btn =
      color_button(QStringLiteral("Suivant  ▶"), VIOLET, {.height = 38, .radius = 10, .parent = dialog_});
  bottom->addWidget(next_btn);
  main->addLayout(bottom);
  root->addLayout(main, 1);

  // show changes the stack before the list, so when it selects the row itself, this handler finds
  // the index already equal and stops there. Without the comparison the two would call each other
  // once more. A row of -1 means no selection and is ignored.
  QObject::connect(contents, &QListWidget::currentRowChanged, dialog_, [this](int r) {
    if (r >= 0 && r != stack->currentIndex()) show(r);
  });
  QObject::connect(skip_btn, &QPushButton::clicked, dialog_, &QDialog::accept);
  QObject::connect(prev_btn, &QPushButton::clicked, dialog_, [this] { show(stack->currentIndex() - 1); });
  QObject::connect(next_btn, &QPushButton::clicked, dialog_, [this] { go_next(); });
  auto* left = new QShortcut(QKeySequence(Qt::Key_Left), dialog_);
  // Unlike the button, this key stays active on the first page; show then receives -1 and its
  // clamp keeps page 0.
  QObject::connect(left, &QShortcut::activated, dialog_, [this] { show(stack->currentIndex() - 1); });
  auto* right = new QShortcut(QKeySequence(Qt::Key_Right), dialog_);
  QObject::connect(right, &QShortcut::activated, dialog_, [this] { go_next(); });
  // Comes last because show touches the stack, the list, the step text and all three buttons.
  show(0);
}

void TourWindow::build(int i) {
  // The insertion fails for a page that was already built, so coming back to it costs nothing and
  // does not replace it.
  if (!built_.insert(i).second) return;
  const Theme& th = host_.theme();
  const TourPage& p = pages_[static_cast<size_t>(i)];
  auto* page = new QWidget;
  auto* lay = new QVBoxLayout(page);
  lay->setContentsMargins(0, 0, 8, 0);
  lay->setSpacing(10);
  lay->addWidget(label(QString::fromStdString(p.icon + "  " + p.title),
                       {.size = 20, .weight = "bold", .color = th.role("accent"), .wrap = true}));
  if (auto shot = tour_shot(picture_dir_, p.picture, picture_width)) {
    auto* pic = new QLabel;
    pic->setObjectName("TourShot");
    pic->setPixmap(*shot);
    pic->setAlignment(Qt::AlignCenter);
    pic->setStyleSheet(
        QStringLiteral("border: 1px solid %1; border-radius: 10px; background: %2; padding: 4px;")
            .arg(th.role("border"), th.role("bg_panel")));
    lay->addWidget(pic, 0, Qt::AlignHCenter);
  }
  QLabel* body = label(QString::fromStdString(p.body), {.wrap = true, .format = Qt::RichText});
  body->setStyleSheet(
      QStringLiteral("color: %1; font-size: 14px; background: transparent;").arg(th.role("fg_text")));
  lay->addWidget(body);
  lay->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName("TourPage");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral(
      "QScrollArea#TourPage, QScrollArea#TourPage > QWidget > QWidget { background: transparent; }"));
  scroll->setWidget(page);
  QWidget* placeholder = stack->widget(i);
  // The new page goes in at i and pushes the placeholder to i + 1; removing the placeholder then
  // gives later pages their old indexes back. This can shift the stack's current index, so show
  // sets it only after build.
  stack->insertWidget(i, scroll);
  stack->removeWidget(placeholder);
  // removeWidget takes the placeholder out of the stack without deleting it.
  placeholder->deleteLater();
}

void TourWindow::show(int i) {
  const int n = static_cast<int>(pages_.size());
  // Needs at least one page, since the upper bound must not fall below 0. An index outside the
  // range stops at the nearest page.
  i = std::clamp(i, 0, n - 1);
  build(i);
  stack->setCurrentIndex(i);
  if (contents->currentRow() != i) contents->setCurrentRow(i);
  step_label->setText(QStringLiteral("Étape %1 / %2").arg(i + 1).arg(n));
  prev_btn->setEnabled(i > 0);
  // On the last page the next button becomes the one that finishes, so the skip button has no more
  // use and is hidden. Both are set at each call, because the student can go back.
  const bool last = i == n - 1;
  next_btn->setText(last ? QStringLiteral("✅  Commencer") : QStringLiteral("Suivant  ▶"));
  skip_btn->setVisible(!last);
}

void TourWindow::go_next() {
  // The end is tested here because show would only clamp the next index back to the last page, and
  // the button would never close the tour.
  if (stack->currentIndex() == static_cast<int>(pages_.size()) - 1)
    dialog_->accept();
  else
    show(stack->currentIndex() + 1);
}

namespace {

void mark_tour_done(ToolWindowsHost& host) {
  AppState& st = host.state();
  settings::TOUR_DONE.write(st.config, true);
  st.save_config(host.main_window());
}

}  // namespace

void tour_dialog(ToolWindowsHost& host, std::vector<TourPage> pages, const QString& picture_dir) {
  TourWindow window(host, std::move(pages), picture_dir);
  run_modal(*window.dialog());
  // Reached however the dialog was closed, so a tour skipped at its first page also counts as
  // done.
  mark_tour_done(host);
  window.dialog()->deleteLater();
}

void tour_maybe_show(ToolWindowsHost& host, std::vector<TourPage> pages, const QString& picture_dir) {
  AppState& st = host.state();
  auto done = st.config.find(settings::TOUR_DONE.key);
  // A missing flag, or one that is not a boolean, counts as a tour not yet done.
  if (done != st.config.end() && done->is_boolean() && done->get<bool>()) return;
  // A non-empty list in a module that is not from a pack shows that the student already has
  // content. The tour is then recorded as done without being shown, so the next start stops at the
  // flag. Null lists, empty ones and pack modules do not count.
  for (const auto& [module, list] : st.data)
    if (list && !list->empty() && !st.is_pack_module(module)) {
      mark_tour_done(host);
      return;
    }
  tour_dialog(host, std::move(pages), picture_dir);
}

}  // namespace korvane
