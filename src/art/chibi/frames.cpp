#include "art/chibi/frames.h"

#include <QImage>
#include <QPixmap>
#include <cmath>
#include <map>
#include <tuple>

// The resource lives in a static library: nothing would keep its registration in the link.
static void register_frames() {
  Q_INIT_RESOURCE(chibi_frames);
}

namespace korvane::chibi {

namespace {

int g_decodes = 0;

std::map<std::tuple<QString, int, long long>, QPixmap>& cache() {
  static std::map<std::tuple<QString, int, long long>, QPixmap> c;
  return c;
}

QString known(const QString& name) {
  for (const char* pose : POSES)
    if (name == QLatin1String(pose)) return name;
  return QStringLiteral("salut");
}

}  // namespace

QPixmap frame(const QString& name, int height, double dpr) {
  const QString pose = known(name);
  const auto key = std::tuple{pose, height, std::llround(dpr * 100)};
  auto& c = cache();
  if (const auto it = c.find(key); it != c.end()) return it->second;
  static const bool registered = (register_frames(), true);
  (void)registered;
  ++g_decodes;
  // Read as an image: a pixmap read from a file is also kept whole in Qt's pixmap cache, beside
  // the scaled copy that is all the companion draws.
  QImage img(QStringLiteral(":/chibi/") + pose + QStringLiteral(".png"), "PNG");
  QPixmap pix;
  if (!img.isNull()) {
    pix = QPixmap::fromImage(img.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                 .scaledToHeight(static_cast<int>(height * dpr), Qt::SmoothTransformation));
    pix.setDevicePixelRatio(dpr);
  }
  c.emplace(key, pix);
  return pix;
}

int frame_decodes() {
  return g_decodes;
}

}  // namespace korvane::chibi
