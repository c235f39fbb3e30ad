#include "core/anki/html.h"

#include <QByteArray>
#include <QUrl>
#include <algorithm>
#include <cstring>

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

QString drop_code(const QString& raw) {
  if (!raw.contains(QLatin1String("<script"), Qt::CaseInsensitive) &&
      !raw.contains(QLatin1String("<style"), Qt::CaseInsensitive))
    return raw;
  return without_code(raw);
}

PlainText html_to_text(const QString& html) {
  const QString raw = drop_code(html);
  static const QRegularExpression name_re(QStringLiteral(R"(</?\s*([a-zA-Z0-9]+))"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  QString out;
  long long len = 0;
  QChar last = '\n';
  Spans spans;
  std::vector<long long> bold_stack;

  auto put = [&](const QString& s) {
    if (s.isEmpty()) return;
    out += s;
    len += cp_len(s);
    last = s.back();
  };
  auto handle_tag = [&](QStringView tok) {
    auto m = name_re.match(tok.toString(), 0, QRegularExpression::NormalMatch,
                           QRegularExpression::AnchorAtOffsetMatchOption);
    QString name = m.hasMatch() ? m.captured(1).toLower() : QString();
    bool closing = tok.startsWith(QLatin1String("</"));
    if (name == QLatin1String("br")) {
      put(QStringLiteral("\n"));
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

  qsizetype pos = 0;
  auto it = TOKEN_RE().globalMatch(raw);
  while (it.hasNext()) {
    auto m = it.next();
    handle_text(QStringView(raw).mid(pos, m.capturedStart(0) - pos));
    handle_tag(m.capturedView(0));
    pos = m.capturedEnd(0);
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
