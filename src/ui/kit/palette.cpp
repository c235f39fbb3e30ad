/*
 * Offers colours as a grid in a menu and as a split button. The grid emits a hex text, or none for
 * the default colour; palette_menu closes its menu and passes the choice on. The split button
 * keeps the last real colour in a static shared by its instances, and emits the same signal from
 * its menu and from a plain click.
 */
#include "ui/kit/palette.h"

#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "core/text/richtext.h"
#include "ui/kit/modal.h"

namespace korvane {

// The order fills the grid row by row, and the first entry is also where the full chooser starts.
const std::array<PaletteColor, 12> COLORS = {{
    {"#EF4444", "Rouge"},
    {"#0EA5E9", "Bleu"},
    {"#10B981", "Vert"},
    {"#EA580C", "Orange"},
    {"#8B5CF6", "Violet"},
    {"#EC4899", "Rose"},
    {"#B91C1C", "Rouge foncé"},
    {"#2563EB", "Bleu roi"},
    {"#0D9488", "Sarcelle"},
    {"#CA8A04", "Moutarde"},
    {"#92400E", "Brun"},
    {"#64748B", "Gris"},
}};

QString ColorButton::last = QString::fromLatin1(richtext::RED.data(), qsizetype(richtext::RED.size()));

QIcon swatch_icon(const QString& hexcol, int size, bool bar) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(hexcol));
  if (!bar) {
    p.drawRoundedRect(QRectF(0, 0, size, size), 4, 4);
  } else {
    // At size 18 the bar is 16 wide and 4 high from y = 13, and the letter, 13 px tall, is centred
    // in the 13 px above it.
    p.drawRoundedRect(QRectF(1, size - 5, size - 2, 4), 2, 2);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(std::max(1, size - 5));
    p.setFont(f);
    p.setPen(QColor(hexcol));
    p.drawText(QRectF(0, 0, size, size - 5), Qt::AlignCenter, QStringLiteral("A"));
  }
  // The painter must let go of the pixmap before the icon takes it.
  p.end();
  return QIcon(pm);
}

ColorGrid::ColorGrid(bool allow_default, QWidget* parent) : QWidget(parent) {
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(8, 8, 8, 6);
  v->setSpacing(6);
  auto* grid = new QGridLayout;
  grid->setSpacing(5);
  for (int i = 0; i < int(COLORS.size()); ++i) {
    const QString hex = QString::fromLatin1(COLORS[size_t(i)].hex);
    auto* b = new QPushButton(this);
    b->setFixedSize(24, 24);
    b->setToolTip(QString::fromUtf8(COLORS[size_t(i)].label));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: ") + hex +
                     QStringLiteral("; border: 2px solid transparent; border-radius: 6px; } "
                                    "QPushButton:hover { border: 2px solid palette(text); }"));
    connect(b, &QPushButton::clicked, this, [this, hex] { emit picked(hex); });
    // With six columns, entry 7 lands in row 1, column 1, both counted from 0.
    grid->addWidget(b, i / PALETTE_COLS, i % PALETTE_COLS);
  }
  v->addLayout(grid);
  auto* other = new QPushButton(QStringLiteral("🎨  Autre couleur…"), this);
  other->setObjectName("Ghost");
  connect(other, &QPushButton::clicked, this, [this] { _custom(); });
  v->addWidget(other);
  if (allow_default) {
    auto* def = new QPushButton(QStringLiteral("✖  Couleur par défaut"), this);
    def->setObjectName("Ghost");
    connect(def, &QPushButton::clicked, this, [this] { emit picked(std::nullopt); });
    v->addWidget(def);
  }
}

void ColorGrid::_custom() {
  const QColor c =
      pick_color(QColor(QString::fromLatin1(COLORS[0].hex)), window(), QStringLiteral("Choisir une couleur"));
  // A cancelled chooser gives an invalid colour and nothing is emitted. QColor names are lower
  // case, hence the conversion to the form the grid's own colours have.
  if (c.isValid()) emit picked(c.name(QColor::HexRgb).toUpper());
}

QMenu* palette_menu(QWidget* parent, std::function<void(const OptColor&)> on_pick, bool allow_default) {
  auto* menu = new QMenu(parent);
  // Made without a parent: the widget action takes ownership of it, and the menu owns the action.
  auto* grid = new ColorGrid(allow_default);
  auto* action = new QWidgetAction(menu);
  action->setDefaultWidget(grid);
  menu->addAction(action);
  QObject::connect(grid, &ColorGrid::picked, menu, [menu, on_pick = std::move(on_pick)](const OptColor& col) {
    menu->close();
    if (on_pick) on_pick(col);
  });
  return menu;
}

ColorButton::ColorButton(QWidget* parent) : QToolButton(parent) {
  setPopupMode(QToolButton::MenuButtonPopup);
  // A click leaves the keyboard focus in the text being edited.
  setFocusPolicy(Qt::NoFocus);
  setIconSize(QSize(18, 18));
  setFixedHeight(28);
  setMenu(palette_menu(this, [this](const OptColor& col) { _pick(col); }));
  connect(this, &QToolButton::clicked, this, [this] { emit color_chosen(last); });
  _refresh();
}

void ColorButton::_pick(const OptColor& col) {
  // The default colour is passed on but not remembered, so the next plain click still gives the
  // last real colour.
  if (col) {
    last = *col;
    _refresh();
  }
  emit color_chosen(col);
}

void ColorButton::_refresh() {
  setIcon(swatch_icon(last, 18, true));
  setToolTip(QStringLiteral("Couleur du texte\u00a0: clic = dernière couleur, ▾ = palette"));
}

void ColorButton::showEvent(QShowEvent* e) {
  QToolButton::showEvent(e);
  // Another button may have changed the shared colour while this one was hidden.
  _refresh();
}

}  // namespace korvane
