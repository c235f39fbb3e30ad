#include "core/anki/html.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/anki/entities.h"
#include "core/anki/patterns.h"
#include "core/storage/card_fields.h"

namespace korvane::anki {

// ---------------------------------------------------------------- character references

namespace {

const char* find_named(const QByteArray& name) {
  const NamedReference* begin = NAMED_REFERENCES;
  const NamedReference* end = NAMED_REFERENCES + NAMED_REFERENCE_COUNT;
  auto it = std::lower_bound(begin, end, name, [](const NamedReference& r, const QByteArray& n) {
    return std::strcmp(r.name, n.constData()) < 0;
  });
  if (it != end && name == it->name) return it->value;
  return nullptr;
}

QString numeric_reference(char32_t num, bool overflow) {
  if (overflow || num > 0x10FFFF || (num >= 0xD800 && num <= 0xDFFF)) return QString(QChar(0xFFFD));
  for (size_t i = 0; i < REMAPPED_REFERENCE_COUNT; ++i)
    if (REMAPPED_REFERENCES[i].from == num) return QString::fromUcs4(&REMAPPED_REFERENCES[i].to, 1);
  if (std::binary_search(DROPPED_REFERENCES, DROPPED_REFERENCES + DROPPED_REFERENCE_COUNT, num)) return {};
  return QString::fromUcs4(&num, 1);
}

bool name_char(QChar c) {
  return c != '\t' && c != '\n' && c != '\f' && c != ' ' && c != '<' && c != '&' && c != '#' && c != ';';
}

}  // namespace

QString decode_references(const QString& s) {
  if (!s.contains('&')) return s;
  QString out;
  out.reserve(s.size());
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n) {
    QChar c = s[i];
    if (c != '&') {
      out += c;
      ++i;
      continue;
    }
    qsizetype j = i + 1;
    if (j < n && s[j] == '#') {
      bool hex = j + 1 < n && (s[j + 1] == 'x' || s[j + 1] == 'X');
      qsizetype k = j + (hex ? 2 : 1), start = k;
      char32_t num = 0;
      bool overflow = false;
      while (k < n) {
        int d = -1;
        char16_t u = s[k].unicode();
        if (u >= '0' && u <= '9')
          d = u - '0';
        else if (hex && u >= 'a' && u <= 'f')
          d = u - 'a' + 10;
        else if (hex && u >= 'A' && u <= 'F')
          d = u - 'A' + 10;
        if (d < 0) break;
        if (!overflow) {
          unsigned long long v = static_cast<unsigned long long>(num) * (hex ? 16 : 10) + d;
          if (v > 0x10FFFF)
            overflow = true;
          else
            num = static_cast<char32_t>(v);
        }
        ++k;
      }
      if (k == start) {  // "&#" without digits stays as written
        out += c;
        ++i;
        continue;
      }
      if (k < n && s[k] == ';') ++k;
      out += numeric_reference(num, overflow);
      i = k;
      continue;
    }
    qsizetype k = j;
    while (k < n && k - j < 32 && name_char(s[k])) ++k;
    if (k == j) {
      out += c;
      ++i;
      continue;
    }
    bool semi = k < n && s[k] == ';';
    QByteArray name = s.mid(j, k - j).toUtf8();
    if (semi) {
      QByteArray with = name + ';';
      if (const char* v = find_named(with)) {
        out += QString::fromUtf8(v);
        i = k + 1;
        continue;
      }
    }
    if (const char* v = find_named(name)) {
      out += QString::fromUtf8(v);
      i = k;
      continue;
    }
    // The longest known prefix (a legacy name written without ";") wins; the rest stays text.
    bool found = false;
    for (qsizetype len = name.size() - 1; len >= 2; --len) {
      if (const char* v = find_named(name.left(len))) {
        out += QString::fromUtf8(v);
        i = j + len;
        found = true;
        break;
      }
    }
    if (!found) {
      out += c;
      ++i;
    }
  }
  return out;
}

// ---------------------------------------------------------------- HTML to text

namespace {

bool ascii_word(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool ascii_space(QChar c) {
  const char16_t u = c.unicode();
  return u == ' ' || (u >= '\t' && u <= '\r');
}

// Calls found(start, end) for each script or style element of `s`, left to right: an opening tag
// "<script ...>" or "<style ...>" (the name whole, any case) and its content up to the first
// closing tag of the same name, or to the end when none closes it. One pass: a field of a
// hundred thousand unclosed tags costs no more than its length.
template <class F>
void for_each_code(QStringView s, F found) {
  const qsizetype n = s.size();
  qsizetype gt = -2;  // the first '>' at or after the current opening's name; -1: none is left
  qsizetype i = 0;
  while ((i = s.indexOf(u'<', i)) >= 0) {
    const QStringView rest = s.mid(i + 1);
    qsizetype name_len = 0;
    if (rest.startsWith(u"script", Qt::CaseInsensitive))
      name_len = 6;
    else if (rest.startsWith(u"style", Qt::CaseInsensitive))
      name_len = 5;
    const qsizetype after = i + 1 + name_len;
    if (name_len == 0 || (after < n && ascii_word(s[after]))) {
      ++i;
      continue;
    }
    if (gt == -1) return;  // no opening tag can end any more
    if (gt < after) gt = s.indexOf(u'>', after);
    if (gt < 0) return;
    const QStringView name = s.mid(i + 1, name_len);
    qsizetype end = n;
    for (qsizetype j = gt + 1; (j = s.indexOf(u"</", j)) >= 0;) {
      j += 2;
      if (!s.mid(j).startsWith(name, Qt::CaseInsensitive)) continue;
      j += name_len;
      while (j < n && ascii_space(s[j])) ++j;
      if (j < n && s[j] == '>') {
        end = j + 1;
        break;
      }
    }
    found(i, end);
    i = end;
  }
}

}  // namespace

QString drop_code(const QString& raw) {
  QString out;
  qsizetype kept = 0;
  for_each_code(raw, [&](qsizetype start, qsizetype end) {
    out += QStringView(raw).mid(kept, start - kept);
    kept = end;
  });
  if (kept == 0) return raw;
  out += QStringView(raw).mid(kept);
  return out;
}

bool has_code(const QString& raw) {
  bool any = false;
  for_each_code(raw, [&](qsizetype, qsizetype) { any = true; });
  return any;
}

namespace {

// The raised small letters, a to z: every one but q has its own.
constexpr char16_t RAISED_LETTERS[] = u"ᵃᵇᶜᵈᵉᶠᵍʰⁱʲᵏˡᵐⁿᵒᵖ\0ʳˢᵗᵘᵛʷˣʸᶻ";
// The lowered small letters, a to z: seventeen exist.
constexpr char16_t LOWERED_LETTERS[] = u"ₐ\0\0\0ₑ\0\0ₕᵢⱼₖₗₘₙₒₚ\0ᵣₛₜᵤᵥ\0ₓ\0\0";
static_assert(std::size(RAISED_LETTERS) == 27 && std::size(LOWERED_LETTERS) == 27);

// The raised or lowered form of a digit, a small letter or a sign, or 0 when Unicode has none.
char16_t shifted_char(QChar c, bool up) {
  const char16_t u = c.unicode();
  if (u >= 'a' && u <= 'z') return (up ? RAISED_LETTERS : LOWERED_LETTERS)[u - 'a'];
  if (u >= '0' && u <= '9') {
    if (!up) return char16_t(0x2080 + (u - '0'));
    if (u == '1') return 0x00B9;
    if (u == '2' || u == '3') return char16_t(0x00B2 + (u - '2'));
    return char16_t(0x2070 + (u - '0'));
  }
  const char16_t base = up ? 0x2070 : 0x2080;
  switch (u) {
    case '+':
      return char16_t(base + 0xA);
    case '-':
    case 0x2212:  // the minus sign
      return char16_t(base + 0xB);
    case '=':
      return char16_t(base + 0xC);
    case '(':
      return char16_t(base + 0xD);
    case ')':
      return char16_t(base + 0xE);
    default:
      return 0;
  }
}

// The blocks that stand on lines of their own, before and after: both their tags end a line.
bool ends_line(const QString& name) {
  static const QStringList names = {
      QStringLiteral("hr"),  QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
      QStringLiteral("h4"),  QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("blockquote"),
      QStringLiteral("pre"), QStringLiteral("dt"), QStringLiteral("dd"), QStringLiteral("section")};
  return names.contains(name);
}

}  // namespace

PlainText html_to_text(const QString& html) {
  const QString raw = drop_code(html);
  static const QRegularExpression name_re(QStringLiteral(R"(</?\s*([a-zA-Z0-9]+))"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  QString out;
  long long len = 0;
  QChar last = '\n';
  Spans spans;
  std::vector<long long> bold_stack;
  struct Shift {
    bool up;
    qsizetype at;    // in `out`
    long long from;  // in code points
  };
  std::vector<Shift> shifts;  // the <sup> and <sub> elements open

  auto put = [&](const QString& s) {
    if (s.isEmpty()) return;
    out += s;
    len += cp_len(s);
    last = s.back();
  };
  // A superscript or subscript made of digits, small letters and signs is written with their
  // raised or lowered characters (10⁻³, H₂O, 1ʳᵉ, Vₘₐₓ). A run that holds any character Unicode
  // cannot raise or lower is marked whole, in its own characters, so that x^(qn) never reads as
  // xqn nor half raised.
  auto end_shift = [&](const Shift& sh) {
    if (sh.at >= out.size()) return;
    QString piece = out.mid(sh.at);
    bool all = true;
    for (QChar& c : piece) {
      const char16_t to = shifted_char(c, sh.up);
      if (!to) {
        all = false;
        break;
      }
      c = QChar(to);
    }
    if (all) {
      out.replace(sh.at, piece.size(), piece);
      last = out.back();
      return;
    }
    const bool wrap = cp_len(QStringView(out).mid(sh.at)) > 1;
    const QString prefix = QString(QChar(sh.up ? '^' : '_')) + (wrap ? QStringLiteral("(") : QString());
    const long long shift = cp_len(prefix);
    out.insert(sh.at, prefix);
    for (Span& sp : spans) {
      if (sp.start >= sh.from) sp.start += shift;
      if (sp.end > sh.from) sp.end += shift;
    }
    for (long long& b : bold_stack)
      if (b >= sh.from) b += shift;
    len += shift;
    if (wrap) put(QStringLiteral(")"));
  };
  auto handle_tag = [&](QStringView tok) {
    auto m = name_re.match(tok.toString(), 0, QRegularExpression::NormalMatch,
                           QRegularExpression::AnchorAtOffsetMatchOption);
    QString name = m.hasMatch() ? m.captured(1).toLower() : QString();
    bool closing = tok.startsWith(QLatin1String("</"));
    if (name == QLatin1String("br")) {
      put(QStringLiteral("\n"));
    } else if (ends_line(name)) {
      // A heading, a rule, a quotation, a definition: what follows it starts a line of its own too.
      if (last != '\n') put(QStringLiteral("\n"));
    } else if (!closing && (name == QLatin1String("div") || name == QLatin1String("p") ||
                            name == QLatin1String("tr") || name == QLatin1String("ul") ||
                            name == QLatin1String("ol") || name == QLatin1String("table"))) {
      if (last != '\n') put(QStringLiteral("\n"));
    } else if (!closing && (name == QLatin1String("td") || name == QLatin1String("th"))) {
      // Cells of one row stay apart by a space; each row starts its own line (rule above).
      if (last != '\n' && !last.isSpace()) put(QStringLiteral(" "));
    } else if (!closing && name == QLatin1String("li")) {
      if (last != '\n') put(QStringLiteral("\n"));
      put(QStringLiteral("• "));
    } else if (name == QLatin1String("sup") || name == QLatin1String("sub")) {
      const bool up = name == QLatin1String("sup");
      if (!closing) {
        shifts.push_back({up, out.size(), len});
      } else if (!shifts.empty() && shifts.back().up == up) {
        end_shift(shifts.back());
        shifts.pop_back();
      }
    } else if (name == QLatin1String("b") || name == QLatin1String("strong")) {
      if (!closing) {
        bold_stack.push_back(len);
      } else if (!bold_stack.empty()) {
        long long start = bold_stack.back();
        bold_stack.pop_back();
        if (len > start) spans.push_back({start, len, "bold"});
      }
    }
  };
  auto handle_text = [&](QStringView piece) {
    if (piece.isEmpty()) return;
    QString t = decode_references(piece.toString());
    t.replace(QChar(0x00A0), QChar(' '));
    put(t);
  };

  // Tags are cut as "<" up to the next ">": once a "<" has no ">" after it, the rest is text.
  qsizetype pos = 0;
  for (qsizetype lt, gt; (lt = raw.indexOf('<', pos)) >= 0 && (gt = raw.indexOf('>', lt + 1)) >= 0;) {
    handle_text(QStringView(raw).mid(pos, lt - pos));
    handle_tag(QStringView(raw).mid(lt, gt - lt + 1));
    pos = gt + 1;
  }
  handle_text(QStringView(raw).mid(pos));

  std::u32string u = out.toStdU32String();
  size_t a = 0, b = u.size();
  while (a < b && QChar::isSpace(u[a])) ++a;
  while (b > a && QChar::isSpace(u[b - 1])) --b;
  long long lead = static_cast<long long>(a), tlen = static_cast<long long>(b - a);
  PlainText result;
  result.text = QString::fromUcs4(u.data() + a, static_cast<qsizetype>(b - a));
  for (const Span& s : spans) {
    long long st = std::max(0LL, s.start - lead), en = std::min(tlen, s.end - lead);
    if (en > st) result.spans.push_back({st, en, s.tag});
  }
  return result;
}

QString clean_html(const QString& raw) {
  if (raw.isEmpty()) return {};
  return html_to_text(raw).text;
}

// ---------------------------------------------------------------- styles

Json offsets_to_styles(const QString& text, const Spans& spans) {
  std::vector<long long> starts{0};
  long long cp = 0;
  for (QChar c : text) {
    if (c.isLowSurrogate()) continue;
    ++cp;
    if (c == '\n') starts.push_back(cp);
  }
  auto pos = [&](long long off) {
    auto it = std::upper_bound(starts.begin(), starts.end(), off);
    long long line = it - starts.begin();
    long long col = off - starts[static_cast<size_t>(std::max(0LL, line - 1))];
    return std::to_string(line) + "." + std::to_string(col);
  };
  Json styles = Json::array();
  for (const Span& s : spans) styles.push_back(card::span_record(s.tag, pos(s.start), pos(s.end)));
  return styles;
}

void DocBuilder::raw(const QString& s) {
  parts.push_back(s);
  length += cp_len(s);
}

void DocBuilder::add(const QString& text, const Spans& add_spans, const QString& sep) {
  if (text.isEmpty()) return;
  if (!parts.isEmpty()) raw(sep);
  long long base = length;
  raw(text);
  for (const Span& s : add_spans) spans.push_back({base + s.start, base + s.end, s.tag});
}

void DocBuilder::add_builder(const DocBuilder& other, const QString& sep) {
  add(other.parts.join(QString()), other.spans, sep);
}

Json DocBuilder::build() const {
  QString text = parts.join(QString());
  return card::styled_record(text.toStdString(), offsets_to_styles(text, spans));
}

// ---------------------------------------------------------------- pictures

QStringList extract_images(const QString& raw_html) {
  QStringList names;
  auto it = IMG_TAG_RE().globalMatch(raw_html);
  while (it.hasNext()) {
    QString tag = it.next().captured(0);
    auto m = IMG_SRC_RE().match(tag);
    if (!m.hasMatch()) continue;
    QString value;
    for (int g = 1; g <= 3; ++g)
      if (m.capturedStart(g) >= 0) {
        value = m.captured(g);
        break;
      }
    QString name = QUrl::fromPercentEncoding(decode_references(value).toUtf8());
    const QString strip_chars = QStringLiteral(" \"'\t\r\n");
    qsizetype a = 0, b = name.size();
    while (a < b && strip_chars.contains(name[a])) ++a;
    while (b > a && strip_chars.contains(name[b - 1])) --b;
    name = name.mid(a, b - a);
    if (!name.isEmpty() && !names.contains(name)) names.push_back(name);
  }
  return names;
}

std::optional<QString> extract_image_from_html(const QString& raw_html) {
  QStringList names = extract_images(raw_html);
  if (names.isEmpty()) return std::nullopt;
  QString p = names.front();
  p.replace('\\', '/');
  // A drive ("C:") or a share ("//server/share") comes before the path proper.
  if (p.size() >= 2 && p[1] == ':')
    p = p.mid(2);
  else if (p.startsWith(QLatin1String("//"))) {
    qsizetype server_end = p.indexOf('/', 2);
    if (server_end > 2) {
      qsizetype share_end = p.indexOf('/', server_end + 1);
      p = share_end < 0 ? QString() : p.mid(share_end);
    }
  }
  return p.mid(p.lastIndexOf('/') + 1);
}

}  // namespace korvane::anki
