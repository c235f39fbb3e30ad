#include "core/review/translation.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/review/content.h"
#include "core/storage/card_fields.h"
#include "core/storage/record.h"
#include "core/storage/values.h"
#include "core/text/cloze.h"
#include "core/text/codepoints.h"
#include "core/text/qcm.h"
#include "core/text/richtext.h"
#include "core/text/text_bound.h"

namespace korvane::traduction {
namespace {

bool blank(const QString& s) {
  return s.trimmed().isEmpty();
}

// The same test on UTF-8, read on the bytes while they are ASCII.
bool blank(std::string_view s) {
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80) return blank(text::qstr(s));
    if (b != ' ' && (b < 0x09 || b > 0x0D)) return false;
  }
  return true;
}

// Translations of pack cards made during this run; the pack's files are never written.
std::map<std::string, Json>& memory() {
  static std::map<std::string, Json> m;
  return m;
}

// Characters above U+007F that are written escaped in a literal.
bool printable(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Separator_Space:
      return false;
    default:
      return true;
  }
}

// A string written as a quoted literal with backslash escapes (the form the digest is made of).
void append_literal(std::string& out, std::string_view utf8) {
  const bool single = utf8.find('\'') != utf8.npos && utf8.find('"') == utf8.npos;
  const char quote = single ? '"' : '\'';
  out += quote;
  char buf[16];
  for (char32_t c : text::to_u32(utf8)) {
    if (c == '\\' || c == char32_t(quote)) {
      out += '\\';
      out += char(c);
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(buf, sizeof buf, "\\x%02x", unsigned(c));
      out += buf;
    } else if (c < 0x80) {
      out += char(c);
    } else if (printable(c)) {
      out += text::to_utf8(std::u32string_view(&c, 1));
    } else {
      if (c <= 0xFF)
        std::snprintf(buf, sizeof buf, "\\x%02x", unsigned(c));
      else if (c <= 0xFFFF)
        std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
      else
        std::snprintf(buf, sizeof buf, "\\U%08x", unsigned(c));
      out += buf;
    }
  }
  out += quote;
}

std::string_view utf8(const Json& v) {
  return v.is_string() ? std::string_view(v.get_ref<const std::string&>()) : std::string_view();
}

QString qs(const Json& v) {
  return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

// The word lists as one lookup: bit 1 for English, bit 2 for French ("valve" holds both).
const std::unordered_map<std::string_view, int>& word_sides() {
  static const std::unordered_map<std::string_view, int> m = [] {
    std::unordered_map<std::string_view, int> out;
    for (std::string_view w : EN_WORDS) out[w] |= 1;
    for (std::string_view w : FR_WORDS) out[w] |= 2;
    return out;
  }();
  return m;
}

// Longer words are in neither list.
constexpr size_t LONGEST_WORD = [] {
  size_t n = 0;
  for (std::string_view w : EN_WORDS) n = std::max(n, w.size());
  for (std::string_view w : FR_WORDS) n = std::max(n, w.size());
  return n;
}();

bool starts(std::string_view s, size_t at, std::string_view what) {
  return s.compare(at, what.size(), what) == 0;
}

// Every cloze hole replaced by its hidden word, on the UTF-8 bytes; the same matches as
// cloze::mark_re (the lazy word ends at the first "::" or "}}", whichever comes first, and the
// hint runs to that "}}"). Nothing when a "{{c" is followed by a non-ASCII character, which the
// expression's Unicode \d might read as a digit: the caller then takes the expression itself.
std::optional<std::string> replace_holes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  for (;;) {
    const size_t open = s.find("{{", pos);
    if (open == std::string_view::npos) break;
    size_t word = open + 2;
    if (word < s.size() && s[word] == 'c') {
      size_t k = word + 1;
      while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
      if (k < s.size() && static_cast<unsigned char>(s[k]) >= 0x80) return std::nullopt;
      if (k > word + 1 && starts(s, k, "::")) word = k + 2;
    }
    const size_t close = s.find("}}", word);
    if (close == std::string_view::npos) break;
    const size_t hint = s.find("::", word);
    out.append(s.substr(pos, open - pos));
    out.append(s.substr(word, std::min(hint, close) - word));
    pos = close + 2;
  }
  out.append(s.substr(pos));
  return out;
}

// Width in bytes of the word letter at `i`, 0 when it is none; `accent` tells whether it is one of
// "éèêàâùûçôîïœ" in either case. Word letters are ASCII letters, U+00C0 to U+00FF (two bytes after
// 0xC3), œ (0xC5 0x93) and the apostrophe.
size_t letter_at(std::string_view s, size_t i, bool& accent) {
  const auto b = static_cast<unsigned char>(s[i]);
  accent = false;
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '\'') return 1;
  if (i + 1 >= s.size()) return 0;
  const auto c = static_cast<unsigned char>(s[i + 1]);
  if (b == 0xC3 && c >= 0x80 && c <= 0xBF) {
    // The second bytes of é è ê à â ù û ç ô î ï; their capitals are 0x20 lower.
    static constexpr std::string_view ACCENTED = "\xA9\xA8\xAA\xA0\xA2\xB9\xBB\xA7\xB4\xAE\xAF";
    accent = ACCENTED.find(char(c | 0x20)) != std::string_view::npos;
    return 2;
  }
  if (b == 0xC5 && (c == 0x93 || c == 0x92)) {  // œ is a letter, Œ only an accent
    accent = true;
    return c == 0x93 ? 2 : 0;
  }
  return 0;
}

// The counts of the English test over a UTF-8 text. Words are lower-cased in place: ASCII, and
// U+00C0 to U+00DE but × map 0x20 up; every other word letter is already lower case.
EnglishCounts count_english(std::string_view s) {
  EnglishCounts n;
  const auto& sides = word_sides();
  char buf[LONGEST_WORD];
  for (size_t i = 0; i < s.size();) {
    bool accent = false;
    size_t w = letter_at(s, i, accent);
    if (w == 0) {
      n.accents += accent;
      ++i;
      continue;
    }
    // One word: lower-cased into `buf` while it fits.
    size_t len = 0;
    bool fits = true;
    for (; w != 0; w = i < s.size() ? letter_at(s, i, accent) : 0) {
      n.accents += accent;
      if (len + w > LONGEST_WORD) fits = false;
      if (fits) {
        char b0 = s[i];
        if (w == 1 && b0 >= 'A' && b0 <= 'Z') b0 = char(b0 + 0x20);
        buf[len] = b0;
        if (w == 2) {
          auto b1 = static_cast<unsigned char>(s[i + 1]);
          if (static_cast<unsigned char>(b0) == 0xC3 && b1 <= 0x9E && b1 != 0x97) b1 += 0x20;
          buf[len + 1] = char(b1);
        }
        len += w;
      }
      i += w;
    }
    ++n.words;
    if (!fits) continue;
    std::string_view word(buf, len);
    while (!word.empty() && word.front() == '\'') word.remove_prefix(1);
    while (!word.empty() && word.back() == '\'') word.remove_suffix(1);
    auto it = sides.find(word);
    if (it == sides.end()) continue;
    n.en += it->second & 1;
    n.fr += (it->second >> 1) & 1;
  }
  return n;
}

// The text a value shows as plain text (richtext::plain), viewed in place when it is a string,
// else written into `keep`.
std::string_view plain_view(const Json& v, std::string& keep) {
  const Json* t = &v;
  if (v.is_object()) {
    t = card::styled::TEXT.find(v);
    if (!t) return {};
  }
  if (t->is_string()) return t->get_ref<const std::string&>();
  if (t->is_null()) return {};
  keep = richtext::plain(v).toStdString();
  return keep;
}

// The question as shown (content::display_question), as plain text: viewed in place unless the
// older cloze prefix must go.
std::string_view question_view(const Fiche& fiche, std::string& keep) {
  const std::string_view q = plain_view(card::QUESTION.value(fiche), keep);
  if (!text::has_type(fiche, "cloze") || !q.starts_with("[Texte")) return q;
  keep = richtext::plain(content::display_question(fiche)).toStdString();
  return keep;
}

// all_text(source_items(fiche)) as UTF-8, with the card's texts viewed rather than copied where
// nothing changes them. Blank texts are kept: white space adds no word, accent or hole.
void english_text(const Fiche& fiche, std::string& out) {
  out.clear();
  if (text::has_type(fiche, "image_occlusion")) {
    out.append(text::text_of(card::QUESTION.value(fiche))).append("\n\n");
    out.append(text::text_of(card::ANSWER.value(fiche))).append("\n");
    out.append(text::text_of(card::EXTRA.value(fiche)));
    return;
  }
  std::string keep_q, keep_r;
  const std::string_view q = question_view(fiche, keep_q);
  const std::string_view r = plain_view(card::REPONSE.value(fiche), keep_r);
  out.append(q).append("\n").append(r).append("\n\n");
  if (!text::has_type(fiche, "qcm")) return;
  const Json& choices = card::CHOICES.value(fiche);
  if (!choices.is_array()) return;
  for (const Json& e : choices) {
    const Json* t = card::choice::TEXT.find(e);
    if (!t) continue;
    out.append("\n");
    if (t->is_string())
      out.append(t->get_ref<const std::string&>());
    else
      out.append(text::text_form(*t));
  }
}
// One numbered line of a legend: the number as written, then its text.
const QRegularExpression& num_re() {
  static const QRegularExpression re(QStringLiteral(R"(^\s*(?:•\s*)?(\d{1,3})\s*[.)]\s*(.*)$)"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

// Numbered lines of a legend: number as written -> text, in order of first appearance.
std::vector<std::pair<QString, QString>> numbered(const QString& text) {
  std::vector<std::pair<QString, QString>> out;
  for (const QString& line : text.split('\n')) {
    const auto m = num_re().match(line);
    if (!m.hasMatch()) continue;
    const QString n = m.captured(1), legend = m.captured(2).trimmed();
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == n; });
    if (it == out.end())
      out.emplace_back(n, legend);
    else
      it->second = legend;
  }
  return out;
}

}  // namespace

Json source_items(const Fiche& fiche) {
  Json items = Json::object();
  if (!fiche.is_object()) return items;
  if (fiche.value(card::TYPE.key, Json()) == "image_occlusion") {
    const QString q = content::text_of(fiche.value(card::QUESTION.key, Json())).trimmed();
    const std::pair<const char*, QString> pairs[] = {
        {card::trad::QUESTION.key, q},
        {card::trad::ANSWER.key, QString::fromStdString(text_of(fiche.value(card::ANSWER.key, Json())))},
        {card::trad::EXTRA.key, QString::fromStdString(text_of(fiche.value(card::EXTRA.key, Json())))}};
    for (const auto& [key, value] : pairs)
      if (!blank(value)) items[key] = value.toStdString();
    return items;
  }
  std::string keep_q, keep_r;
  const std::string_view q = question_view(fiche, keep_q);
  const std::string_view r = plain_view(card::REPONSE.value(fiche), keep_r);
  if (!blank(q)) card::trad::QUESTION.write(items, std::string(q));
  if (!blank(r)) card::trad::REPONSE.write(items, std::string(r));
  if (text::has_type(fiche, "qcm")) {
    Json c = Json::array();
    for (const auto& choice : qcm::choices(fiche)) c.push_back(choice.text.toStdString());
    if (!c.empty()) card::trad::CHOICES.write(items, c);
  }
  return items;
}

std::string digest_of(const Json& items) {
  std::vector<std::string> keys;
  for (auto it = items.begin(); it != items.end(); ++it) keys.push_back(it.key());
  std::sort(keys.begin(), keys.end());
  std::string text = "[";
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i) text += ", ";
    text += "(";
    append_literal(text, keys[i]);
    text += ", ";
    const Json& v = items[keys[i]];
    if (v.is_array()) {
      text += "[";
      for (size_t k = 0; k < v.size(); ++k) {
        if (k) text += ", ";
        append_literal(text, utf8(v[k]));
      }
      text += "]";
    } else {
      append_literal(text, utf8(v));
    }
    text += ")";
  }
  text += "]";
  return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha1)
      .toHex()
      .left(12)
      .toStdString();
}

std::string digest(const Fiche& fiche) {
  return digest_of(source_items(fiche));
}

std::string mem_key(const Fiche& fiche) {
  if (fiche.is_object()) {
    auto it = fiche.find(card::UID.key);
    if (it != fiche.end() && it->is_string() && !it->get<std::string>().empty())
      return it->get<std::string>();
  }
  // A control character no uid holds, then the record's address.
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x01@%p", static_cast<const void*>(&fiche));
  return buf;
}

bool is_pack(const Fiche& fiche) {
  if (!fiche.is_object()) return false;
  auto it = fiche.find(card::PACK.key);
  return it != fiche.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

std::optional<Json> cached(const Fiche& fiche) {
  if (!fiche.is_object()) return std::nullopt;
  std::vector<const Json*> candidates;
  auto own = fiche.find(FIELD);
  if (own != fiche.end()) candidates.push_back(&*own);
  if (is_pack(fiche)) {
    auto it = memory().find(mem_key(fiche));
    if (it != memory().end()) candidates.push_back(&it->second);
  }
  std::optional<std::string> h;
  for (const Json* c : candidates) {
    if (!c->is_object()) continue;
    if (!h) h = digest(fiche);
    if (card::trad::DIGEST.read(*c) == *h) return *c;
  }
  return std::nullopt;
}

bool store(Fiche& fiche, const Json& tr, std::optional<std::string> h) {
  // A reply's texts are held to a card's bound, as every text a card keeps.
  Json held = Json::object();
  held[FIELD] = tr.is_object() ? tr : Json::object();
  text::bound_card_texts(held);
  Json& t = held[FIELD];
  card::trad::DIGEST.write(t, h ? *h : digest(fiche));
  if (is_pack(fiche)) {
    memory()[mem_key(fiche)] = std::move(t);
    return false;
  }
  fiche[FIELD] = std::move(t);
  return true;
}

int shipped_count(const FicheList& fiches) {
  int n = 0;
  for (const auto& f : fiches)
    if (is_card(f) && f->contains(FIELD) && (*f)[FIELD].is_object()) ++n;
  return n;
}

QString all_text(const Json& items) {
  QStringList parts;
  for (const card::Field<Json>* text :
       {&card::trad::QUESTION, &card::trad::REPONSE, &card::trad::ANSWER, &card::trad::EXTRA})
    parts << qs(text->value(items));
  for (const Json& s : card::trad::CHOICES.read(items)) parts << qs(s);
  return parts.join('\n');
}

EnglishCounts english_counts(const Fiche& fiche) {
  // Runs over whole subtrees on the GUI thread: the card's texts stay UTF-8 bytes throughout.
  thread_local std::string text;
  english_text(fiche, text);
  if (text.find("{{") == std::string::npos) return count_english(text);
  std::optional<std::string> unholed = replace_holes(text);
  if (!unholed) {
    QString q = QString::fromStdString(text);
    unholed = q.replace(cloze::mark_re(), QStringLiteral("\\1")).toStdString();
  }
  return count_english(*unholed);
}

bool looks_english(const Fiche& fiche) {
  const EnglishCounts n = english_counts(fiche);
  if (n.words == 0) return false;
  if (n.words <= 6) return n.en >= 1 && n.fr == 0 && n.accents == 0;
  return n.en >= 2 && n.en > 2 * (n.fr + n.accents);
}

bool needs(const Fiche* fiche) {
  if (!fiche || !fiche->is_object()) return false;
  if (cached(*fiche)) return false;
  return looks_english(*fiche);
}

QString html_of(const QString& text, std::optional<bool> reveal) {
  const Json data(text.toStdString());
  if (reveal && text.contains(QLatin1String("{{"))) return cloze::to_html(data, *reveal);
  return richtext::to_html(data);
}

QString label_html(const QString& text, std::optional<bool> reveal) {
  return QStringLiteral("🇫🇷 ") + html_of(text, reveal);
}

QString short_html(const QString& text) {
  QString out = text;
  out.replace('&', QLatin1String("&amp;"))
      .replace('<', QLatin1String("&lt;"))
      .replace('>', QLatin1String("&gt;"))
      .replace('"', QLatin1String("&quot;"))
      .replace('\'', QLatin1String("&#x27;"));
  return out;
}

std::optional<QString> legend_pairs_html(const QString& orig, const QString& trad,
                                         const std::map<QString, QString>& c) {
  const auto a = numbered(orig), b = numbered(trad);
  if (a.empty() || a.size() != b.size()) return std::nullopt;
  auto find = [&](const QString& n) {
    return std::find_if(b.begin(), b.end(), [&](const auto& p) { return p.first == n; });
  };
  for (const auto& [n, _] : a)
    if (find(n) == b.end()) return std::nullopt;
  auto it = c.find(QStringLiteral("fg_muted"));
  const QString muted = it == c.end() ? QStringLiteral("#6B7280") : it->second;
  std::vector<std::pair<QString, QString>> rows = a;
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& x, const auto& y) { return x.first.toInt() < y.first.toInt(); });
  QStringList out;
  for (const auto& [n, line] : rows)
    out << "<b>" + n + ".</b> " + short_html(line) + "<span style='color:" + muted + "'> → " +
               short_html(find(n)->second) + "</span>";
  QString head;
  for (const QString& line : orig.split('\n'))
    if (!blank(line) && !num_re().match(line).hasMatch()) {
      head = line.trimmed();
      break;
    }
  return (head.isEmpty() ? QString() : short_html(head) + "<br>") + out.join("<br>");
}

std::optional<Json> translation_entry(const Json& record, const char* key) {
  if (!record.is_object() || !record.contains(key)) return std::nullopt;
  const Json& v = record[key];
  if (content::plain(v).isEmpty()) return std::nullopt;
  return v;
}

}  // namespace korvane::traduction
