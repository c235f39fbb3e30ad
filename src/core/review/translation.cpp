#include "core/review/translation.h"

#include <QRegularExpression>
#include <QStringList>
#include <map>

#include "core/review/content.h"

namespace korvane {
namespace {

std::map<int, QString> numbered_lines(const QString& text, QString* heading) {
  static const QRegularExpression line_re(QStringLiteral(R"(^\s*(?:•\s*)?(\d{1,3})\s*[.)]\s*(.*)$)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  std::map<int, QString> out;
  for (const QString& line : text.split('\n')) {
    const auto m = line_re.match(line);
    if (m.hasMatch())
      out.emplace(m.captured(1).toInt(), m.captured(2));
    else if (heading && heading->isEmpty() && !line.trimmed().isEmpty())
      *heading = line.trimmed();
  }
  return out;
}

}  // namespace

std::optional<Json> translation_entry(const Json& record, const char* key) {
  if (!record.is_object() || !record.contains(key)) return std::nullopt;
  const Json& v = record[key];
  if (content::plain(v).isEmpty()) return std::nullopt;
  return v;
}

QString label_html(const QString& text, std::optional<bool> reveal) {
  const Json data(text.toStdString());
  const QString body = reveal && text.contains(QLatin1String("{{")) ? content::cloze_html(data, *reveal)
                                                                    : content::to_html(data);
  return QStringLiteral("🇫🇷 ") + body;
}

std::optional<QString> legend_pairs_html(const QString& source, const QString& translation,
                                         const QString& muted) {
  QString heading;
  const auto src = numbered_lines(source, &heading);
  const auto fr = numbered_lines(translation, nullptr);
  if (src.empty() || src.size() != fr.size()) return std::nullopt;
  QStringList rows;
  for (const auto& [n, line] : src) {
    auto it = fr.find(n);
    if (it == fr.end()) return std::nullopt;
    rows << "<b>" + QString::number(n) + ".</b> " + line.toHtmlEscaped() +
                "<span style='color:" + (muted.isEmpty() ? QStringLiteral("#6B7280") : muted) + "'> → " +
                it->second.toHtmlEscaped() + "</span>";
  }
  return (heading.isEmpty() ? QString() : heading.toHtmlEscaped() + "<br>") + rows.join("<br>");
}

}  // namespace korvane
