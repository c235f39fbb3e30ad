/*
 * Turns the fields of a note into entries and composes one answer from them. The Entry constructor
 * strips sounds and, for HTML, code, then separates pictures from text. compose_answer sorts each
 * entry with classify_answer_field, gathers neighbouring short lines and writes everything into a
 * DocBuilder in field order, with spans counted in code points.
 */
#include "core/anki/fields.h"

#include "core/anki/patterns.h"

namespace korvane::anki {

Entry::Entry(const QString& field, ImportReport& report, bool html) : raw(html ? drop_code(field) : field) {
  auto it = SOUND_RE().globalMatch(raw);
  while (it.hasNext()) {
    it.next();
    ++report.sounds_ignored;
  }
  raw.remove(SOUND_RE());
  if (!html) {
    text = raw.trimmed();
    has_text = !text.isEmpty();
    return;
  }
  // Names are taken while the image tags are still there; the text is made from a copy without
  // them.
  images = extract_images(raw);
  QString without_images = raw;
  without_images.remove(IMG_TAG_RE());
  PlainText plain = html_to_text(without_images);
  text = plain.text;
  spans = std::move(plain.spans);
  has_text = !text.trimmed().isEmpty();
}

AnswerKind classify_answer_field(const Entry& entry) {
  if (ATLAS_RE().match(entry.text).hasMatch()) return AnswerKind::source;
  // Text with bold is kept out of the short lines, because the list in compose_answer writes plain
  // text and would lose the spans.
  if (cp_len(entry.text) <= SHORT_FIELD_MAX && !entry.text.contains('\n') && entry.spans.empty())
    return AnswerKind::short_line;
  return AnswerKind::para;
}

namespace {

void write_legend(DocBuilder& doc, const std::vector<const Entry*>& items) {
  const QString heading = QStringLiteral("Légende (numéros de l'image) :");
  doc.add(heading, {{0, cp_len(heading), "bold"}});
  int n = 0;
  for (const Entry* e : items) {
    ++n;
    QString prefix = QString::number(n) + QStringLiteral(". ");
    long long plen = cp_len(prefix);
    QString body = e->text.trimmed();
    body.replace('\n', QStringLiteral("\n    "));
    Spans spans{{0, plen - 1, "bold"}};
    // Trimming or indenting moves the offsets, so spans are kept only for an unchanged body; after
    // "1. " a span 0-4 becomes 3-7.
    if (body == e->text)
      for (const Span& s : e->spans) spans.push_back({s.start + plen, s.end + plen, s.tag});
    doc.add(prefix + body, spans, n == 1 ? QStringLiteral("\n\n") : QStringLiteral("\n"));
  }
}

}  // namespace

DocBuilder compose_answer(const std::vector<const Entry*>& entries) {
  DocBuilder doc;
  std::vector<const Entry*> run;
  auto flush_run = [&] {
    if (static_cast<int>(run.size()) >= MIN_LIST_ITEMS) {
      QString block = QStringLiteral("Structures :");
      for (const Entry* e : run) block += QStringLiteral("\n• ") + e->text;
      doc.add(block, {{0, 12, "bold"}});
    } else {
      for (const Entry* e : run) doc.add(e->text, e->spans);
    }
    run.clear();
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry* e = entries[i];
    AnswerKind kind = classify_answer_field(*e);
    if (kind == AnswerKind::short_line) {
      run.push_back(e);
      continue;
    }
    flush_run();
    if (kind == AnswerKind::para) {
      doc.add(e->text, e->spans);
      continue;
    }
    doc.add(QStringLiteral("Source : ") + e->text.trimmed());
    // Two entries or more after the source become the legend, whatever their kind, and end the
    // answer: of five, a source at index 2 leaves exactly two. A single one goes back through the
    // loop.
    if (entries.size() - i - 1 >= 2) {
      write_legend(doc, std::vector<const Entry*>(entries.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                                  entries.end()));
      return doc;
    }
  }
  flush_run();
  return doc;
}

}  // namespace korvane::anki
