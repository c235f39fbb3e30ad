/*
 * Forwards the card view's calls to the units for rich text, cloze questions, legends, multiple
 * choice and card pictures. The only work done here is at the type boundary: standard strings
 * become QString, path lists become vectors, and the units' own structs become plain pairs. No
 * state is kept here.
 */
#include "core/review/content.h"

#include "core/storage/constants.h"
#include "core/storage/values.h"
#include "core/text/cloze.h"
#include "core/text/legends.h"
#include "core/text/qcm.h"
#include "core/text/richtext.h"
#include "core/text/summaries.h"

namespace korvane::content {

QString to_html(const Json& data) {
  return richtext::to_html(data);
}
QString plain(const Json& data) {
  return richtext::plain(data);
}
QString text_of(const Json& data) {
  return QString::fromStdString(text::text_of(data));
}

QString cloze_html(const Json& question, bool reveal) {
  return cloze::to_html(question, reveal);
}
bool is_cloze(const Fiche& fiche) {
  return cloze::is_cloze(fiche);
}
Json display_question(const Fiche& fiche) {
  return cloze::display_question(fiche);
}
QString cloze_fg() {
  return QString::fromStdString(richtext::cloze_fg());
}

std::pair<Json, std::optional<Json>> split_legend(const Json& answer) {
  legends::LegendSplit split = legends::split_legend(answer);
  return {std::move(split.rest), std::move(split.legend)};
}

bool is_qcm(const Json& fiche) {
  return qcm::is_qcm(fiche);
}

// Each choice is copied into a plain pair, so the display code never handles the qcm types.
std::vector<std::pair<QString, bool>> choices(const Fiche& fiche) {
  std::vector<std::pair<QString, bool>> out;
  for (const qcm::Choice& c : qcm::choices(fiche)) out.emplace_back(c.text, c.right);
  return out;
}

// k must not be negative: the cast to size_t would turn -1 into a huge index.
QString proposition_letter(int k) {
  return qcm::letter(size_t(k));
}

std::vector<QString> question_images(const Fiche& fiche) {
  const QStringList paths = summaries::question_images(fiche);
  return {paths.begin(), paths.end()};
}

std::vector<QString> answer_images(const Fiche& fiche) {
  const QStringList paths = summaries::answer_images(fiche);
  return {paths.begin(), paths.end()};
}

// The lookup reports failure as an empty path, turned into none here, so a returned value is never
// empty.
std::optional<QString> resolve_image_path(const Json& stored) {
  QString path = summaries::resolve_image(stored, QString::fromStdString(IMAGES_DIR()));
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace korvane::content
