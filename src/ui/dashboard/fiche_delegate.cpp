/*
 * Draws the card table's cells directly, with no widget per row. paint() fetches the shared record
 * under Qt::UserRole, fills the background, draws what the column calls for and closes with the
 * rule. Colours are read from the table's theme at each call and the star's size from its
 * star_scale map, so repainting a row is enough to show a change in either.
 */
#include "ui/dashboard/fiche_delegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "ui/dashboard/fiche_table.h"
#include "ui/kit/shown_text.h"
#include "ui/kit/theme.h"

namespace korvane {

namespace {

constexpr double PILL_H = 22.0;
constexpr double PILL_PAD = 22.0;
constexpr double STAR_PX = 17.0;

// A state other than the three named, an empty one included, falls through to the muted colour.
QColor due_colour(const Theme& th, const QString& state) {
  if (state == u"late" || state == u"today") return QColor(th.role("danger"));
  if (state == u"future") return QColor(th.role("success"));
  return QColor(th.role("fg_muted"));
}

void paint_pill(QPainter* p, const QRect& r, const QString& text, const QColor& colour,
                const QString& bg_panel) {
  const QFont pill_font = font(11, "bold");
  const QFontMetrics fm(pill_font);
  // The padding is shared by both sides once the text is centred: a text 60 wide gives a pill of
  // 82, with 11 left and right. The radius of half the height makes the ends full half circles.
  const QRectF pill(r.left() + 4, r.center().y() - PILL_H / 2, fm.horizontalAdvance(text) + PILL_PAD, PILL_H);
  p->setPen(Qt::NoPen);
  p->setBrush(QColor(blend(bg_panel, colour.name(), 0.16)));
  p->drawRoundedRect(pill, PILL_H / 2, PILL_H / 2);
  p->setFont(pill_font);
  p->setPen(colour);
  p->drawText(pill, Qt::AlignCenter, text);
}

}  // namespace

FicheDelegate::FicheDelegate(FicheTable* table_) : QStyledItemDelegate(table_), table(table_) {}

void FicheDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const FicheRowRef row = index.data(Qt::UserRole).value<FicheRowRef>();
  // Leaving before save() keeps save and restore paired, so the painter goes on to the next cell
  // with its state unchanged.
  if (!row) return;
  const Theme& th = table->theme;
  const QString bg_panel = th.role("bg_panel");
  const QString accent = th.role("accent");
  const QRect r = option.rect;
  const int cx = r.center().x();
  const int cy = r.center().y();
  const bool ticked = option.state & QStyle::State_Selected;
  const bool hovered = option.state & QStyle::State_MouseOver;

  p->save();
  p->setRenderHint(QPainter::Antialiasing, true);
  QString background = bg_panel;
  // Ticked is tested first, so a ticked row under the pointer keeps the stronger tint.
  if (ticked)
    background = blend(bg_panel, accent, 0.16);
  else if (hovered)
    background = blend(bg_panel, accent, 0.06);
  p->fillRect(r, QColor(background));

  switch (index.column()) {
    case C_STAR: {
      const auto found = table->star_scale.find(row.get());
      // A row with no entry is drawn at scale 1; find() adds nothing to the map, which operator[]
      // would do for each row painted.
      const double scale = found == table->star_scale.end() ? 1.0 : found->second;
      // At a scale of 1.6 the size is 17 x 1.6 = 27.2, rounded to 27.
      p->setFont(font(std::nearbyint(STAR_PX * scale), "bold"));
      QString colour;
      if (row->fav)
        colour = QStringLiteral("#F59E0B");
      else if (hovered || ticked)
        colour = th.role("fg_muted");
      else
        colour = blend(bg_panel, th.role("fg_muted"), 0.45);
      p->setPen(QColor(colour));
      p->drawText(r, Qt::AlignCenter, row->fav ? QStringLiteral("★") : QStringLiteral("☆"));
      break;
    }
    case C_CHECK: {
      const QRectF box(cx - 9, cy - 9, 18, 18);
      p->setPen(QPen(QColor(ticked ? accent : th.role("fg_muted")), 2));
      p->setBrush(QColor(ticked ? accent : bg_panel));
      p->drawRoundedRect(box, 4, 4);
      if (ticked) {
        p->setPen(QPen(QColor(Qt::white), 2.2));
        p->drawLine(QPointF(cx - 5, cy), QPointF(cx - 1, cy + 4));
        p->drawLine(QPointF(cx - 1, cy + 4), QPointF(cx + 6, cy - 4));
      }
      break;
    }
    case C_NUM:
      p->setPen(QColor(th.role("fg_text")));
      p->setFont(font(13, "bold"));
      p->drawText(r.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                  QStringLiteral("Fiche ") + QString::number(row->number));
      break;
    case C_KIND:
      paint_pill(p, r, row->kind, QColor(row->kind_color), bg_panel);
      break;
    case C_DUE:
      paint_pill(p, r, row->due, due_colour(th, row->due_state), bg_panel);
      break;
    case C_TEXT: {
      const QFont f = font(13);
      p->setFont(f);
      p->setPen(QColor(th.role("fg_text")));
      // Eliding lays out the whole text it is given: only the beginning of a long one can show.
      const QString shown =
          QFontMetrics(f).elidedText(shown::line(row->text), Qt::ElideRight, r.width() - 12);
      // The insets of 4 and 8 add up to the 12 taken off the eliding width, so the cut text fits
      // its box: in a cell 300 wide both are 288.
      p->drawText(r.adjusted(4, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, shown);
      break;
    }
    default:
      break;
  }

  if (!ticked) {
    p->setPen(QPen(QColor(th.role("border")), 1));
    // On the cell's last pixel row, whole: a line through pixel centres is not smeared over two.
    const double y = r.bottom() + 0.5;
    // The line runs to right() + 1, the cell's true edge, so the rules of neighbouring cells join
    // without a gap.
    p->drawLine(QLineF(r.left(), y, r.right() + 1, y));
  }
  p->restore();
}

}  // namespace korvane
