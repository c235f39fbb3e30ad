/*
 * Supplies the import's regular expressions and the helpers that count code points and read or
 * round numbers. Each pattern is built on the first call of its function and shared afterwards;
 * C++ runs that initialisation once even when threads race. The number helpers use the charconv
 * functions, so the system locale never changes the decimal point.
 */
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
  // Compiles the pattern now instead of during its first matches.
  re->optimize();
  return *re;
}

}  // namespace

// clang-format off
const RE& IMG_TAG_RE() { static const RE& re = make(R"(<\s*img\b[^>]*>)", CI | UCP); return re; }
const RE& IMG_SRC_RE() {
  // One of the three groups is filled, by quoting: double, single or none.
  static const RE& re = make(R"re(\bsrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re", CI | UCP);
  return re;
}
const RE& SOUND_RE() { static const RE& re = make(R"(\[sound:[^\]]*\])", CI | UCP); return re; }
const RE& CLOZE_START_RE() { static const RE& re = make(R"(\{\{c\d+(?:,\d+)*::)", UCP); return re; }
const RE& IO_RE() {
  // "{{c1::image-occlusion:rect:left=.1:top=.2}}" captures 1, rect and "left=.1:top=.2".
  static const RE& re = make(R"(\{\{c(\d+)::image-occlusion:([a-z]+):([^}]*)\}\})", CI | UCP);
  return re;
}
const RE& ATLAS_RE() { static const RE& re = make(R"(^\s*atlas\s+plate\b)", CI | UCP); return re; }
const RE& IOE_QA_RE() {
  static const RE& re = make(R"((?:-(?P<mode>[a-z]{2}))?-(?P<n>\d+)[-_](?P<kind>[QA])\.svg$)", CI | UCP);
  return re;
}
const RE& IOE_ANY_RE() { static const RE& re = make(R"([-_](?P<kind>[QAO])\.svg$)", CI | UCP); return re; }
const RE& IOE_QN_RE() {
  // Covers names with the role before the number, such as "plan_Q3.svg".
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

qsizetype cp_len(QStringView s) {
  qsizetype n = 0;
  for (QChar c : s)
    if (!c.isLowSurrogate()) ++n;
  return n;
}

qsizetype cp_to_utf16(QStringView s, qsizetype cp) {
  qsizetype i = 0;
  while (i < s.size() && cp > 0) {
    // A surrogate pair is one step of two units: in "a😀b", code point 2 is at position 3.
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
  // from_chars refuses a leading plus sign.
  if (*begin == '+') ++begin;
  double v = 0;
  auto [end, ec] = std::from_chars(begin, ascii.data() + ascii.size(), v);
  // "1e999" has the right form but is out of range. The end test also rejects a final newline,
  // which "$" lets through.
  if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// 0.125 to two places gives 0.12 and 0.375 gives 0.38; 2.675 gives 2.67, as its binary value lies
// just below the half.
double round_half_even(double v, int decimals) {
  if (!std::isfinite(v)) return v;
  // The shortest-exact printing rounds the exact binary value, ties to even, as the standard
  // rounding of a decimal place does.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return v;
  double out = 0;
  std::from_chars(buf, end, out);
  // Turns negative zero, as from -0.001, into plain zero.
  return out == 0 ? 0.0 : out;
}

}  // namespace korvane::anki
