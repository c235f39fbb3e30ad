#pragma once

// The short values by which tables, previews and review windows show a card: its kind, a one-line
// title, its due date in words, its showable images and the text the table filter looks in.

#include <QDate>
#include <QString>
#include <QStringList>

#include "core/clock/clock.h"
#include "core/storage/card_fields.h"
#include "core/storage/fiche.h"

namespace korvane::summaries {

inline const QString IMAGE_MARKER = QStringLiteral("🖼  ");
inline const QString LABEL_JOINER = QStringLiteral("  ·  ");

// A stored picture reference as it can be shown now: a "pack://" reference as it is, else the stored
// file or, the data folder having moved, its namesake inside `images_dir`; empty when neither is a
// file.
QString resolve_image(const Json& ref, const QString& images_dir);

// The question side's images that can be shown ("image_paths", else "image_path"), in order: a
// "pack://" reference as it is, a stored path found where it is or, moved, inside `images_dir`.
QStringList question_images(const Json& fiche, const QString& images_dir);
QStringList answer_images(const Json& fiche, const QString& images_dir);
// The same against the student's image folder (IMAGES_DIR).
QStringList question_images(const Json& fiche);
QStringList answer_images(const Json& fiche);

struct DueText {
  QString text;
  QString state;  // "late", "today", "future" or "none"
};
DueText describe_due(const Json& due, QDate today = default_clock().today());

struct Kind {
  QString label;
  QString colour;
};
Kind fiche_kind(const Json& fiche);

QString fiche_title(const Json& fiche);
QString fiche_haystack(const Json& fiche);
// The text in lower case, exactly as QString::toLower gives it, but quicker on the characters of
// French texts: those up to U+00FF are lowered here, and only runs of others go through Qt.
QString lower_case(QString text);
// The fields fiche_haystack reads: a card whose values there are the same (an absent field counts
// as null) has the same searchable text.
inline constexpr const char* HAYSTACK_FIELDS[] = {card::key::TYPE, card::key::QUESTION, card::key::REPONSE,
                                                  card::key::ANSWER, card::key::CHOICES};

}  // namespace korvane::summaries
