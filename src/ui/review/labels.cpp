#include "ui/review/labels.h"

#include <QEvent>
#include <QPaintEvent>
#include <QSignalBlocker>
#include <algorithm>

#include "core/review/content.h"
#include "core/review/translation.h"
#include "core/storage/constants.h"
#include "ui/kit/shown_text.h"
#include "ui/kit/widgets.h"

namespace korvane {

RichLabel::Sizes& RichLabel::sizes() const {
  Measure now{text(),           minimumSize(), contentsMargins(),
              margin(),         indent(),      int(alignment() | (wordWrap() ? Qt::TextWordWrap : 0)),
              int(textFormat())};
  auto it = std::find_if(known_.begin(), known_.end(), [&](const Sizes& s) { return s.measure == now; });
  if (it != known_.end() && it == known_.begin()) return known_.front();
  Sizes found = it != known_.end() ? std::move(*it) : Sizes{std::move(now), {}, {}, {}};
  if (it != known_.end()) known_.erase(it);
  known_.insert(known_.begin(), std::move(found));
  if (known_.size() > 2) known_.pop_back();
  return known_.front();
}

// Each measure is taken first and kept after: QLabel polishes the label before measuring it, and a
// polish that changes its font forgets the sizes known.
QSize RichLabel::minimumSizeHint() const {
  if (const Sizes& s = sizes(); s.minimum_hint) return *s.minimum_hint;
  // QLabel measures both hints at once.
  const QSize minimum = QLabel::minimumSizeHint(), hint = QLabel::sizeHint();
  Sizes& s = sizes();
  s.minimum_hint = minimum;
  s.hint = hint;
  return minimum;
}

QSize RichLabel::sizeHint() const {
  if (const Sizes& s = sizes(); s.hint) return *s.hint;
  minimumSizeHint();
  return *sizes().hint;
}

int RichLabel::heightForWidth(int width) const {
  for (const auto& [w, h] : sizes().heights)
    if (w == width) return h;
  const int h = QLabel::heightForWidth(width);
  // A few widths are enough: the layouts ask for the label's own width, with and without a scroll
  // bar beside the page, and for the page's narrowest.
  std::vector<std::pair<int, int>>& heights = sizes().heights;
  if (heights.size() == 6) heights.erase(heights.begin());
  heights.emplace_back(width, h);
  return h;
}

void RichLabel::measure_ahead(const QString& ahead, const std::vector<int>& widths) {
  if (!isHidden()) return;
  ensurePolished();
  const QString shown = text();
  if (ahead != shown) setText(ahead);
  minimumSizeHint();
  for (const int w : widths) heightForWidth(w);
  if (ahead != shown) setText(shown);
}

std::vector<int> RichLabel::widths_asked() const {
  std::vector<int> out;
  for (const Sizes& s : known_)
    for (const auto& [w, h] : s.heights)
      if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
  return out;
}

void RichLabel::changeEvent(QEvent* event) {
  // A new font or style may change every size, whatever the text; colours change none.
  const QEvent::Type type = event->type();
  if (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::LayoutDirectionChange)
    known_.clear();
  QLabel::changeEvent(event);
}

void RichLabel::paintEvent(QPaintEvent* event) {
  // A label given a new text or width lays its text out as it paints, and its text control then
  // asks for the label to be painted again: a second pass with the same pixels when this one paints
  // the whole label. A partial paint keeps the request, which brings the rest of the label up to date.
  QObject* control = nullptr;
  if ((QRegion(rect()) - event->region()).isEmpty())
    for (QObject* child : children())
      if (qstrcmp(child->metaObject()->className(), "QWidgetTextControl") == 0) control = child;
  const QSignalBlocker quiet(control);
  QLabel::paintEvent(event);
}

QLabel* rich_label(const Json& data, int size, const QString& color) {
  // Rich text on purpose: to_html escapes the card's own characters and adds only its styling.
  QLabel* l =
      label(shown::html(data),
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
  l->setToolTip(QStringLiteral("Traduction automatique (Gemini)\u00a0: le texte d'origine reste au-dessus."));
  return l;
}

}  // namespace korvane
