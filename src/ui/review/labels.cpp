#include "ui/review/labels.h"

#include <QEvent>

#include "core/review/content.h"
#include "core/review/translation.h"
#include "core/storage/constants.h"
#include "ui/kit/widgets.h"

namespace korvane {

RichLabel::Measure RichLabel::measure() const {
  return {text(),           minimumSize(), contentsMargins(),
          margin(),         indent(),      int(alignment() | (wordWrap() ? Qt::TextWordWrap : 0)),
          int(textFormat())};
}

int RichLabel::heightForWidth(int width) const {
  Measure now = measure();
  if (!(now == measured_)) {
    measured_ = std::move(now);
    heights_.clear();
  }
  for (const auto& [w, h] : heights_)
    if (w == width) return h;
  const int h = QLabel::heightForWidth(width);
  // A few widths are enough: the layouts ask for the label's own width and the panels' around it.
  if (heights_.size() == 4) heights_.erase(heights_.begin());
  heights_.emplace_back(width, h);
  return h;
}

void RichLabel::changeEvent(QEvent* event) {
  // A new font or style may change every height, whatever the text; colours change none.
  const QEvent::Type type = event->type();
  if (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::LayoutDirectionChange)
    heights_.clear();
  QLabel::changeEvent(event);
}

QLabel* rich_label(const Json& data, int size, const QString& color) {
  // Rich text on purpose: to_html escapes the card's own characters and adds only its styling.
  QLabel* l =
      label(content::to_html(data),
            {.size = size, .color = color, .wrap = true, .format = Qt::RichText, .into = new RichLabel()});
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  return l;
}

QVBoxLayout* titled_panel(QFrame* frame, const QString& title, const QString& color, int spacing) {
  auto* lay = new QVBoxLayout(frame);
  lay->setContentsMargins(18, 14, 18, 16);
  lay->setSpacing(spacing);
  lay->addWidget(label(title, {.size = 12, .weight = "bold", .color = color}));
  return lay;
}

QLabel* trad_label(const CardHost& app, const QString& text, std::optional<bool> reveal, int size) {
  QLabel* l = rich_label(Json(""), size);
  l->setText(traduction::label_html(text, reveal));
  l->setStyleSheet("QLabel { color: " + app.color("fg_muted") +
                   "; background: transparent; border-left: 3px solid " + BLUE + "; padding-left: 9px; }");
  l->setToolTip(QStringLiteral("Traduction automatique (Gemini) : le texte d'origine reste au-dessus."));
  return l;
}

}  // namespace korvane
