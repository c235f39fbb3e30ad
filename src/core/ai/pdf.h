#pragma once

// The two ends of a generation: the text of a course PDF, and the kept items made card records.

#include <string>
#include <vector>

#include "core/ai/errors.h"
#include "core/storage/fiche.h"

namespace korvane {

// Runs of spaces and tabs become one space; nothing else of the page's text changes.
std::string normalise_page_text(const std::string& page);
// The text of every page that has some, joined by line feeds. Throws a French Error for a file
// that cannot be read or is protected.
std::string extract_pdf_text(const std::string& pdf_path);
std::vector<FicheRef> cards_to_fiches(const std::vector<Json>& items);

CardBatch ask_gemini_cards(
    const std::string& pdf_path, const Json& api_key, const Json& count = 40, const std::string& kind = "qr",
    const std::function<void(long long, long long, const std::string&)>& progress = {});
std::vector<FicheRef> generate_flashcards_from_pdf(const std::string& pdf_path, const Json& api_key,
                                                   const Json& count = 40, const std::string& kind = "qr");

}  // namespace korvane
