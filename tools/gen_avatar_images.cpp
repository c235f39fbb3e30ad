// Draws the profile character's pictures and their scrubs layers and writes them as PNG files
// into the given folder (by default src/art/avatar/images), where the art layer's resource file
// compiles them in:
//
//     cmake --build build-test --target gen_avatar_images && ./build-test/gen_avatar_images
//
// Every picture is 400 × 520, a small doctor standing on a transparent background: white coat
// open over blue scrubs, stethoscope, white trainers. The hair (or headscarf) reaches row 5, so
// that the bust square taken from the first opaque row starts at the top of the picture.
//
// The scrubs layer of a picture is transparent except over the garment that shows (the top
// between the sides of the coat, and the trousers); there its alpha is the garment's coverage and
// its grey the luma of the picture's pixel times 1.31, so that the program can multiply any scrub
// colour into the blue garment at display time. The garment's coverage comes from drawing the
// same figure a second time as a mask: garment shapes in white, everything drawn over them
// erasing.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int W = 400, H = 520;

const QColor LINE("#3B2A2A"), SKIN("#F8D9C2"), SKIN_SHADE("#EBBFA3"), CHEEK("#F4A6A6"), EYE("#6B3E22"),
    COAT("#FFFFFF"), COAT_SHADE("#E1E6EE"), SCRUB("#5B9BE0"), SCRUB_FOLD("#4A84C4"), SCRUB_LIGHT("#8CC0F2"),
    STETH("#5D6675"), SHOE("#FAFAFA"), SOLE("#C9CED6"), HIJAB("#E8A0B4"), HIJAB_SHADE("#D07F98"),
    LIPS("#D9707A");

enum class Pose { Salut, Cligne, Coeur };

struct Look {
  bool femme = true;
  std::string style;  // long, chignon, boucle, hijab, court, barbe, lunettes
  Pose pose = Pose::Salut;
};

// The figure is drawn twice with the same calls: in colour, and as the garment's mask.
struct Canvas {
  QPainter& p;
  bool mask = false;

  void shape(const QPainterPath& path, const QColor& fill, bool garment = false, double outline = 2.6) {
    if (!mask) {
      p.setPen(outline > 0 ? QPen(LINE, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                           : QPen(Qt::NoPen));
      p.setBrush(fill);
    } else {
      p.setCompositionMode(garment ? QPainter::CompositionMode_SourceOver
                                   : QPainter::CompositionMode_DestinationOut);
      p.setPen(outline > 0 ? QPen(Qt::white, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                           : QPen(Qt::NoPen));
      p.setBrush(Qt::white);
    }
    p.drawPath(path);
  }
  // An open stroke (folds, tubes, mouth), garment or not.
  void stroke(const QPainterPath& path, const QColor& colour, double width, bool garment = false) {
    p.setBrush(Qt::NoBrush);
    if (!mask) {
      p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
      p.setCompositionMode(garment ? QPainter::CompositionMode_SourceOver
                                   : QPainter::CompositionMode_DestinationOut);
      p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    p.drawPath(path);
  }
  void ellipse(QPointF c, double rx, double ry, const QColor& fill, bool garment = false,
               double outline = 2.6) {
    QPainterPath e;
    e.addEllipse(c, rx, ry);
    shape(e, fill, garment, outline);
  }
};

// An open path through the points.
QPainterPath through(std::initializer_list<QPointF> pts) {
  QPainterPath path;
  for (QPointF q : pts)
    if (path.elementCount() == 0)
      path.moveTo(q);
    else
      path.lineTo(q);
  return path;
}

QPainterPath poly(std::initializer_list<QPointF> pts) {
  QPainterPath path = through(pts);
  path.closeSubpath();
  return path;
}

QPainterPath line_path(QPointF a, QPointF b) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  return path;
}

QPainterPath curve(QPointF a, QPointF c1, QPointF c2, QPointF b) {
  QPainterPath path;
  path.moveTo(a);
  path.cubicTo(c1, c2, b);
  return path;
}

// A limb as a round-capped band from a through b to c.
QPainterPath limb(std::initializer_list<QPointF> pts, double width) {
  const QPainterPath path = through(pts);
  QPainterPathStroker s;
  s.setWidth(width);
  s.setCapStyle(Qt::RoundCap);
  s.setJoinStyle(Qt::RoundJoin);
  return s.createStroke(path).simplified();
}

QColor hair_colour(const Look& lk) {
  return lk.femme ? QColor("#5A3825") : QColor("#2E2019");
}

void legs_and_shoes(Canvas& c) {
  // Trousers: two legs meeting at the crotch, a fold down each.
  c.shape(poly({{146, 372}, {254, 372}, {258, 492}, {206, 492}, {200, 410}, {194, 492}, {142, 492}}), SCRUB,
          true);
  c.stroke(curve({172, 420}, {176, 440}, {170, 462}, {174, 486}), SCRUB_FOLD, 3, true);
  c.stroke(curve({228, 420}, {224, 440}, {230, 462}, {226, 486}), SCRUB_FOLD, 3, true);
  c.stroke(curve({156, 400}, {158, 430}, {154, 460}, {156, 482}), SCRUB_LIGHT, 7, true);
  c.stroke(curve({244, 400}, {242, 430}, {246, 460}, {244, 482}), SCRUB_LIGHT, 7, true);
  for (double x : {168.0, 232.0}) {
    QPainterPath shoe;
    shoe.addRoundedRect(QRectF(x - 34, 486, 68, 28), 13, 13);
    c.shape(shoe, SHOE);
    c.stroke(line_path({x - 30, 508}, {x + 30, 508}), SOLE, 3);
  }
}

void torso(Canvas& c) {
  // The scrub top, seen between the sides of the coat, with its V-neck.
  QPainterPath top;
  top.addRoundedRect(QRectF(132, 228, 136, 160), 26, 26);
  c.shape(top, SCRUB, true);
  c.stroke(curve({186, 300}, {192, 330}, {188, 356}, {194, 380}), SCRUB_FOLD, 3, true);
  c.stroke(curve({214, 290}, {210, 320}, {216, 350}, {210, 378}), SCRUB_LIGHT, 7, true);
  c.shape(poly({{182, 232}, {218, 232}, {200, 268}}), SKIN);
  // The coat: two sides from the shoulders to mid-thigh, lapels folded back.
  c.shape(poly({{128, 236}, {180, 226}, {198, 274}, {172, 300}, {166, 430}, {118, 430}, {116, 260}}), COAT);
  c.shape(poly({{272, 236}, {220, 226}, {202, 274}, {228, 300}, {234, 430}, {282, 430}, {284, 260}}), COAT);
  c.shape(poly({{180, 226}, {198, 274}, {168, 262}}), COAT_SHADE, false, 2);
  c.shape(poly({{220, 226}, {202, 274}, {232, 262}}), COAT_SHADE, false, 2);
  QPainterPath pocket;
  pocket.addRoundedRect(QRectF(232, 346, 34, 30), 5, 5);
  c.shape(pocket, COAT, false, 2);
  QPainterPath pocket2;
  pocket2.addRoundedRect(QRectF(134, 346, 34, 30), 5, 5);
  c.shape(pocket2, COAT, false, 2);
  // Neck.
  c.shape(poly({{186, 212}, {214, 212}, {214, 234}, {200, 246}, {186, 234}}), SKIN_SHADE, false, 2);
}

void stethoscope(Canvas& c) {
  QPainterPath tube;
  tube.moveTo(172, 232);
  tube.cubicTo(160, 270, 176, 300, 190, 310);
  c.stroke(tube, STETH, 5);
  QPainterPath tube2;
  tube2.moveTo(228, 232);
  tube2.cubicTo(240, 268, 226, 290, 214, 296);
  c.stroke(tube2, STETH, 5);
  c.ellipse({192, 318}, 10, 10, QColor("#B8C0CC"));
}

void arms(Canvas& c, Pose pose) {
  const double sleeve = 34, hand = 15;
  if (pose == Pose::Coeur) {
    // Both forearms come in front of the chest; the hands touch in a heart.
    c.shape(limb({{128, 246}, {120, 320}, {182, 312}}, sleeve), COAT);
    c.shape(limb({{272, 246}, {280, 320}, {218, 312}}, sleeve), COAT);
    QPainterPath heart;
    const QPointF h(200, 300);
    heart.moveTo(h + QPointF(0, 26));
    heart.cubicTo(h + QPointF(-40, 0), h + QPointF(-26, -30), h + QPointF(0, -12));
    heart.cubicTo(h + QPointF(26, -30), h + QPointF(40, 0), h + QPointF(0, 26));
    c.shape(heart, SKIN);
    QPainterPath inner;
    inner.moveTo(h + QPointF(0, 12));
    inner.cubicTo(h + QPointF(-16, 0), h + QPointF(-10, -12), h + QPointF(0, -2));
    inner.cubicTo(h + QPointF(10, -12), h + QPointF(16, 0), h + QPointF(0, 12));
    c.shape(inner, CHEEK, false, 1.6);
    return;
  }
  // The right side of the figure (viewer's right) rests along the body.
  c.shape(limb({{272, 246}, {290, 310}, {292, 368}}, sleeve), COAT);
  c.ellipse({292, 384}, hand, hand, SKIN);
  if (pose == Pose::Salut) {
    // The other arm is raised in a wave, the hand open beside the head.
    c.shape(limb({{128, 246}, {96, 226}, {90, 176}}, sleeve), COAT);
    c.ellipse({88, 154}, hand + 2, hand + 4, SKIN);
    for (int k = -2; k <= 2; ++k) {
      const double a = (-90 + k * 24) * M_PI / 180;
      c.shape(limb({QPointF(88 + 14 * std::cos(a), 152 + 16 * std::sin(a)),
                    QPointF(88 + 24 * std::cos(a), 152 + 28 * std::sin(a))},
                   8),
              SKIN, false, 2);
    }
  } else {
    c.shape(limb({{128, 246}, {110, 310}, {108, 368}}, sleeve), COAT);
    c.ellipse({108, 384}, hand, hand, SKIN);
  }
}

// Hair that falls behind the head and shoulders.
void back_hair(Canvas& c, const Look& lk) {
  const QColor hc = hair_colour(lk);
  if (lk.style == "long") {
    QPainterPath back;
    back.moveTo(96, 100);
    back.cubicTo(70, 200, 96, 260, 80, 330);
    back.cubicTo(120, 342, 150, 320, 150, 250);
    back.lineTo(250, 250);
    back.cubicTo(250, 320, 280, 342, 320, 330);
    back.cubicTo(304, 260, 330, 200, 304, 100);
    back.closeSubpath();
    c.shape(back, hc);
  } else if (lk.style == "hijab") {
    QPainterPath drape;
    drape.moveTo(90, 120);
    drape.cubicTo(80, 220, 110, 270, 140, 290);
    drape.lineTo(260, 290);
    drape.cubicTo(290, 270, 320, 220, 310, 120);
    drape.closeSubpath();
    c.shape(drape, HIJAB);
  }
}

void head(Canvas& c) {
  c.ellipse({96, 140}, 14, 20, SKIN);
  c.ellipse({304, 140}, 14, 20, SKIN);
  c.ellipse({200, 128}, 106, 98, SKIN);
}

void face(Canvas& c, const Look& lk) {
  const QPointF le(158, 146), re(242, 146);
  auto open_eye = [&](QPointF e) {
    c.ellipse(e, 16, 20, EYE, false, 2.4);
    c.ellipse(e + QPointF(-5, -7), 6, 7, Qt::white, false, 0);
    c.ellipse(e + QPointF(6, 7), 3, 3, Qt::white, false, 0);
    if (lk.femme) c.stroke(line_path(e + QPointF(12, -14), e + QPointF(20, -20)), LINE, 3);
  };
  open_eye(le);
  if (lk.pose == Pose::Cligne) {
    QPainterPath wink;
    wink.moveTo(re + QPointF(-16, 2));
    wink.quadTo(re + QPointF(0, -12), re + QPointF(16, 2));
    c.stroke(wink, LINE, 4);
  } else {
    open_eye(re);
  }
  // Brows, thicker for the men.
  const double brow = lk.femme ? 3 : 5;
  c.stroke(curve(le + QPointF(-16, -32), le + QPointF(-6, -38), le + QPointF(6, -38), le + QPointF(16, -33)),
           hair_colour(lk), brow);
  c.stroke(curve(re + QPointF(-16, -33), re + QPointF(-6, -38), re + QPointF(6, -38), re + QPointF(16, -32)),
           hair_colour(lk), brow);
  c.ellipse({134, 180}, 15, 9, CHEEK, false, 0);
  c.ellipse({266, 180}, 15, 9, CHEEK, false, 0);
  if (lk.style != "barbe") {
    QPainterPath mouth;
    mouth.moveTo(184, 184);
    mouth.quadTo(200, 200, 216, 184);
    c.stroke(mouth, lk.femme ? LIPS : LINE, 3.5);
  }
}

// The hair over the top of the head (or the headscarf), reaching row 5.
void front_hair(Canvas& c, const Look& lk) {
  const QColor hc = hair_colour(lk);
  if (lk.style == "hijab") {
    // The scarf frames the face: a band round it, the face left open.
    QPainterPath scarf;
    scarf.addEllipse(QRectF(84, 6, 232, 244));
    QPainterPath opening;
    opening.addEllipse(QRectF(112, 58, 176, 168));
    c.shape(scarf.subtracted(opening), HIJAB);
    c.stroke(curve({130, 40}, {170, 22}, {230, 22}, {270, 40}), HIJAB_SHADE, 4);
    c.stroke(curve({110, 212}, {140, 250}, {260, 250}, {290, 212}), HIJAB_SHADE, 4);
    return;
  }
  const double top = lk.style == "chignon" ? 26 : 6;
  QPainterPath cap;
  cap.moveTo(90, 150);
  cap.arcTo(QRectF(88, top, 224, 236 - top), 180, -180);
  cap.lineTo(312, 150);
  if (lk.femme) {
    // A side-swept fringe.
    cap.cubicTo(300, 110, 280, 84, 246, 78);
    cap.cubicTo(230, 100, 190, 108, 150, 96);
    cap.cubicTo(126, 104, 104, 126, 90, 150);
  } else {
    // Short spiky fringe.
    cap.lineTo(300, 96);
    cap.lineTo(272, 84);
    cap.lineTo(250, 100);
    cap.lineTo(226, 80);
    cap.lineTo(200, 98);
    cap.lineTo(172, 80);
    cap.lineTo(150, 100);
    cap.lineTo(124, 86);
    cap.lineTo(100, 100);
  }
  cap.closeSubpath();
  if (lk.style == "boucle") {
    // Curls: the cap's outline made of small rounds.
    QPainterPath curls = cap;
    curls.setFillRule(Qt::WindingFill);
    for (int k = 0; k <= 12; ++k) {
      const double a = M_PI * k / 12;
      curls.addEllipse(QPointF(200 - 104 * std::cos(a), 122 - 100 * std::sin(a) + 4), 22, 22);
    }
    curls.addEllipse(QPointF(92, 170), 18, 20);
    curls.addEllipse(QPointF(308, 170), 18, 20);
    c.shape(curls.simplified(), hc);
    for (int k = 1; k < 12; k += 2) {
      const double a = M_PI * k / 12;
      const QPointF q(200 - 96 * std::cos(a), 124 - 92 * std::sin(a));
      QPainterPath swirl;
      swirl.addEllipse(q, 6, 6);
      c.stroke(swirl, hc.lighter(150), 2.5);
    }
    return;
  }
  c.shape(cap, hc);
  c.stroke(curve({150, 40}, {180, 26}, {220, 26}, {250, 40}), hc.lighter(160), 4);
  if (lk.style == "chignon") c.ellipse({200, 36}, 30, 29, hc);
  if (lk.style == "barbe") {
    QPainterPath beard;
    beard.moveTo(100, 150);
    beard.cubicTo(104, 236, 296, 236, 300, 150);
    beard.cubicTo(286, 196, 250, 178, 200, 178);
    beard.cubicTo(150, 178, 114, 196, 100, 150);
    c.shape(beard, hc);
    QPainterPath mouth;
    mouth.moveTo(186, 192);
    mouth.quadTo(200, 204, 214, 192);
    c.stroke(mouth, QColor("#C86A6A"), 4);
  }
  if (lk.style == "lunettes") {
    for (QPointF e : {QPointF(158, 146), QPointF(242, 146)}) {
      QPainterPath ring;
      ring.addEllipse(e, 28, 28);
      c.stroke(ring, LINE, 4);
    }
    c.stroke(curve({186, 142}, {194, 134}, {206, 134}, {214, 142}), LINE, 4);
  }
}

void figure(QPainter& p, const Look& lk, bool mask) {
  p.setRenderHint(QPainter::Antialiasing);
  Canvas c{p, mask};
  back_hair(c, lk);
  legs_and_shoes(c);
  torso(c);
  stethoscope(c);
  head(c);
  face(c, lk);
  front_hair(c, lk);
  arms(c, lk.pose);
}

QImage blank() {
  QImage img(W, H, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  // No physical size: the files hold only the picture itself.
  img.setDotsPerMeterX(0);
  img.setDotsPerMeterY(0);
  return img;
}

// The picture and its scrubs layer.
std::pair<QImage, QImage> draw(const Look& lk) {
  QImage colour = blank();
  {
    QPainter p(&colour);
    figure(p, lk, false);
  }
  QImage mask(W, H, QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter p(&mask);
    figure(p, lk, true);
  }
  QImage layer = blank();
  for (int y = 0; y < H; ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
    const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    QRgb* out = reinterpret_cast<QRgb*>(layer.scanLine(y));
    for (int x = 0; x < W; ++x) {
      const int a = qAlpha(m[x]);
      if (a == 0) continue;
      const double luma = 0.299 * qRed(src[x]) + 0.587 * qGreen(src[x]) + 0.114 * qBlue(src[x]);
      const int g = std::clamp(static_cast<int>(std::lround(luma * 1.31)), 0, 255);
      out[x] = qRgba(g, g, g, a);
    }
  }
  return {colour, layer};
}

// The PNG bytes of img with only the IHDR, IDAT and IEND chunks: Qt adds a physical size.
QByteArray bare_png(const QImage& img) {
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG", 0);
  QByteArray out = png.left(8);
  for (qsizetype i = 8; i + 12 <= png.size();) {
    const quint32 n = (quint32(quint8(png[i])) << 24) | (quint32(quint8(png[i + 1])) << 16) |
                      (quint32(quint8(png[i + 2])) << 8) | quint32(quint8(png[i + 3]));
    const QByteArray type = png.mid(i + 4, 4);
    if (type == "IHDR" || type == "IDAT" || type == "IEND") out += png.mid(i, 12 + qsizetype(n));
    i += 12 + qsizetype(n);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("src/art/avatar/images");
  QDir().mkpath(dir + "/frames");
  QDir().mkpath(dir + "/scrubs");
  const std::pair<bool, std::vector<const char*>> sexes[] = {
      {true, {"boucle", "chignon", "hijab", "long"}}, {false, {"barbe", "boucle", "court", "lunettes"}}};
  const std::pair<const char*, Pose> poses[] = {
      {"cligne", Pose::Cligne}, {"coeur", Pose::Coeur}, {"salut", Pose::Salut}};
  for (const auto& [femme, styles] : sexes)
    for (const char* style : styles)
      for (const auto& [pose_name, pose] : poses) {
        const QString key = QString::fromLatin1(femme ? "femme" : "homme") + '_' +
                            QString::fromLatin1(style) + QStringLiteral("_clair_") +
                            QString::fromLatin1(pose_name);
        const auto [colour, layer] = draw(Look{femme, style, pose});
        for (const auto& [sub, img] : {std::pair{"frames", colour}, std::pair{"scrubs", layer}}) {
          const QString file = dir + '/' + QString::fromLatin1(sub) + '/' + key + ".png";
          QFile out(file);
          if (!out.open(QIODevice::WriteOnly) || out.write(bare_png(img)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
          }
        }
      }
  return 0;
}
