/*
 * Reads multiple-choice cards stored as JSON, turns them into search text, HTML or an editable
 * text form, and parses that text form back. Display goes through choices(), which drops malformed
 * and blank entries, so haystack and to_html agree on the propositions. preview_text works on a
 * proposed card instead, where the right answers are a separate list of positions, and
 * parse_preview turns the edited lines into choice records that each carry their own flag.
 */
#include "core/text/qcm.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/storage/card_fields.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"
#include "core/text/richtext.h"

namespace korvane::qcm {

namespace {

const QString BULB = QStringLiteral("💡");

// The integer positions listed in a proposed card's "correct".
std::vector<long long> right_positions(const Json& item) {
  std::vector<long long> out;
  auto it = item.find("correct");
  if (it == item.end() || !it->is_array()) return out;
  for (const Json& v : *it) {
    if (v.is_number_integer()) {
      out.push_back(v.get<long long>());
    } else if (v.is_number_float()) {
      // A position written as 2.0 counts as 2, while 2.5 and infinite values are skipped.
      const double d = v.get<double>();
      if (std::isfinite(d) && d == std::floor(d)) out.push_back(static_cast<long long>(d));
    }
  }
  return out;
}

}  // namespace

QString letter(size_t k) {
  if (k < LETTERS.size()) return QString(QChar(LETTERS[k]));
  // Spreadsheet-style lettering: A..Z, AA, AB, ...; the first eight agree with LETTERS.
  QString out;
  // This numbering has no zero digit, hence the decrement before each division. For k = 26, n goes
  // 27, 26 (writes A), 1, 0 (writes A), which gives "AA".
  size_t n = k + 1;
  while (n > 0) {
    --n;
    out.prepend(QChar(u'A' + char16_t(n % 26)));
    n /= 26;
  }
  return out;
}

bool is_qcm(const Json& fiche) {
  if (!fiche.is_object()) return false;
  auto it = fiche.find(card::TYPE.key);
  return it != fiche.end() && it->is_string() && it->get_ref<const std::string&>() == "qcm";
}

std::vector<Choice> choices(const Json& fiche) {
  std::vector<Choice> out;
  if (!fiche.is_object()) return out;
  auto it = fiche.find(card::CHOICES.key);
  if (it == fiche.end() || !it->is_array()) return out;
  for (const Json& e : *it) {
    if (!e.is_object()) continue;
    const Json* t = card::choice::TEXT.find(e);
    const QString text = t ? text::qstr(text::text_form(*t)) : QString();
    // Trimming serves the test only. A skipped entry takes no letter in to_html, which letters
    // this list and not the stored array.
    if (text.trimmed().isEmpty()) continue;
    out.push_back({text, card::choice::CORRECT.read(e)});
  }
  return out;
}

QString haystack(const Json& fiche) {
  QStringList texts;
  for (const Choice& c : choices(fiche)) texts << c.text;
  return texts.join(u' ');
}

QString to_html(const Json& fiche, const QString& success_colour) {
  QString out;
  const std::vector<Choice> list = choices(fiche);
  for (size_t k = 0; k < list.size(); ++k) {
    const Choice& c = list[k];
    out += QStringLiteral("<div style=\"");
    // The colour comes from the caller and lands inside an attribute, so it is escaped like the
    // text.
    if (c.right)
      out += QStringLiteral("color:") + richtext::html_escape(success_colour) +
             QStringLiteral("; font-weight:700");
    out += QStringLiteral("\">");
    out += c.right ? QStringLiteral("✅") : QStringLiteral("\u25AB\uFE0F");
    out += QStringLiteral(" <b>") + letter(k) + QStringLiteral(".</b> ");
    out += richtext::html_escape(c.text);
    out += QStringLiteral("</div>");
  }
  return out;
}

QString preview_text(const Json& item) {
  QStringList lines;
  if (!item.is_object()) return {};
  const std::vector<long long> right = right_positions(item);
  auto it = item.find(card::CHOICES.key);
  if (it != item.end() && it->is_array()) {
    // Counts every stored element, blank ones included, because "correct" refers to positions in
    // the stored array.
    long long k = 0;
    for (const Json& t : *it) {
      const bool ok = std::find(right.begin(), right.end(), k) != right.end();
      lines << (ok ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + text::qstr(text::text_form(t));
      ++k;
    }
  }
  auto r = item.find(card::REPONSE.key);
  if (r != item.end()) {
    const QString explanation = richtext::plain(*r);
    if (!explanation.isEmpty()) lines << QStringLiteral("💡 ") + explanation;
  }
  return lines.join(u'\n');
}

ParsedPreview parse_preview(const QString& text) {
  ParsedPreview out;
  QStringList explanation;
  for (const QString& line : text::split_lines(text)) {
    const QString s = line.trimmed();
    // A marker with nothing after it creates no proposition.
    auto add = [&](qsizetype marker, bool right) {
      const QString body = s.mid(marker).trimmed();
      if (!body.isEmpty()) out.choices.push_back(card::choice_record(body.toStdString(), right));
    };
    // Lowering the case lets a typed "[X]" count as right.
    const QString head = s.left(3).toLower();
    if (head == QLatin1String("[x]") || head == QLatin1String("[ ]")) {
      add(3, head == QLatin1String("[x]"));
    } else if (s.startsWith(QLatin1String("[]"))) {
      add(2, false);
    } else if (s.startsWith(BULB)) {
      // The bulb takes two UTF-16 units, so BULB.size() is removed each time and not one unit.
      // Repeated bulbs all go.
      QString body = s;
      while (body.startsWith(BULB)) body.remove(0, BULB.size());
      explanation << body.trimmed();
    } else if (!s.isEmpty()) {
      // A line without a marker joins the explanation. preview_text puts the bulb on the first
      // line only, so this is how the later lines of a long explanation come back; blank lines are
      // dropped.
      explanation << s;
    }
  }
  out.explanation = explanation.join(u'\n');
  return out;
}

}  // namespace korvane::qcm
