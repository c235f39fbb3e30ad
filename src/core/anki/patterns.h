#pragma once

// The fixed values of the Anki text import: the separator names, the reader's field-size limit, the
// patterns of image tags, sounds, clozes, occlusion markers and mask file names, and the thresholds
// of answer composition. Patterns that meet user text match Unicode white space and word characters.

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>

namespace korvane::anki {

inline constexpr long long FIELD_SIZE_LIMIT = 1073741823;  // 2^30 - 1 characters
// Bounds no real export reaches: a collection of 50,000 rich notes exports to a few tens of
// megabytes.
inline constexpr long long MAX_EXPORT_BYTES = 100LL * 1024 * 1024;
inline constexpr long long MAX_EXPORT_ROWS = 500000;
inline constexpr int SHORT_FIELD_MAX = 60;
inline constexpr int MIN_LIST_ITEMS = 3;
inline constexpr int MAX_INDEX_DEPTH = 4;
inline constexpr long long MAX_INDEX_FILES = 300000;

const QRegularExpression& IMG_TAG_RE();
const QRegularExpression& IMG_SRC_RE();
const QRegularExpression& SOUND_RE();
const QRegularExpression& CLOZE_START_RE();
const QRegularExpression& IO_RE();
const QRegularExpression& ATLAS_RE();
const QRegularExpression& IOE_QA_RE();
const QRegularExpression& IOE_ANY_RE();
const QRegularExpression& IOE_QN_RE();
const QRegularExpression& IOE_SRC_RE();
const QRegularExpression& IOE_O_RE();
const QRegularExpression& IOE_ID_RE();
const QRegularExpression& TF_RE();

// The number of code points of a text (an emoji counts once).
qsizetype cp_len(QStringView s);
// The UTF-16 position of code point `cp` in `s` (clamped to the end).
qsizetype cp_to_utf16(QStringView s, qsizetype cp);

// A decimal number written whole: optional sign, digits with an optional point and fraction (".5"
// too), optional exponent; finite results only.
std::optional<double> read_decimal(QStringView s);

// `v` rounded to `decimals` places, an exact half going to the even neighbour.
double round_half_even(double v, int decimals);

}  // namespace korvane::anki
