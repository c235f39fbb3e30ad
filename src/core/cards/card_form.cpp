/*
 * Checks what the student typed in the card form or the edit dialog and turns it into card
 * records, without any widget. For a new card, target_module picks the module, a build function
 * returns either a card or a warning, and store_new_card appends and saves it. For an edit,
 * edit_kind, choices_text and the two image readers supply the dialog's starting values, and
 * apply_edit writes the result back. Refusals are returned as French text for the caller to show.
 */
#include "core/cards/card_form.h"

#include <algorithm>

#include "core/state/state.h"
#include "core/storage/card_fields.h"
#include "core/storage/imagestore.h"
#include "core/storage/record.h"
#include "core/storage/values.h"
#include "core/text/cloze.h"
#include "core/text/codepoints.h"
#include "core/text/qcm.h"

namespace korvane::cards {

namespace {

// Only the text counts, so a styled object that has formatting but no words is blank.
bool blank(const Json& styled) {
  return text::is_blank(
      text::to_u32(styled.is_object() ? card::styled::TEXT.read(styled) : text::text_form(styled)));
}

Json path_list(const QStringList& paths) {
  Json out = Json::array();
  for (const QString& p : paths) out.push_back(p.toStdString());
  return out;
}

FicheRef make_card(const char* type, Json fields, const std::string& today) {
  FicheRef f = new_fiche(type, std::move(fields));
  card::DUE_DATE.write(*f, today);
  return f;
}

// A new card of these fields, or the warning that refuses one of its texts for its length.
NewCard checked_card(const char* type, Json fields, const std::string& today, QString toast) {
  // The length is checked before the card is made, so a refused NewCard has a null fiche and a
  // warning.
  if (text::texts_beyond_bound(fields)) return {nullptr, text::CARD_TEXT_TOO_LONG, {}};
  return {make_card(type, std::move(fields), today), {}, std::move(toast)};
}

QStringList resolved(const Json& values, const std::string& images_dir) {
  QStringList out;
  if (!values.is_array()) return out;
  for (const Json& v : values) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) continue;
    const std::string& path = v.get_ref<const std::string&>();
    // A path that cannot be resolved is kept as it stands. Dropping it would make the next edit
    // erase the reference, since apply_edit rewrites the image lists from what the dialog returns.
    out << QString::fromStdString(resolve_image_path(path, images_dir).value_or(path));
  }
  return out;
}

bool is_option_line(const QString& trimmed) {
  // Lower case lets "[X]" pass as well. "[]" needs its own test because its first three characters
  // take in whatever follows the bracket.
  const QString head = trimmed.left(3).toLower();
  return head == QLatin1String("[x]") || head == QLatin1String("[ ]") ||
         trimmed.startsWith(QLatin1String("[]"));
}

}  // namespace

ModuleChoice target_module(const AppState& st, bool big, const std::optional<std::string>& chosen) {
  // The large form relies only on the module chosen in it and never falls back on the current one.
  if (big) {
    if (chosen && st.data.contains(*chosen)) return {*chosen, {}};
    return {std::nullopt, QStringLiteral("Choisissez d'abord le module (bouton 📂 en haut).")};
  }
  const std::string m = st.current_module.value_or("");
  if (m.empty() || !st.data.contains(m))
    return {std::nullopt, QStringLiteral("Veuillez d'abord sélectionner un module.")};
  if (st.is_pack_module(m))
    return {std::nullopt,
            QStringLiteral("Ce module fait partie d'un pack Sollvanta (lecture seule). Créez vos "
                           "fiches dans un de vos propres modules.")};
  return {m, {}};
}

NewCard build_qr(const Json& q, const Json& r, const QStringList& q_imgs, const QStringList& r_imgs,
                 const std::string& today) {
  const bool holes = cloze::has_holes(q);
  // The answer may stay empty when the question has holes, as the hidden words are then the
  // answer.
  if (blank(q) || (blank(r) && !holes))
    return {nullptr,
            QStringLiteral(
                "Veuillez remplir la question et la réponse (ou faire au moins un trou dans la question "
                "avec [… ] Trou)."),
            {}};
  Json fields = Json::object();
  card::QUESTION.write(fields, q);
  card::REPONSE.write(fields, r);
  // The image keys are written only for lists that hold something, so a card without images has no
  // such key. apply_edit keeps to the same rule.
  if (!q_imgs.isEmpty()) card::IMAGE_PATHS.write(fields, path_list(q_imgs));
  if (!r_imgs.isEmpty()) card::ANSWER_IMAGE_PATHS.write(fields, path_list(r_imgs));
  return checked_card(holes ? "cloze" : "standard", std::move(fields), today,
                      holes ? QStringLiteral("✅ Fiche à trous ajoutée") : QStringLiteral("✅ Fiche ajoutée"));
}

NewCard build_dx(const Json& q, const Json& r, const QStringList& q_imgs, const QStringList& a_imgs,
                 const std::string& today) {
  if (q_imgs.isEmpty()) return {nullptr, QStringLiteral("Ajoutez au moins une image au cas clinique."), {}};
  if (blank(q) || blank(r)) return {nullptr, QStringLiteral("Veuillez remplir tous les champs."), {}};
  Json fields = Json::object();
  card::QUESTION.write(fields, q);
  card::REPONSE.write(fields, r);
  card::IMAGE_PATHS.write(fields, path_list(q_imgs));
  if (!a_imgs.isEmpty()) card::ANSWER_IMAGE_PATHS.write(fields, path_list(a_imgs));
  return checked_card("diagnostic", std::move(fields), today, QStringLiteral("🩺 Cas clinique ajouté"));
}

NewCard build_qcm(const Json& q, const Json& r, const std::vector<QcmRow>& rows, const std::string& today) {
  Json options = Json::array();
  bool any_right = false;
  for (const QcmRow& row : rows) {
    const QString t = row.text.trimmed();
    // Empty rows are skipped before anything is counted, so a ticked row without text is neither
    // an option nor a right answer. Five rows with two filled in pass the minimum of 2.
    if (t.isEmpty()) continue;
    options.push_back(card::choice_record(t.toStdString(), row.right));
    any_right = any_right || row.right;
  }
  // The explanation r is not tested: a multiple-choice card may go without one.
  if (blank(q) || options.size() < 2 || !any_right)
    return {nullptr,
            QStringLiteral("Un QCM a besoin d'un énoncé, d'au moins 2 propositions et d'au moins une bonne "
                           "réponse cochée."),
            {}};
  Json fields = Json::object();
  card::QUESTION.write(fields, q);
  card::REPONSE.write(fields, r);
  card::CHOICES.write(fields, std::move(options));
  return checked_card("qcm", std::move(fields), today, QStringLiteral("📝 QCM ajouté"));
}

bool store_new_card(AppState& st, const std::string& module, const FicheRef& fiche, QObject* parent) {
  // The module must already be a key of st.data with a list behind it, which target_module's
  // lookup is there to establish. The card is added before the write, so it is in memory whatever
  // the outcome.
  st.data[module]->push_back(fiche);
  if (st.save_data(parent)) return true;
  st.save_data_soon();
  return false;
}

QSize big_form_size(const QSize& available) {
  // The fractions are cut to whole pixels: 1920 x 1080 gives 1382 x 928.
  return {int(available.width() * 0.72), int(available.height() * 0.86)};
}

QSize edit_dialog_size(const QSize& available) {
  // The preferred size is 700 x 760, reduced to leave a margin on small screens: 1366 x 768 gives
  // 700 x 708.
  return {std::min(700, available.width() - 40), std::min(760, available.height() - 60)};
}

EditKind edit_kind(const Fiche& fiche) {
  EditKind k;
  // A card without a type, or one that is not an object, counts as standard and so may take holes.
  const Json type = fiche.is_object() ? fiche.value(card::TYPE.key, Json("standard")) : Json("standard");
  k.can_hole = type == Json("standard") || type == Json("cloze");
  // Has to be read before the edit: apply_edit needs to know what the card was in order to turn it
  // back into a standard one.
  k.was_cloze = cloze::is_cloze(fiche);
  k.is_qcm = type == Json("qcm");
  return k;
}

QString choices_text(const Fiche& fiche) {
  QStringList lines;
  for (const qcm::Choice& c : qcm::choices(fiche)) {
    // The line breaks are replaced in a copy, so showing the options leaves the card unchanged.
    // Each character is replaced singly, and a CR LF pair gives two spaces.
    QString t = c.text;
    for (QChar& ch : t)
      if (ch == u'\n' || ch == u'\r' || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator ||
          ch == u'\v' || ch == u'\f' || ch == QChar(0x85) || ch == QChar(0x1C) || ch == QChar(0x1D) ||
          ch == QChar(0x1E))
        ch = u' ';
    lines << (c.right ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + t;
  }
  return lines.join(u'\n');
}

QStringList edit_question_images(const Fiche& fiche, const std::string& images_dir) {
  auto it = fiche.find(card::IMAGE_PATHS.key);
  // An empty "image_paths" list is treated like a missing one, and the single older path still
  // gets its chance.
  if (it != fiche.end() && it->is_array() && !it->empty()) return resolved(*it, images_dir);
  auto one = fiche.find(card::IMAGE_PATH.key);
  if (one != fiche.end() && one->is_string() && !one->get_ref<const std::string&>().empty())
    return resolved(Json::array({*one}), images_dir);
  return {};
}

QStringList edit_answer_images(const Fiche& fiche, const std::string& images_dir) {
  auto it = fiche.find(card::ANSWER_IMAGE_PATHS.key);
  return it != fiche.end() && it->is_array() ? resolved(*it, images_dir) : QStringList();
}

std::optional<QString> apply_edit(Fiche& fiche, const EditKind& kind, const EditInput& in) {
  // Decided from the new question, not from the stored card. For kinds that cannot take holes it
  // stays false, and an answer is then required.
  const bool holes = kind.can_hole && cloze::has_holes(in.q);
  Json options;
  if (kind.is_qcm) {
    // Missing options count as an empty box, which the minimum of two options then refuses.
    const QString box = in.choices.value_or(QString());
    // A line that is no option would be lost without a word: say which one.
    for (const QString& line : text::split_lines(box)) {
      const QString s = line.trimmed();
      // "[X] Paris" and "[] Lyon" pass, "Paris" alone is reported, and blank lines are ignored.
      if (!s.isEmpty() && !is_option_line(s))
        return QStringLiteral("La ligne « ") + s +
               QStringLiteral(
                   " » n'est pas une proposition\u00a0: commencez-la par « [x] » (bonne réponse) ou "
                   "« [ ] » (fausse), ou effacez-la.");
    }
    options = qcm::parse_preview(box).choices;
    bool any_right = false;
    for (const Json& o : options) any_right = any_right || card::choice::CORRECT.read(o);
    if (blank(in.q) || options.size() < 2 || !any_right)
      return QStringLiteral(
          "Un QCM a besoin d'un énoncé, d'au moins 2 propositions et d'au moins une bonne réponse « [x] ».");
  } else if (blank(in.q) || (blank(in.r) && !holes)) {
    return QStringLiteral("Remplissez tous les champs.");
  }
  // The new texts are measured in a scratch object because the card must stay as it was when the
  // edit is refused. Every check has to come before the first write to fiche below, so a new one
  // belongs above that point.
  Json texts = Json::object();
  card::QUESTION.write(texts, in.q);
  card::REPONSE.write(texts, in.r);
  if (kind.is_qcm) card::CHOICES.write(texts, options);
  if (text::texts_beyond_bound(texts)) return text::CARD_TEXT_TOO_LONG;
  // The options can be moved now, as the scratch object was given them beforehand for the length
  // check.
  if (kind.is_qcm) card::CHOICES.write(fiche, std::move(options));
  card::QUESTION.write(fiche, in.q);
  card::REPONSE.write(fiche, in.r);
  // Adding a hole to a standard card makes it "cloze", and removing the last hole makes it
  // "standard" again. A card that neither had nor gains holes keeps its type field untouched, even
  // when that field is absent.
  if (kind.can_hole && (holes || kind.was_cloze)) card::TYPE.write(fiche, holes ? "cloze" : "standard");
  // The older single path was already offered in the dialog's question images. Left in place, it
  // would come back through edit_question_images once the student had emptied the list.
  card::IMAGE_PATH.erase(fiche);
  for (const auto& [key, list] :
       {std::pair{card::IMAGE_PATHS.key, &in.q_imgs}, std::pair{card::ANSWER_IMAGE_PATHS.key, &in.a_imgs}}) {
    if (list->isEmpty())
      fiche.erase(key);
    else
      fiche[key] = path_list(*list);
  }
  return std::nullopt;
}

}  // namespace korvane::cards
