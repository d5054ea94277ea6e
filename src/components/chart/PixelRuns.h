#pragma once
// Pixel runs: a dense line (vertices on whole pixel columns, see
// LineDecimation.h) drawn as filled pixel-column runs rather than stroked.
// The raster engine fills a rectangle for a fraction of what stroking a
// segment costs, and a wide pen costs no more than a thin one. Pixel (i, j)
// is the square [i, i + 1) x [j, j + 1).
//
// The runs stand in for QPainter's aliased stroke (and, for a ribbon, its
// aliased fill) of the same line with the same pen, but they are not a
// pixel-exact copy: tests/components/pixel_runs_test.cpp rasterises a table
// of small lines (level, gentle, steep, a spike, column extremes, noise) x
// pen widths 1-3 x sub-pixel offsets x 2D/3D both ways and pins, per line,
// width and 2D/3D, how many pixels differ. A level line with an odd pen width
// is exact. Elsewhere the two differ along the edges: an even pen width puts
// its extra row above the line, where the painter puts it below at offsets
// of half a row or more; a sloped step is taken at the column's centre or
// split at its edge, where the painter's stroke rounds per scanline; and the
// ribbon's outline and fill meet the front line a pixel or two apart. The
// same test pins that painting the runs (rectangles or a scratch image,
// whichever the cost estimate in Draw picks) gives exactly the pixels that
// writing them into an image gives.
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

class QCPPainter;
class QPen;

namespace qx770 {

struct LineRequest;

// Vertical extent of a polyline in each pixel column [left, left + size).
struct ColumnSpans {
  long left = 0;
  std::vector<float> top, bottom;

  ColumnSpans(long first, long last)
      : left(first), top(std::size_t(last - first + 1), std::numeric_limits<float>::infinity()),
        bottom(std::size_t(last - first + 1), -std::numeric_limits<float>::infinity()) {}
  long right() const { return left + long(top.size()) - 1; }
  bool Has(std::size_t k) const { return top[k] <= bottom[k]; }
  void Add(long c, double y) {
    if (c < left || c > right()) return;
    const std::size_t k = std::size_t(c - left);
    top[k] = std::min(top[k], float(y));
    bottom[k] = std::max(bottom[k], float(y));
  }
  void AddSegment(QPointF a, QPointF b);
  // The pixels an aliased one-pixel pen covers along a polyline whose
  // vertices all lie on whole columns, as a dense line's and a ribbon edge's
  // do: a mostly level segment one row per column, taken at the column's
  // centre; a steep one the rows it passes in each column. Steps of none or
  // one column, nearly all of them, take a shortcut: the offset's fraction of
  // a column fixes where each step crosses a column edge or centre.
  void AddColumnStroke(const QPolygonF& line, QPointF offset);
  // The spans of a polyline on whole columns (AddSegment over each step).
  void AddColumnLine(const QPolygonF& line);

 private:
  void AddEnds(const QPolygonF& line, QPointF offset);
  void AddStrokeSegment(QPointF a, QPointF b);
};

// The ribbon of a line swept from offset front to offset back: per pixel
// column (in the line's own pixels, before the front offset), the lowest top
// and highest bottom over the columns it sweeps across. onColumns tells that
// the line's vertices lie on whole columns.
ColumnSpans SweptSpans(const QPolygonF& line, QPointF front, QPointF back, const QRect& clip, bool onColumns);

// The filled runs of a dense line; neighbouring columns with equal runs are
// merged into one rectangle.
class PixelRuns {
 public:
  explicit PixelRuns(const QRect& clip) : clip_(clip) {}

  // The columns a line of the given pen width covers.
  void AddLine(const ColumnSpans& spans, int width);
  // The inside of the polygon through (x, top) forwards and (x, bottom)
  // backwards, one vertex per column, as an aliased fill covers it: the
  // pixels whose centres lie inside.
  void AddFill(const ColumnSpans& spans, QPointF offset);
  // The runs added since the last call are in this colour.
  void EndColour(const QColor& colour);
  // Writes the runs' pixels into the painter's image when it paints on one
  // in a 32-bit RGB format, unscaled and unclipped beyond a rectangle; all
  // colours are opaque, so that is what painting them would give. Otherwise
  // paints them in a scratch image the size of the area they cover, and that
  // onto the painter in one go: writing the pixels straight costs far less
  // than the painter's per-rectangle set-up. scratch is kept between calls so
  // that a redraw allocates nothing.
  void Draw(QCPPainter* painter, QImage& scratch) const;

 private:
  // Writes the runs' pixels that lie within visible: pixel (x, y) goes to
  // origin[(y + offset.y) * stride + x + offset.x].
  void Write(QRgb* origin, qsizetype stride, const QRect& visible, QPoint offset) const;
  bool WriteInto(QCPPainter* painter) const;

  // Rows [top, bottom] of columns [left, left + width), merged with the run
  // before when that has the same rows and ends where this one starts.
  void Add(long left, double top, double bottom, int width);
  void Flush();

  QRect clip_;
  QRect open_;
  std::vector<QRect> rects_;
  std::vector<std::pair<std::size_t, QRgb>> colours_;  // end of each colour's runs
};

// Where pixels may be written straight into what a painter paints on: its
// image, in a 32-bit RGB format, painted unscaled, opaque, source over, and
// clipped to no more than a rectangle. visible: clip within that and the
// image, in the painter's coordinates; pixel (x, y) is at
// origin[(y + offset.y) * stride + x + offset.x].
struct PixelTarget {
  QRgb* origin = nullptr;
  qsizetype stride = 0;
  QRect visible;
  QPoint offset;
  QRgb* At(int x, int y) const { return origin + (y + offset.y()) * stride + (x + offset.x()); }
};
// Nothing when the painter does not allow it. blending: the pixels are to be
// blended, not set, which needs an image whose colours are premultiplied
// (or have no alpha channel).
std::optional<PixelTarget> PixelTargetOf(QCPPainter* painter, const QRect& clip, bool blending);

// The ribbon's fill: the line's colour two thirds of the way to white.
QColor RibbonFill(const QColor& colour);

// Runs stand in for strokes only where the result is the same: a raster
// device without rotation or scaling and a plain solid pen.
bool DeviceTakesRuns(const QCPPainter* painter);
bool PenTakesRuns(const QPen& pen);

// A dense line's pixel runs. For a ribbon: its fill, its outline (top edge,
// bottom edge one row lower, the two ends) and the line at its front.
//
// The stroke (2D, and each edge of a ribbon). A dense line's vertices lie on
// whole columns, so a step either stays in its column or moves one column
// right. ColumnSpans keeps, per column, the rows the line passes there:
//
//          c      c+1     c+2
//       +------+-------+-------+
//       |  a   |       |       |   a..a': one column, a vertical span
//       |  |   |       |       |   a'->b: one column right and steep: split
//       |  a'\ |       |       |          where it crosses the column edge,
//       |     \|       |       |          the upper part to c, the lower to c+1
//       |      \ b ----+-- d   |   b->d:  one column right and level: one
//       +------+-------+-------+          row, read at the column's centre
//
// A pen w pixels wide turns column c's span [top, bottom] into one run over
// columns c - w/2 .. c - w/2 + w - 1 and rows top - w/2 .. bottom + (w-1)/2.
//
// The ribbon (3D). The line is swept from its front offset to its back
// offset (up and to the right); per column the ribbon reaches from the
// highest row it sweeps over (top) to the lowest (bottom), and is drawn at
// the front offset:
//
//                    back ._______________
//                        /   fill      . /|
//             top edge  / ____________. / |   fill: the pixels whose centres
//                      |  `-line-'     |  |   lie between the top edge and
//                      |               | /    the bottom edge + 1 row
//       bottom edge+1  |_______________|/     outline: both edges and both
//                   front                     ends, stroked as above; then
//                                             the line itself at the front
// A line broken into pieces (breaks: where each piece after the first
// starts) gets the runs of each piece on its own.
PixelRuns BuildRuns(const LineRequest& r, const QPolygonF& line, const std::vector<int>& breaks = {});

}  // namespace qx770
