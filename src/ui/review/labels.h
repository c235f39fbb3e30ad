#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>
#include <optional>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"
#include "ui/review/card_host.h"

namespace korvane {

// A label of card text that measures its sizes once for as long as its text, font and margins stay:
// the layouts around a card ask for the same hints and heights pass after pass, and QLabel lays the
// whole rich text out again (twice for a height) at each question. It can also measure a text it is
// about to show while it is hidden, such as the answer while the question is read.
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

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What the sizes depend on besides the width.
  struct Measure {
    QString text;
    QSize minimum;
    QMargins margins;
    int margin = 0, indent = 0, align = 0, format = 0;
    bool operator==(const Measure&) const = default;
  };
  struct Sizes {
    Measure measure;
    std::optional<QSize> hint, minimum_hint;
    std::vector<std::pair<int, int>> heights;
  };
  // The sizes for the label as it stands, found among the texts it knows or new.
  Sizes& sizes() const;
  // The text shown and one measured ahead, the latest first.
  mutable std::vector<Sizes> known_;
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
