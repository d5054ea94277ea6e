#include "components/chart/ChartReadout.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include <qcustomplot.h>

#include "components/chart/TrendPlottable.h"
#include "data/MarkerSpan.h"
#include "data/ParseLeadingNumber.h"

namespace qx770 {
namespace {

constexpr int kPadding = 4;      // inside the box
constexpr int kGap = 10;         // between the described points and the box
constexpr int kDotRadius = 3;    // the marks on the described points
constexpr int kDiffDigits = 10;  // significant digits of a difference (drops the subtraction's noise)
constexpr int kRateDigits = 6;
const QColor kCursorColour(40, 40, 40);
const QColor kMarkerColour(0, 0, 160);

QString Unit(int series) { return series < 3 ? QStringLiteral("°C") : QStringLiteral("%"); }

QString Number(double v, int digits = 15) { return QString::fromStdString(FormatNumber(v, digits)); }

}  // namespace

ChartReadout::ChartReadout(QCustomPlot* plot, SetRange setRange)
    : QWidget(plot), plot_(plot), setRange_(std::move(setRange)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setGeometry(plot->rect());
  plot->setMouseTracking(true);
  plot->setFocusPolicy(Qt::ClickFocus);
  plot->installEventFilter(this);
  // A replot follows every change of the axes: the cursor and markers keep
  // their records, so their columns are worked out again.
  connect(plot, &QCustomPlot::afterReplot, this, &ChartReadout::RepaintAll);
}

void ChartReadout::SetMarker(MarkerId which, std::size_t record) {
  if (record >= Count()) return;
  markers_[which] = record;
  RepaintAll();
}

void ChartReadout::ClearMarkers() {
  markers_[MarkerA].reset();
  markers_[MarkerB].reset();
  RepaintAll();
}

void ChartReadout::Reset() {
  cursor_.reset();
  shown_ = false;
  ClearMarkers();
}

void ChartReadout::AddMenuActions(QMenu& menu, const QPoint& plotPos) {
  const std::optional<std::size_t> record = RecordAt(plotPos.x());
  QAction* a = menu.addAction(tr("Marker A"), this, [this, record] { SetMarker(MarkerA, *record); });
  QAction* b = menu.addAction(tr("Marker B"), this, [this, record] { SetMarker(MarkerB, *record); });
  QAction* clear = menu.addAction(tr("Clear markers"), this, [this] { ClearMarkers(); });
  a->setEnabled(record.has_value());
  b->setEnabled(record.has_value());
  clear->setEnabled(markers_[MarkerA] || markers_[MarkerB]);
}

QStringList ChartReadout::Lines() const {
  QStringList texts;
  if (shown_)
    for (const Line& line : lines_) texts << line.text;
  return texts;
}

// ---- Input ------------------------------------------------------------------

bool ChartReadout::eventFilter(QObject* watched, QEvent* event) {
  if (watched != plot_) return false;
  switch (event->type()) {
    case QEvent::Resize:
      setGeometry(plot_->rect());
      break;
    case QEvent::MouseMove: {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      if (HoverArea().contains(at))
        MoveCursor(RecordAt(at.x()), false);
      else
        Hide();
      break;
    }
    case QEvent::Leave:
    case QEvent::FocusOut:
      if (event->type() == QEvent::Leave || !plot_->underMouse()) Hide();
      update();  // the focus frame
      break;
    case QEvent::FocusIn:
      update();
      break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) break;
      const bool ours = key->key() == Qt::Key_A || key->key() == Qt::Key_B || key->key() == Qt::Key_Left ||
                        key->key() == Qt::Key_Right || key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
      if (!ours) break;
      if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // the chart's keys, not a window's shortcuts
        return true;
      }
      return HandleKey(key->key());
    }
    default:
      break;
  }
  return false;
}

bool ChartReadout::HandleKey(int key) {
  const std::size_t n = Count();
  if (n == 0) return false;
  if (key == Qt::Key_A || key == Qt::Key_B) {
    if (shown_ && cursor_) SetMarker(key == Qt::Key_A ? MarkerA : MarkerB, *cursor_);
    return true;
  }
  // Without a cursor the keys start from the middle of the view.
  const std::size_t from = cursor_ && *cursor_ < n ? *cursor_ : RecordAt(plot_->axisRect()->center().x()).value_or(0);
  std::size_t to = from;
  if (key == Qt::Key_Home)
    to = 0;
  else if (key == Qt::Key_End)
    to = n - 1;
  else if (key == Qt::Key_Left)
    to = from > 0 ? from - 1 : 0;
  else if (key == Qt::Key_Right)
    to = std::min(n - 1, from + 1);
  MoveCursor(to, true);
  return true;
}

// ---- State ------------------------------------------------------------------

const ChartSeriesData* ChartReadout::Data() const {
  for (int i = 0; i < plot_->plottableCount(); ++i)
    if (auto* p = dynamic_cast<TrendPlottable*>(plot_->plottable(i)); p && p->Data()) return p->Data().get();
  return nullptr;
}

std::size_t ChartReadout::Count() const {
  const ChartSeriesData* data = Data();
  return data && data->set ? data->count : 0;
}

// In series order.
std::vector<TrendPlottable*> ChartReadout::ShownSeries() const {
  std::vector<TrendPlottable*> shown;
  for (int i = 0; i < plot_->plottableCount(); ++i)
    if (auto* p = dynamic_cast<TrendPlottable*>(plot_->plottable(i)); p && p->visible() && p->Data())
      shown.push_back(p);
  std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->Series() < b->Series(); });
  return shown;
}

// The plot area with its edges (the first and last records in view lie on
// them) and, in 3D, the depth behind it.
QRect ChartReadout::HoverArea() const {
  QPointF depth;
  for (TrendPlottable* p : ShownSeries())
    depth = QPointF(std::max(depth.x(), p->Back().x()), std::min(depth.y(), p->Back().y()));
  return plot_->axisRect()->rect().adjusted(-1, int(std::floor(depth.y())) - 1, int(std::ceil(depth.x())) + 1, 1);
}

// The record nearest pixel column x among those in view.
std::optional<std::size_t> ChartReadout::RecordAt(int x) const {
  const std::size_t n = Count();
  if (n == 0) return std::nullopt;
  const QCPRange r = plot_->xAxis->range();
  const double first = std::max(0.0, std::ceil(r.lower)), last = std::min(double(n - 1), std::floor(r.upper));
  if (!(first <= last)) return std::nullopt;
  const double at = std::round(plot_->xAxis->pixelToCoord(x));
  return std::size_t(std::clamp(std::isnan(at) ? first : at, first, last));
}

void ChartReadout::MoveCursor(std::optional<std::size_t> record, bool keepInView) {
  if (!record) return Hide();
  if (keepInView) {
    const QCPRange r = plot_->xAxis->range();
    const double at = double(*record);
    if (at < r.lower)
      setRange_(at, at + r.size());
    else if (at > r.upper)
      setRange_(at - r.size(), at);
  }
  if (shown_ && cursor_ == record) return;
  cursor_ = record;
  shown_ = true;
  Relayout();
  RepaintChanged();
}

void ChartReadout::Hide() {
  if (!shown_) return;
  shown_ = false;
  RepaintChanged();
}

void ChartReadout::RepaintAll() {
  Relayout();
  update();
  painted_ = Painted();
}

void ChartReadout::RepaintChanged() {
  const QRegion now = Painted();
  update(now.united(painted_));
  painted_ = now;
}

// What the cursor and the box cover (markers are redrawn with the plot).
QRegion ChartReadout::Painted() const {
  if (!shown_) return QRegion();
  const QRect area = plot_->axisRect()->rect();
  QRegion region(QRect(cursorX_ - 1, area.top(), 3, area.height() + 1));
  region += box_.adjusted(-1, -1, 2, 2);
  for (const auto& dot : dots_)
    region += QRect(dot.first - QPoint(kDotRadius + 2, kDotRadius + 2), QSize(2 * kDotRadius + 5, 2 * kDotRadius + 5));
  return region;
}

// ---- Layout and drawing -------------------------------------------------------

void ChartReadout::Relayout() {
  const std::size_t n = Count();
  if (cursor_ && *cursor_ >= n) cursor_.reset(), shown_ = false;
  for (auto& m : markers_)
    if (m && *m >= n) m.reset();
  dots_.clear();
  if (!shown_ || !cursor_) {
    shown_ = false;
    return;
  }
  cursorX_ = int(std::lround(plot_->xAxis->coordToPixel(double(*cursor_))));
  for (TrendPlottable* p : ShownSeries()) {
    const std::vector<double>& values = p->Data()->set->Series(p->Series());
    if (*cursor_ >= values.size() || !std::isfinite(values[*cursor_])) continue;
    const QPointF at(cursorX_, p->valueAxis()->coordToPixel(values[*cursor_]));
    dots_.emplace_back((at + p->Front()).toPoint(), p->pen().color());
  }
  lines_ = BuildLines();
  const QFontMetrics metrics(font());
  int width = 0;
  for (const Line& line : lines_) width = std::max(width, metrics.horizontalAdvance(line.text));
  box_ = PlaceBox(QSize(width + 2 * kPadding, int(lines_.size()) * metrics.height() + 2 * kPadding));
}

std::vector<ChartReadout::Line> ChartReadout::BuildLines() const {
  const std::vector<TrendPlottable*> shown = ShownSeries();
  const TrendDataSet& set = *Data()->set;
  auto label = [&set](std::size_t i) {
    return i < set.Labels.size() ? QString::fromUtf8(set.Labels[i].data(), qsizetype(set.Labels[i].size())) : QString();
  };
  std::vector<Line> lines{{label(*cursor_), Qt::black}};
  for (TrendPlottable* p : shown) {
    const std::vector<double>& v = set.Series(p->Series());
    if (*cursor_ < v.size())
      lines.push_back(
          {p->name() + QStringLiteral(": ") + Number(v[*cursor_]) + ' ' + Unit(p->Series()), p->pen().color()});
  }
  for (int m : {0, 1})
    if (markers_[m])
      lines.push_back({QString(QChar('A' + m)) + QStringLiteral(": ") + label(*markers_[m]), kMarkerColour});
  if (!markers_[MarkerA] || !markers_[MarkerB] || set.Labels.size() < Count()) return lines;
  const MarkerSpan span = ComputeMarkerSpan(set, *markers_[MarkerA], *markers_[MarkerB]);
  const QString time = span.seconds ? QString::fromStdString(FormatDuration(*span.seconds)) : tr("time unknown");
  const QString records = std::abs(span.records) == 1 ? tr("%1 record") : tr("%1 records");
  lines.push_back({tr("B\u2212A: %1 (%2)").arg(time, records.arg(span.records)), kMarkerColour});
  for (TrendPlottable* p : shown) {
    const int s = p->Series();
    QString text = p->name() + QStringLiteral(": ") + Number(span.difference[s], kDiffDigits) + ' ' + Unit(s);
    if (span.perMinute[s])
      text += QStringLiteral(", ") + Number(*span.perMinute[s], kRateDigits) + ' ' + Unit(s) + "/min";
    lines.push_back({text, p->pen().color()});
  }
  return lines;
}

// Beside the cursor, clear of every described point (in 3D the ribbons
// reach to the right of the cursor): to the right where it fits in the plot
// area (with the 3D depth), else to the left, else on the side with more room.
QRect ChartReadout::PlaceBox(QSize size) const {
  int reach = 0;
  for (TrendPlottable* p : ShownSeries())
    reach = std::max(reach, int(std::ceil(std::max(p->Front().x(), p->Back().x()))));
  const QRect area = plot_->axisRect()->rect();
  const int right = cursorX_ + reach + kDotRadius + kGap, left = cursorX_ - kDotRadius - kGap - size.width();
  const int roomRight = std::min(area.right() + reach, rect().right()) - (right + size.width());
  const int roomLeft = left - std::max(area.left(), rect().left());
  const int x = roomRight >= 0 || (roomLeft < 0 && roomRight >= roomLeft) ? right : left;
  const int y = std::max(0, area.top() + kPadding);
  return QRect(QPoint(x, y), size);
}

void ChartReadout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (plot_->hasFocus()) {  // reached by Tab: a dotted frame inside the chart's edge
    painter.setPen(QPen(kCursorColour, 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }
  for (int m : {0, 1})
    if (markers_[m]) DrawMarker(painter, *markers_[m], QString(QChar('A' + m)));
  if (!shown_) return;
  const QRect area = plot_->axisRect()->rect();
  painter.setPen(QPen(kCursorColour, 1));
  painter.drawLine(cursorX_, area.top(), cursorX_, area.bottom());
  painter.setRenderHint(QPainter::Antialiasing);
  for (const auto& [at, colour] : dots_) {
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(at, kDotRadius, kDotRadius);
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor(120, 120, 120)));
  painter.setBrush(QColor(255, 255, 255, 235));
  painter.drawRect(box_.adjusted(0, 0, -1, -1));
  const QFontMetrics metrics(font());
  int y = box_.top() + kPadding + metrics.ascent();
  for (const Line& line : lines_) {
    painter.setPen(line.colour);
    painter.drawText(box_.left() + kPadding, y, line.text);
    y += metrics.height();
  }
}

void ChartReadout::DrawMarker(QPainter& painter, std::size_t record, const QString& name) const {
  const QCPRange r = plot_->xAxis->range();
  if (double(record) < r.lower || double(record) > r.upper) return;
  const QRect area = plot_->axisRect()->rect();
  const int x = int(std::lround(plot_->xAxis->coordToPixel(double(record))));
  painter.setPen(QPen(kMarkerColour, 1, Qt::DashLine));
  painter.drawLine(x, area.top(), x, area.bottom());
  const QFontMetrics metrics(font());
  const QRect tag(x - metrics.horizontalAdvance(name) / 2 - 2, area.bottom() - metrics.height() - 2,
                  metrics.horizontalAdvance(name) + 4, metrics.height());
  painter.fillRect(tag, kMarkerColour);
  painter.setPen(Qt::white);
  painter.drawText(tag, Qt::AlignCenter, name);
}

}  // namespace qx770
