#pragma once

// Occlusion notes of an Anki export become "image_occlusion" cards: the masks of the built-in
// occlusion (cloze markers holding shapes in fractions of the picture) and those of the older
// add-on's notes (SVG mask drawings named after the picture).

#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "core/anki/fields.h"
#include "core/anki/images.h"
#include "core/error.h"
#include "core/storage/fiche.h"

namespace korvane::anki {

// A note the conversion gives up, with its French reason.
class NoteRefused : public Error {
 public:
  using Error::Error;
};

// The size a picture is shown at (its EXIF orientation applied) and whether that orientation swaps
// width and height. Throws Error when the codec cannot read it.
struct PictureInfo {
  int width = 0;   // as stored
  int height = 0;  // as stored
  bool turned = false;
};
PictureInfo read_picture_info(const QString& path);

// "key=value" items of a marker, keys trimmed and lower-cased.
std::map<QString, QString> io_params(const QString& raw_params);
// One shape as [x1, y1, x2, y2] in pixels of a width x height picture, or nothing; a turned shape
// ("angle") gives the box of the turned shape.
std::optional<Json> shape_to_rect(const QString& shape, const std::map<QString, QString>& params, int width,
                                  int height);
// One card per cloze number of a built-in occlusion note; throws Error when it gives none.
FicheList convert_io_row(const std::vector<const Entry*>& entries, ImportContext& ctx);

// The one card of an add-on occlusion note; throws NoteRefused with the reason it gives none.
FicheList convert_ioe_row(const QStringList& fields, ImportContext& ctx);

// Cards an earlier import made of add-on notes without recognising them.
FicheList find_broken_ioe_cards(const FicheList& fiches);

}  // namespace korvane::anki
