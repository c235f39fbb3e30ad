#pragma once

// Text recognition of a picture file by the tesseract command, started with an argument list
// (never through a shell) and killed when it overruns its limit. The answer is one record:
// {"lang": "fra+eng", "lines": [{"words": [{"t", "x", "y", "w", "h"}, ...]}, ...]} with boxes in
// pixels of the file read, or an OcrError whose text is shown to the student as it stands.

#include <QString>
#include <nlohmann/json.hpp>

#include "core/error.h"

namespace korvane {

class OcrError : public Error {
 public:
  using Error::Error;
};

inline const QString OCR_NO_ANSWER_HEAD = QStringLiteral("La reconnaissance de texte n'a pas répondu (");
inline const QString OCR_UNAVAILABLE =
    QStringLiteral("La reconnaissance de texte n'est pas disponible sur ce PC (paquet tesseract-ocr).");
inline const QString OCR_NO_LANGUAGE =
    QStringLiteral("Aucune langue de reconnaissance de texte n'est installée (paquet tesseract-ocr-fra).");

struct OcrOptions {
  QString program = QStringLiteral("tesseract");  // a name looked up in PATH, or a path
  int limit_ms = 60000;                           // for each run of the program
};

// The options every recognition uses; tests point them at a script of their own.
OcrOptions& ocr_options();

// The languages to ask for, joined by "+": French and English when installed, else every
// installed language but "osd"; empty when none. Throws OcrError when the program fails.
QString ocr_languages(const OcrOptions& opt = ocr_options());

// The record of `png`, or {"error": "no-language"} when no language is installed (blocking).
nlohmann::ordered_json ocr_record(const QString& png, const OcrOptions& opt = ocr_options());

// Reads the words of `png` (blocking; worker thread). The record, or {"error": "no-language"}
// turned into the missing-language OcrError.
nlohmann::ordered_json ocr_read(const QString& png, const OcrOptions& opt = ocr_options());

// The words of tesseract's TSV output grouped into lines by (page, block, paragraph, line) in the
// order they come; rows without text or with a negative confidence are left out.
nlohmann::ordered_json ocr_lines_from_tsv(const QString& tsv);

}  // namespace korvane
