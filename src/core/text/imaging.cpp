#include "core/text/imaging.h"

#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "core/error.h"
#include "core/storage/files.h"
#include "core/storage/imagestore.h"
#include "core/text/codepoints.h"

namespace korvane::imaging {

void write_image(const QImage& image, const QString& path, const char* format, int quality) {
  QImageWriter writer(path, format);
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image))
    throw Error("Enregistrement de l'image impossible\u00a0: " + text::to_utf8(writer.errorString()));
}

namespace {

struct JpegFailure {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpeg_fail(j_common_ptr info) {
  auto* failure = reinterpret_cast<JpegFailure*>(info->err);
  (*info->err->format_message)(info, failure->message);
  std::longjmp(failure->jump, 1);
}

// Encodes an RGB888 picture with every colour component at full resolution (4:4:4): Qt's own
// writer always halves the chroma, which smears thin coloured lines of anatomy plates.
QByteArray encode_jpeg_444(const QImage& rgb, int quality) {
  jpeg_compress_struct info{};
  JpegFailure failure{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  info.err = jpeg_std_error(&failure.mgr);
  failure.mgr.error_exit = jpeg_fail;
  if (setjmp(failure.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    throw Error(std::string("Enregistrement de l'image impossible\u00a0: ") + failure.message);
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(rgb.width());
  info.image_height = static_cast<JDIMENSION>(rgb.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  QByteArray out(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
  std::free(buffer);
  return out;
}

}  // namespace

void write_jpeg_444(const QImage& image, const QString& path, int quality) {
  const QByteArray bytes = encode_jpeg_444(image.convertToFormat(QImage::Format_RGB888), quality);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    throw Error("Enregistrement de l'image impossible\u00a0: " + text::to_utf8(file.errorString()));
}

double clamp(double v, double lo, double hi) {
  return std::max(lo, std::min(hi, v));
}

QString hit_test(const Frame& rect, double x, double y, double tol) {
  const auto [x0, y0, x1, y1] = rect;
  if (!(x0 - tol <= x && x <= x1 + tol && y0 - tol <= y && y <= y1 + tol)) return {};
  const bool left = std::abs(x - x0) <= tol, right = std::abs(x - x1) <= tol;
  const bool top = std::abs(y - y0) <= tol, bottom = std::abs(y - y1) <= tol;
  QString part;
  if (top)
    part += u'n';
  else if (bottom)
    part += u's';
  if (left)
    part += u'w';
  else if (right)
    part += u'e';
  if (!part.isEmpty()) return part;
  if (x0 < x && x < x1 && y0 < y && y < y1) return QStringLiteral("move");
  return {};
}

Frame drag_rect(const Frame& start, const QString& mode, double px, double py, double x, double y, double w,
                double h, double min_size) {
  auto [x0, y0, x1, y1] = start;
  if (mode == QLatin1String("move")) {
    const double rw = x1 - x0, rh = y1 - y0;
    const double nx = clamp(x0 + (x - px), 0, w - rw), ny = clamp(y0 + (y - py), 0, h - rh);
    return {nx, ny, nx + rw, ny + rh};
  }
  if (mode == QLatin1String("draw")) {
    const double ax = clamp(px, 0, w), bx = clamp(x, 0, w), ay = clamp(py, 0, h), by = clamp(y, 0, h);
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
  }
  if (mode.contains(u'w')) x0 = clamp(x, 0, x1 - min_size);
  if (mode.contains(u'e')) x1 = clamp(x, x0 + min_size, w);
  if (mode.contains(u'n')) y0 = clamp(y, 0, y1 - min_size);
  if (mode.contains(u's')) y1 = clamp(y, y0 + min_size, h);
  return {x0, y0, x1, y1};
}

Box crop_box(const Frame& rect, int w, int h) {
  // nearbyint rounds half to even in the default rounding mode.
  const double left = clamp(std::nearbyint(rect[0]), 0, w - 1);
  const double top = clamp(std::nearbyint(rect[1]), 0, h - 1);
  const double right = clamp(std::nearbyint(rect[2]), left + 1, w);
  const double bottom = clamp(std::nearbyint(rect[3]), top + 1, h);
  return {int(left), int(top), int(right), int(bottom)};
}

void allow_large_images() {
  static std::once_flag limit_set;
  std::call_once(limit_set, [] { QImageReader::setAllocationLimit(IMAGE_ALLOCATION_LIMIT_MB); });
}

std::string reader_error_text(const QImageReader& reader) {
  switch (reader.error()) {
    case QImageReader::FileNotFoundError:
      return "fichier introuvable";
    case QImageReader::DeviceError:
      return "le fichier ne peut pas être lu";
    case QImageReader::UnsupportedFormatError:
      return "format d'image non reconnu";
    case QImageReader::InvalidDataError:
      return "données d'image invalides ou incomplètes";
    case QImageReader::UnknownError:
      break;
  }
  // Also a picture refused before it is decoded, its pixels taking more memory than any card
  // picture may.
  return "le décodeur n'a pas pu lire l'image";
}

QSize capped_size(const QSize& size) {
  const qint64 pixels = qint64(size.width()) * size.height();
  if (!size.isValid() || pixels <= MAX_IMAGE_PIXELS) return size;
  const double k = std::sqrt(double(MAX_IMAGE_PIXELS) / double(pixels));
  return {std::max(1, int(size.width() * k)), std::max(1, int(size.height() * k))};
}

QImage read_capped(QImageReader& reader, const QString& shown) {
  allow_large_images();
  reader.setAutoTransform(true);
  // Read from the header alone; the scaled read keeps only the smaller picture in memory.
  if (const QSize announced = reader.size(); capped_size(announced) != announced)
    reader.setScaledSize(capped_size(announced));
  QImage image;
  if (!reader.read(&image))
    throw Error("Image illisible\u00a0: " + text::to_utf8(shown) + " (" + reader_error_text(reader) + ")");
  return image;
}

QImage open_oriented(const QString& path) {
  QImageReader reader(path);
  return read_capped(reader, path);  // the reader closes the file when it goes
}

namespace {

struct JpegCheck {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool cut = false;
};

[[noreturn]] void jpeg_check_fail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegCheck*>(info->err)->jump, 1);
}

void jpeg_check_note(j_common_ptr info, int level) {
  // Level -1 is a warning; the only ones that matter here say the data end early: at the end of
  // the file, or at a marker (the end of the picture) that comes before the last pixel's data.
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
    reinterpret_cast<JpegCheck*>(info->err)->cut = true;
}

}  // namespace

bool jpeg_complete(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Error("Image illisible\u00a0: " + text::to_utf8(path) + " (" + text::to_utf8(file.errorString()) +
                ")");
  const QByteArray bytes = file.readAll();
  jpeg_decompress_struct info{};
  JpegCheck check{};
  info.err = jpeg_std_error(&check.mgr);
  check.mgr.error_exit = jpeg_check_fail;
  check.mgr.emit_message = jpeg_check_note;
  if (setjmp(check.jump)) {
    jpeg_destroy_decompress(&info);
    // The decoder's own message is English: what it means for the student is said instead.
    throw Error("Image illisible\u00a0: " + text::to_utf8(path) + " (données JPEG invalides ou incomplètes)");
  }
  jpeg_create_decompress(&info);
  // A progressive picture keeps its coefficients in memory while it is decoded: bounded as Qt's
  // own reader is.
  info.mem->max_memory_to_use = long(IMAGE_ALLOCATION_LIMIT_MB) * 1024 * 1024;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.scale_num = 1;
  info.scale_denom = 8;
  info.dct_method = JDCT_IFAST;
  info.do_fancy_upsampling = FALSE;
  jpeg_start_decompress(&info);
  // From the decoder's own pool: a failure jumps back past this scope, and the pool goes with it.
  JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              info.output_width * JDIMENSION(info.output_components), 1);
  while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, rows, 1);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return !check.cut;
}

bool gif_complete(const QString& path) {
  int error = 0;
  GifFileType* opened = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
  if (!opened)
    throw Error("Image illisible\u00a0: " + text::to_utf8(path) + " (données GIF invalides ou incomplètes)");
  const auto close = [](GifFileType* gif) {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  };
  const std::unique_ptr<GifFileType, decltype(close)> gif(opened, close);
  // Extensions (comments, timings, loops) may come first; the first picture decides.
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return false;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return false;
      while (block)
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return false;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return false;  // the end, or no GIF record: no picture
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return false;
    const int width = gif->Image.Width, height = gif->Image.Height;
    if (width <= 0 || height <= 0) return false;
    // The decoder fails on data that end, or on an end code that comes, before the last pixel.
    std::vector<GifPixelType> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y)
      if (DGifGetLine(gif.get(), row.data(), width) == GIF_ERROR) return false;
    return true;
  }
}

QImage flatten_white(const QImage& im) {
  QImage out(im.size(), QImage::Format_RGB32);
  // Same ratio as the source (a "@2x" file has 2), or the painter would draw it at a fraction of
  // its pixels.
  out.setDevicePixelRatio(im.devicePixelRatio());
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.drawImage(0, 0, im.convertToFormat(QImage::Format_ARGB32));
  painter.end();
  return out;
}

QString crop_to_store(const QString& src_path, const Box& box, const QString& images_dir) {
  const auto [left, top, right, bottom] = box;
  const QImage cut = open_oriented(src_path).copy(QRect(left, top, right - left, bottom - top));
  const std::string name = text::to_utf8(QFileInfo(src_path).fileName());
  const auto [stem_part, ext_part] = split_extension(name);
  const QString stem = text::qstr(stem_part);
  const QString lower = text::qstr(ext_part).toLower();

  // Removed with everything in it when this scope ends, on success and on error alike.
  QTemporaryDir tmp(QDir(QDir::tempPath()).filePath(QStringLiteral("korvane_crop_XXXXXX")));
  if (!tmp.isValid()) throw Error("Dossier temporaire impossible\u00a0: " + text::to_utf8(tmp.errorString()));
  QString file;
  if (lower == QLatin1String(".jpg") || lower == QLatin1String(".jpeg")) {
    file = tmp.filePath(stem + QStringLiteral("_rogne.jpg"));
    write_jpeg_444(cut, file, 95);
  } else {
    file = tmp.filePath(stem + QStringLiteral("_rogne.png"));
    QImage png = cut;
    // Palette and one-bit images go out in full colour with alpha; the others keep their mode.
    if (png.format() == QImage::Format_Indexed8 || png.format() == QImage::Format_Mono ||
        png.format() == QImage::Format_MonoLSB)
      png = png.convertToFormat(QImage::Format_ARGB32);
    write_image(png, file, "png", -1);
  }
  // The image store reuses an identical picture already in the folder, else copies under a free name.
  return text::qstr(ImageStore(text::to_utf8(images_dir)).store(text::to_utf8(file)).first);
}

}  // namespace korvane::imaging
