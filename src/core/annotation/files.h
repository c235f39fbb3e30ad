#pragma once

// A drawing is kept in two files of the image folder: the annotated picture (the source with the
// strokes burnt in, an ordinary card image) and beside it the sidecar "<picture>.annot.json"
// naming the untouched source and holding the strokes, so that a later edit starts again from the
// source with every stroke editable. The source picture is never written to.

#include <QImage>
#include <QString>
#include <utility>

#include "core/annotation/strokes.h"

namespace korvane::annotation {

inline const QString SIDECAR = QStringLiteral(".annot.json");
inline const QString ANNOT_TEMP_PREFIX = QStringLiteral("sollvanta_annot_");

// (source, strokes) of an annotated picture whose sidecar reads and whose source is a file of the
// image folder; (path, []) otherwise. `images_dir` empty: the student's image folder.
std::pair<QString, Json> read_sidecar(const QString& path, const QString& images_dir = {});
// Whether a sidecar exists beside `path`.
bool is_annotated(const QString& path);
// The picture upright, on white, RGB888. Throws Error when it cannot be read.
QImage load_qimage(const QString& path);
// `base` as RGB32 with every stroke painted in order.
QImage render(const QImage& base, const Json& strokes);
// The name the annotated picture is written under: "<stem>_annote.jpg" for JPEG sources, else
// ".png", one trailing "_annote" of the stem dropped first.
QString annotated_name(const QString& source);
// The sidecar's bytes: compact ASCII JSON {"v":1,"source":...,"strokes":[...]}.
std::string sidecar_bytes(const QString& source, const Json& strokes);
// Renders, stores the picture in the image folder (an identical one is reused) and writes its
// sidecar through a ".tmp" file and a rename. The stored path; throws Error on any failure.
QString save_annotated(const QString& source, const QImage& base, const Json& strokes,
                       const QString& images_dir = {});

}  // namespace korvane::annotation
