/*
 * Compares cards by value so that an import does not add what a module already holds. Two keys are
 * in use: fiche_signature covers type, texts, main picture and masks and decides plain duplicates,
 * while text_signature leaves pictures out so that complete_pictures can find cards whose texts
 * agree and then compare their picture names. complete_pictures changes the existing cards in
 * place and leaves the cards it could not place in `rest`, which can then go through
 * split_duplicates.
 */
#include "core/anki/duplicates.h"

#include <QString>
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "core/anki/patterns.h"
#include "core/storage/card_fields.h"
#include "core/storage/files.h"
#include "core/storage/record.h"
#include "core/storage/values.h"

namespace korvane::anki {

namespace {

std::string trimmed_text(const Fiche& f, const char* key) {
  auto it = f.find(key);
  if (it == f.end()) return {};
  return QString::fromStdString(text_of(*it)).trimmed().toStdString();
}

// Rounding to tenths makes tiny differences between masks vanish: 10.04 and 10.0 both give 10.0. A
// value that cannot be read as a number counts as 0.
std::vector<double> rect_of(const Json& r) {
  std::vector<double> out;
  if (!r.is_array()) return out;
  for (const Json& v : r) {
    auto d = text::real_or_none(v);
    out.push_back(round_half_even(d.value_or(0.0), 1));
  }
  return out;
}

void mix(size_t& seed, size_t h) {
  seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

std::string type_of(const Fiche& fiche) {
  auto type = fiche.find(card::TYPE.key);
  return type == fiche.end() ? "standard" : text::text_form(*type);
}

// The texts alone: an answer the importer filled in for want of one is no text.
Signature text_signature(const Fiche& fiche) {
  Signature sig;
  sig.type = type_of(fiche);
  sig.question = trimmed_text(fiche, card::QUESTION.key);
  sig.answer = trimmed_text(fiche, card::REPONSE.key);
  if (sig.answer == NO_ANSWER_TEXT || sig.answer == SEE_PICTURE_TEXT) sig.answer.clear();
  return sig;
}

// Only the last path component counts, so the same file name in two folders is the same picture.
std::vector<std::string> names_of(const Json* paths) {
  std::vector<std::string> out;
  if (paths && paths->is_array())
    for (const Json& p : *paths)
      if (p.is_string()) out.emplace_back(last_path_component(p.get<std::string>()));
  return out;
}

const Json* member(const Fiche& fiche, const char* key) {
  auto it = fiche.find(key);
  return it == fiche.end() || it->is_null() ? nullptr : &*it;
}

std::vector<std::string> question_pictures(const Fiche& fiche) {
  std::vector<std::string> names = names_of(member(fiche, card::IMAGE_PATHS.key));
  if (names.empty())
    if (const Json* one = member(fiche, card::IMAGE_PATH.key); one && one->is_string() && !one->empty())
      names.emplace_back(last_path_component(one->get<std::string>()));
  return names;
}

std::vector<std::string> answer_pictures(const Fiche& fiche) {
  return names_of(member(fiche, card::ANSWER_IMAGE_PATHS.key));
}

// Repeats are not counted, and an empty `part` is within anything, so a side without pictures fits
// every other.
bool within(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  return std::all_of(part.begin(), part.end(), [&](const std::string& name) {
    return std::find(whole.begin(), whole.end(), name) != whole.end();
  });
}

// Mirrors the source: a key it lacks, or holds as null, is erased from the target rather than left
// stale.
void copy_member(Fiche& to, const Fiche& from, const char* key) {
  if (const Json* value = member(from, key))
    to[key] = *value;
  else if (auto it = to.find(key); it != to.end())
    to.erase(it);
}

}  // namespace

// Covers every field that operator== compares. Rectangle bounds are not mixed in, so {{1, 2}} and
// {{1}, {2}} share a hash and equality tells them apart.
size_t SignatureHash::operator()(const Signature& s) const {
  std::hash<std::string> hs;
  size_t seed = hs(s.type);
  mix(seed, hs(s.question));
  mix(seed, hs(s.answer));
  mix(seed, hs(s.picture));
  for (const auto& r : s.targets)
    for (double v : r) mix(seed, std::hash<double>()(v));
  return seed;
}

Signature fiche_signature(const Fiche& fiche) {
  Signature sig;
  sig.type = type_of(fiche);
  auto image = fiche.find(card::IMAGE_PATH.key);
  if (image != fiche.end() && !image->is_null())
    sig.picture = std::string(last_path_component(text::text_form(*image)));
  if (sig.type == "image_occlusion") {
    auto rects = fiche.find(card::TARGET_RECTS.key);
    if (rects != fiche.end() && rects->is_array() && !rects->empty()) {
      for (const Json& r : *rects) sig.targets.push_back(rect_of(r));
    } else if (auto one = fiche.find(card::TARGET_RECT.key); one != fiche.end() && !one->is_null()) {
      sig.targets.push_back(rect_of(*one));
    } else {
      sig.targets.push_back({});
    }
    // Returns before the texts are read, so occlusion cards on the same picture differ by their
    // masks alone.
    return sig;
  }
  sig.question = trimmed_text(fiche, card::QUESTION.key);
  sig.answer = trimmed_text(fiche, card::REPONSE.key);
  return sig;
}

std::pair<FicheList, long long> split_duplicates(const FicheList& new_fiches,
                                                 const FicheList& existing_fiches) {
  if (new_fiches.empty()) return {{}, 0};
  std::unordered_set<Signature, SignatureHash> seen;
  seen.reserve(existing_fiches.size() + new_fiches.size());
  for (const FicheRef& f : existing_fiches)
    if (is_card(f)) seen.insert(fiche_signature(*f));
  FicheList unique;
  long long duplicates = 0;
  for (const FicheRef& f : new_fiches) {
    if (!is_card(f)) continue;
    // insert both tests and records, so a repeat inside the import is caught too: with A existing,
    // the new cards A, B, B give one unique card and two duplicates.
    if (seen.insert(fiche_signature(*f)).second)
      unique.push_back(f);
    else
      ++duplicates;
  }
  return {unique, duplicates};
}

}  // namespace korvane::anki

namespace korvane::anki {

Completion complete_pictures(const FicheList& new_fiches, const FicheList& existing_fiches) {
  std::unordered_map<Signature, std::vector<FicheRef>, SignatureHash> by_texts;
  for (const FicheRef& f : existing_fiches)
    if (is_card(f) && type_of(*f) != "image_occlusion") by_texts[text_signature(*f)].push_back(f);
  Completion out;
  for (const FicheRef& f : new_fiches) {
    if (!is_card(f)) continue;
    auto found = type_of(*f) == "image_occlusion" ? by_texts.end() : by_texts.find(text_signature(*f));
    bool placed = false;
    if (found != by_texts.end()) {
      const auto new_q = question_pictures(*f), new_a = answer_pictures(*f);
      for (const FicheRef& old : found->second) {
        // Read afresh for each new card, because an earlier one may have just completed this card;
        // a repeat then counts as a duplicate.
        const auto old_q = question_pictures(*old), old_a = answer_pictures(*old);
        // With old {a}, new {a} is a duplicate, new {a, b} completes it, and new {b} fits neither
        // way, so the next card with the same texts is tried.
        if (within(new_q, old_q) && within(new_a, old_a)) {
          ++out.duplicates;
        } else if (within(old_q, new_q) && within(old_a, new_a)) {
          if (old_q.size() < new_q.size()) {
            // Both keys move together because question_pictures may read either one.
            copy_member(*old, *f, card::IMAGE_PATH.key);
            copy_member(*old, *f, card::IMAGE_PATHS.key);
          }
          if (old_a.size() < new_a.size()) {
            copy_member(*old, *f, card::ANSWER_IMAGE_PATHS.key);
            // The texts matched with fillers counted as empty, so the new answer is itself empty
            // or a filler, and the "no answer" text can give way to it.
            if (trimmed_text(*old, card::REPONSE.key) == NO_ANSWER_TEXT)
              copy_member(*old, *f, card::REPONSE.key);
          }
          ++out.completed;
        } else {
          continue;
        }
        placed = true;
        break;
      }
    }
    if (!placed) out.rest.push_back(f);
  }
  return out;
}

}  // namespace korvane::anki
