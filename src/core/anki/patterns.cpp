#include "core/anki/patterns.h"

#include <charconv>
#include <cmath>
#include <string>

namespace korvane::anki {

namespace {

using RE = QRegularExpression;
constexpr auto CI = RE::CaseInsensitiveOption;
constexpr auto UCP = RE::UseUnicodePropertiesOption;

const RE& make(const char* pattern, RE::PatternOptions options) {
  // Leaked on purpose: the patterns live as long as the program and are used from worker threads.
  auto* re = new RE(QString::fromUtf8(pattern), options);
  re->optimize();
  return *re;
}

}  // namespace

// clang-format off
const RE& IMG_TAG_RE() { static const RE& re = make(R"(<\s*img\b[^>]*>)", CI | UCP); return re; }
const RE& IMG_SRC_RE() {
  static const RE& re = make(R"re(\bsrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re", CI | UCP);
  return re;
}
const RE& SOUND_RE() { static const RE& re = make(R"(\[sound:[^\]]*\])", CI | UCP); return re; }
const RE& CLOZE_START_RE() { static const RE& re = make(R"(\{\{c\d+(?:,\d+)*::)", UCP); return re; }
const RE& IO_RE() {
  static const RE& re = make(R"(\{\{c(\d+)::image-occlusion:([a-z]+):([^}]*)\}\})", CI | UCP);
  return re;
}
const RE& TOKEN_RE() { static const RE& re = make(R"((<[^>]*>))", RE::NoPatternOption); return re; }
const RE& ATLAS_RE() { static const RE& re = make(R"(^\s*atlas\s+plate\b)", CI | UCP); return re; }
const RE& IOE_QA_RE() {
  static const RE& re = make(R"((?:-(?P<mode>[a-z]{2}))?-(?P<n>\d+)[-_](?P<kind>[QA])\.svg$)", CI | UCP);
  return re;
}
const RE& IOE_ANY_RE() { static const RE& re = make(R"([-_](?P<kind>[QAO])\.svg$)", CI | UCP); return re; }
const RE& IOE_QN_RE() {
  static const RE& re = make(R"([-_ ](?P<kind>[QA])[ _-]?(?P<n>\d+)\.svg$)", CI | UCP);
  return re;
}
const RE& IOE_SRC_RE() { static const RE& re = make(R"(source_svg\.svg$)", CI | UCP); return re; }
const RE& IOE_O_RE() { static const RE& re = make(R"((?:-[a-z]{2})?[-_]O\.svg$)", CI | UCP); return re; }
const RE& IOE_ID_RE() { static const RE& re = make(R"(^[0-9a-fA-F]{16,}-[a-z]{2}-(\d+)$)", UCP); return re; }
const RE& TF_RE() {
  static const RE& re = make(R"((matrix|translate|scale|rotate|skewX|skewY)\s*\(([^)]*)\))", UCP);
  return re;
}
// clang-format on

namespace {

bool is_ascii_word(QChar c) {
  return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'_');
}

bool is_ascii_space(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// The element name opened at `lt` (a '<'), when it is "script" or "style" as a whole word.
QStringView code_name_at(QStringView s, qsizetype lt) {
  for (const QLatin1StringView name : {QLatin1StringView("script"), QLatin1StringView("style")}) {
    const qsizetype end = lt + 1 + name.size();
    if (end <= s.size() && s.sliced(lt + 1, name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
        (end == s.size() || !is_ascii_word(s[end])))
      return s.sliced(lt + 1, name.size());
  }
  return {};
}

}  // namespace

// Each character is looked at a bounded number of times: a start tag ends at the first '>' after
// it, and when none is left no later start tag can end either; the end tag is searched for once.
std::optional<std::pair<qsizetype, qsizetype>> find_code_block(QStringView s, qsizetype from) {
  for (qsizetype lt = s.indexOf(u'<', from); lt >= 0; lt = s.indexOf(u'<', lt + 1)) {
    const QStringView name = code_name_at(s, lt);
    if (name.isEmpty()) continue;
    const qsizetype gt = s.indexOf(u'>', lt + 1 + name.size());
    if (gt < 0) return std::nullopt;
    for (qsizetype close = s.indexOf(u"</", gt + 1); close >= 0; close = s.indexOf(u"</", close + 2)) {
      const qsizetype after_name = close + 2 + name.size();
      if (after_name > s.size() || s.sliced(close + 2, name.size()).compare(name, Qt::CaseInsensitive) != 0)
        continue;
      qsizetype i = after_name;
      while (i < s.size() && is_ascii_space(s[i])) ++i;
      if (i < s.size() && s[i] == u'>') return std::pair{lt, i + 1};
    }
    return std::pair{lt, s.size()};  // left open: runs to the end
  }
  return std::nullopt;
}

QString without_code(const QString& s) {
  auto block = find_code_block(s);
  if (!block) return s;
  QString out;
  out.reserve(s.size());
  qsizetype kept = 0;
  for (; block; block = find_code_block(s, block->second)) {
    out += QStringView(s).sliced(kept, block->first - kept);
    kept = block->second;
  }
  out += QStringView(s).sliced(kept);
  return out;
}

qsizetype cp_len(QStringView s) {
  qsizetype n = 0;
  for (QChar c : s)
    if (!c.isLowSurrogate()) ++n;
  return n;
}

qsizetype cp_to_utf16(QStringView s, qsizetype cp) {
  qsizetype i = 0;
  while (i < s.size() && cp > 0) {
    i += (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
    --cp;
  }
  return i;
}

std::optional<double> read_decimal(QStringView s) {
  static const RE form(QStringLiteral(R"(^[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?$)"));
  if (!form.match(s).hasMatch()) return std::nullopt;
  std::string ascii = s.toLatin1().toStdString();
  const char* begin = ascii.data();
  if (*begin == '+') ++begin;
  double v = 0;
  auto [end, ec] = std::from_chars(begin, ascii.data() + ascii.size(), v);
  if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

double round_half_even(double v, int decimals) {
  if (!std::isfinite(v)) return v;
  // The shortest-exact printing rounds the exact binary value, ties to even, as the standard
  // rounding of a decimal place does.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return v;
  double out = 0;
  std::from_chars(buf, end, out);
  return out == 0 ? 0.0 : out;
}

}  // namespace korvane::anki
