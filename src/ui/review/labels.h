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

// A label of card text that measures its height for a width once for as long as its text, font and
// margins stay: the layouts around a card ask for the same heights pass after pass, and each answer
// of QLabel lays the whole rich text out twice.
class RichLabel : public QLabel {
 public:
  using QLabel::QLabel;
  int heightForWidth(int width) const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // What the height depends on besides the width; a change forgets the heights measured.
  struct Measure {
    QString text;
    QSize minimum;
    QMargins margins;
    int margin = 0, indent = 0, align = 0, format = 0;
    bool operator==(const Measure&) const = default;
  };
  Measure measure() const;
  mutable Measure measured_;
  mutable std::vector<std::pair<int, int>> heights_;
};

// Stored card text as a wrapping, mouse-selectable rich label; the text only ever reaches the label
// as the escaped HTML of the card formats.
QLabel* rich_label(const Json& data, int size = 16, const QString& color = {});

// Lays out a page's panel: the pages' margins and a bold caption in `color` on top; the caller adds
// the panel's content to the returned layout.
QVBoxLayout* titled_panel(QFrame* frame, const QString& title, const QString& color, int spacing);

// The French translation under a text: muted, with a blue rule on its left.
QLabel* trad_label(const CardHost& app, const QString& text, std::optional<bool> reveal = std::nullopt,
                   int size = 14);

}  // namespace korvane
