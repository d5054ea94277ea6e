// Pixel runs against an oracle: QPainter's own aliased stroke (and, in 3D,
// its aliased fill of the ribbon polygon) of the same dense line with the
// same pen, on a QImage.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include <qcustomplot.h>

#include "components/chart/LineDecimation.h"
#include "components/chart/PixelRuns.h"

namespace qx770 {
namespace {

constexpr int kSize = 64;
const QRgb kPen = qRgb(0, 0, 255);
const QRgb kPaper = qRgb(255, 255, 255);

// A dense line as decimation makes it: per column c (from 8 on) one or two
// vertices at x = c; column(k) gives column k's values in drawing order.
QPolygonF DenseLine(int columns, const std::function<std::vector<double>(int)>& column) {
  QPolygonF line;
  for (int k = 0; k < columns; ++k)
    for (double y : column(k)) line.append(QPointF(8 + k, y));
  return line;
}

struct LineCase {
  const char* name;
  QPolygonF line;
};

std::vector<LineCase> Lines() {
  return {
      {"level", DenseLine(30, [](int) { return std::vector<double>{30}; })},
      {"gentle rise", DenseLine(30, [](int k) { return std::vector<double>{40 - 0.3 * k}; })},
      {"gentle fall", DenseLine(30, [](int k) { return std::vector<double>{20 + 0.45 * k}; })},
      {"steep rise", DenseLine(14, [](int k) { return std::vector<double>{50 - 2.6 * k}; })},
      {"steep fall", DenseLine(12, [](int k) { return std::vector<double>{12 + 3.3 * k}; })},
      {"spike", DenseLine(20, [](int k) { return k == 9 ? std::vector<double>{30, 8.4, 30} : std::vector<double>{30}; })},
      {"column extremes", DenseLine(24, [](int k) {
         const double a = 30 + 9 * std::sin(k * 0.7), b = a + 4 + 3 * std::cos(k * 1.3);
         return k % 2 ? std::vector<double>{a, b} : std::vector<double>{b, a};
       })},
      {"noise", DenseLine(30, [](int k) { return std::vector<double>{30 + ((k * 37) % 11) * 1.7 - 8}; })},
  };
}

LineRequest RequestFor(int width, QPointF front, QPointF back) {
  LineRequest r;
  r.clip = QRect(0, 0, kSize, kSize);
  r.front = front;
  r.back = back;
  r.width = width;
  r.colour = kPen;
  r.runs = true;
  return r;
}

QImage Paper() {
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(kPaper);
  return image;
}

QImage ByRuns(const LineRequest& r, const QPolygonF& line) {
  QImage image = Paper();
  QImage scratch;
  QCPPainter painter(&image);
  BuildRuns(r, line).Draw(&painter, scratch);
  return image;
}

// What the chart draws for the line with the painter: the plain polyline,
// or the ribbon polygon outlined and filled, then the line at its front.
QImage ByPainter(const LineRequest& r, const QPolygonF& line) {
  QImage image = Paper();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QPen pen(QColor::fromRgb(r.colour), r.width);
  painter.setPen(pen);
  if (r.front != r.back) {
    const ColumnSpans swept = SweptSpans(line, r.front, r.back, r.clip, false);
    QPolygonF ribbon;
    for (std::size_t c = 0; c < swept.top.size(); ++c)
      if (swept.Has(c)) ribbon.append(QPointF(double(swept.left + long(c)), swept.top[c]));
    for (std::size_t c = swept.top.size(); c-- > 0;)
      if (swept.Has(c)) ribbon.append(QPointF(double(swept.left + long(c)), swept.bottom[c] + 1.0));
    painter.setBrush(RibbonFill(pen.color()));
    painter.drawPolygon(ribbon.translated(r.front));
    painter.setBrush(Qt::NoBrush);
  }
  painter.drawPolyline(line.translated(r.front));
  return image;
}

// The runs painted on a pixmap go through the painter (rectangles or a
// scratch image, whichever the cost estimate picks); they must give the same
// pixels as the runs written straight into an image.
QImage ByRunsPainted(const LineRequest& r, const QPolygonF& line) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(QColor::fromRgb(kPaper));
  QImage scratch;
  {
    QCPPainter painter(&pixmap);
    BuildRuns(r, line).Draw(&painter, scratch);
  }
  return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int DifferingPixels(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) count += a.pixel(x, y) != b.pixel(x, y);
  return count;
}

// The pinned difference: per line, the pixels in which the runs and the
// painter differ, summed over the four sub-pixel offsets, for pen widths
// 1, 2, 3 in 2D and then in 3D. Level lines with an odd pen width are exact;
// everything else differs along the edges (see PixelRuns.h). A change to the
// runs, or to Qt's rasteriser, shows here first: look at both pictures
// before updating a number.
TEST(PixelRunsOracle, DifferFromThePaintersAliasedStrokeByThePinnedCounts) {
  struct Pinned {
    const char* name;
    std::array<int, 6> pixels;  // 2D w1 w2 w3, 3D w1 w2 w3
  };
  const std::vector<Pinned> pinned = {
      {"level", {0, 124, 0, 56, 285, 58}},
      {"gentle rise", {34, 152, 66, 119, 361, 107}},
      {"gentle fall", {2, 71, 85, 112, 252, 196}},
      {"steep rise", {55, 198, 142, 158, 490, 298}},
      {"steep fall", {44, 107, 125, 186, 329, 268}},
      {"spike", {3, 92, 18, 86, 388, 107}},
      {"column extremes", {82, 298, 250, 233, 752, 345}},
      {"noise", {135, 445, 335, 300, 703, 380}},
  };
  const std::vector<LineCase> lines = Lines();
  ASSERT_EQ(lines.size(), pinned.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LineCase& c = lines[i];
    ASSERT_STREQ(c.name, pinned[i].name);
    for (bool threeD : {false, true})
      for (int width : {1, 2, 3}) {
        int differing = 0;
        for (double phi : {0.0, 0.25, 0.5, 0.75}) {
          // 2D lines move by a fraction of a row; 3D ribbons by a fraction
          // of a column and a row (their rows sit at 0.1 and 0.9 of a depth).
          const QPointF front = threeD ? QPointF(1 + phi, -0.7 - phi / 2) : QPointF();
          const QPointF back = threeD ? front + QPointF(9.6, -5.6) : front;
          const LineRequest r = RequestFor(width, front, back);
          const QPolygonF line = threeD ? c.line : c.line.translated(0, phi);
          const QImage runs = ByRuns(r, line);
          EXPECT_EQ(DifferingPixels(runs, ByRunsPainted(r, line)), 0)
              << c.name << " pen " << width << (threeD ? " 3D" : " 2D") << " offset " << phi << ": painted runs";
          differing += DifferingPixels(runs, ByPainter(r, line));
        }
        EXPECT_EQ(differing, pinned[i].pixels[(threeD ? 3 : 0) + width - 1])
            << c.name << " pen " << width << (threeD ? " 3D" : " 2D");
      }
  }
}

}  // namespace
}  // namespace qx770
