#include "core/text/text_bound.h"

#include <type_traits>
#include <vector>

#include "core/storage/card_fields.h"
#include "core/storage/style_list.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"
#include "core/text/french.h"
#include "core/text/richtext.h"

namespace korvane::text {

namespace {

bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

const long long NOTE_LENGTH = utf8_length(CUT_NOTE);
// What a cut text keeps of its beginning, the note taking the rest of the bound.
const long long KEPT = MAX_TEXT_CHARS - NOTE_LENGTH;

// The byte at which the code point numbered `n` (from 0) begins; the size when there are fewer.
size_t byte_of(std::string_view utf8, long long n) {
  long long seen = 0;
  for (size_t i = 0; i < utf8.size(); ++i)
    if (!continuation(utf8[i]) && seen++ == n) return i;
  return utf8.size();
}

// A text cannot hold more code points than bytes: most texts are told within the bound at once.
bool beyond(std::string_view utf8) {
  return static_cast<long long>(utf8.size()) > MAX_TEXT_CHARS && utf8_length(utf8) > MAX_TEXT_CHARS;
}

std::string cut(std::string_view utf8) {
  std::string out(utf8.substr(0, byte_of(utf8, KEPT)));
  out += CUT_NOTE;
  return out;
}

// A styled text cut: its spans kept on the part that stays, none of them over the note.
void cut_styled(Json& styled) {
  Json& text = card::styled::TEXT.slot(styled);
  const std::string_view whole = text.get_ref<const std::string&>();
  const std::string kept_utf8(whole.substr(0, byte_of(whole, KEPT)));
  const std::u32string kept = to_u32(kept_utf8);
  if (const Json* stored = card::styled::STYLES.find(styled); stored && StyleList(stored).is_list()) {
    const std::vector<size_t> starts = richtext::line_starts(kept);
    Json spans = Json::array();
    for (const Json& span : expand_styles(*stored)) {
      if (!span.is_object()) continue;
      const size_t a = richtext::tk_to_offset(card::span::START.value(span), kept, starts);
      const size_t b = richtext::tk_to_offset(card::span::END.value(span), kept, starts);
      if (a >= b) continue;
      Json kept_span = span;
      card::span::START.write(kept_span, richtext::offset_to_tk(static_cast<long long>(a), kept, starts));
      card::span::END.write(kept_span, richtext::offset_to_tk(static_cast<long long>(b), kept, starts));
      spans.push_back(std::move(kept_span));
    }
    card::styled::STYLES.slot(styled) = std::move(spans);
  }
  text = kept_utf8 + std::string(CUT_NOTE);
}

// One text of a card in any of its stored forms: a text, a styled text, or any other value, read
// as its text form. A const value is only looked at.
template <class J>
bool bound_value(J& v) {
  constexpr bool cutting = !std::is_const_v<J>;
  if (v.is_string()) {
    if (!beyond(v.template get_ref<const std::string&>())) return false;
    if constexpr (cutting) v = cut(v.template get_ref<const std::string&>());
    return true;
  }
  if (!v.is_structured()) return false;
  if (const Json* t = card::styled::TEXT.find(v); t && t->is_string()) {
    if (!beyond(t->get_ref<const std::string&>())) return false;
    if constexpr (cutting) cut_styled(v);
    return true;
  }
  const std::string shown = text_of(v);
  if (!beyond(shown)) return false;
  if constexpr (cutting) v = cut(shown);
  return true;
}

template <class J>
long long bound_member(J& record, const char* key) {
  if (!record.is_object()) return 0;
  auto it = record.find(key);
  return it != record.end() && bound_value(*it) ? 1 : 0;
}

// Each item of a list member; with `inner`, the member of that name of each item.
template <class J>
long long bound_items(J& record, const char* key, const char* inner) {
  if (!record.is_object()) return 0;
  auto it = record.find(key);
  if (it == record.end() || !it->is_array()) return 0;
  long long n = 0;
  for (auto& item : *it) n += inner ? bound_member(item, inner) : (bound_value(item) ? 1 : 0);
  return n;
}

template <class J>
long long bound_texts(J& card) {
  if (!card.is_object()) return 0;
  long long n = 0;
  for (const char* key : {card::key::QUESTION, card::key::REPONSE, card::key::ANSWER, card::key::EXTRA})
    n += bound_member(card, key);
  n += bound_items(card, card::key::CHOICES, card::choice::key::TEXT);
  n += bound_items(card, card::key::TAGS, nullptr);
  if (auto trad = card.find(card::key::TRAD_FR); trad != card.end() && trad->is_object()) {
    for (const char* key : {card::trad::key::QUESTION, card::trad::key::REPONSE, card::trad::key::ANSWER,
                            card::trad::key::EXTRA})
      n += bound_member(*trad, key);
    n += bound_items(*trad, card::trad::key::CHOICES, nullptr);
  }
  return n;
}

}  // namespace

long long utf8_length(std::string_view utf8) {
  long long n = 0;
  for (char c : utf8) n += continuation(c) ? 0 : 1;
  return n;
}

bool bound_text(std::string& utf8) {
  if (!beyond(utf8)) return false;
  utf8 = cut(utf8);
  return true;
}

long long bound_card_texts(Json& card) {
  return bound_texts(card);
}

long long texts_beyond_bound(const Json& card) {
  return bound_texts(card);
}

QString cut_texts_line(long long count) {
  return QStringLiteral("✂️ ") + fr::count(count, u"texte coupé", u"textes coupés") +
         QStringLiteral(" (plus d'un million de caractères)");
}

}  // namespace korvane::text
