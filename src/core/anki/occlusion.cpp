/*
 * Turns occlusion notes into cards by two routes. convert_io_row reads shapes from cloze markers
 * as fractions of the picture, scales them to pixels and groups them by cloze number;
 * convert_ioe_row works from SVG drawings, whose file names tell which role they play, and scales
 * their masks to the picture. Both size the picture with read_picture_info and write the same card
 * fields, with boxes as [x1, y1, x2, y2] rounded to two decimals. They share the ImportContext,
 * which finds and stores pictures, caches parsed drawings and collects the report. A note that
 * gives no card leaves by exception, not by an empty list.
 */
#include "core/anki/occlusion.h"

#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "core/anki/entities.h"
#include "core/anki/patterns.h"
#include "core/anki/svg.h"
#include "core/storage/card_fields.h"
#include "core/storage/files.h"
#include "core/storage/record.h"
#include "core/text/imaging.h"

namespace korvane::anki {

namespace {

using Rect = std::array<double, 4>;

Json rect_json(const Rect& r) {
  Json out = Json::array();
  for (double v : r) out.push_back(v);
  return out;
}

// The number comes from the caller: a running rank for built-in notes, the mask's own number for
// add-on notes. An empty header leaves the bare "Masque n°2".
QString answer_label(long long k, const QString& header) {
  QString label = QStringLiteral("Masque n°") + QString::number(k);
  if (!header.isEmpty()) label += QStringLiteral(" — ") + header;
  return label;
}

}  // namespace

PictureInfo read_picture_info(const QString& path) {
  imaging::allow_large_images();
  QImageReader reader(path);
  if (!reader.canRead())
    throw Error("Image illisible\u00a0: " + path.toStdString() + " (" + imaging::reader_error_text(reader) +
                ")");
  // Asking the reader for the size spares decoding the pixels. Formats that cannot tell it give an
  // invalid size, and then the picture is read in full.
  QSize size = reader.size();
  if (!size.isValid()) {
    QImage image;
    if (!reader.read(&image))
      throw Error("Image illisible\u00a0: " + path.toStdString() + " (" + imaging::reader_error_text(reader) +
                  ")");
    size = image.size();
  }
  PictureInfo info{size.width(), size.height(), false};
  // The quarter-turn bit is also part of the 270° and mirrored quarter-turn values, so it covers
  // every orientation that swaps the sides; a half turn or a plain mirror leaves it unset.
  info.turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
  return info;
}

// ---------------------------------------------------------------- built-in occlusion

std::map<QString, QString> io_params(const QString& raw_params) {
  // "left=.1:top=.2" gives left and top. An item without "=" is passed over, a repeated key keeps
  // its last value, and the cut is at the first "=", so later ones stay in the value.
  std::map<QString, QString> out;
  for (const QString& item : raw_params.split(':')) {
    qsizetype eq = item.indexOf('=');
    if (eq < 0) continue;
    out[item.left(eq).trimmed().toLower()] = item.mid(eq + 1).trimmed();
  }
  return out;
}

std::optional<Json> shape_to_rect(const QString& shape, const std::map<QString, QString>& params, int width,
                                  int height) {
  auto num = [&](const char* key) -> std::optional<double> {
    auto it = params.find(QString::fromLatin1(key));
    if (it == params.end()) return std::nullopt;
    return read_decimal(it->second);
  };
  // A missing angle means no turn, but one that cannot be read drops the shape, since its place
  // would be wrong.
  double angle = 0;
  if (params.count(QStringLiteral("angle"))) {
    auto a = num("angle");
    if (!a) return std::nullopt;
    angle = *a;
  }
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool turns = false;  // polygons come with their points already placed
  if (shape == QLatin1String("rect")) {
    auto l = num("left"), t = num("top"), w = num("width"), h = num("height");
    if (!l || !t || !w || !h) return std::nullopt;
    x1 = *l, y1 = *t, x2 = *l + *w, y2 = *t + *h;
    turns = true;
  } else if (shape == QLatin1String("ellipse")) {
    auto l = num("left"), t = num("top"), rx = num("rx"), ry = num("ry");
    if (!l || !t || !rx || !ry) return std::nullopt;
    // rx and ry are radii, so the box is twice as wide and high: left .2 with rx .1 ends at .4.
    x1 = *l, y1 = *t, x2 = *l + 2 * *rx, y2 = *t + 2 * *ry;
    turns = true;
  } else if (shape == QLatin1String("polygon")) {
    auto it = params.find(QStringLiteral("points"));
    if (it == params.end()) return std::nullopt;
    static const QRegularExpression ws(QStringLiteral(R"(\s+)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    bool any = false;
    // Points are "x,y" pairs parted by white space. One unreadable number, or a point with fewer
    // than two, drops the whole polygon; numbers after the second must parse but are not used.
    for (const QString& point : it->second.split(ws, Qt::SkipEmptyParts)) {
      QStringList parts = point.split(',');
      std::vector<double> nums;
      for (const QString& p : parts) {
        auto v = read_decimal(p);
        if (!v) return std::nullopt;
        nums.push_back(*v);
      }
      if (nums.size() < 2) return std::nullopt;
      // The first point seeds the box; starting from the zeros above would stretch it to the
      // picture's corner.
      if (!any) x1 = x2 = nums[0], y1 = y2 = nums[1];
      x1 = std::min(x1, nums[0]), x2 = std::max(x2, nums[0]);
      y1 = std::min(y1, nums[1]), y2 = std::max(y2, nums[1]);
      any = true;
    }
    if (!any) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // Empty or reversed boxes are dropped here, including a polygon of a single point.
  if (x2 <= x1 || y2 <= y1) return std::nullopt;
  // Scaling comes before the turn because width and height scale differently: turning fractions
  // would distort the shape on a picture that is not square.
  x1 *= width, x2 *= width, y1 *= height, y2 *= height;
  if (turns && std::fmod(angle, 360.0) != 0) {
    // The shape turns about its top-left corner, clockwise on screen (y grows downwards) for a
    // positive angle in degrees, in pixels of the picture; the mask is the turned shape's box.
    const double rad = angle * std::numbers::pi / 180.0, c = std::cos(rad), s = std::sin(rad);
    const double w = x2 - x1, h = y2 - y1;
    double cx = 0, cy = 0, hx = 0, hy = 0;  // centre of the turned shape, half its box
    // A 40 x 20 rect at (100, 100) turned by 90° has c = 0 and s = 1, so hx = 10 and hy = 20. Its
    // centre moves to (90, 120), which gives the box [80, 100, 100, 140].
    if (shape == QLatin1String("rect")) {
      hx = (std::abs(w * c) + std::abs(h * s)) / 2;
      hy = (std::abs(w * s) + std::abs(h * c)) / 2;
    } else {
      // An ellipse reaches less far than its bounding rectangle when turned, so its half box comes
      // from the two half axes, not from the rectangle's corners.
      hx = std::hypot(w / 2 * c, h / 2 * s);
      hy = std::hypot(w / 2 * s, h / 2 * c);
    }
    // The corner (x1, y1) is the pivot, so the centre is that corner plus the turned vector (w/2,
    // h/2).
    cx = x1 + w / 2 * c - h / 2 * s;
    cy = y1 + w / 2 * s + h / 2 * c;
    x1 = cx - hx, x2 = cx + hx, y1 = cy - hy, y2 = cy + hy;
  }
  // Finite inputs can still overflow once added or scaled. Rounding hands infinities back
  // unchanged, so the check below catches them before they reach JSON, which cannot hold them.
  Rect r{round_half_even(x1, 2), round_half_even(y1, 2), round_half_even(x2, 2), round_half_even(y2, 2)};
  for (double v : r)
    if (!std::isfinite(v)) return std::nullopt;
  return rect_json(r);
}

FicheList convert_io_row(const std::vector<const Entry*>& entries, ImportContext& ctx) {
  // Kept parallel to entries: the search for plain texts further down uses the same index in both.
  QStringList decoded;
  for (const Entry* e : entries) decoded << decode_references(e->raw);
  struct Shape {
    long long number;
    QString kind;
    std::map<QString, QString> params;
  };
  std::vector<Shape> shapes;
  auto it = IO_RE().globalMatch(decoded.join('\n'));
  while (it.hasNext()) {
    auto m = it.next();
    // At most the last 18 digits are kept, which fits a long long, so an absurdly long number
    // cannot make the conversion fail.
    shapes.push_back(
        {m.captured(1).right(18).toLongLong(), m.captured(2).toLower(), io_params(m.captured(3))});
  }
  QStringList names;
  for (const Entry* e : entries) names += e->images;
  QStringList stored = ctx.get_images(names);
  // Two causes are told apart: a picture that was found but could not be read raises Error with
  // the recorded reason, a picture that was not found raises NoteRefused.
  if (stored.isEmpty()) {
    for (const QString& name : names)
      if (auto why = ctx.unreadable.find(name); why != ctx.unreadable.end())
        throw Error("Image illisible\u00a0: " + name.toStdString() + " (" + why->second + ")");
    throw NoteRefused("image de l'occlusion introuvable");
  }
  const QString picture = stored.front();
  // Masks are fractions of the picture as the student sees it: upright, its EXIF turn applied.
  PictureInfo info = read_picture_info(picture);
  // A file stored as 4000 x 3000 with a quarter turn is seen as 3000 x 4000, and the fractions
  // apply to that size.
  const int width = info.turned ? info.height : info.width;
  const int height = info.turned ? info.width : info.height;

  // The map is ordered, so the cards come out by rising cloze number whatever the order of the
  // markers.
  std::map<long long, std::vector<Json>> groups;
  Json all_rects = Json::array();
  for (const Shape& s : shapes) {
    auto rect = shape_to_rect(s.kind, s.params, width, height);
    // An unusable shape is left out without giving up the note; the note is refused when no shape
    // remains.
    if (!rect) continue;
    groups[s.number].push_back(*rect);
    // The same box under two cloze numbers is listed once among all masks but stays a target in
    // both groups.
    if (std::find(all_rects.begin(), all_rects.end(), *rect) == all_rects.end()) all_rects.push_back(*rect);
  }
  if (groups.empty()) throw NoteRefused("aucun masque exploitable");

  // Entries with text and no marker supply the words: the first becomes the header on a single
  // line, the others the extra text.
  std::vector<const Entry*> texts;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i]->has_text && !IO_RE().match(decoded[static_cast<qsizetype>(i)]).hasMatch())
      texts.push_back(entries[i]);
  QString header = texts.empty() ? QString() : QString(texts.front()->text).replace('\n', ' ').trimmed();
  QStringList extra_parts;
  for (size_t i = 1; i < texts.size(); ++i) extra_parts << texts[i]->text;
  QString extra = extra_parts.join(QStringLiteral("\n\n")).trimmed();

  FicheList cards;
  // Counts cards, not cloze numbers: clozes 2 and 5 are labelled 1 and 2.
  long long k = 0;
  for (const auto& [number, rects] : groups) {
    Json fields = Json::object();
    card::IMAGE_PATH.write(fields, picture.toStdString());
    card::TARGET_RECT.write(fields, rects.front());
    card::ALL_RECTS.write(fields, all_rects);
    card::ANSWER.write(fields, answer_label(++k, header).toStdString());
    // TARGET_RECT holds the first box in any case; the list is added when several shapes share the
    // number.
    if (rects.size() >= 2) card::TARGET_RECTS.write(fields, Json(rects));
    FicheRef card = new_fiche("image_occlusion", std::move(fields));
    if (!extra.isEmpty()) card::EXTRA.write(*card, extra.toStdString());
    cards.push_back(card);
  }
  return cards;
}

// ---------------------------------------------------------------- add-on occlusion notes

namespace {

using Key = std::array<double, 4>;
// Rounding to a tenth of a drawing unit lets the same mask match across two drawings despite tiny
// differences: 10.02 and 10.04 both become 10.0.
Key shape_key(const SvgShape& s) {
  return {round_half_even(s.box[0], 1), round_half_even(s.box[1], 1), round_half_even(s.box[2], 1),
          round_half_even(s.box[3], 1)};
}

bool is_svg(const QString& name) {
  return name.toLower().endsWith(QLatin1String(".svg"));
}

QString first_non_empty(std::initializer_list<QString> names) {
  for (const QString& n : names)
    if (!n.isEmpty()) return n;
  return QStringLiteral("?");
}

}  // namespace

// Works in stages: sort the images by role, choose the base picture, gather the texts, load the
// drawings, pool the masks, pick the targets. The picture is fetched last, because which version
// is needed depends on the drawing's proportions.
FicheList convert_ioe_row(const QStringList& fields, ImportContext& ctx) {
  std::vector<QStringList> images_by_field;
  for (const QString& f : fields) images_by_field.push_back(extract_images(QString(f).remove(SOUND_RE())));

  // Drawing names by role, under the upper-case keys "Q" and "A"; a later name for the same role
  // replaces the earlier one.
  std::map<QString, QString> qa;
  QString omask;
  std::optional<long long> number;
  bool any_role = false;
  for (const QStringList& names : images_by_field) {
    for (const QString& name : names) {
      // The numbered forms are tried before the general one, which gives a role but no number.
      // "x-ao-3-Q.svg" gives Q and 3, while "x-Q.svg" gives Q alone.
      auto m = IOE_QA_RE().match(name);
      if (!m.hasMatch()) m = IOE_QN_RE().match(name);
      auto m2 = IOE_ANY_RE().match(name);
      if (IOE_SRC_RE().match(name).hasMatch()) {
        omask = name;
      } else if (m.hasMatch()) {
        qa[m.captured(QStringLiteral("kind")).toUpper()] = name;
        number = m.captured(QStringLiteral("n")).right(18).toLongLong();
      } else if (IOE_O_RE().match(name).hasMatch()) {
        omask = name;
      } else if (m2.hasMatch() && m2.captured(QStringLiteral("kind")).toUpper() != QLatin1String("O")) {
        qa[m2.captured(QStringLiteral("kind")).toUpper()] = name;
      } else {
        continue;
      }
      any_role = true;
    }
  }
  if (!any_role) {
    QString first;
    for (const QStringList& names : images_by_field)
      for (const QString& n : names)
        if (first.isEmpty() && is_svg(n)) first = n;
    throw NoteRefused("nom de masque non reconnu\u00a0: " + first_non_empty({first.left(60)}).toStdString());
  }
  std::set<size_t> mask_fields;
  for (size_t i = 0; i < images_by_field.size(); ++i)
    for (const QString& n : images_by_field[i])
      if (is_svg(n)) mask_fields.insert(i);
  // The first image that is not an SVG, in field order, is taken as the base picture.
  std::optional<size_t> img_idx;
  QString base_name;
  for (size_t i = 0; i < images_by_field.size() && !img_idx; ++i)
    for (const QString& n : images_by_field[i])
      if (!is_svg(n)) {
        img_idx = i;
        base_name = n;
        break;
      }
  if (!img_idx) throw NoteRefused("image de base absente de la carte");

  static const QRegularExpression word(QStringLiteral(R"(\w)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
  QString header;
  QStringList extras;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    const size_t idx = static_cast<size_t>(i);
    // Fields that hold a mask or the base picture give no text, even when words stand beside the
    // image.
    if (mask_fields.count(idx) || idx == *img_idx || fields[i].trimmed().isEmpty()) continue;
    QString cleaned = fields[i];
    cleaned.remove(SOUND_RE()).remove(IMG_TAG_RE());
    QString text = html_to_text(cleaned).text.trimmed();
    // Text without a single word character, such as "---", is dropped.
    if (text.isEmpty() || !word.match(text).hasMatch()) continue;
    // A field that is just the note's identifier never becomes text. Its final number serves when
    // no file name gave one: "0123456789abcdef-ao-2" gives 2.
    if (auto id = IOE_ID_RE().match(text); id.hasMatch()) {
      if (!number) number = id.captured(1).right(18).toLongLong();
      continue;
    }
    if (header.isEmpty())
      header = QString(text).replace('\n', ' ');
    else
      extras << text;
  }

  // Failures are cached as well as drawings, so a bad file named by several notes is parsed and
  // reported once per context. Errors go to the report instead of being thrown, because another of
  // the note's drawings may be enough.
  auto load = [&](const QString& name) -> std::optional<SvgDrawing> {
    if (name.isEmpty()) return std::nullopt;
    if (auto it = ctx.svg_cache.find(name); it != ctx.svg_cache.end()) return it->second;
    std::optional<SvgDrawing> result;
    if (auto path = ctx.resolver.find(name)) {
      try {
        result = parse_svg_shapes(path->toStdString());
      } catch (const SvgError& e) {
        ctx.report.io_skipped << QString::fromStdString(e.what());
      } catch (const FileError& e) {
        ctx.report.io_skipped << QString::fromStdString(e.what());
      }
    } else {
      ctx.report.add_missing(name);
    }
    ctx.svg_cache[name] = result;
    return result;
  };
  const QString qname = qa.count("Q") ? qa["Q"] : QString();
  const QString aname = qa.count("A") ? qa["A"] : QString();
  auto o_svg = load(omask);
  auto q_svg = load(qname);
  auto a_svg = load(aname);
  if (!o_svg && !q_svg && !a_svg)
    throw NoteRefused("fichier .svg absent du dossier\u00a0: " +
                      first_non_empty({qname, aname, omask}).left(60).toStdString());
  // One drawing sets the coordinate size for all masks of the note, with the full mask drawing
  // preferred, then the question, then the answer.
  const SvgDrawing& first = o_svg ? *o_svg : q_svg ? *q_svg : *a_svg;
  const double svg_w = first.width, svg_h = first.height;

  // All masks of the note, without duplicates. Their order matters, since the last way of picking
  // a target uses the position in this list.
  std::vector<SvgShape> pool;
  std::set<Key> pool_keys;
  auto pool_add = [&](const SvgShape& s) {
    if (pool_keys.insert(shape_key(s)).second) pool.push_back(s);
  };
  if (o_svg) {
    for (const SvgShape& s : o_svg->shapes) pool_add(s);
  } else {
    if (q_svg)
      for (const SvgShape& s : q_svg->shapes) pool_add(s);
    if (a_svg)
      for (const SvgShape& s : a_svg->shapes) pool_add(s);
  }

  // Targets are sought in three ways, each tried when those before found nothing: by the number in
  // the shape's id, by comparing the question and answer drawings, then by position.
  std::vector<SvgShape> targets;
  if (number)
    for (const SvgShape& s : pool)
      if (shape_number(s.id) == number) targets.push_back(s);
  if (targets.empty() && q_svg) {
    // A mask in the question drawing but not in the answer drawing is the one being asked. Without
    // an answer drawing, every question mask is a target.
    std::set<Key> a_keys;
    if (a_svg)
      for (const SvgShape& s : a_svg->shapes) a_keys.insert(shape_key(s));
    for (const SvgShape& s : q_svg->shapes)
      if (!a_keys.count(shape_key(s))) targets.push_back(s);
    // The full drawing may lack these shapes; adding them keeps every target among all masks.
    for (const SvgShape& s : targets) pool_add(s);
  }
  // Here the number is a position from 0, so 0 picks the first mask. The bounds are tested before
  // the cast to an unsigned index.
  if (targets.empty() && number && *number >= 0 && *number < static_cast<long long>(pool.size()) &&
      !omask.isEmpty() && omask.toLower().endsWith(QLatin1String("source_svg.svg")))
    targets.push_back(pool[static_cast<size_t>(*number)]);
  if (targets.empty()) {
    QString which = first_non_empty({qname, omask});
    // Both kinds of slash are handled so that the message shows the file name without its folders.
    which.replace('\\', '/');
    which = which.mid(which.lastIndexOf('/') + 1).left(50);
    throw NoteRefused("masque n°" + (number ? std::to_string(*number) : std::string("?")) +
                      " introuvable dans les .svg (" + which.toStdString() + ")");
  }

  auto source = ctx.resolver.find(base_name);
  if (!source) {
    ctx.report.add_missing(base_name);
    throw NoteRefused("image de base introuvable");
  }
  PictureInfo info = read_picture_info(*source);
  double iw = info.width, ih = info.height;
  std::optional<QString> stored;
  // Tells whether the masks were drawn on the upright picture or on the stored pixels. For a
  // turned 4000 x 3000 file and a 600 x 800 drawing, 0.75 matches 3000 / 4000, so the oriented
  // copy is used and the sides are swapped; an 800 x 600 drawing keeps the picture as it is.
  const double ratio = svg_w / svg_h;
  if (info.turned && std::abs(ratio - ih / iw) < std::abs(ratio - iw / ih)) {
    stored = ctx.oriented_image(*source, base_name);
    std::swap(iw, ih);
  } else {
    stored = ctx.get_image(base_name);
  }
  if (!stored || stored->isEmpty()) throw NoteRefused("image de base illisible");
  const double sx = iw / svg_w, sy = ih / svg_h;
  // Edges that stick out of the drawing are cut at its border before scaling. With a 600 wide
  // drawing on a 3000 wide picture, sx is 5 and x from 10 to 50 becomes 50 to 250.
  auto rect = [&](const SvgShape& s) {
    return rect_json({round_half_even(std::max(0.0, s.box[0]) * sx, 2),
                      round_half_even(std::max(0.0, s.box[1]) * sy, 2),
                      round_half_even(std::min(svg_w, s.box[2]) * sx, 2),
                      round_half_even(std::min(svg_h, s.box[3]) * sy, 2)});
  };
  Json all_rects = Json::array();
  for (const SvgShape& s : pool) all_rects.push_back(rect(s));
  Json fields_json = Json::object();
  card::IMAGE_PATH.write(fields_json, stored->toStdString());
  card::TARGET_RECT.write(fields_json, rect(targets.front()));
  card::ALL_RECTS.write(fields_json, all_rects);
  card::ANSWER.write(fields_json, answer_label(number.value_or(1), header).toStdString());
  if (targets.size() >= 2) {
    Json target_rects = Json::array();
    for (const SvgShape& s : targets) target_rects.push_back(rect(s));
    card::TARGET_RECTS.write(fields_json, target_rects);
  }
  FicheRef card = new_fiche("image_occlusion", std::move(fields_json));
  if (!extras.isEmpty()) card::EXTRA.write(*card, extras.join(QStringLiteral("\n\n")).toStdString());
  return {card};
}

// Such a card shows the bare note identifier as its question. Cards already of the occlusion type
// are passed over, and a missing question counts as empty text, which does not match.
FicheList find_broken_ioe_cards(const FicheList& fiches) {
  FicheList out;
  for (const FicheRef& f : fiches) {
    if (!is_card(f)) continue;
    auto type = f->find(card::TYPE.key);
    if (type != f->end() && type->is_string() && *type == "image_occlusion") continue;
    auto q = f->find(card::QUESTION.key);
    QString text = QString::fromStdString(q != f->end() ? text_of(*q) : std::string()).trimmed();
    if (IOE_ID_RE().match(text).hasMatch()) out.push_back(f);
  }
  return out;
}

}  // namespace korvane::anki
