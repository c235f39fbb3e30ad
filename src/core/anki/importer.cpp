/*
 * Turns the rows of an Anki text export into cards. The export is parsed once, then each row loses
 * its technical columns and goes through convert_row, which tries the image occlusion forms first,
 * then a cloze card, then a question with its answer. Rows share one ImportContext, so pictures
 * are looked up once per name and a single report gathers the counts. Reverse cards, tags, text
 * limits and deck are applied to the finished cards, in that order. A row that fails is noted
 * under its number and the import goes on; only a cancellation, or an error outside the conversion
 * of rows, ends it.
 */
#include "core/anki/importer.h"

#include <QDir>
#include <QRegularExpression>
#include <memory>
#include <set>

#include "core/anki/entities.h"
#include "core/anki/occlusion.h"
#include "core/anki/reader.h"
#include "core/anki/svg.h"
#include "core/storage/card_fields.h"
#include "core/storage/files.h"
#include "core/storage/record.h"
#include "core/text/cloze.h"
#include "core/text/text_bound.h"

namespace korvane::anki {

namespace {

Json plain_styled(const QString& text) {
  return card::styled_record(text.toStdString());
}

// One matching SVG name in any field is enough to send the whole row to convert_ioe_row.
bool is_ioe_row(const QStringList& fields) {
  for (const QString& f : fields)
    for (const QString& name : extract_images(f)) {
      if (!name.toLower().endsWith(QLatin1String(".svg"))) continue;
      if (IOE_ANY_RE().match(name).hasMatch() || IOE_QA_RE().match(name).hasMatch() ||
          IOE_QN_RE().match(name).hasMatch() || IOE_SRC_RE().match(name).hasMatch())
        return true;
    }
  return false;
}

// The cloze field in the program's own notation: every hole as "{{word}}" or "{{word::hint}}", its
// numbers dropped (all holes go on one card) and the holes written inside it read as its word.
QString own_holes(const QString& source) {
  const QStringView view(source);
  QString rewritten;
  size_t pos = 0;
  for (const cloze::Hole& h : cloze::find_holes(view)) {
    // `pos` is the end of the previous hole, so this copies the text between two holes untouched.
    // "a {{c1::b::h}} c" becomes "a {{b::h}} c", and a source without holes comes back unchanged.
    rewritten += view.mid(qsizetype(pos), qsizetype(h.start - pos));
    const QString hint = h.hint ? cloze::pieces_text(view, *h.hint) : QString();
    rewritten += QStringLiteral("{{") + cloze::pieces_text(view, h.word) +
                 (hint.isEmpty() ? QString() : QStringLiteral("::") + hint) + QStringLiteral("}}");
    pos = h.end;
  }
  rewritten += view.mid(qsizetype(pos));
  return rewritten;
}

enum class Reverse { none, always, optional };

// Reversed note types by their name, in English or French, a copy's suffix allowed:
// "Basic (and reversed card)", "Basic (optional reversed card)".
Reverse reverse_kind(const QString& notetype) {
  const QString name = notetype.trimmed().toLower();
  if (!name.contains(QLatin1String("reversed")) && !name.contains(QStringLiteral("invers")))
    return Reverse::none;
  // Must be tested before settling on `always`: "Basic (optional reversed card)" also contains
  // "reversed".
  for (const char* word : {"optional", "option", "facultati"})
    if (name.contains(QLatin1String(word))) return Reverse::optional;
  return Reverse::always;
}

// Whatever is not blank means yes, so a plain-text field holding "n" does too.
bool field_says_yes(const QString& field, bool html) {
  return !(html ? clean_html(field) : field).trimmed().isEmpty();
}

}  // namespace

// Gives the cards of one row, without tags or deck. An empty list means an occlusion row that
// could not be converted, already noted in `io_skipped`; a note with nothing to ask throws
// NoteRefused instead. The caller counts the two differently.
FicheList convert_row(const QStringList& fields, ImportContext& ctx, bool html) {
  ImportReport& report = ctx.report;
  if (html && is_ioe_row(fields)) {
    try {
      FicheList cards = convert_ioe_row(fields, ctx);
      report.counts["image_occlusion"] += static_cast<long long>(cards.size());
      return cards;
    } catch (const NoteRefused& e) {
      report.io_skipped << QString::fromStdString(e.what());
    } catch (const SvgError& e) {
      report.io_skipped << QStringLiteral("fichier illisible (") + QString::fromStdString(e.what()) + ")";
    } catch (const Error& e) {  // a picture or file the codec or the system could not read
      report.io_skipped << QStringLiteral("fichier illisible (") + QString::fromStdString(e.what()) + ")";
    }
    // A failed occlusion row stops here; it does not fall through to become an ordinary card.
    return {};
  }

  // `owned` keeps the entries alive and `entries` points into it. The entries sit behind
  // unique_ptr so that their addresses hold while the vector grows.
  std::vector<std::unique_ptr<Entry>> owned;
  std::vector<const Entry*> entries;
  bool first_field_kept = false;
  bool question_was_sound = false;  // sounds are not imported: a front made of one asks nothing
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (fields[i].trimmed().isEmpty()) continue;
    // Building an Entry updates the report, so a rise in this counter shows that the field held a
    // sound.
    const long long sounds_before = report.sounds_ignored;
    auto e = std::make_unique<Entry>(fields[i], report, html);
    if (!e->has_text && e->images.isEmpty()) {
      if (i == 0) question_was_sound = report.sounds_ignored > sounds_before;
      continue;
    }
    if (i == 0) first_field_kept = true;
    entries.push_back(e.get());
    owned.push_back(std::move(e));
  }
  const char* const no_question =
      question_was_sound ? "question faite d'un son seul, qui n'est pas importé" : "question vide";
  if (entries.empty()) {
    // A rendered card whose template code was all it held: the row says why it gave nothing.
    for (const QString& f : fields)
      if (html && has_code(f))
        throw NoteRefused("ni texte ni image en dehors des scripts et des styles du modèle");
    throw NoteRefused(no_question);
  }

  // In HTML the references are decoded first, so a marker written with them still matches. Unlike
  // the branch at the top, errors from convert_io_row are left to the caller, which lists the row
  // as refused or failed.
  for (const Entry* e : entries)
    if (IO_RE().match(html ? decode_references(e->raw) : e->raw).hasMatch()) {
      FicheList cards = convert_io_row(entries, ctx);
      report.counts["image_occlusion"] += static_cast<long long>(cards.size());
      return cards;
    }

  const Entry* q_entry = nullptr;
  Json question;
  std::string type;
  std::vector<const Entry*> answer_entries;
  // The first field with a cloze is the question wherever it stands; the other texts, even earlier
  // ones, go to the answer.
  for (const Entry* e : entries)
    if (CLOZE_START_RE().match(e->raw).hasMatch()) {
      q_entry = e;
      break;
    }
  if (q_entry) {
    PlainText plain;
    if (html) {
      QString source = q_entry->raw;
      // Image tags go before the holes are searched, so nothing in their attributes is taken for
      // part of a hole. The pictures are not lost: they are read from the entry's own list.
      source.remove(IMG_TAG_RE());
      // The holes are rewritten before the conversion because the bold offsets must count the
      // final text, without the hole numbers.
      plain = html_to_text(own_holes(source));
    } else {
      plain.text = own_holes(q_entry->raw).trimmed();
    }
    question = card::styled_record(plain.text.toStdString(), offsets_to_styles(plain.text, plain.spans));
    type = "cloze";
  } else {
    // The question is the first field's, where it stands: a later field moved up in its place
    // would ask the answer.
    if (!first_field_kept) throw NoteRefused(no_question);
    // A first field made of a picture alone leaves `q_entry` null; the question then gets a
    // placeholder and every text goes to the answer.
    if (entries.front()->has_text) q_entry = entries.front();
    if (q_entry) {
      question =
          card::styled_record(q_entry->text.toStdString(), offsets_to_styles(q_entry->text, q_entry->spans));
    } else {
      question = plain_styled(QStringLiteral("(Voir l'image)"));
    }
    type = "standard";
  }
  for (const Entry* e : entries)
    if (e->has_text && e != q_entry) answer_entries.push_back(e);
  DocBuilder answer = compose_answer(answer_entries);

  auto [q_names, a_names] = assign_image_sides(entries, q_entry);
  QStringList q_pics = ctx.get_images(q_names);
  QStringList a_pics = ctx.get_images(a_names);
  Json reponse = answer.build();
  // A cloze may have an empty answer, since its holes carry it. The wording depends on the
  // pictures really taken in: a back holding one picture reads "(Voir l'image)", but "(Réponse non
  // spécifiée)" if that picture was not found.
  if (type != "cloze" &&
      QString::fromStdString(card::styled::TEXT.value(reponse).get<std::string>()).trimmed().isEmpty())
    reponse = plain_styled(a_pics.isEmpty() ? QStringLiteral("(Réponse non spécifiée)")
                                            : QStringLiteral("(Voir l'image)"));
  Json fields_json = Json::object();
  card::QUESTION.write(fields_json, std::move(question));
  card::REPONSE.write(fields_json, std::move(reponse));
  FicheRef card = new_fiche(type, std::move(fields_json));
  auto paths = [](const QStringList& list) {
    Json out = Json::array();
    for (const QString& p : list) out.push_back(p.toStdString());
    return out;
  };
  if (!q_pics.isEmpty()) {
    // The first question picture has its own field; the list is added from two pictures on and
    // repeats the first. Answer pictures are written as a list even when there is one.
    card::IMAGE_PATH.write(*card, q_pics.front().toStdString());
    if (q_pics.size() >= 2) card::IMAGE_PATHS.write(*card, paths(q_pics));
  }
  if (!a_pics.isEmpty()) card::ANSWER_IMAGE_PATHS.write(*card, paths(a_pics));
  report.counts[type] += 1;
  return {card};
}

std::pair<FicheList, ImportReport> import_anki_txt(const QString& txt_path, const QString& images_dir,
                                                   const QStringList& media_dirs,
                                                   const ImportProgress& progress,
                                                   const ImportOptions& options) {
  const std::string path = txt_path.toStdString();
  if (!entry_exists(path))
    throw FileError("Le fichier " + path + " est introuvable.",
                    std::make_error_code(std::errc::no_such_file_or_directory));
  ParsedExport parsed = parse_export(path, options.field_limit);
  ImportContext ctx(txt_path, QDir(images_dir).absolutePath(), media_dirs, options.max_index_files);
  ImportReport& report = ctx.report;
  report.odd_bytes = parsed.odd_bytes;

  // These columns are kept out of the note's fields, so field numbers below count content only:
  // with the note type in column 0 and the deck in column 1, row[2] is fields[0].
  std::set<int> technical;
  for (const auto& [role, index] : parsed.meta.columns) technical.insert(index);
  auto column = [&](const char* role) -> std::optional<int> {
    auto it = parsed.meta.columns.find(role);
    if (it == parsed.meta.columns.end()) return std::nullopt;
    return it->second;
  };
  const auto tags_col = column("tags"), deck_col = column("deck"), type_col = column("notetype");
  const bool html = parsed.meta.html;
  static const QRegularExpression blanks(QStringLiteral(R"(\s+)"),
                                         QRegularExpression::UseUnicodePropertiesOption);

  FicheList result;
  const long long total = static_cast<long long>(parsed.rows.size());
  long long n = 0;
  for (const Row& row : parsed.rows) {
    // Outside the try block below, so that a cancellation leaves the function instead of being
    // listed as a failed row.
    if (options.cancelled && options.cancelled()) throw ImportCancelled();
    ++n;
    ++report.rows_total;
    QStringList fields;
    bool blank = true;
    for (qsizetype i = 0; i < row.size(); ++i) {
      if (technical.count(static_cast<int>(i))) continue;
      fields << row[i];
      if (!row[i].trimmed().isEmpty()) blank = false;
    }
    // A row may be shorter than the declared columns, hence the check on its size here and for
    // tags and deck.
    const Reverse reverse = type_col && *type_col < row.size() ? reverse_kind(row[*type_col]) : Reverse::none;
    bool add_reverse = reverse == Reverse::always;
    if (reverse == Reverse::optional && fields.size() >= 3) {
      // The third field is the switch for the reverse card. It is taken out whether it says yes or
      // no, otherwise its text would end up in the answer.
      add_reverse = field_says_yes(fields.takeAt(2), html);
      // Counted again without the switch: a row in which nothing else was filled is blank.
      blank = true;
      for (const QString& f : fields)
        if (!f.trimmed().isEmpty()) blank = false;
    }
    if (blank) {
      ++report.rows_skipped;
    } else {
      try {
        FicheList cards = convert_row(fields, ctx, html);
        // The reverse asks the back: only a classic card with something on its back has one.
        if (add_reverse && cards.size() == 1 && card::TYPE.read(*cards[0]) == QLatin1String("standard") &&
            fields.size() >= 2 && !fields[1].trimmed().isEmpty()) {
          QStringList swapped = fields;
          // Only the first two fields trade places: Front, Back, Extra asks Back and answers with
          // Front and Extra. The second conversion copies no picture again, as the context
          // remembers each name.
          swapped.swapItemsAt(0, 1);
          try {
            for (const FicheRef& c : convert_row(swapped, ctx, html))
              if (card::TYPE.read(*c) == QLatin1String("standard")) cards.push_back(c);
          } catch (const Error&) {
            // A back that holds nothing to ask leaves the note with its one card.
          }
        }
        if (!cards.empty() && tags_col && *tags_col < row.size() && !row[*tags_col].trimmed().isEmpty()) {
          Json tags = Json::array();
          // Tags are separated by white space, and runs of it yield no empty tag: "geo  europe"
          // gives two.
          for (const QString& t : row[*tags_col].split(blanks, Qt::SkipEmptyParts))
            tags.push_back(t.toStdString());
          for (const FicheRef& c : cards) card::TAGS.write(*c, tags);
        }
        for (const FicheRef& c : cards) report.texts_cut += text::bound_card_texts(*c);
        // Unlike the tags, a blank deck cell is written too, as an empty name.
        if (!cards.empty() && deck_col && *deck_col < row.size())
          for (const FicheRef& c : cards) card::DECK.write(*c, row[*deck_col].trimmed().toStdString());
        if (cards.empty()) ++report.rows_skipped;
        // Added last, so a row that throws while its cards are being completed leaves none of them
        // in the result.
        result.insert(result.end(), cards.begin(), cards.end());
      } catch (const NoteRefused& e) {
        // Refused rows are those whose note gives nothing to ask or convert; other errors go to
        // `rows_failed`. `n` counts parsed rows from 1, blank ones included.
        report.rows_refused.emplace_back(n, QString::fromStdString(e.what()));
      } catch (const std::exception& e) {
        report.rows_failed.emplace_back(n, QString::fromStdString(shown_message(e)));
      }
    }
    // With 45 rows the calls come at 20, 40 and 45; an export without rows makes none.
    if (progress && (n % 20 == 0 || n == total)) progress(n, total);
  }
  return {std::move(result), std::move(report)};
}

// Reads a text export through import_anki_txt with its default arguments and drops the report, so
// the caller does not learn which rows were skipped or refused.
FicheList import_apkg_to_korvane(const QString& txt_path, const QString& images_output_dir) {
  return import_anki_txt(txt_path, QDir(images_output_dir).absolutePath()).first;
}

}  // namespace korvane::anki
