#pragma once

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"
#include "ui/review/card_host.h"

namespace korvane {

// A label of card text that measures its sizes once for as long as its text, font and margins stay:
// the layouts around a card ask for the same hints and heights pass after pass, and QLabel lays the
// whole rich text out again at each question, twice for each (it measures, then lays the text
// back out at the width it had), each time shaping every glyph anew, colour emoji decoded again
// included. A rich text is measured here in a document of its own, laid out as the label's would
// be, once for each width asked; the sizes are QLabel's own to the pixel. It can also measure a
// text it is about to show while it is hidden, such as the answer while the question is read.
class RichLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

  // While the label is hidden: measures `text` as the label would show it, its hints and its
  // heights for `widths`, then gives the label its own text back.
  void measure_ahead(const QString& text, const std::vector<int>& widths);
  // The widths heights were asked for, for the texts it knows.
  std::vector<int> widths_asked() const;
  // Hands what the label measured to the labels made after it: a label made like this one for one
  // of those texts takes its sizes without laying it out again. The review measures the next card's
  // texts so while the student reads the answer.
  void share_measures();

  // Times a text was laid out to be measured: for the tests and benchmark.
  mutable long layouts = 0;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What the sizes depend on besides the width.
  struct Measure {
    QString text;
    QFont font;
    QSize minimum;
    QMargins margins;
    int margin = 0, indent = 0, align = 0, format = 0;
    bool operator==(const Measure&) const = default;
  };
  struct Sizes {
    Measure measure;
    std::optional<QSize> hint, minimum_hint;
    std::vector<std::pair<int, int>> heights;
    // The rich text laid out as the label lays it out, made at the first measure.
    std::shared_ptr<QTextDocument> document;
  };
  // The sizes for the label as it stands, found among the texts it knows or new.
  Sizes& sizes() const;
  // The sizes of `measure`'s text with the label's font and frame, found or new.
  Sizes& sizes_of(Measure measure) const;
  Measure measure_now(const QString& text) const;
  // Whether `s` is measured in its own document (a rich text): else QLabel measures it.
  bool own_measure(const Sizes& s) const;
  // QLabel's size of the label for `width` (-1 the size it prefers), from `s`'s document.
  QSize size_for_width(Sizes& s, int width) const;
  void measure_hints(Sizes& s) const;
  void lay_out_at(QTextDocument& doc, qreal width) const;
  void adjust_size(QTextDocument& doc) const;
  int height_for_width(Sizes& s, int width) const;
  // The text shown and one measured ahead, the latest first.
  mutable std::vector<Sizes> known_;
  // The sizes labels handed over for the labels made after them, the latest first.
  static std::vector<Sizes>& shared_();
};

// Stored card text as a wrapping, mouse-selectable rich label; the text only ever reaches the label
// as the escaped HTML of the card formats, cut to what a window lays out (shown::html).
QLabel* rich_label(const Json& data, int size = 16, const QString& color = {});

// Lays out a page's panel: the pages' margins and a bold caption in `color` on top; the caller adds
// the panel's content to the returned layout.
QVBoxLayout* titled_panel(QFrame* frame, const QString& title, const QString& color, int spacing);

// The French translation under a text: muted, with a blue rule on its left.
QLabel* trad_label(const CardHost& app, const QString& text, std::optional<bool> reveal = std::nullopt,
                   int size = 14);

}  // namespace korvane
