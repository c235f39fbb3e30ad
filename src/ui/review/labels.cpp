#include "ui/review/labels.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "core/review/content.h"
#include "core/review/translation.h"
#include "core/storage/constants.h"
#include "ui/kit/shown_text.h"
#include "ui/kit/widgets.h"

namespace korvane {

RichLabel::Measure RichLabel::measure_now(const QString& text) const {
  return {text,
          font(),
          minimumSize(),
          contentsMargins(),
          margin(),
          indent(),
          int(alignment() | (wordWrap() ? Qt::TextWordWrap : 0)),
          int(textFormat())};
}

RichLabel::Sizes& RichLabel::sizes() const {
  return sizes_of(measure_now(text()));
}

std::vector<RichLabel::Sizes>& RichLabel::shared_() {
  // Never destroyed: its documents would otherwise go after the application.
  static auto* const shared = new std::vector<Sizes>;
  return *shared;
}

RichLabel::Sizes& RichLabel::sizes_of(Measure now) const {
  const auto same = [&](const Sizes& s) { return s.measure == now; };
  auto it = std::find_if(known_.begin(), known_.end(), same);
  if (it != known_.end() && it == known_.begin()) return known_.front();
  std::optional<Sizes> found;
  if (it != known_.end()) {
    found = std::move(*it);
    known_.erase(it);
  } else if (auto handed = std::find_if(shared_().begin(), shared_().end(), same);
             handed != shared_().end()) {
    found = std::move(*handed);
    shared_().erase(handed);
  } else {
    found = Sizes{std::move(now), {}, {}, {}, {}};
  }
  known_.insert(known_.begin(), std::move(*found));
  if (known_.size() > 2) known_.pop_back();
  return known_.front();
}

void RichLabel::share_measures() {
  std::vector<Sizes>& shared = shared_();
  for (Sizes& s : known_) {
    std::erase_if(shared, [&](const Sizes& other) { return other.measure == s.measure; });
    shared.insert(shared.begin(), std::move(s));
  }
  known_.clear();
  // The texts of the next card or two: older ones are no longer asked for.
  if (shared.size() > 4) shared.erase(shared.begin() + 4, shared.end());
}

bool RichLabel::own_measure(const Sizes& s) const {
  const auto format = Qt::TextFormat(s.measure.format);
  return format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(s.measure.text));
}

namespace {

// The integer square root the text document rounds its trial widths with (rounded down).
unsigned int int_sqrt(unsigned int n) {
  auto r = static_cast<unsigned int>(std::sqrt(static_cast<double>(n)));
  while (static_cast<unsigned long long>(r) * r > n) --r;
  while (static_cast<unsigned long long>(r + 1) * (r + 1) <= n) ++r;
  return r;
}

}  // namespace

// Lays `doc` out at `width` unless it already stands at that width: the document lays the whole
// text out again for any width set, even its own.
void RichLabel::lay_out_at(QTextDocument& doc, qreal width) const {
  if (doc.textWidth() == width) return;
  doc.setTextWidth(width);
  ++layouts;
}

// QTextDocument::adjustSize, each of its trial widths laid out once: a long text tries the widest
// width three times over.
void RichLabel::adjust_size(QTextDocument& doc) const {
  const int widest = QFontMetrics(doc.defaultFont()).horizontalAdvance(u'x') * 80;
  lay_out_at(doc, widest);
  QSizeF size = doc.size();
  if (size.width() != 0) {
    int w = static_cast<int>(int_sqrt(static_cast<unsigned int>(5 * size.height() * size.width() / 3)));
    lay_out_at(doc, std::min(w, widest));
    size = doc.size();
    if (w * 3 < 5 * size.height()) {
      w = static_cast<int>(int_sqrt(static_cast<unsigned int>(2 * size.height() * size.width())));
      lay_out_at(doc, std::min(w, widest));
    }
  }
  lay_out_at(doc, doc.idealWidth());
}

QSize RichLabel::size_for_width(Sizes& s, int w) const {
  if (!s.document) {
    // As QLabel fills and prepares its text control's document.
    auto doc = std::make_shared<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(font());
    doc->setHtml(s.measure.text);
    doc->setUndoRedoEnabled(false);
    QTextOption option = doc->defaultTextOption();
    option.setAlignment(QFlag(s.measure.align));
    option.setWrapMode((s.measure.align & Qt::TextWordWrap) != 0 ? QTextOption::WordWrap
                                                                 : QTextOption::ManualWrap);
    doc->setDefaultTextOption(option);
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setMargin(0);
    doc->rootFrame()->setFrameFormat(frame);
    s.document = std::move(doc);
  }
  QTextDocument& doc = *s.document;
  // QLabel's own arithmetic around the document's size, without laying the text back out after.
  if (minimumWidth() > 0) w = std::max(w, minimumWidth());
  const QMargins m = s.measure.margins;
  const QSize contents_margin(m.left() + m.right(), m.top() + m.bottom());
  int hextra = 2 * s.measure.margin, vextra = hextra;
  const int align =
      int(QStyle::visualAlignment(doc.defaultTextOption().textDirection(), QFlag(s.measure.align)));
  int indent = s.measure.indent;
  if (indent < 0 && frameWidth() != 0) indent = fontMetrics().horizontalAdvance(u'x') - s.measure.margin * 2;
  if (indent > 0) {
    if ((align & Qt::AlignLeft) != 0 || (align & Qt::AlignRight) != 0) hextra += indent;
    if ((align & Qt::AlignTop) != 0 || (align & Qt::AlignBottom) != 0) vextra += indent;
  }
  if ((s.measure.align & Qt::TextWordWrap) != 0) {
    if (w >= 0)
      lay_out_at(doc, std::max(w - hextra - contents_margin.width(), 0));
    else
      adjust_size(doc);
  } else {
    lay_out_at(doc, -1);
  }
  const QSizeF size = doc.size();
  const QSize contents(qCeil(size.width()) + hextra, qCeil(size.height()) + vextra);
  return (contents + contents_margin).expandedTo(s.measure.minimum);
}

void RichLabel::measure_hints(Sizes& s) const {
  if (s.minimum_hint) return;
  if (!own_measure(s)) {
    // QLabel measures both hints at once, of the text it shows.
    const QSize minimum = QLabel::minimumSizeHint(), hint = QLabel::sizeHint();
    s.minimum_hint = minimum;
    s.hint = hint;
    return;
  }
  const QSize hint = size_for_width(s, -1);
  QSize minimum(size_for_width(s, 0).width(), size_for_width(s, QWIDGETSIZE_MAX).height());
  if (hint.height() < minimum.height()) minimum.setHeight(hint.height());
  s.hint = hint;
  s.minimum_hint = minimum;
}

int RichLabel::height_for_width(Sizes& s, int width) const {
  for (const auto& [w, h] : s.heights)
    if (w == width) return h;
  const int h = own_measure(s) ? size_for_width(s, width).height() : QLabel::heightForWidth(width);
  // A dozen widths are enough: the layouts ask for the label's own width, with and without a
  // scroll bar beside the page, and for a few narrow ones as they find the page's narrowest; fewer
  // would let those push out the widths asked at every pass.
  if (s.heights.size() == 12) s.heights.erase(s.heights.begin());
  s.heights.emplace_back(width, h);
  return h;
}

// QLabel polishes the label before measuring it, and a polish that changes its font forgets the
// sizes known: the polish comes first.
QSize RichLabel::minimumSizeHint() const {
  ensurePolished();
  Sizes& s = sizes();
  measure_hints(s);
  return *s.minimum_hint;
}

QSize RichLabel::sizeHint() const {
  ensurePolished();
  Sizes& s = sizes();
  measure_hints(s);
  return *s.hint;
}

int RichLabel::heightForWidth(int width) const {
  return height_for_width(sizes(), width);
}

void RichLabel::measure_ahead(const QString& ahead, const std::vector<int>& widths) {
  if (!isHidden()) return;
  ensurePolished();
  Sizes& s = sizes_of(measure_now(ahead));
  if (!own_measure(s)) {
    // QLabel measures only the text it holds.
    const QString shown = text();
    if (ahead != shown) setText(ahead);
    minimumSizeHint();
    for (const int w : widths) heightForWidth(w);
    if (ahead != shown) setText(shown);
    return;
  }
  measure_hints(s);
  for (const int w : widths) height_for_width(s, w);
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
