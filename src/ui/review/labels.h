#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>
#include <optional>

#include "core/storage/fiche.h"
#include "ui/review/card_host.h"

namespace korvane {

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
