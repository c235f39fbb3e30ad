/*
 * Prepares requests to copy into a web chatbot and reads the cards out of its answer.
 * paste_prompts cuts the course into overlapping parts and starts again with one more part while a
 * link would be too long. parse_pasted looks first for the fenced JSON blocks those requests ask
 * for, then falls back to looser readings. Neither keeps state between calls.
 */
#include "core/ai/paste.h"

#include <QRegularExpression>
#include <algorithm>
#include <set>

#include "core/ai/cards.h"
#include "core/ai/complete.h"
#include "core/ai/errors.h"
#include "core/ai/settings.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"

namespace korvane {

using namespace korvane::text;  // the lenient field readers

namespace {

// Counts what percent_encode would produce without building it: "é" is two UTF-8 bytes, hence 6.
// The unsigned char matters, as std::isalnum does not accept negative values.
size_t encoded_length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ? 1 : 3;
  return n;
}

}  // namespace

std::vector<std::pair<std::string, long long>> paste_prompts(const std::string& text_content,
                                                             const Json& count_value, const std::string& kind,
                                                             std::optional<long long> max_url) {
  const std::u32string text(text::strip(text::to_u32(text_content)));
  if (text.empty()) throw ValueError("Impossible d'extraire du texte de ce fichier PDF.");
  const long long count = std::clamp(whole_from_any(count_value).value_or(40), 5LL, 100LL);
  const auto length = static_cast<long long>(text.size());
  // Division rounded up: 45000 characters make 3 parts.
  long long n = std::max(1LL, (length + PASTE_PART_CHARS - 1) / PASTE_PART_CHARS);
  const bool limited = max_url && *max_url > 0;
  for (;;) {
    // No more parts than cards, so that k below is at least 1.
    n = std::min(n, count);
    const double step = double(length) / double(n);
    std::vector<std::pair<std::string, long long>> out;
    bool fits = true;
    for (long long i = 0; i < n; ++i) {
      // Each part reaches 400 characters into its neighbours, so a sentence on a cut is whole in
      // one of them. For 45000 characters in 3 parts, the second runs from 14600 to 30400.
      const auto a = static_cast<long long>(std::max(0.0, double(i) * step - 400));
      const auto b = std::min(length, static_cast<long long>(double(i + 1) * step + 400));
      // The first parts take the remainder: 40 cards over 3 parts give 14, 13 and 13.
      const long long k = count / n + (i < count % n ? 1 : 0);
      std::string request;
      if (n > 1)
        request = "(Partie " + std::to_string(i + 1) + " / " + std::to_string(n) +
                  " de mon cours : réponds seulement pour cette partie.)\n\n";
      request += _cards_prompt(text::to_utf8(text.substr(size_t(a), size_t(std::max(0LL, b - a)))), k, kind);
      request +=
          "\n\nMets tout ce JSON dans UN SEUL bloc de code (```json … ```), pour que je puisse le copier "
          "facilement.";
      // The loop goes on after a misfit because this list may still be the one returned.
      if (limited && static_cast<long long>(encoded_length(request)) + 40 > *max_url) fits = false;
      out.emplace_back(std::move(request), k);
    }
    // At one card per part no further cut is possible, so the list is returned as it stands; this
    // also bounds the loop.
    if (!limited || n >= count || fits) return out;
    ++n;
  }
}

std::vector<Json> parse_pasted(const std::string& pasted) {
  const std::string text = text::to_utf8(text::strip(text::to_u32(pasted)));
  if (text.empty()) return {};
  std::vector<std::string> blocks;
  // The lazy group ends at the nearest closing fence, which keeps two blocks apart, and the dot
  // option lets a block span lines.
  static const QRegularExpression fence(
      QStringLiteral("```(?:json|JSON)?\\s*(.*?)```"),
      QRegularExpression::DotMatchesEverythingOption | QRegularExpression::UseUnicodePropertiesOption);
  auto it = fence.globalMatch(text::qstr(text));
  while (it.hasNext()) blocks.push_back(it.next().captured(1).toStdString());
  if (blocks.empty()) {
    // A fence opened but not closed, as in an answer cut short: everything after it is taken, less
    // its language tag.
    if (auto at = text.find("```"); at != std::string::npos) {
      std::string rest = text.substr(at + 3);
      if (rest.rfind("json", 0) == 0 || rest.rfind("JSON", 0) == 0) rest = rest.substr(4);
      blocks.push_back(rest);
    } else {
      blocks.push_back(text);
    }
  }
  std::vector<Json> out;
  std::set<std::string> keys;
  for (const auto& block : blocks) {
    std::vector<Json> items;
    try {
      items = _parse_items(_extract_json_block(block));
    } catch (const ValueError&) {
    }
    // Reached both after a ValueError and after a parse that gave nothing; whatever objects can be
    // recovered one by one are kept.
    if (items.empty()) items = items_of(_salvage_objects(block));
    for (auto& item : items) {
      // The key set spans all blocks: the first card with a given key stays, in the order pasted.
      if (keys.insert(question_key(item)).second) out.push_back(std::move(item));
    }
  }
  return out;
}

}  // namespace korvane
