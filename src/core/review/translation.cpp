#include "core/review/translation.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/review/content.h"
#include "core/storage/record.h"
#include "core/text/cloze.h"
#include "core/text/qcm.h"
#include "core/text/richtext.h"

namespace korvane::traduction {
namespace {

bool blank(const QString& s) {
  return s.trimmed().isEmpty();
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
void append_literal(std::string& out, const QString& text) {
  const bool single = text.contains('\'') && !text.contains('"');
  const char quote = single ? '"' : '\'';
  out += quote;
  char buf[16];
  for (char32_t c : text.toUcs4()) {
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
      out += QString::fromUcs4(&c, 1).toStdString();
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

QString qs(const Json& v) {
  return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

const QSet<QString>& en_words() {
  static const QSet<QString> w = {
      "a",          "an",        "and",       "anterior", "are",       "arteries",  "artery",  "as",
      "associated", "at",        "be",        "been",     "between",   "blood",     "body",    "bone",
      "bones",      "border",    "brain",     "branch",   "branches",  "by",        "can",     "cause",
      "caused",     "causes",    "commonly",  "cord",     "diagnosis", "disease",   "do",      "does",
      "duct",       "following", "for",       "from",     "gland",     "had",       "has",     "have",
      "head",       "heart",     "how",       "in",       "inferior",  "into",      "is",      "it",
      "its",        "joint",     "kidney",    "lateral",  "left",      "ligament",  "liver",   "lung",
      "lungs",      "margin",    "may",       "medial",   "most",      "muscle",    "muscles", "neck",
      "nerve",      "nerves",    "no",        "not",      "of",        "on",        "or",      "pain",
      "patient",    "patients",  "posterior", "process",  "right",     "root",      "roots",   "should",
      "spinal",     "superior",  "surface",   "syndrome", "tendon",    "than",      "that",    "the",
      "then",       "these",     "this",      "those",    "to",        "treatment", "trunk",   "usually",
      "valve",      "vein",      "veins",     "wall",     "was",       "were",      "what",    "when",
      "where",      "which",     "who",       "whom",     "whose",     "why",       "will",    "with",
      "would"};
  return w;
}

const QSet<QString>& fr_words() {
  static const QSet<QString> w = {
      "articulation", "artère",  "artères", "au",     "aux",     "avec",   "avoir",  "bord", "cerveau",
      "ces",          "cette",   "chez",    "coeur",  "conduit", "corps",  "cou",    "cœur", "d",
      "dans",         "de",      "des",     "dont",   "douleur", "droit",  "droite", "du",   "elle",
      "elles",        "entre",   "est",     "et",     "face",    "fait",   "faut",   "foie", "gauche",
      "glande",       "il",      "ils",     "l",      "la",      "le",     "les",    "leur", "leurs",
      "lors",         "maladie", "moins",   "ne",     "nerf",    "nerfs",  "os",     "ou",   "où",
      "par",          "paroi",   "pas",     "plus",   "poumon",  "pour",   "qu",     "que",  "quel",
      "quelle",       "quelles", "quels",   "qui",    "quoi",    "racine", "rein",   "sa",   "sang",
      "se",           "ses",     "son",     "sont",   "sous",    "sur",    "tronc",  "tête", "un",
      "une",          "valve",   "veine",   "veines", "été",     "être"};
  return w;
}

// A letter of a word: ASCII letters, U+00C0..U+00FF, œ and the straight apostrophe.
bool word_char(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0xC0 && u <= 0xFF) || u == 0x153 ||
         u == '\'';
}

bool accent(QChar c) {
  static const QString ACCENTS = QStringLiteral("éèêàâùûçôîïœ");
  return ACCENTS.contains(c.toLower());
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
  if (fiche.value("type", Json()) == "image_occlusion") {
    const QString q = content::text_of(fiche.value("question", Json())).trimmed();
    const std::pair<const char*, QString> pairs[] = {
        {"q", q},
        {"a", QString::fromStdString(text_of(fiche.value("answer", Json())))},
        {"x", QString::fromStdString(text_of(fiche.value("extra", Json())))}};
    for (const auto& [key, value] : pairs)
      if (!blank(value)) items[key] = value.toStdString();
    return items;
  }
  const QString q = richtext::plain(content::display_question(fiche));
  const QString r = richtext::plain(fiche.value("reponse", Json()));
  if (!blank(q)) items["q"] = q.toStdString();
  if (!blank(r)) items["r"] = r.toStdString();
  if (fiche.value("type", Json()) == "qcm") {
    Json c = Json::array();
    for (const auto& choice : qcm::choices(fiche)) c.push_back(choice.text.toStdString());
    if (!c.empty()) items["c"] = c;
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
    append_literal(text, QString::fromStdString(keys[i]));
    text += ", ";
    const Json& v = items[keys[i]];
    if (v.is_array()) {
      text += "[";
      for (size_t k = 0; k < v.size(); ++k) {
        if (k) text += ", ";
        append_literal(text, qs(v[k]));
      }
      text += "]";
    } else {
      append_literal(text, qs(v));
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
    auto it = fiche.find("uid");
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
  auto it = fiche.find("_pack");
  if (it == fiche.end() || it->is_null()) return false;
  if (it->is_string()) return !it->get<std::string>().empty();
  if (it->is_boolean()) return it->get<bool>();
  return !it->empty();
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
    auto it = c->find("h");
    if (it != c->end() && it->is_string() && it->get<std::string>() == *h) return *c;
  }
  return std::nullopt;
}

bool store(Fiche& fiche, const Json& tr, std::optional<std::string> h) {
  Json t = tr.is_object() ? tr : Json::object();
  t["h"] = h ? *h : digest(fiche);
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
  for (const char* key : {"q", "r", "a", "x"}) parts << qs(items.value(key, Json()));
  const Json c = items.value("c", Json::array());
  if (c.is_array())
    for (const auto& s : c) parts << qs(s);
  return parts.join('\n');
}

bool looks_english(const Fiche& fiche) {
  QString text = all_text(source_items(fiche));
  if (text.contains(QLatin1String("{{"))) text.replace(cloze::mark_re(), QStringLiteral("\\1"));
  int words = 0, en = 0, fr = 0, accents = 0;
  const qsizetype n = text.size();
  for (QChar ch : text)
    if (accent(ch)) ++accents;
  for (qsizetype i = 0; i < n;) {
    if (!word_char(text[i])) {
      ++i;
      continue;
    }
    qsizetype j = i;
    while (j < n && word_char(text[j])) ++j;
    QString w = text.mid(i, j - i).toLower();
    qsizetype a = 0, b = w.size();
    while (a < b && w[a] == '\'') ++a;
    while (b > a && w[b - 1] == '\'') --b;
    w = w.mid(a, b - a);
    ++words;
    if (en_words().contains(w)) ++en;
    if (fr_words().contains(w)) ++fr;
    i = j;
  }
  if (words == 0) return false;
  if (words <= 6) return en >= 1 && fr == 0 && accents == 0;
  return en >= 2 && en > 2 * (fr + accents);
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
