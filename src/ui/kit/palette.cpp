#include "ui/kit/palette.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

QMenu* palette_menu(QWidget* parent, ColorPick on_pick, bool allow_default) {
  auto* menu = new QMenu(parent);
  auto* grid_box = new QWidget(menu);
  auto* outer = new QVBoxLayout(grid_box);
  outer->setContentsMargins(8, 8, 8, 8);
  outer->setSpacing(6);
  auto* grid = new QGridLayout;
  grid->setSpacing(4);
  // The menu closes before the pick runs: a pick that opens a window finds no menu in the way.
  auto choose = [menu, on_pick](const std::optional<QString>& color) {
    menu->close();
    if (on_pick) on_pick(color);
  };
  for (size_t i = 0; i < PALETTE_COLORS.size(); ++i) {
    const NamedColor& c = PALETTE_COLORS[i];
    auto* b = new QToolButton(grid_box);
    b->setIcon(swatch_icon(c.hex, 18));
    b->setToolTip(QString::fromUtf8(c.name));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QToolButton::clicked, menu, [choose, hex = QString(c.hex)] { choose(hex); });
    grid->addWidget(b, int(i / 6), int(i % 6));
  }
  outer->addLayout(grid);
  QPushButton* other =
      ghost_button(QStringLiteral("🎨  Autre couleur…"), {.height = 28, .size = 12, .parent = grid_box});
  QObject::connect(other, &QPushButton::clicked, menu, [menu, choose] {
    const QColor picked =
        QColorDialog::getColor(Qt::white, menu->parentWidget(), QStringLiteral("Choisir une couleur"));
    if (picked.isValid()) choose(picked.name(QColor::HexRgb).toUpper());
  });
  outer->addWidget(other);
  if (allow_default) {
    QPushButton* none =
        ghost_button(QStringLiteral("✖  Couleur par défaut"), {.height = 28, .size = 12, .parent = grid_box});
    QObject::connect(none, &QPushButton::clicked, menu, [choose] { choose(std::nullopt); });
    outer->addWidget(none);
  }
  auto* action = new QWidgetAction(menu);
  action->setDefaultWidget(grid_box);
  menu->addAction(action);
  return menu;
}

QIcon swatch_icon(const QString& hexcol, int size, bool bar) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor col(hexcol);
  if (bar) {
    QFont f = font(size * 0.62, "bold");
    p.setFont(f);
    p.setPen(QColor("#334155"));
    p.drawText(QRectF(0, 0, size, size * 0.75), Qt::AlignCenter, QStringLiteral("A"));
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    p.drawRoundedRect(QRectF(1, size * 0.78, size - 2, size * 0.2), 1, 1);
  } else {
    p.setPen(QPen(col.darker(130), 1));
    p.setBrush(col);
    p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), 3, 3);
  }
  p.end();
  return QIcon(pm);
}

}  // namespace korvane
