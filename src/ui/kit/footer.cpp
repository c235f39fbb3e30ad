/*
 * Builds a row with a flat menu button at the left and a legal text at the centre. bottom_bar
 * writes the theme's colours into style sheets as it goes, so a row already built does not follow
 * a later change of theme. The menu callback is moved into the button's click connection and lives
 * as long as that connection.
 */
#include "ui/kit/footer.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/dashboard/constants.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// Alpha runs from 0 to 255: 200 is about 78 % opaque, 28 about 11 %.
QString rgba(const QColor& c, int alpha) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

}  // namespace

std::pair<QHBoxLayout*, QPushButton*> bottom_bar(const Theme& theme, std::function<void()> on_menu,
                                                 const LegalMention& legal) {
  // Both ends of the row carry the same fixed width, so the pill sits at the row's centre.
  const int side = SIDEBAR_W - 30;

  QLabel* pill = label(legal.short_text, {.size = 10, .weight = "normal", .color = theme.role("fg_muted")});
  pill->setToolTip(legal.long_text);
  // setStyleSheet replaces the label's whole sheet, so the text colour is given again with the
  // pill's shape.
  pill->setStyleSheet(QStringLiteral("color: ") + theme.role("fg_muted") +
                      QStringLiteral("; border-radius: 10px; padding: 3px 12px; background: ") +
                      rgba(QColor(theme.role("bg_panel")), 200) + QStringLiteral(";"));

  const QString fg = theme.role("fg_text");
  // The veil is the text colour made faint, 28 under the mouse and 45 while pressed, so it stands
  // out from the backdrop as the text does.
  const QColor veil(fg);
  // The doubled ampersand shows as one and makes no keyboard mnemonic.
  auto* button = new QPushButton(QStringLiteral("☰   Menu && outils"));
  button->setFont(font(13, "bold"));
  button->setFixedHeight(42);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { color: ") + fg +
                        QStringLiteral("; background: transparent; border: none; border-radius: 12px; }"
                                       "QPushButton:hover { background: ") +
                        rgba(veil, 28) + QStringLiteral("; }QPushButton:pressed { background: ") +
                        rgba(veil, 45) + QStringLiteral("; }"));
  // Calling an empty std::function throws, hence the test before the call.
  QObject::connect(button, &QPushButton::clicked, button, [on_menu = std::move(on_menu)] {
    if (on_menu) on_menu();
  });
  button->setFixedWidth(side);

  // The button has no parent until the row joins a widget's layout; a layout item does not own its
  // widget.
  auto* row = new QHBoxLayout;
  row->addWidget(button, 0, Qt::AlignBottom);
  row->addStretch(1);
  row->addWidget(pill, 0, Qt::AlignBottom);
  row->addStretch(1);
  row->addSpacing(side);
  return {row, button};
}

}  // namespace korvane
