#include "ui/fsrs_stats/forecast_chart.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QToolTip>

#include "stats_fixture.h"

namespace korvane::testing {
namespace {

const QDate TUESDAY(2025, 3, 4);
constexpr int SLOT = 10;
constexpr int HEIGHT = 230;  // a plot of 200 pixels, base line at 208

struct Chart {
  Theme theme{"clair"};
  ForecastChart chart;
  explicit Chart(std::vector<int64_t> values) : chart(theme, std::move(values), TUESDAY) {
    const int n = std::max<int>(1, static_cast<int>(chart.values.size()));
    chart.resize(ForecastChart::LEFT + 4 + SLOT * n, HEIGHT);
  }
  QImage render() {
    QImage img(chart.size(), QImage::Format_ARGB32);
    img.fill(QColor(255, 0, 255));
    chart.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
  }
  // The colour in the middle of day i's bar, `above` pixels over the base line.
  static QColor at(const QImage& img, int i, int above) {
    return img.pixelColor(ForecastChart::LEFT + i * SLOT + 1 + 4, 208 - above);
  }
  void move(double x) {
    QMouseEvent e(QEvent::MouseMove, QPointF(x, 50), chart.mapToGlobal(QPointF(x, 50)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &e);
  }
};

TEST(ForecastChart, BarsRiseFromTheBaseLineInProportionToTheScale) {
  Chart c({150, 0, 1, 300});
  EXPECT_EQ(c.chart.scale().top, 300);
  EXPECT_DOUBLE_EQ(c.chart.day_width(), SLOT);
  EXPECT_EQ(c.chart.minimumHeight(), 190);
  const QImage img = c.render();
  const QColor bar = c.chart.bar;
  EXPECT_EQ(Chart::at(img, 0, 1), bar);
  EXPECT_EQ(Chart::at(img, 0, 97), bar);  // 150 of 300: a bar of 100 pixels
  EXPECT_NE(Chart::at(img, 0, 103), bar);
  EXPECT_NE(Chart::at(img, 1, 1), bar);  // no bar for no card
  EXPECT_EQ(Chart::at(img, 2, 1), bar);  // one card among hundreds still shows 2 pixels
  EXPECT_NE(Chart::at(img, 2, 4), bar);
  EXPECT_EQ(Chart::at(img, 3, 195), bar);  // the largest count reaches the top
  EXPECT_NE(Chart::at(img, 3, -3), bar);   // nothing under the base line
}

TEST(ForecastChart, HoverDimsTheOtherBarsAndShowsTheDayTooltip) {
  Chart c({1, 12, 0, 12});
  c.chart.show();
  c.move(ForecastChart::LEFT + 3 * SLOT + 2);
  EXPECT_EQ(c.chart.hover, 3);
  EXPECT_EQ(QToolTip::text(), "Vendredi 7 mars 2025\n12 fiches à réviser");
  QImage img = c.render();
  EXPECT_EQ(Chart::at(img, 3, 1), c.chart.bar);
  EXPECT_EQ(Chart::at(img, 1, 1), c.chart.bar_dim);

  c.move(ForecastChart::LEFT + 1);
  EXPECT_EQ(c.chart.hover, 0);
  EXPECT_EQ(QToolTip::text(), "Mardi 4 mars 2025\n1 fiche à réviser (retards compris)");

  // Left of the plot, in the right margin or past the last day: nothing hovered.
  for (double x : {ForecastChart::LEFT - 1.0, ForecastChart::LEFT + 4.0 * SLOT + 1, 500.0}) {
    c.move(ForecastChart::LEFT + 1);
    c.move(x);
    EXPECT_EQ(c.chart.hover, -1) << x;
  }
  img = c.render();
  EXPECT_EQ(Chart::at(img, 1, 1), c.chart.bar);
}

TEST(ForecastChart, AnEmptyForecastKeepsTheSmallestScale) {
  Chart c({});
  EXPECT_EQ(c.chart.scale().step, 1);
  EXPECT_DOUBLE_EQ(c.chart.day_width(), SLOT);
  c.render();
  c.move(ForecastChart::LEFT + 2);
  EXPECT_EQ(c.chart.hover, -1);
}

}  // namespace
}  // namespace korvane::testing
