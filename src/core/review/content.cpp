#include "core/review/content.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "core/storage/constants.h"

namespace korvane::content {
namespace {

QString qs(const Json& v) {
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  return {};
}

QString escape_lines(const QString& s) { return s.toHtmlEscaped().replace('\n', QLatin1String("<br>")); }

const QRegularExpression& hole_pattern() {
  static const QRegularExpression re(R"(\{\{(?:c\d+::)?(.*?)(?:::(.*?))?\}\})",
                                     QRegularExpression::DotMatchesEverythingOption |
                                         QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

}  // namespace

QString plain(const Json& data) {
  if (data.is_object()) return data.contains("text") ? qs(data["text"]) : QString();
  if (data.is_string()) return qs(data);
  if (data.is_null() || data.empty()) return {};
  return QString::fromStdString(data.dump());
}

QString text_of(const Json& data) {
  if (data.is_object()) return data.contains("text") ? text_of(data["text"]) : QString::fromStdString(data.dump());
  if (data.is_string()) return qs(data);
  if (data.is_null()) return QStringLiteral("None");
  return QString::fromStdString(data.dump());
}

QString to_html(const Json& data) { return escape_lines(plain(data)); }

QString cloze_html(const Json& question, bool reveal) {
  const QString text = plain(question);
  QString out;
  qsizetype last = 0;
  auto it = hole_pattern().globalMatch(text);
  while (it.hasNext()) {
    auto m = it.next();
    out += escape_lines(text.mid(last, m.capturedStart() - last));
    if (reveal)
      out += "<span style='color:#EA580C'>" + escape_lines(m.captured(1)) + "</span>";
    else
      out += "<b style='color:#0EA5E9'>[" + (m.captured(2).isEmpty() ? QString("...") : escape_lines(m.captured(2))) +
             "]</b>";
    last = m.capturedEnd();
  }
  return out + escape_lines(text.mid(last));
}

bool is_cloze(const Fiche& fiche) {
  if (!fiche.is_object() || fiche.value("type", Json()) != "cloze") return false;
  const QString q = plain(fiche.value("question", Json("")));
  static const QRegularExpression old_marker(R"(^\[Texte à trous[^\]]*\]\s*)",
                                             QRegularExpression::UseUnicodePropertiesOption);
  return hole_pattern().match(q).hasMatch() && !old_marker.match(q).hasMatch();
}

Json display_question(const Fiche& fiche) {
  Json q = fiche.value("question", Json(""));
  if (fiche.value("type", Json()) != "cloze") return q;
  static const QRegularExpression old_marker(R"(^\[Texte à trous[^\]]*\]\s*)",
                                             QRegularExpression::UseUnicodePropertiesOption);
  QString text = plain(q);
  text.remove(old_marker);
  return Json(text.toStdString());
}

std::pair<Json, std::optional<Json>> split_legend(const Json& answer) { return {answer, std::nullopt}; }

bool is_qcm(const Json& fiche) { return fiche.is_object() && fiche.value("type", Json()) == "qcm"; }

std::vector<std::pair<QString, bool>> choices(const Fiche& fiche) {
  std::vector<std::pair<QString, bool>> out;
  if (!fiche.is_object() || !fiche.contains("choices") || !fiche["choices"].is_array()) return out;
  for (const Json& c : fiche["choices"]) {
    if (!c.is_object()) continue;
    const QString text = qs(c.value("text", Json("")));
    if (text.trimmed().isEmpty()) continue;
    const Json ok = c.value("correct", Json(false));
    const bool right = ok.is_boolean() ? ok.get<bool>() : !(ok.is_null() || ok.empty() || ok == 0 || ok == "");
    out.emplace_back(text, right);
  }
  return out;
}

QString proposition_letter(int k) {
  // A, B, ... Z, then AA, AB ...: a card with many propositions keeps a distinct letter for each.
  QString out;
  for (int n = k + 1; n > 0; n = (n - 1) / 26) out.prepend(QChar('A' + (n - 1) % 26));
  return out;
}

std::optional<QString> resolve_image_path(const Json& stored) {
  const QString path = qs(stored);
  if (path.isEmpty()) return std::nullopt;
  if (QFileInfo(path).isFile()) return path;
  const QString moved = QString::fromStdString(IMAGES_DIR()) + "/" + QFileInfo(path).fileName();
  if (QFileInfo(moved).isFile()) return moved;
  return std::nullopt;
}

namespace {
void add_resolved(std::vector<QString>& out, const Json& stored) {
  const QString raw = qs(stored);
  if (raw.startsWith(QLatin1String("pack://"))) {
    out.push_back(raw);
    return;
  }
  if (auto p = resolve_image_path(stored)) out.push_back(*p);
}
}  // namespace

std::vector<QString> question_images(const Fiche& fiche) {
  std::vector<QString> out;
  const Json paths = fiche.value("image_paths", Json());
  if (paths.is_array() && !paths.empty()) {
    for (const Json& p : paths) add_resolved(out, p);
  } else if (!qs(fiche.value("image_path", Json())).isEmpty()) {
    add_resolved(out, fiche["image_path"]);
  }
  return out;
}

std::vector<QString> answer_images(const Fiche& fiche) {
  std::vector<QString> out;
  const Json paths = fiche.value("answer_image_paths", Json());
  if (paths.is_array())
    for (const Json& p : paths) add_resolved(out, p);
  return out;
}

}  // namespace korvane::content

namespace korvane::content {
QString cloze_fg() { return QStringLiteral("#EA580C"); }
}  // namespace korvane::content
