/*
 * Reads what a card says about its plate and works out where the card stands among the others on
 * the same picture. Occlusion cards are handled through their mask lists, numbered plates through
 * a number and texts parsed out of the question and answer. Stored fields go through small readers
 * that tolerate absent or mistyped values. An occlusion card's place comes either from a full walk
 * of the collection or from PlateIndex, which remembers the cards of each picture between calls;
 * both end in place_among, which filters and sorts them.
 */
#include "core/review/plates.h"

#include <QColor>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <span>

#include "core/review/content.h"
#include "core/storage/card_fields.h"
#include "core/storage/occlusion.h"
#include "core/storage/values.h"

namespace korvane {
namespace {

// Absent keys and values that are not strings both give the empty text; the key is checked first
// because indexing a const Json needs it to exist.
QString str_of(const Json& fiche, const char* key) {
  if (!fiche.is_object() || !fiche.contains(key)) return {};
  const Json& v = fiche[key];
  return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

bool is_blank(const Json& v) {
  return text::is_falsy(v);
}

const Json& field(const Fiche& fiche, const char* key) {
  return text::member(fiche, key);
}

// A value that is not an array counts as an empty list, so callers can compare and iterate without
// checking its type.
Json mask_list(const Fiche& fiche) {
  const Json& rects = field(fiche, card::ALL_RECTS.key);
  return rects.is_array() ? rects : Json::array();
}

// Only an absent key is answered here with the empty text; a null that is really stored still goes
// through text_of.
QString plain_field(const Fiche& fiche, const char* key) {
  const Json& v = field(fiche, key);
  return v.is_null() && !(fiche.is_object() && fiche.contains(key)) ? QString() : content::text_of(v);
}

}  // namespace

// One bad part rejects the whole entry: [10, 20, 50, "40"] gives none. Infinities and NaN are
// refused too, so callers can compare and subtract freely. The corners are returned in their
// stored order.
std::optional<Mask> mask_of(const Json& entry) {
  if (!entry.is_array() || entry.size() != 4) return std::nullopt;
  Mask m{};
  for (size_t i = 0; i < 4; ++i) {
    if (!entry[i].is_number()) return std::nullopt;
    m[i] = entry[i].get<double>();
    if (!std::isfinite(m[i])) return std::nullopt;
  }
  return m;
}

// The tolerance applies to each coordinate separately, bound included. Malformed candidates are
// skipped, and a malformed rect matches nothing.
bool _rect_in(const Json& rect, const Json& rects, double tol) {
  const auto r = mask_of(rect);
  if (!r || !rects.is_array()) return false;
  for (const Json& candidate : rects) {
    const auto c = mask_of(candidate);
    if (!c) continue;
    bool same = true;
    for (size_t i = 0; i < 4 && same; ++i) same = std::fabs((*c)[i] - (*r)[i]) <= tol;
    if (same) return true;
  }
  return false;
}

OccAnswer split_occ_answer(const QString& answer) {
  QStringList paragraphs;
  for (const QString& piece : answer.split(QStringLiteral("\n\n"))) {
    const QString p = piece.trimmed();
    if (!p.isEmpty()) paragraphs << p;
  }
  if (paragraphs.isEmpty()) return {};
  OccAnswer out;
  out.name = paragraphs.takeFirst();
  // Joining with a space lets a source written as its own paragraph be found too: "Title" and
  // "(Src)" become "Title (Src)".
  QString rest = paragraphs.join(' ');
  const qsizetype open = rest.lastIndexOf(QStringLiteral(" ("));
  if (rest.endsWith(')') && open >= 0) {
    // In "Title (Src)" the size is 11 and open is 5, so 11 - 5 - 3 = 3 characters are taken from
    // index 7, "Src"; the 3 subtracted are the space and both parentheses.
    out.source = rest.mid(open + 2, rest.size() - open - 3);
    rest.truncate(open);
  }
  out.title = rest;
  return out;
}

std::optional<QPixmap> label_crop(const QImage& img, const Fiche& fiche, int max_w, int max_h) {
  std::vector<Mask> targets;
  for (const Json& t : occlusion_targets(fiche))
    if (auto m = mask_of(t)) targets.push_back(*m);
  if (img.isNull() || targets.empty()) return std::nullopt;
  // The box grows to hold all usable targets, so a card with several masks gets a single crop.
  double x1 = targets[0][0], y1 = targets[0][1], x2 = targets[0][2], y2 = targets[0][3];
  for (const Mask& m : targets) {
    x1 = std::min(x1, m[0]);
    y1 = std::min(y1, m[1]);
    x2 = std::max(x2, m[2]);
    y2 = std::max(y2, m[3]);
  }
  // Masks are stored in picture pixels and may lie partly or wholly outside a smaller picture.
  const auto cut = [](double v) { return static_cast<long long>(std::clamp(v, -1e9, 1e9)); };
  // A margin of 4 pixels is added, then cut to the picture: a mask from x = 2 to 30 on a picture
  // 32 wide gives l = 0 and r = 32. The clamp in cut comes before the cast because converting an
  // out-of-range double to an integer is undefined.
  const long long l = std::max(0LL, cut(x1) - 4), t = std::max(0LL, cut(y1) - 4);
  const long long r = std::min<long long>(img.width(), cut(x2) + 4);
  const long long b = std::min<long long>(img.height(), cut(y2) + 4);
  // A mask wholly outside the picture makes a difference negative and stops here too, which keeps
  // the divisions below away from an empty crop.
  if (r - l < 4 || b - t < 4) return std::nullopt;
  const QImage crop = img.copy(int(l), int(t), int(r - l), int(b - t));
  // The tighter ratio wins, which keeps the proportions: a 100 x 50 crop in a 300 x 110 box gives
  // min(3, 2.2, 2.5) = 2.2, hence 220 x 110.
  const double k = std::min({double(max_w) / crop.width(), double(max_h) / crop.height(), 2.5});
  const int w = std::max(1, int(crop.width() * k)), h = std::max(1, int(crop.height() * k));
  return QPixmap::fromImage(crop.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Takes the median, by summed channels, of 80 samples read one pixel inside the four sides, so a
// few marks touching the rim do not change the colour found.
QString edge_color(const QImage& img) {
  if (img.isNull() || img.width() < 4 || img.height() < 4) return CANVAS_BG;
  const int w = img.width(), h = img.height();
  std::vector<QColor> colors;
  colors.reserve(80);
  for (int i = 0; i < 20; ++i) {
    // Steps 0 to 19 cover the whole side: with w = 191, x goes 0, 10, 20 up to 190. The product is
    // widened before the division so that it cannot overflow.
    const int x = int(qint64(i) * (w - 1) / 19), y = int(qint64(i) * (h - 1) / 19);
    colors.push_back(img.pixelColor(x, 1));
    colors.push_back(img.pixelColor(x, h - 2));
    colors.push_back(img.pixelColor(1, y));
    colors.push_back(img.pixelColor(w - 2, y));
  }
  const auto faint =
      std::count_if(colors.begin(), colors.end(), [](const QColor& c) { return c.alpha() < 200; });
  // With 80 samples the limit is 26, so 27 faint ones are enough to fall back to the canvas
  // colour.
  if (faint > qsizetype(colors.size()) / 3) return CANVAS_BG;
  std::stable_sort(colors.begin(), colors.end(), [](const QColor& a, const QColor& b) {
    return a.red() + a.green() + a.blue() < b.red() + b.green() + b.blue();
  });
  return colors[colors.size() / 2].name();
}

bool atlas_card(const Fiche* fiche) {
  if (!fiche || !fiche->is_object() || fiche->empty()) return false;
  // A card without a type counts as a standard one.
  if (fiche->value(card::TYPE.key, Json("standard")) != "standard") return false;
  if (is_blank(field(*fiche, card::IMAGE_PATH.key))) return false;
  if (!is_blank(field(*fiche, card::IMAGE_PATHS.key))) return false;
  return card::TAGS.read(*fiche).contains(QLatin1String(ATLAS_TAG));
}

// Gives 0 when the question holds no number, which sorts such cards first. The Unicode option
// makes the pattern accept a no-break space after the sign and digits of other scripts, hence
// digitValue rather than character arithmetic.
int _atlas_number(const Fiche& fiche) {
  static const QRegularExpression number(QStringLiteral("n°\\s*(\\d+)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  const auto m = number.match(plain_field(fiche, card::QUESTION.key));
  if (!m.hasMatch()) return 0;
  long long value = 0;
  for (const QChar c : m.capturedView(1)) {
    value = value * 10 + c.digitValue();
    if (value > 1'000'000'000) break;  // a run of digits that long names no plate number
  }
  return int(value);
}

// Siblings come from all modules and share the exact image path. The card is looked up by address,
// so an equal copy of a stored card has no place. With numbers 3, 1 and 2 on one plate, the card
// numbered 3 gets (3, 3).
std::optional<std::pair<int, int>> atlas_position(const ModuleCollection& data, const Fiche* fiche) {
  if (!fiche || !fiche->is_object()) return std::nullopt;
  const Json& img = field(*fiche, card::IMAGE_PATH.key);
  std::vector<const Fiche*> siblings;
  for (const auto& [name, list] : data) {
    if (!list) continue;
    for (const FicheRef& card : *list)
      if (is_card(card) && field(*card, card::IMAGE_PATH.key) == img && atlas_card(card.get()))
        siblings.push_back(card.get());
  }
  if (siblings.size() < 2) return std::nullopt;
  std::stable_sort(siblings.begin(), siblings.end(),
                   [](const Fiche* a, const Fiche* b) { return _atlas_number(*a) < _atlas_number(*b); });
  auto it = std::find(siblings.begin(), siblings.end(), fiche);
  if (it == siblings.end()) return std::nullopt;
  return std::pair{int(it - siblings.begin()) + 1, int(siblings.size())};
}

// "Légendez la planche n° 3 : Le bras" gives the title "Le bras" and the bare prefix as short
// question. In other questions the last non-empty line is the question and the lines before it
// form the title.
AtlasParts split_atlas(const Fiche& fiche) {
  AtlasParts out;
  const QString q = plain_field(fiche, card::QUESTION.key).trimmed();
  static const QString legend_prefix = QStringLiteral("Légendez la planche");
  if (q.startsWith(legend_prefix)) {
    const qsizetype colon = q.indexOf(':');
    out.title = colon < 0 ? q : q.mid(colon + 1).trimmed();
    out.short_question = legend_prefix;
    out.legend = true;
  } else {
    QStringList lines;
    for (const QString& line : q.split('\n')) {
      const QString l = line.trimmed();
      if (!l.isEmpty()) lines << l;
    }
    out.short_question = lines.isEmpty() ? q : lines.takeLast();
    out.title = lines.join(' ');
  }
  QStringList parts;
  for (const QString& piece : plain_field(fiche, card::REPONSE.key).split(QStringLiteral("\n\n"))) {
    const QString p = piece.trimmed();
    if (!p.isEmpty()) parts << p;
  }
  if (!parts.isEmpty()) {
    // Only the final paragraph can be a credit. This reference must not be used after takeLast,
    // which removes the paragraph it refers to.
    const QString& last = parts.last();
    if (last.startsWith(QLatin1String("Illustration")) || last.startsWith(QLatin1String("Source")) ||
        last.startsWith(QLatin1String("Image")))
      out.credit = parts.takeLast();
  }
  out.answer = parts.join(QStringLiteral("\n\n"));
  return out;
}

namespace {

// The picture an occlusion card is placed on, or none for any other entry.
const std::string* occlusion_picture(const Fiche& card) {
  // The pointer leads into the card's own Json, so it holds only while that value is unchanged;
  // gather copies the text for this reason.
  if (!card.is_object() || field(card, card::TYPE.key) != "image_occlusion") return nullptr;
  const Json& path = field(card, card::IMAGE_PATH.key);
  return path.is_string() ? &path.get_ref<const std::string&>() : nullptr;
}

// The place of `fiche` among `cards` (the occlusion cards of its picture, in the collection's
// order), those of its masks only.
std::optional<std::pair<int, int>> place_among(const std::vector<const Fiche*>& on_picture,
                                               const Fiche* fiche, const Json& masks) {
  // Cards on the same picture with a different mask list belong to another plate; the lists must
  // be equal, order included.
  std::vector<const Fiche*> cards;
  for (const Fiche* card : on_picture)
    if (mask_list(*card) == masks) cards.push_back(card);
  if (cards.size() < 2) return std::nullopt;
  // The key is the lowest index in masks among the card's targets: targets at 4 and 1 give 1. A
  // card whose targets are not found keeps 1000000 and goes behind the others.
  const auto reading_key = [&masks](const Fiche* card) {
    size_t key = 1000000;
    for (const Json& target : occlusion_targets(*card)) {
      auto found = std::find(masks.begin(), masks.end(), target);
      if (found != masks.end()) key = std::min(key, size_t(found - masks.begin()));
    }
    return key;
  };
  std::vector<std::pair<size_t, const Fiche*>> keyed;
  for (const Fiche* card : cards) keyed.emplace_back(reading_key(card), card);
  // Only the keys are compared, so cards with equal keys stay in the collection's order and
  // addresses never decide.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i)
    if (keyed[i].second == fiche) return std::pair{int(i) + 1, int(keyed.size())};
  return std::nullopt;
}

// The picture and masks plate_position places `fiche` by, or none when it has no place.
std::optional<std::pair<QString, Json>> placed_by(const Fiche* fiche) {
  if (!fiche || !fiche->is_object()) return std::nullopt;
  QString path = str_of(*fiche, card::IMAGE_PATH.key);
  Json masks = mask_list(*fiche);
  if (path.isEmpty() || masks.empty()) return std::nullopt;
  return std::pair{std::move(path), std::move(masks)};
}

}  // namespace

std::optional<std::pair<int, int>> plate_position(const ModuleCollection& data, const Fiche* fiche) {
  const auto by = placed_by(fiche);
  if (!by) return std::nullopt;
  const Json& path_value = field(*fiche, card::IMAGE_PATH.key);
  std::vector<const Fiche*> cards;
  for (const auto& [name, list] : data) {
    if (!list) continue;
    for (const FicheRef& card : *list)
      if (is_card(card) && field(*card, card::TYPE.key) == "image_occlusion" &&
          field(*card, card::IMAGE_PATH.key) == path_value)
        cards.push_back(card.get());
  }
  return place_among(cards, fiche, by->second);
}

// Both maps are rebuilt together, since position compares a changed card against picture_ and then
// reads cards_. The references in cards_ keep the cards alive, so an address used as a key in
// picture_ stays theirs until the next walk.
void PlateIndex::gather(const ModuleCollection& data) {
  cards_.clear();
  picture_.clear();
  for (const auto& [name, list] : data) {
    if (!list) continue;
    for (const FicheRef& card : *list)
      if (const std::string* picture = is_card(card) ? occlusion_picture(*card) : nullptr) {
        cards_[*picture].push_back(card);
        picture_.emplace(card.get(), *picture);
      }
  }
}

std::optional<std::pair<int, int>> PlateIndex::position(const ModuleCollection& data,
                                                        const CardChanges& changes, const Fiche* fiche) {
  const std::optional<std::span<const FicheRef>> since = changes.since(seen_);
  // Without a usable list of changes since the mark, nothing gathered can be relied on, so the
  // collection is walked again.
  bool moved = !since;
  if (since)
    for (const FicheRef& card : *since) {
      const std::string* now = is_card(card) ? occlusion_picture(*card) : nullptr;
      auto was = picture_.find(card.get());
      // A walk is needed when a card became or ceased to be an occlusion card, or changed picture.
      // New masks alone need none, because place_among reads them from the cards at each call.
      if ((was == picture_.end()) != (now == nullptr) || (now && was->second != *now)) moved = true;
    }
  if (moved) gather(data);
  // The mark moves before the early returns below, so changes already taken into account are not
  // examined again even when this card has no place.
  seen_ = changes.now();
  const auto by = placed_by(fiche);
  if (!by) return std::nullopt;
  const Json& path = field(*fiche, card::IMAGE_PATH.key);
  auto it = path.is_string() ? cards_.find(path.get_ref<const std::string&>()) : cards_.end();
  if (it == cards_.end()) return std::nullopt;
  std::vector<const Fiche*> on_picture;
  on_picture.reserve(it->second.size());
  for (const FicheRef& card : it->second) on_picture.push_back(card.get());
  return place_among(on_picture, fiche, by->second);
}

}  // namespace korvane
