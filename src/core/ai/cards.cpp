/*
 * Writes the prompt that asks for flashcards and turns the reply into card records. _parse_items
 * runs the reply through _parse_cards_json, which falls back on _salvage_objects when the JSON is
 * broken, and then through items_of, which drops incomplete cards and writes the rest with
 * ProposedCard::record. Such a record is later read back by ProposedCard::read, and fiche makes a
 * card of it, or null if something essential is missing.
 */
#include "core/ai/cards.h"

#include <algorithm>
#include <set>

#include "core/ai/errors.h"
#include "core/ai/settings.h"
#include "core/storage/card_fields.h"
#include "core/storage/json_format.h"
#include "core/storage/record.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"
#include "core/text/text_bound.h"

namespace korvane {

using namespace korvane::text;  // the lenient field readers

namespace {

// The keys of a proposed card's record, spelled here only.
namespace key {
constexpr const char* TYPE = "type";
constexpr const char* QUESTION = "question";
constexpr const char* REPONSE = "reponse";
// The reply names these two lists 'choix' and 'bonnes', as the prompt asks; the names here belong
// to the kept record. items_of translates between them.
constexpr const char* CHOICES = "choices";
constexpr const char* CORRECT = "correct";
}  // namespace key

// Opens with a full stop because it follows the phrase for the card kind, and ends with a line
// break because the course text comes next. The keys it names must match those items_of reads.
constexpr std::string_view INSTRUCTIONS =
    ". Réponds STRICTEMENT sous la forme d'un tableau JSON d'objets avec les clés 'type' (\"qr\", \"trous\" "
    "ou "
    "\"qcm\"), 'question' et 'reponse' (et pour un QCM : 'choix' et 'bonnes').\n"
    "- Fiche \"qr\" : 'question' = la question ou le cas clinique ; 'reponse' = la réponse précise ou le "
    "diagnostic.\n"
    "- Fiche \"trous\" : 'question' = une phrase complète du cours où 1 à 3 mots-clés sont entre doubles "
    "accolades, par exemple « Le facteur IV de la coagulation est le {{calcium}}. » ; 'reponse' = un court "
    "complément utile, ou \"\".\n"
    "- Fiche \"qcm\" : 'question' = l'énoncé ; 'choix' = exactement 5 propositions (textes courts, sans "
    "lettre "
    "devant) ; 'bonnes' = la liste des indices (0 à 4) des propositions exactes, de 1 à 3 bonnes réponses ; "
    "'reponse' = une courte explication de la correction.\n"
    "Pas de doublons, une seule notion par fiche, phrases courtes. N'ajoute aucun texte superflu, uniquement "
    "le "
    "JSON brut.\n"
    "\n"
    "Texte du cours :\n";

bool is_ws(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && is_ws(s[a])) ++a;
  while (b > a && is_ws(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

// Counts code points, not bytes, so a cut never falls inside an accented letter's UTF-8 sequence.
std::string first_chars(const std::string& s, size_t n) {
  const std::u32string u = text::to_u32(s);
  return u.size() <= n ? s : text::to_utf8(u.substr(0, n));
}

// Forgives a reply that gives a lone value where a list was asked for: it becomes a list of one.
// Null and falsy values give an empty list.
std::vector<Json> list_of(const Json& item, const char* key) {
  const Json& v = member(item, key);
  if (v.is_array()) return v.get<std::vector<Json>>();
  if (v.is_null() || is_falsy(v)) return {};
  return {v};
}

}  // namespace

std::string item_text(const Json& v) {
  if (v.is_null() || is_falsy(v)) return {};
  return text::to_utf8(text::strip(text::to_u32(text_form(v))));
}

// Lower case and stripped, so two questions that differ only in capitals or outer blanks get the
// same key.
std::string question_key(const Json& item) {
  return text::qstr(item_text(member(item, key::QUESTION))).toLower().toStdString();
}

Json ProposedCard::record() const {
  Json rec{{key::TYPE, type}, {key::QUESTION, question}, {key::REPONSE, reponse}};
  if (type == "qcm") {
    rec[key::CHOICES] = choices;
    rec[key::CORRECT] = correct;
  }
  return rec;
}

ProposedCard ProposedCard::read(const Json& record) {
  ProposedCard out;
  out.type = text_form(member(record, key::TYPE));
  out.question = item_text(member(record, key::QUESTION));
  out.reponse = item_text(member(record, key::REPONSE));
  const Json& choices = member(record, key::CHOICES);
  // Empty choices are kept here, because the correct answers are stored as positions in this list.
  if (choices.is_array())
    for (const Json& c : choices) out.choices.push_back(item_text(c));
  const Json& right = member(record, key::CORRECT);
  if (right.is_array())
    for (const Json& c : right)
      if (const std::optional<long long> n = whole_from_any(c)) out.correct.push_back(*n);
  return out;
}

// The length bound is applied to the finished card, so it covers whatever unbounded_fiche put in;
// a null card passes through.
FicheRef ProposedCard::fiche() const {
  FicheRef card = unbounded_fiche();
  if (card) text::bound_card_texts(*card);
  return card;
}

FicheRef ProposedCard::unbounded_fiche() const {
  if (type == "qcm") {
    Json options = Json::array();
    bool any_right = false;
    for (size_t i = 0; i < choices.size(); ++i) {
      // Skips the empty choice but still compares the original index: with A, an empty text and C,
      // and 2 as the correct index, C is marked right although it becomes the second option.
      if (choices[i].empty()) continue;
      const bool right =
          std::find(correct.begin(), correct.end(), static_cast<long long>(i)) != correct.end();
      any_right |= right;
      options.push_back(card::choice_record(choices[i], right));
    }
    // A multiple choice card needs a question, two options with text and at least one right answer
    // among them.
    if (question.empty() || options.size() < 2 || !any_right) return nullptr;
    return new_fiche("qcm", Json{{card::QUESTION.key, card::styled_record(question)},
                                 {card::REPONSE.key, card::styled_record(reponse)},
                                 {card::CHOICES.key, std::move(options)}});
  }
  // A "trous" card without both brace pairs becomes a standard card, and then it needs an answer
  // like any other.
  const bool cloze =
      type == "trous" && question.find("{{") != std::string::npos && question.find("}}") != std::string::npos;
  if (question.empty() || (reponse.empty() && !cloze)) return nullptr;
  return new_fiche(cloze ? "cloze" : "standard", Json{{card::QUESTION.key, card::styled_record(question)},
                                                      {card::REPONSE.key, card::styled_record(reponse)}});
}

std::string _cards_prompt(const std::string& text, long long count, const std::string& kind,
                          const std::vector<std::string>& avoid) {
  // An unknown kind keeps the phrase of the first entry.
  std::string_view phrase = CARD_KINDS[0].phrase;
  for (const auto& k : CARD_KINDS)
    if (k.kind == kind) phrase = k.phrase;
  std::string out = "À partir du texte de cours suivant, génère exactement " + std::to_string(count) +
                    " flashcards de révision médicale hautement pertinentes, en français : ";
  out += phrase;
  out += INSTRUCTIONS;
  out += text;
  if (!avoid.empty()) {
    out += "\n\nFiches DÉJÀ faites, à ne pas répéter (choisis d'autres notions) :\n- ";
    // Limits the prompt's length by naming only the last 60 cards: with 75 in the list it starts
    // at index 15.
    const size_t from = avoid.size() > 60 ? avoid.size() - 60 : 0;
    for (size_t i = from; i < avoid.size(); ++i) {
      if (i > from) out += "\n- ";
      out += first_chars(avoid[i], 120);
    }
  }
  return out;
}

// Tries to parse an object at each opening brace and keeps those that hold a question or an
// answer. This rescues the complete cards of a reply that was cut off or mixed with prose.
std::vector<Json> _salvage_objects(const std::string& text) {
  std::vector<Json> kept;
  size_t at = text.find('{');
  while (at != std::string::npos) {
    size_t end = 0;
    try {
      Json v = parse_json_at(text, at, end);
      if (v.is_object() && (v.contains(key::QUESTION) || v.contains(key::REPONSE))) {
        kept.push_back(std::move(v));
        // Goes on behind the kept object, so objects nested in it are not collected as cards of
        // their own.
        at = text.find('{', end);
        continue;
      }
    } catch (const Error&) {
    }
    // Moves on by a single brace, which leads into an outer object that failed to parse: if a
    // wrapper is cut off, the cards inside it are still found.
    at = text.find('{', at + 1);
  }
  return kept;
}

std::vector<Json> _parse_cards_json(const std::string& raw_text) {
  std::string t = trim(raw_text);
  if (t.rfind("```", 0) == 0) {
    size_t at = 3;
    if (t.compare(3, 4, "json") == 0) at = 7;
    while (at < t.size() && is_ws(t[at])) ++at;
    t = t.substr(at);
  }
  // Checked apart from the opening fence, since a reply may have one without the other.
  if (t.size() >= 3 && t.compare(t.size() - 3, 3, "```") == 0) {
    t.resize(t.size() - 3);
    while (!t.empty() && is_ws(t.back())) t.pop_back();
  }
  Json value;
  try {
    value = parse_json(t);
  } catch (const Error& e) {
    auto found = _salvage_objects(t);
    // Only when nothing could be rescued does the parser's own message reach the caller.
    if (found.empty()) throw ValueError(e.what());
    return found;
  }
  // A reply may wrap its list in an object; the first member that is an array is taken as the
  // list. The array is copied before the assignment, because it lives inside the value being
  // replaced.
  if (value.is_object()) {
    const auto& members = value.get_ref<const Json::object_t&>();
    auto list =
        std::find_if(members.begin(), members.end(), [](const auto& m) { return m.second.is_array(); });
    if (list != members.end()) value = Json(list->second);
  }
  if (!value.is_array()) throw ValueError("La réponse de Gemini n'est pas une liste de cartes.");
  return value.get<std::vector<Json>>();
}

// Skips elements that are not objects and settles each card's type from its content, so the type
// in a record may differ from the one in the reply.
std::vector<Json> items_of(const std::vector<Json>& elements) {
  std::vector<Json> items;
  for (const auto& el : elements) {
    if (!el.is_object()) continue;
    // A reply's texts are held to a card's bound before anything shows or keeps them.
    std::string question = item_text(member(el, key::QUESTION));
    std::string answer = item_text(member(el, key::REPONSE));
    text::bound_text(question);
    text::bound_text(answer);
    const std::string type = text_form(member(el, key::TYPE));
    std::vector<std::string> choices;
    for (const auto& c : list_of(el, "choix")) {
      std::string s = c.is_null() ? "" : text::to_utf8(text::strip(text::to_u32(text_form(c))));
      text::bound_text(s);
      if (!s.empty()) choices.push_back(std::move(s));
    }
    // Having choices makes a card multiple choice, whatever type it states.
    if (type == "qcm" || !choices.empty()) {
      // The set removes repeated indices and sorts them: 3, 1, 3 becomes 1, 3.
      std::set<long long> right;
      for (const auto& b : list_of(el, "bonnes")) {
        const auto n =
            b.is_string() ? read_whole(strip_ascii_blanks(b.get<std::string>())) : whole_from_any(b);
        // Indices outside the list are dropped; with five choices, 4 is the last one accepted.
        if (n && *n >= 0 && *n < static_cast<long long>(choices.size())) right.insert(*n);
      }
      if (!question.empty() && choices.size() >= 2 && !right.empty())
        items.push_back(
            ProposedCard{"qcm", question, answer, choices, std::vector<long long>(right.begin(), right.end())}
                .record());
      // Also reached by an incomplete multiple choice card, which is dropped rather than turned
      // into a plain question.
      continue;
    }
    const bool cloze = type == "trous" && question.find("{{") != std::string::npos &&
                       question.find("}}") != std::string::npos;
    // An empty answer is accepted only for a gap sentence, whose answer stands between its braces.
    if (!question.empty() && (!answer.empty() || cloze))
      items.push_back(ProposedCard{cloze ? "trous" : "qr", question, answer, {}, {}}.record());
  }
  return items;
}

std::vector<Json> _parse_items(const std::string& raw) {
  return items_of(_parse_cards_json(raw));
}

}  // namespace korvane
