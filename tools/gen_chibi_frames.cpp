// Draws the companion's three pictures and writes them as PNG files into the given folder (by
// default src/art/chibi/frames), where the art layer's resource file compiles them in:
//
//     cmake --build build-test --target gen_chibi_frames && ./build-test/gen_chibi_frames
//
// Every picture is 231 × 440, transparent around a full-length figure that fills the height, so
// that scaling a frame to a height gives the figure that height. "salut" and "cligne" share every
// pixel outside the face, so a blink neither moves nor reshapes her.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

constexpr int W = 231, H = 440;
constexpr int OUTLINE = 4;

const QColor SKIN("#FCE1CF"), SKIN_SHADE("#EFC4AE"), HAIR("#4A2C20"), HAIR_LIGHT("#6B4231"), BOW("#F06FA0"),
    BOW_DARK("#C9457A"), COAT("#FFFFFF"), COAT_SHADE("#DCE3EC"), DRESS("#F59BBE"), SHOE("#E8588F"),
    EYE("#6B3A22"), LINE("#3D2433"), STETH("#7A8391"), CHEEK("#F7A1B5");

enum class Pose { Salut, Cligne, Coeur };

QPen line(double w = 2.2) {
  return QPen(LINE, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void limb(QPainter& p, QPointF a, QPointF b, double width, const QColor& fill) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  QPainterPathStroker s;
  s.setWidth(width);
  s.setCapStyle(Qt::RoundCap);
  const QPainterPath shape = s.createStroke(path);
  p.setPen(line());
  p.setBrush(fill);
  p.drawPath(shape);
}

void bow(QPainter& p, QPointF c, double angle) {
  p.save();
  p.translate(c);
  p.rotate(angle);
  p.setPen(line(2));
  p.setBrush(BOW);
  QPainterPath left;
  left.moveTo(0, 0);
  left.cubicTo(-14, -26, -38, -18, -32, 2);
  left.cubicTo(-28, 18, -10, 14, 0, 0);
  p.drawPath(left);
  p.drawPath(QTransform().scale(-1, 1).map(left));
  p.setBrush(BOW_DARK);
  p.drawEllipse(QPointF(0, 0), 7, 7);
  p.restore();
}

void heart(QPainter& p, QPointF c, double s) {
  QPainterPath h;
  h.moveTo(c + QPointF(0, s * 0.9));
  h.cubicTo(c + QPointF(-s * 1.4, 0), c + QPointF(-s * 0.8, -s * 1.1), c + QPointF(0, -s * 0.35));
  h.cubicTo(c + QPointF(s * 0.8, -s * 1.1), c + QPointF(s * 1.4, 0), c + QPointF(0, s * 0.9));
  p.setPen(line(2));
  p.setBrush(BOW);
  p.drawPath(h);
}

void face(QPainter& p, Pose pose) {
  const QPointF le(88, 132), re(142, 132);
  if (pose == Pose::Cligne) {
    p.setPen(line(3));
    p.setBrush(Qt::NoBrush);
    for (QPointF e : {le, re}) {
      QPainterPath arc;
      arc.moveTo(e + QPointF(-11, 2));
      arc.quadTo(e + QPointF(0, -10), e + QPointF(11, 2));
      p.drawPath(arc);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(CHEEK);
    p.drawEllipse(QPointF(72, 156), 12, 7);
    p.drawEllipse(QPointF(158, 156), 12, 7);
  } else {
    for (QPointF e : {le, re}) {
      p.setPen(line(2));
      p.setBrush(EYE);
      p.drawEllipse(e, 11, 15);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor("#2A150C"));
      p.drawEllipse(e + QPointF(0, 3), 6, 8);
      p.setBrush(Qt::white);
      p.drawEllipse(e + QPointF(-4, -6), 4, 5);
      p.drawEllipse(e + QPointF(4, 5), 2, 2);
    }
    p.setPen(Qt::NoPen);
    QColor c = CHEEK;
    c.setAlpha(120);
    p.setBrush(c);
    p.drawEllipse(QPointF(72, 156), 11, 6);
    p.drawEllipse(QPointF(158, 156), 11, 6);
  }
  // The open smile.
  QPainterPath mouth;
  mouth.moveTo(103, 158);
  mouth.quadTo(115, 178, 127, 158);
  mouth.closeSubpath();
  p.setPen(line(2));
  p.setBrush(QColor("#C94A5E"));
  p.drawPath(mouth);
}

// The figure without its outline.
QImage figure(Pose pose) {
  QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const bool coeur = pose == Pose::Coeur;
  // The drawing below spans y 30 to 434 with its outline; stretched to fill the whole height.
  p.translate(0, 2);
  p.scale(1, 436.0 / 404.0);
  p.translate(0, -30);

  // Long hair behind the body.
  QPainterPath back;
  back.moveTo(48, 120);
  back.cubicTo(30, 200, 40, 250, 62, 262);
  back.lineTo(168, 262);
  back.cubicTo(190, 250, 200, 200, 182, 120);
  back.closeSubpath();
  p.setPen(line());
  p.setBrush(HAIR);
  p.drawPath(back);

  // Legs, socks and shoes; in the heart pose her right foot is lifted behind her.
  const QPointF hip_l(100, 320), hip_r(130, 320);
  const QPointF foot_l(98, 404), foot_r = coeur ? QPointF(160, 384) : QPointF(132, 404);
  limb(p, hip_r, foot_r, 17, SKIN);
  limb(p, hip_l, foot_l, 17, SKIN);
  for (QPointF f : {foot_r, foot_l}) {
    QPointF up = f + (f == foot_r && coeur ? QPointF(-6, -10) : QPointF(0, -20));
    limb(p, up, f, 18, COAT);
    p.setPen(line());
    p.setBrush(SHOE);
    p.drawRoundedRect(QRectF(f.x() - 15, f.y() + 2, 30, 24), 10, 10);
  }

  // The pink dress and the open white coat over it.
  QPainterPath dress;
  dress.moveTo(88, 196);
  dress.lineTo(142, 196);
  dress.lineTo(160, 330);
  dress.lineTo(70, 330);
  dress.closeSubpath();
  p.setPen(line());
  p.setBrush(DRESS);
  p.drawPath(dress);
  for (int side : {-1, 1}) {
    QPainterPath coat;
    const double cx = 115;
    coat.moveTo(cx + side * 10, 196);
    coat.lineTo(cx + side * 38, 192);
    coat.cubicTo(cx + side * 50, 230, cx + side * 56, 300, cx + side * 58, 338);
    coat.lineTo(cx + side * 16, 338);
    coat.lineTo(cx + side * 14, 240);
    coat.closeSubpath();
    p.setBrush(COAT);
    p.drawPath(coat);
    // Lapel and pocket.
    p.setBrush(COAT_SHADE);
    QPainterPath lapel;
    lapel.moveTo(cx + side * 10, 196);
    lapel.lineTo(cx + side * 28, 196);
    lapel.lineTo(cx + side * 14, 232);
    lapel.closeSubpath();
    p.drawPath(lapel);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(cx + side * 26, 292), QPointF(cx + side * 50, 292));
  }

  // Neck and stethoscope.
  p.setBrush(SKIN_SHADE);
  p.drawRect(QRectF(105, 180, 20, 18));
  p.setPen(QPen(STETH, 4, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath steth;
  steth.moveTo(96, 198);
  steth.cubicTo(92, 236, 108, 252, 118, 258);
  steth.moveTo(134, 198);
  steth.cubicTo(138, 226, 128, 246, 118, 258);
  steth.lineTo(118, 272);
  p.drawPath(steth);
  p.setPen(line(2));
  p.setBrush(QColor("#B8C0CC"));
  p.drawEllipse(QPointF(118, 279), 8, 8);

  // Head, bangs and bows.
  p.setPen(line());
  p.setBrush(SKIN);
  p.drawEllipse(QPointF(115, 122), 70, 66);
  QPainterPath bangs;
  bangs.moveTo(44, 128);
  bangs.cubicTo(40, 50, 110, 34, 150, 52);
  bangs.cubicTo(182, 66, 192, 100, 186, 128);
  bangs.cubicTo(170, 100, 150, 92, 138, 84);
  bangs.cubicTo(128, 104, 96, 106, 80, 94);
  bangs.cubicTo(66, 104, 54, 116, 44, 128);
  p.setBrush(HAIR);
  p.drawPath(bangs);
  p.setPen(QPen(HAIR_LIGHT, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(QRectF(80, 52, 60, 30), 30 * 16, 110 * 16);
  bow(p, QPointF(60, 58), -20);
  bow(p, QPointF(170, 58), 20);
  face(p, pose);
  // Arms: the raised one waves or holds the heart; the other rests in the pocket or reaches out.
  const QPointF sh_l(80, 208), sh_r(150, 208);
  const QPointF hand_up = coeur ? QPointF(26, 150) : QPointF(24, 146);
  limb(p, sh_l, hand_up + QPointF(6, 14), 22, COAT);
  p.setPen(line());
  p.setBrush(SKIN);
  p.drawEllipse(hand_up, 12, 12);
  if (coeur) {
    heart(p, hand_up + QPointF(0, -26), 15);
    limb(p, sh_r, QPointF(204, 262), 22, COAT);
    p.setPen(line());
    p.setBrush(SKIN);
    p.drawEllipse(QPointF(210, 268), 11, 11);
  } else {
    // Fingers spread in a wave.
    p.setPen(line(2));
    for (int k = -2; k <= 2; ++k) {
      const double a = (-90 + k * 22) * M_PI / 180;
      limb(p, hand_up + QPointF(8 * std::cos(a), 8 * std::sin(a)),
           hand_up + QPointF(17 * std::cos(a), 17 * std::sin(a)), 6, SKIN);
    }
    limb(p, sh_r, QPointF(160, 288), 22, COAT);
  }

  p.end();
  return img;
}

// The figure with a white sticker outline: its shape widened in white, the figure on top.
QImage sticker(Pose pose) {
  const QImage fig = figure(pose);
  QImage white = fig;
  {
    QPainter w(&white);
    w.setCompositionMode(QPainter::CompositionMode_SourceIn);
    w.fillRect(white.rect(), Qt::white);
  }
  QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  for (int dy = -OUTLINE; dy <= OUTLINE; ++dy)
    for (int dx = -OUTLINE; dx <= OUTLINE; ++dx)
      if (dx * dx + dy * dy <= OUTLINE * OUTLINE) p.drawImage(dx, dy, white);
  p.drawImage(0, 0, fig);
  p.end();
  return out.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("src/art/chibi/frames");
  QDir().mkpath(dir);
  const std::pair<const char*, Pose> poses[] = {
      {"salut", Pose::Salut}, {"cligne", Pose::Cligne}, {"coeur", Pose::Coeur}};
  for (const auto& [name, pose] : poses) {
    const QString file = dir + '/' + QString::fromLatin1(name) + ".png";
    if (!sticker(pose).save(file, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
