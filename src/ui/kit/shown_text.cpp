#include "ui/kit/shown_text.h"

#include <optional>
#include <string>

#include "core/storage/card_fields.h"
#include "core/text/french.h"
#include "core/text/richtext.h"

namespace korvane::shown {

namespace {

// The length in bytes of the first `most` code points of a UTF-8 text, or none when it holds no
// more than `most`.
std::optional<size_t> utf8_cut(const std::string& s, qsizetype most) {
  qsizetype seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (seen == most) return i;
    ++seen;
  }
  return std::nullopt;
}

}  // namespace

QString cut_note(qsizetype shown_chars) {
  return QStringLiteral("… Texte trop long pour être affiché en entier\u00a0: seuls ses ") +
         fr::number(shown_chars) +
         QStringLiteral(" premiers caractères sont montrés. La fiche garde tout son texte.");
}

Shown bounded(const Json& data, qsizetype most) {
  if (data.is_string()) {
    const std::string& s = data.get_ref<const std::string&>();
    if (const auto at = utf8_cut(s, most)) return {Json(s.substr(0, *at)), true};
    return {data, false};
  }
  if (data.is_object())
    if (const Json* t = card::styled::TEXT.find(data); t && t->is_string()) {
      const std::string& s = t->get_ref<const std::string&>();
      if (const auto at = utf8_cut(s, most)) {
        // The styles are kept as they are: a span past the cut ends with the text shown.
        Json out = data;
        out[card::styled::key::TEXT] = s.substr(0, *at);
        return {std::move(out), true};
      }
    }
  return {data, false};
}

QString cut_note_html(bool cut, qsizetype shown_chars) {
  if (!cut) return {};
  return QStringLiteral("<br><br><i>") + richtext::html_escape(cut_note(shown_chars)) +
         QStringLiteral("</i>");
}

QString html(const Json& data) {
  const Shown s = bounded(data);
  return richtext::to_html(s.data) + cut_note_html(s.cut);
}

QString line(const QString& text, qsizetype most) {
  // Code points, not UTF-16 units: an emoji at the cut stays whole.
  qsizetype seen = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i).isLowSurrogate()) continue;
    if (seen == most) return text.left(i) + u' ' + cut_note(most);
    ++seen;
  }
  return text;
}

}  // namespace korvane::shown
