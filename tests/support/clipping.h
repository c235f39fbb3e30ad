#pragma once

// What a laid-out window cuts off: the buttons, tool buttons and labels inside it whose text needs
// more room than the widget was given, and the scroll areas that show a horizontal scroll bar.
// Each finding names the widget's text and the width (or height) it has against what it needs.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace korvane::testing {

namespace clipping_detail {

// The room a push button's style leaves for its text and icon (its padding and border taken off).
inline QRect button_contents(const QPushButton& b) {
  QStyleOptionButton opt;
  opt.initFrom(&b);
  opt.text = b.text();
  opt.icon = b.icon();
  opt.iconSize = b.iconSize();
  opt.features = b.isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
  return b.style()->subElementRect(QStyle::SE_PushButtonContents, &opt, &b);
}

// The width and height that lines of text take in a font, each line measured on its own.
inline QSize text_size(const QFontMetrics& fm, const QString& text) {
  int w = 0;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString& line : lines) w = std::max(w, fm.horizontalAdvance(line));
  return {w, fm.height() * static_cast<int>(lines.size())};
}

// The font a button's text is drawn in: a style sheet that sets a checked button in bold draws
// it wider than the widget's own font says.
inline QFont drawn_font(const QPushButton& b) {
  QFont f = b.font();
  if (!b.isChecked()) return f;
  static const QRegularExpression bold(QStringLiteral(":checked\\s*\\{[^}]*font-weight:\\s*bold"));
  for (const QWidget* w = &b; w; w = w->parentWidget())
    if (bold.match(w->styleSheet()).hasMatch()) {
      f.setBold(true);
      break;
    }
  return f;
}

inline QString describe(const QString& kind, const QString& text, const QSize& has, const QSize& needs) {
  return QStringLiteral("%1 « %2 » : %3 × %4 pour %5 × %6")
      .arg(kind, text)
      .arg(has.width())
      .arg(has.height())
      .arg(needs.width())
      .arg(needs.height());
}

}  // namespace clipping_detail

// Every visible widget under `root` (itself included) that cuts off its text, and every visible
// scroll area showing a horizontal bar. Word-wrapped and rich-text labels, which reflow, are left
// out; a text that an elider already shortened fits by construction.
inline std::vector<QString> clipped_widgets(QWidget& root) {
  using namespace clipping_detail;
  std::vector<QString> found;
  QList<QWidget*> all = root.findChildren<QWidget*>();
  all.prepend(&root);
  for (QWidget* w : all) {
    if (!w->isVisibleTo(&root) && w != &root) continue;
    if (auto* b = qobject_cast<QPushButton*>(w)) {
      if (b->text().isEmpty()) continue;
      const QRect room = button_contents(*b);
      QSize need = text_size(QFontMetrics(drawn_font(*b)), b->text());
      if (!b->icon().isNull()) need.rwidth() += b->iconSize().width() + 4;
      if (room.width() < need.width() || room.height() < need.height())
        found.push_back(describe(QStringLiteral("bouton"), b->text(), room.size(), need));
    } else if (auto* t = qobject_cast<QToolButton*>(w)) {
      if (t->text().isEmpty() || t->toolButtonStyle() == Qt::ToolButtonIconOnly) continue;
      const QSize need = t->sizeHint();
      if (t->width() < need.width() || t->height() < need.height())
        found.push_back(describe(QStringLiteral("bouton d'outil"), t->text(), t->size(), need));
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->text().isEmpty() || l->wordWrap() || Qt::mightBeRichText(l->text()) ||
          l->textFormat() == Qt::RichText)
        continue;
      const int pad = 2 * l->margin() + std::max(0, l->indent());
      const QRect room = l->contentsRect();
      QSize need = text_size(l->fontMetrics(), l->text());
      need.rwidth() += pad;
      if (room.width() < need.width() || room.height() < need.height())
        found.push_back(describe(QStringLiteral("libellé"), l->text(), room.size(), need));
    } else if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
      if (area->horizontalScrollBar()->isVisibleTo(area))
        found.push_back(QStringLiteral("barre de défilement horizontale dans %1")
                            .arg(area->objectName().isEmpty()
                                     ? QString::fromLatin1(area->metaObject()->className())
                                     : area->objectName()));
    }
  }
  return found;
}

}  // namespace korvane::testing
