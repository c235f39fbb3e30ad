/*
 * Takes a course PDF to card records. Text is read page by page with poppler and its blanks are
 * squeezed, then the whole is handed to ask_ai_cards, and the resulting items are turned into
 * records. Each stage reports an unusable file by throwing, before any request is made.
 */
#include "core/ai/pdf.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <memory>

#include "core/ai/cards.h"
#include "core/ai/generate.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"

namespace korvane {

using namespace korvane::text;  // the lenient field readers

// Works byte by byte, which UTF-8 allows since a space or tab byte cannot occur inside a longer
// character. A line feed ends a run, so blanks on both sides of it each leave one space.
std::string normalise_page_text(const std::string& page) {
  std::string out;
  out.reserve(page.size());
  bool in_run = false;
  for (char c : page) {
    const bool blank = c == ' ' || c == '\t';
    if (!blank || !in_run) out += blank ? ' ' : c;
    in_run = blank;
  }
  return out;
}

std::string extract_pdf_text(const std::string& pdf_path) {
  // poppler hands over ownership of the document, and of each page below, as a raw pointer that is
  // null on failure.
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(pdf_path));
  if (!doc) throw Error("Impossible de lire ce fichier PDF (fichier absent, abîmé ou illisible).");
  if (doc->is_locked())
    throw Error("Ce fichier PDF est protégé par un mot de passe\u00a0: impossible d'en lire le texte.");
  std::string out;
  bool first = true;
  for (int i = 0, n = doc->pages(); i < n; ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) throw Error("Impossible de lire la page " + std::to_string(i + 1) + " de ce fichier PDF.");
    // The byte array has no terminating zero, so the string is built from its two ends.
    const poppler::byte_array bytes = page->text().to_utf8();
    const std::string text(bytes.begin(), bytes.end());
    // Skipped before the separator is written, so a page without text, such as a scanned image,
    // leaves no empty line.
    if (text.empty()) continue;
    if (!first) out += '\n';
    first = false;
    out += normalise_page_text(text);
  }
  return out;
}

std::vector<FicheRef> cards_to_fiches(const std::vector<Json>& items) {
  std::vector<FicheRef> out;
  // An item that yields no record is dropped, so the result can be shorter than the input.
  for (const auto& item : items)
    if (FicheRef f = ProposedCard::read(item).fiche()) out.push_back(std::move(f));
  return out;
}

CardBatch ask_gemini_cards(const std::string& pdf_path, const Json& api_key, const Json& count,
                           const std::string& kind,
                           const std::function<void(long long, long long, const std::string&)>& progress) {
  const std::string text = extract_pdf_text(pdf_path);
  // A PDF made of images gives an empty or blank text and stops here, before a request is spent on
  // it.
  if (text::is_blank(text::to_u32(text)))
    throw ValueError("Impossible d'extraire du texte de ce fichier PDF.");
  CardRunHooks hooks;
  hooks.progress = progress;
  return ask_ai_cards(text, api_key, count, kind, nullptr, hooks);
}

std::vector<FicheRef> generate_flashcards_from_pdf(const std::string& pdf_path, const Json& api_key,
                                                   const Json& count, const std::string& kind) {
  const CardBatch batch = ask_gemini_cards(pdf_path, api_key, count, kind);
  return cards_to_fiches(std::vector<Json>(batch.begin(), batch.end()));
}

}  // namespace korvane
