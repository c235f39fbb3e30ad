#pragma once

// Proposed masks over the text of a picture: the words that text recognition reads on a prepared
// copy, grouped into captions (words of one line standing close together) and paragraphs
// (captions stacked closely under each other), padded and clipped to the picture, in pixels of the
// upright picture the editor shows.

#include <QImage>
#include <QString>
#include <utility>

#include "core/occlusion/masks.h"
#include "core/storage/fiche.h"

namespace korvane::occlusion {

// Pictures whose longer side is below this are doubled before recognition.
inline constexpr int OCR_SMALL_SIDE = 700;
inline const QString OCR_TEMP_TEMPLATE = QStringLiteral("sollvanta_ocr_XXXXXX.png");

// A Lanczos-3 resampling of `src` to w × h (Qt's smooth scaling is bilinear), as RGB888.
QImage lanczos3(const QImage& src, int w, int h);

// The upright picture as opaque RGB, doubled when small; the factor applied (2.0 or 1.0).
std::pair<QImage, double> prepare_for_ocr(const QImage& upright);

// The record with each word's box widened over the ink that carries on from it, on `picture` (the
// one recognition read, in its pixels). Where a letter touches a line of the drawing, recognition
// leaves the letter out of the word and of its box: its ink follows the word's with no more than a
// letter's spacing, and the box takes it in, a letter's width (the box's height) at most each side.
Json words_over_ink(const Json& record, const QImage& picture);

// Captions of a recognition record, without margins, in pixels of the source (boxes divided by k).
Masks line_groups(const Json& record, double k);
// Paragraphs made of captions, without margins.
Masks paragraphs(const Masks& lines);
// Margins added, clipped to w × h.
Mask pad(const Mask& r, double w, double h);

// {"lines", "paragraphs", "lang"} for a record read on a picture of w × h scaled by k.
Json detection_result(const Json& record, double k, double w, double h);

// The whole detection (worker thread): the picture read upright, prepared into a temporary PNG
// (always removed), recognised, grouped. OcrError and the picture reader's Error pass through.
Json detect_rects(const QString& path);

}  // namespace korvane::occlusion
