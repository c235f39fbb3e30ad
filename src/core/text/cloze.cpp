#include "core/text/cloze.h"

#include "core/storage/card_fields.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"

namespace korvane::cloze {

namespace {

using richtext::TaggedText;
using richtext::TagList;
using richtext::TagSet;

// Holes inside holes are followed this deep; a deeper text is read without nesting.
constexpr int MAX_NESTING = 8;

char32_t unit(std::u32string_view s, size_t i) {
  return s[i];
}
char32_t unit(QStringView s, size_t i) {
  return s[qsizetype(i)].unicode();
}

template <class View>
bool pair_at(View s, size_t i, char32_t c) {
  return i + 1 < size_t(s.size()) && unit(s, i) == c && unit(s, i + 1) == c;
}

template <class View>
size_t find_pair(View s, size_t from, char32_t c) {
  for (size_t i = from; i + 1 < size_t(s.size()); ++i)
    if (pair_at(s, i, c)) return i;
  return size_t(-1);
}

// Past the numbers another program writes after the opening braces ("c1::", "c1,2::"), or `p`
// itself when they are not there. The numbers mean nothing here: every hole is on the one card.
template <class View>
size_t skip_numbers(View s, size_t p) {
  const size_t n = size_t(s.size());
  if (p >= n || unit(s, p) != U'c') return p;
  size_t i = p + 1;
  for (;;) {
    const size_t digits = i;
    while (i < n && unit(s, i) >= U'0' && unit(s, i) <= U'9') ++i;
    if (i == digits) return p;
    if (i < n && unit(s, i) == U',') {
      ++i;
      continue;
    }
    return pair_at(s, i, U':') ? i + 2 : p;
  }
}

void add_piece(Pieces& pieces, size_t a, size_t b) {
  if (a >= b) return;
  if (!pieces.empty() && pieces.back().second == a)
    pieces.back().second = b;
  else
    pieces.emplace_back(a, b);
}

// The hole opening at `from` whose inner holes are all closed, each read as its word alone; none
// when a brace pair is left open.
template <class View>
std::optional<Hole> nested_hole(View s, size_t from, int depth) {
  if (depth > MAX_NESTING) return std::nullopt;
  Hole h;
  h.start = from;
  Pieces* into = &h.word;
  size_t piece = skip_numbers(s, from + 2);
  for (size_t i = piece; i < size_t(s.size());) {
    if (pair_at(s, i, U'{')) {
      std::optional<Hole> inner = nested_hole(s, i, depth + 1);
      if (!inner) return std::nullopt;
      add_piece(*into, piece, i);
      for (auto [a, b] : inner->word) add_piece(*into, a, b);
      i = piece = inner->end;
    } else if (pair_at(s, i, U'}')) {
      add_piece(*into, piece, i);
      h.end = i + 2;
      return h;
    } else if (!h.hint && pair_at(s, i, U':')) {
      add_piece(*into, piece, i);
      into = &h.hint.emplace();
      i = piece = i + 2;
    } else {
      ++i;
    }
  }
  return std::nullopt;
}

// The hole opening at `from` read without nesting: the shortest word followed by "::" and a later
// "}}" (the hint form, tried first at each end), or by "}}". None when no "}}" follows.
template <class View>
std::optional<Hole> flat_hole(View s, size_t from) {
  const size_t p = skip_numbers(s, from + 2);
  for (size_t i = p; i + 1 < size_t(s.size()); ++i) {
    if (pair_at(s, i, U':')) {
      const size_t close = find_pair(s, i + 2, U'}');
      if (close == size_t(-1)) return std::nullopt;
      Hole h{from, close + 2, {}, Pieces{}};
      add_piece(h.word, p, i);
      add_piece(*h.hint, i + 2, close);
      return h;
    }
    if (pair_at(s, i, U'}')) {
      Hole h{from, i + 2, {}, std::nullopt};
      add_piece(h.word, p, i);
      return h;
    }
  }
  return std::nullopt;
}

template <class View>
std::optional<Hole> hole_at(View s, size_t from) {
  std::optional<Hole> h = nested_hole(s, from, 0);
  return h ? h : flat_hole(s, from);
}

template <class View>
std::vector<Hole> scan_holes(View s, bool first_only = false) {
  std::vector<Hole> holes;
  for (size_t i = find_pair(s, 0, U'{'); i != size_t(-1); i = find_pair(s, i, U'{')) {
    std::optional<Hole> h = hole_at(s, i);
    // No hole here means no "}}" after it, so none further on either.
    if (!h) break;
    i = h->end;
    holes.push_back(std::move(*h));
    if (first_only) break;
  }
  return holes;
}

template <class View>
bool any_hole(View s) {
  return !scan_holes(s, true).empty();
}

QString mask_of(const QString& hint) {
  const QString stripped = hint.trimmed();
  if (stripped.isEmpty()) return QString::fromLatin1(OLD_HOLE.data(), qsizetype(OLD_HOLE.size()));
  return u'[' + stripped + u']';
}

// Length, in code points, of the old heading at the start of `text` (0 when there is none).
size_t old_prefix_length(std::u32string_view text) {
  const QString q = text::to_qstring(text);
  const auto m = old_prefix_re().match(q);
  if (!m.hasMatch()) return 0;
  return size_t(q.left(m.capturedEnd()).toStdU32String().size());
}

bool starts_with_old_prefix(const QString& text) {
  return old_prefix_re().match(text).hasMatch();
}

std::u32string_view rstrip(std::u32string_view s) {
  while (!s.empty() && text::is_space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

const QRegularExpression& mark_re() {
  static const QRegularExpression re(
      QStringLiteral(R"(\{\{(?:c\d+::)?(.*?)(?:::(.*?))?\}\})"),
      QRegularExpression::DotMatchesEverythingOption | QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

const QRegularExpression& old_prefix_re() {
  static const QRegularExpression re(QStringLiteral(R"(^\[Texte à trous[^\]]*\]\s*)"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

std::vector<Hole> find_holes(std::u32string_view text) {
  return scan_holes(text);
}

std::vector<Hole> find_holes(QStringView text) {
  return scan_holes(text);
}

QString pieces_text(QStringView text, const Pieces& pieces) {
  QString out;
  for (auto [a, b] : pieces) out += text.mid(qsizetype(a), qsizetype(b - a));
  return out;
}

bool has_holes(const Json& data) {
  return any_hole(QStringView(richtext::plain(data)));
}

bool is_cloze(const Json& fiche) {
  if (!text::has_type(fiche, "cloze")) return false;
  const QString text = richtext::plain(card::QUESTION.value(fiche));
  return any_hole(QStringView(text)) && !starts_with_old_prefix(text);
}

TaggedText render(const Json& data, bool reveal) {
  const TaggedText in = richtext::char_tags(data);
  TaggedText out;
  size_t pos = 0;
  auto keep = [&](size_t a, size_t b) {
    out.text.append(in.text, a, b - a);
    out.tags.insert(out.tags.end(), in.tags.begin() + long(a), in.tags.begin() + long(b));
  };
  for (const Hole& h : find_holes(in.text)) {
    keep(pos, h.start);
    if (reveal) {
      for (auto [a, b] : h.word)
        for (size_t i = a; i < b; ++i) {
          out.text.push_back(in.text[i]);
          TagSet tags = in.tags[i];
          tags.insert(std::string(richtext::CLOZE_TAG));
          out.tags.push_back(std::move(tags));
        }
    } else {
      std::u32string hint;
      if (h.hint)
        for (auto [a, b] : *h.hint) hint.append(in.text, a, b - a);
      const std::u32string mask = text::to_u32(mask_of(text::to_qstring(hint)));
      out.text += mask;
      out.tags.insert(out.tags.end(), mask.size(), TagSet{std::string(richtext::CLOZE_MASK_TAG)});
    }
    pos = h.end;
  }
  keep(pos, in.text.size());
  return out;
}

QString to_html(const Json& data, bool reveal) {
  const TaggedText t = render(data, reveal);
  return richtext::html_from_tags(t.text, t.tags);
}

QString plain(const Json& data, bool reveal) {
  const QString text = richtext::plain(data);
  if (!text.contains(QLatin1String("{{"))) return text;
  const QStringView view(text);
  QString out;
  size_t pos = 0;
  for (const Hole& h : scan_holes(view)) {
    out += view.mid(qsizetype(pos), qsizetype(h.start - pos));
    out += reveal ? pieces_text(view, h.word) : mask_of(h.hint ? pieces_text(view, *h.hint) : QString());
    pos = h.end;
  }
  out += view.mid(qsizetype(pos));
  return out;
}

Json strip_old_prefix(const Json& data) {
  const TaggedText t = richtext::char_tags(data);
  const size_t n = old_prefix_length(t.text);
  if (n == 0) return data;
  return richtext::tags_to_data(std::u32string_view(t.text).substr(n),
                                TagList(t.tags.begin() + long(n), t.tags.end()));
}

Json display_question(const Json& fiche) {
  const Json& q = card::QUESTION.value(fiche);
  const Json question = q.is_null() ? Json("") : q;
  return text::has_type(fiche, "cloze") ? strip_old_prefix(question) : question;
}

std::optional<HiddenSpans> hidden_spans(std::u32string_view masked, std::u32string_view full) {
  const std::u32string marker = text::to_u32(OLD_HOLE);
  std::vector<std::u32string_view> segments;
  for (size_t from = 0;;) {
    const size_t at = masked.find(marker, from);
    if (at == std::u32string_view::npos) {
      segments.push_back(masked.substr(from));
      break;
    }
    segments.push_back(masked.substr(from, at - from));
    from = at + marker.size();
  }
  if (segments.size() < 2 || !full.starts_with(segments[0])) return {};

  HiddenSpans out;
  size_t pos = segments[0].size();
  for (size_t k = 1; k < segments.size(); ++k) {
    const std::u32string_view seg = segments[k];
    const bool last = k + 1 == segments.size();
    if (last && text::is_blank(seg)) {
      // The last hidden word runs to the end of the complete text: up to the first blank line, or
      // the whole trimmed rest when there is none (or when the rest opens with one).
      const std::u32string_view stripped = rstrip(full.substr(pos));
      const size_t blank = stripped.find(U"\n\n");
      const size_t length = (blank != std::u32string_view::npos && blank > 0) ? blank : stripped.size();
      const size_t end = pos + length;
      if (end <= pos) return {};
      out.spans.emplace_back(pos, end);
      out.end = end;
      return out;
    }
    // A hidden word has at least one character, hence the search from one past pos.
    size_t i = full.find(seg, pos + 1);
    if (i == std::u32string_view::npos) return {};
    if (last) {
      for (size_t j = i; j != std::u32string_view::npos; j = full.find(seg, j + 1)) {
        const std::u32string_view tail = full.substr(j + seg.size());
        if (text::is_blank(tail) || tail.starts_with(U"\n\n")) {
          i = j;
          break;
        }
      }
    }
    out.spans.emplace_back(pos, i);
    pos = i + seg.size();
  }
  out.end = pos;
  return out;
}

namespace {

// An older cloze card read for conversion: its answer with its styles, and where the words its
// question hides stand in that answer. None when the card cannot be converted.
struct OldCloze {
  TaggedText answer;
  HiddenSpans spans;
};

// Whether the question's text is stored as a text without the older form's hole: such a card is no
// older cloze card, and is passed over without being read (most cloze cards, at every start).
bool question_lacks_old_hole(const Fiche& fiche) {
  const Json& question = card::QUESTION.value(fiche);
  const Json& body = question.is_object() ? card::styled::TEXT.value(question) : question;
  return body.is_string() && body.get_ref<const std::string&>().find(OLD_HOLE) == std::string::npos;
}

std::optional<OldCloze> read_old(const Fiche& fiche) {
  if (!may_be_convertible(fiche) || is_cloze(fiche)) return std::nullopt;
  const std::u32string q = text::to_u32(richtext::plain(card::QUESTION.value(fiche)));
  const std::u32string_view masked = std::u32string_view(q).substr(old_prefix_length(q));
  TaggedText a = richtext::char_tags(card::REPONSE.value(fiche));
  auto aligned = hidden_spans(masked, a.text);
  if (!aligned) return std::nullopt;
  for (auto [s, e] : aligned->spans)
    if (text::is_blank(std::u32string_view(a.text).substr(s, e - s))) return std::nullopt;
  return OldCloze{std::move(a), std::move(*aligned)};
}

}  // namespace

bool convert_old(Fiche& fiche) {
  const std::optional<OldCloze> old = read_old(fiche);
  if (!old) return false;
  const TaggedText& a = old->answer;
  const HiddenSpans* aligned = &old->spans;

  // The new question is the answer's complete text, hidden words between braces that carry no style;
  // white space at the edges of a word stays outside the braces.
  const std::u32string open = text::to_u32(OPEN), close = text::to_u32(CLOSE);
  TaggedText question;
  auto copy = [&](size_t from, size_t to) {
    question.text.append(a.text, from, to - from);
    question.tags.insert(question.tags.end(), a.tags.begin() + long(from), a.tags.begin() + long(to));
  };
  auto brace = [&](const std::u32string& b) {
    question.text += b;
    question.tags.insert(question.tags.end(), b.size(), TagSet{});
  };
  size_t pos = 0;
  for (auto [s, e] : aligned->spans) {
    while (s < e && text::is_space(a.text[s])) ++s;
    while (e > s && text::is_space(a.text[e - 1])) --e;
    copy(pos, s);
    brace(open);
    copy(s, e);
    brace(close);
    pos = e;
  }
  copy(pos, aligned->end);
  question.text.resize(rstrip(question.text).size());
  question.tags.resize(question.text.size());

  // What follows the complete text is the additional information, the new answer.
  const std::u32string_view rest = std::u32string_view(a.text).substr(aligned->end);
  size_t lead = 0;
  while (lead < rest.size() && text::is_space(rest[lead])) ++lead;
  const std::u32string_view info = text::strip(rest);
  const size_t from = aligned->end + lead;
  const TagList info_tags(a.tags.begin() + long(from), a.tags.begin() + long(from + info.size()));

  card::QUESTION.write(fiche, richtext::tags_to_data(question.text, question.tags));
  card::REPONSE.write(fiche, richtext::tags_to_data(info, info_tags));
  return true;
}

int migrate_all(ModuleCollection& data) {
  int count = 0;
  for (auto& [name, list] : data) {
    if (!list) continue;
    for (const FicheRef& f : *list)
      if (is_card(f) && convert_old(*f)) ++count;
  }
  return count;
}

int count_convertible(const ModuleCollection& data) {
  int count = 0;
  for (const auto& [name, list] : data) {
    if (!list) continue;
    for (const FicheRef& f : *list) {
      // Read in place: a copy of every older card at each start cost more than the reading.
      if (is_card(f) && read_old(*f)) ++count;
    }
  }
  return count;
}

bool convertible(const Fiche& fiche) {
  return read_old(fiche).has_value();
}

bool may_be_convertible(const Fiche& fiche) {
  return text::has_type(fiche, "cloze") && !question_lacks_old_hole(fiche);
}

}  // namespace korvane::cloze
