/*
 * Finds the text on a picture and proposes rectangles over it. detect_rects runs the chain: the
 * picture is loaded upright, prepared, recognised from a temporary PNG, and the word boxes are
 * widened over adjoining ink, then grouped into captions and paragraphs. Word boxes stay in pixels
 * of the prepared picture until line_groups divides them by k; from there on everything is in
 * pixels of the upright picture. Widening therefore has to come before grouping and needs the
 * prepared picture, while clipping needs the upright size.
 */
#include "core/occlusion/detect.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "core/images/intake.h"
#include "platform/ocr.h"

namespace korvane::occlusion {

namespace {

double sinc(double x) {
  // The limit at zero; the formula below would give 0/0, a NaN that spreads into every weight of
  // the row.
  if (x == 0) return 1;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

// The second sinc tapers the first to zero at a distance of 3, so cutting the kernel off there
// leaves no step.
double lanczos(double x) {
  return std::abs(x) < 3 ? sinc(x) * sinc(x / 3) : 0;
}

// For each output position along one axis: the first source index and the normalised weights.
struct Taps {
  std::vector<int> first;
  std::vector<std::vector<float>> weights;
};

// Growing 4 pixels to 8 gives ratio 0.5 and support 3: output 0 has its centre at -0.25, and its
// taps, cut at the border, are the sources 0 to 2. Shrinking 8 to 4 gives ratio 2 and support 6,
// so more sources are averaged into each output.
Taps taps(int src, int dst) {
  Taps t;
  t.first.resize(size_t(dst));
  t.weights.resize(size_t(dst));
  const double ratio = double(src) / dst;
  const double support = 3 * std::max(1.0, ratio);  // widened when shrinking, as a low-pass filter
  const double stretch = std::max(1.0, ratio);
  for (int i = 0; i < dst; ++i) {
    // Maps pixel centres rather than left edges; without the two halves the result would be
    // shifted against the source.
    const double centre = (i + 0.5) * ratio - 0.5;
    // The +1 here and the -1 below leave out positions exactly at the support's end, where the
    // kernel is zero anyway.
    const int lo = std::max(0, int(std::floor(centre - support)) + 1);
    const int hi = std::min(src - 1, int(std::ceil(centre + support)) - 1);
    auto& w = t.weights[size_t(i)];
    double sum = 0;
    for (int j = lo; j <= hi; ++j) {
      const double v = lanczos((j - centre) / stretch);
      w.push_back(float(v));
      sum += v;
    }
    if (w.empty()) {  // a source of one pixel
      w.push_back(1);
      sum = 1;
    }
    // Taps cut at a border no longer add up to the full kernel; dividing by their sum keeps a flat
    // colour flat up to the edge.
    for (auto& v : w) v = float(v / sum);
    t.first[size_t(i)] = lo;
  }
  return t;
}

// The kernel has negative lobes, so a sum next to a sharp edge can fall below 0 or above 255; the
// clamp stops it from wrapping around in the byte.
unsigned char to_byte(float v) {
  return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

// Works one axis at a time, which costs far fewer products than a full two-dimensional kernel. The
// values between the passes stay unrounded floats, so rounding happens once. An empty source or
// target size gives a null image.
QImage lanczos3(const QImage& src_in, int w, int h) {
  const QImage src = src_in.convertToFormat(QImage::Format_RGB888);
  const int sw = src.width(), sh = src.height();
  if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return {};
  const Taps tx = taps(sw, w), ty = taps(sh, h);
  // Horizontal pass into floats, then the vertical pass into bytes.
  std::vector<float> mid(size_t(w) * size_t(sh) * 3);
  for (int y = 0; y < sh; ++y) {
    // Rows are fetched one by one because QImage pads each scan line to a multiple of four bytes,
    // while `mid` is packed without padding.
    const uchar* row = src.constScanLine(y);
    float* out = mid.data() + size_t(y) * size_t(w) * 3;
    for (int x = 0; x < w; ++x) {
      const auto& wt = tx.weights[size_t(x)];
      const uchar* p = row + size_t(tx.first[size_t(x)]) * 3;
      float r = 0, g = 0, b = 0;
      for (size_t k = 0; k < wt.size(); ++k, p += 3) {
        r += wt[k] * p[0];
        g += wt[k] * p[1];
        b += wt[k] * p[2];
      }
      out[x * 3] = r;
      out[x * 3 + 1] = g;
      out[x * 3 + 2] = b;
    }
  }
  QImage dst(w, h, QImage::Format_RGB888);
  std::vector<float> acc(size_t(w) * 3);
  for (int y = 0; y < h; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    const auto& wt = ty.weights[size_t(y)];
    for (size_t k = 0; k < wt.size(); ++k) {
      const float* in = mid.data() + size_t(ty.first[size_t(y)] + int(k)) * size_t(w) * 3;
      for (size_t i = 0; i < acc.size(); ++i) acc[i] += wt[k] * in[i];
    }
    uchar* row = dst.scanLine(y);
    for (size_t i = 0; i < acc.size(); ++i) row[i] = to_byte(acc[i]);
  }
  return dst;
}

// A picture of 699 × 300 becomes 1398 × 600 with factor 2; one of 700 × 300 keeps its size with
// factor 1. The caller must divide boxes by that factor to get back to the upright picture.
std::pair<QImage, double> prepare_for_ocr(const QImage& upright) {
  QImage rgb = upright.convertToFormat(QImage::Format_RGB888);
  if (std::max(rgb.width(), rgb.height()) >= OCR_SMALL_SIDE) return {rgb, 1.0};
  return {lanczos3(rgb, rgb.width() * 2, rgb.height() * 2), 2.0};
}

namespace {

// A missing or non-numeric field counts as 0, so an incomplete word does not stop the detection.
double num(const Json& word, const char* key) {
  const auto it = word.find(key);
  return it != word.end() && it->is_number() ? it->get<double>() : 0.0;
}

// An empty text counts as filler too, so a group whose words carry no text is dropped.
bool only_filler(const std::string& text) {
  static const std::string filler = " .,;:-|_'\"";
  return text.find_first_not_of(filler) == std::string::npos;
}

// Darker than this on a grey scale of 0 to 255: ink of a letter or of the drawing.
constexpr int INK_LEVEL = 128;

// The last column, walking from `edge` by `step` over at most `reach` columns, of the ink that
// carries on from the box's edge, gaps of at most `gap` blank columns included; `edge` (the box's
// own last column) when none does.
int ink_reach(const QImage& grey, int top, int bottom, int edge, int step, int reach, int gap) {
  const auto inked = [&](int x) {
    for (int y = top; y < bottom; ++y)
      if (grey.constScanLine(y)[x] < INK_LEVEL) return true;
    return false;
  };
  int last = edge, blank = 0;
  // With edge 10, step 1, gap 1 and ink in columns 11 and 13, column 12 is bridged, 14 and 15 end
  // the walk, and the answer is 13. Blank columns at the end are not taken in, since `last` moves
  // only on ink.
  for (int x = edge + step, n = 0; n < reach && x >= 0 && x < grey.width(); x += step, ++n) {
    if (inked(x)) {
      last = x;
      blank = 0;
    } else if (++blank > gap) {
      break;
    }
  }
  return last;
}

}  // namespace

// Changes a copy and touches only "x" and "w"; the vertical extent stays as recognised. Without
// lines or a picture the copy comes back as it was.
Json words_over_ink(const Json& record, const QImage& picture) {
  Json out = record;
  const auto lines = out.find("lines");
  if (lines == out.end() || !lines->is_array() || picture.isNull()) return out;
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  for (auto& line : *lines) {
    if (!line.is_object()) continue;
    const auto words = line.find("words");
    if (words == line.end()) continue;
    auto widen = [&](Json& w) {
      if (!w.is_object()) return;
      const int x = int(std::floor(num(w, "x"))), y = int(std::floor(num(w, "y")));
      // `right` is the last column inside the box: x 10.2 and width 5.5 end at 15.7, which gives
      // columns 10 to 15.
      const int right = int(std::ceil(num(w, "x") + num(w, "w"))) - 1;
      const int top = std::clamp(y, 0, grey.height()),
                bottom = std::clamp(int(std::ceil(num(w, "y") + num(w, "h"))), 0, grey.height());
      // Skips boxes that are empty or leave the picture sideways; the rows were clamped above, so
      // the scan stays within the image.
      if (bottom <= top || x < 0 || right >= grey.width() || right < x) return;
      const double h = bottom - top;
      // A box 20 high may grow 20 columns each side across gaps of 3; the minimum of 1 lets very
      // low boxes bridge a single blank column.
      const int reach = int(std::lround(h)), gap = std::max(1, int(std::lround(0.15 * h)));
      const int left = ink_reach(grey, top, bottom, x, -1, reach, gap);
      const int far = ink_reach(grey, top, bottom, right, 1, reach, gap);
      // An unwidened word keeps its fractional box instead of the rounded one.
      if (left == x && far == right) return;
      w["x"] = double(left);
      w["w"] = double(far + 1 - left);
    };
    if (words->is_array())
      for (auto& w : *words) widen(w);
    else
      widen(*words);
  }
  return out;
}

// Each line is cut into captions at its wide gaps. "words" may be an array or a single object, and
// entries of other kinds are skipped.
Masks line_groups(const Json& record, double k) {
  Masks out;
  const auto lines = record.find("lines");
  if (lines == record.end() || !lines->is_array()) return out;
  for (const auto& line : *lines) {
    if (!line.is_object()) continue;
    Json words = line.value("words", Json::array());
    if (words.is_object()) words = Json::array({words});
    if (!words.is_array()) continue;
    std::vector<Json> sorted;
    for (const auto& w : words)
      if (w.is_object()) sorted.push_back(w);
    // The gap test compares neighbours, so it needs the words from left to right whatever their
    // order in the record.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Json& a, const Json& b) { return num(a, "x") < num(b, "x"); });
    // The groups point into `sorted`, which must not change from here on.
    std::vector<std::vector<const Json*>> groups;
    std::vector<const Json*> cur;
    for (const auto& w : sorted) {
      if (!cur.empty()) {
        const Json& last = *cur.back();
        const double gap = num(w, "x") - (num(last, "x") + num(last, "w"));
        // For heights 20 and 15 the limit is 24, so a gap of 25 starts a new caption. The exchange
        // stores the finished group and leaves `cur` empty for the next.
        if (gap > 1.2 * std::max(num(last, "h"), num(w, "h"))) groups.push_back(std::exchange(cur, {}));
      }
      cur.push_back(&w);
    }
    if (!cur.empty()) groups.push_back(std::move(cur));
    for (const auto& g : groups) {
      double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
      std::string text;
      for (const Json* w : g) {
        x1 = std::min(x1, num(*w, "x"));
        y1 = std::min(y1, num(*w, "y"));
        x2 = std::max(x2, num(*w, "x") + num(*w, "w"));
        y2 = std::max(y2, num(*w, "y") + num(*w, "h"));
        const auto t = w->find("t");
        if (t != w->end() && t->is_string()) text += t->get<std::string>();
      }
      if (only_filler(text)) continue;
      out.push_back({x1 / k, y1 / k, x2 / k, y2 / k});
    }
  }
  return out;
}

// Starts a paragraph at the topmost unplaced caption, leftmost on a tie, and lets its box absorb
// captions that fit under it. Each caption ends up in exactly one paragraph.
Masks paragraphs(const Masks& lines) {
  std::vector<size_t> order(lines.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::pair(lines[a][1], lines[a][0]) < std::pair(lines[b][1], lines[b][0]);
  });
  std::vector<bool> placed(lines.size(), false);
  Masks out;
  for (size_t seed : order) {
    if (placed[seed]) continue;
    Mask g = lines[seed];
    placed[seed] = true;
    // Passes repeat until one adds nothing, because a box that has grown can reach captions an
    // earlier pass turned down.
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t i : order) {
        if (placed[i]) continue;
        const auto& [x1, y1, x2, y2] = lines[i];
        const double height = y2 - y1;
        const double gap = y1 - g[3];
        const double overlap = std::min(x2, g[2]) - std::max(x1, g[0]);
        // For a caption 20 high, its top may lie from 6 above to 12 below the paragraph's bottom,
        // and its left edge must be less than 30 from the paragraph's left.
        if (gap >= -0.3 * height && gap <= 0.6 * height && overlap > 0 &&
            std::abs(x1 - g[0]) < 1.5 * height) {
          g = {std::min(g[0], x1), std::min(g[1], y1), std::max(g[2], x2), std::max(g[3], y2)};
          placed[i] = true;
          grew = true;
        }
      }
    }
    out.push_back(g);
  }
  return out;
}

// A caption 20 high gets margins of 5 sideways and 1.2 up and down. The cap at 40 matters for
// paragraphs: however tall, they get at most 10 and 2.4.
Mask pad(const Mask& r, double w, double h) {
  const double lh = std::min(r[3] - r[1], 40.0);
  const double mx = 0.25 * lh, my = 0.06 * lh;
  return {std::max(0.0, r[0] - mx), std::max(0.0, r[1] - my), std::min(w, r[2] + mx), std::min(h, r[3] + my)};
}

Json detection_result(const Json& record, double k, double w, double h) {
  const Masks lines = line_groups(record, k);
  Masks padded_lines, padded_paras;
  for (const auto& r : lines) padded_lines.push_back(pad(r, w, h));
  // Paragraphs are built from the captions without margins, since padding would shrink the gaps
  // that paragraphs() measures.
  for (const auto& r : paragraphs(lines)) padded_paras.push_back(pad(r, w, h));
  const auto lang = record.find("lang");
  Json out = Json::object();
  out["lines"] = masks_to_json(padded_lines);
  out["paragraphs"] = masks_to_json(padded_paras);
  out["lang"] = lang != record.end() && lang->is_string() ? *lang : Json("");
  return out;
}

Json detect_rects(const QString& path) {
  // Upright, as the editor shows it: boxes on a rotated photo land on its labels.
  const QImage upright = images::_load_white(path);
  const auto [prepared, k] = prepare_for_ocr(upright);
  QTemporaryFile tmp(QDir::tempPath() + QStringLiteral("/") + OCR_TEMP_TEMPLATE);
  tmp.setAutoRemove(true);
  if (!tmp.open()) throw Error("Fichier temporaire impossible\u00a0: " + tmp.errorString().toStdString());
  // Closing keeps the file on disk until `tmp` is destroyed, so the picture can be saved and then
  // read under its name.
  tmp.close();
  if (!prepared.save(tmp.fileName(), "PNG")) throw Error("Écriture de l'image temporaire impossible.");
  const Json record = words_over_ink(ocr_read(tmp.fileName()), prepared);
  return detection_result(record, k, upright.width(), upright.height());
}

}  // namespace korvane::occlusion
