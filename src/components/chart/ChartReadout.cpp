#include "components/chart/ChartReadout.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

#include <qcustomplot.h>

#include "components/chart/LineDecimation.h"
#include "components/chart/TrendPlottable.h"
#include "data/MarkerSpan.h"
#include "components/TextDecoding.h"
#include "data/NumberFormat.h"

namespace qx770 {
namespace {

constexpr int kPadding = 4;      // inside the box
constexpr int kGap = 10;         // between the described points and the box
constexpr int kDotRadius = 3;    // the marks on the described points
constexpr int kDiffDigits = 10;  // significant digits of a difference where the log's decimals are unknown
constexpr int kRateDecimals = 2;  // a rate per minute has this many decimals more than its values
const QColor kCursorColour(40, 40, 40);
const QColor kMarkerColour(0, 0, 160);

// The temperatures in °C; humidity and both MVs (the controller's output) in %.
QString Unit(int series) { return series < 2 ? QStringLiteral("°C") : QStringLiteral("%"); }

QString Number(double v, NumberStyle style) { return QString::fromStdString(FormatNumber(v, style)); }
// A reading with its unit; a field that held no number (NaN) shows as such.
QString Reading(double v, NumberStyle style, const QString& unit) {
  if (std::isnan(v)) return ChartReadout::tr("no reading");
  return Number(v, style) + ' ' + unit;
}

// A value of series s as its record writes it: the decimals most of the
// series' values have, more where this one has them (up to the most any
// value has), so that one "22.6666666666667" leaves "22.7" as it is.
NumberStyle ValueStyle(const TrendDataSet& set, int s, double v, const SeriesDecimals& usual) {
  if (set.Decimals[s] == kDecimalsUnknown) return NumberStyle::Significant();
  return NumberStyle::Fixed(std::max(usual[s], DecimalsOf(v, set.Decimals[s])));
}
NumberStyle DifferenceStyle(int decimals) {
  return decimals == kDecimalsUnknown ? NumberStyle::Significant(kDiffDigits) : NumberStyle::Fixed(decimals);
}
// Differences and rates at the series' usual decimals.
NumberStyle DifferenceStyle(const TrendDataSet& set, int s, const SeriesDecimals& usual) {
  return DifferenceStyle(set.Decimals[s] == kDecimalsUnknown ? kDecimalsUnknown : usual[s]);
}
NumberStyle RateStyle(const SeriesDecimals& usual, int s) { return NumberStyle::Fixed(usual[s] + kRateDecimals); }

}  // namespace

ChartReadout::ChartReadout(QCustomPlot* plot, SetRange setRange)
    : QWidget(plot), plot_(plot), setRange_(std::move(setRange)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setGeometry(plot->rect());
  plot->setMouseTracking(true);
  plot->setFocusPolicy(Qt::ClickFocus);
  // The plot's events, and A and B for the other widgets of its window (one
  // filter for both, so that no event is seen twice).
  qApp->installEventFilter(this);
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
  QAction* a = menu.addAction(tr("Marker &A"), this, [this, record] { SetMarker(MarkerA, *record); });
  QAction* b = menu.addAction(tr("Marker &B"), this, [this, record] { SetMarker(MarkerB, *record); });
  QAction* clear = menu.addAction(tr("&Clear markers"), this, [this] { ClearMarkers(); });
  a->setEnabled(record.has_value());
  b->setEnabled(record.has_value());
  clear->setEnabled(markers_[MarkerA] || markers_[MarkerB]);
}

bool ChartReadout::MarkerKeyAtPointer(int key) {
  if ((key != Qt::Key_A && key != Qt::Key_B) || !pointer_ || !plot_->isVisible() || !plot_->underMouse()) return false;
  if (!HoverArea().contains(*pointer_)) return false;
  const std::optional<std::size_t> record = RecordAt(pointer_->x());
  if (!record) return false;
  SetMarker(key == Qt::Key_A ? MarkerA : MarkerB, *record);
  return true;
}

std::optional<std::pair<std::size_t, std::size_t>> ChartReadout::PointsInView() const {
  const std::size_t n = Count();
  if (n == 0) return std::nullopt;
  const QCPRange r = plot_->xAxis->range();
  const double first = std::max(0.0, std::ceil(r.lower)), last = std::min(double(n - 1), std::floor(r.upper));
  if (!(first <= last)) return std::nullopt;
  return std::make_pair(std::size_t(first), std::size_t(last));
}

QStringList ChartReadout::Lines() const {
  QStringList texts;
  if (shown_)
    for (const Line& line : lines_) texts << line.text;
  return texts;
}

// ---- Input ------------------------------------------------------------------

bool ChartReadout::eventFilter(QObject* watched, QEvent* event) {
  if (watched != plot_) {
    // A key for another widget of the plot's window, with the pointer over
    // the plot: A and B set the markers there (a list's type-ahead would
    // otherwise take them and choose another log).
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier & ~Qt::ShiftModifier || target->window() != plot_->window() ||
        TakesText(target))
      return false;
    return MarkerKeyAtPointer(key->key());
  }
  switch (event->type()) {
    case QEvent::Resize:
      setGeometry(plot_->rect());
      break;
    case QEvent::MouseMove: {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      pointer_ = at;
      cursorAtPointer_ = true;
      if (HoverArea().contains(at))
        MoveCursor(RecordAt(at.x()), false);
      else
        Hide();
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      pointer_ = static_cast<QMouseEvent*>(event)->position().toPoint();
      break;
    case QEvent::Wheel:
      pointer_ = static_cast<QWheelEvent*>(event)->position().toPoint();
      break;
    case QEvent::Leave:
      pointer_.reset();
      Hide();
      break;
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
  cursorAtPointer_ = false;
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
  const auto view = PointsInView();
  if (!view) return std::nullopt;
  const double first = double(view->first), last = double(view->second);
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

// After a zoom or a pan the record under the pointer is another one.
void ChartReadout::FollowPointer() {
  if (!cursorAtPointer_ || !pointer_ || !plot_->underMouse()) return;
  if (HoverArea().contains(*pointer_)) {
    if (const std::optional<std::size_t> record = RecordAt(pointer_->x())) {
      cursor_ = record;
      shown_ = true;
      return;
    }
  }
  shown_ = false;
}

void ChartReadout::RepaintAll() {
  FollowPointer();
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
    const ChartSeriesData& data = *p->Data();
    if (*cursor_ >= data.Points(p->Series())) continue;
    const double value = data.set->Series(p->Series())[data.first + *cursor_];
    if (!std::isfinite(value)) continue;
    const QPointF at(cursorX_, p->valueAxis()->coordToPixel(value));
    dots_.emplace_back((at + p->Front()).toPoint(), p->pen().color());
  }
  compared_ = comparedAt ? comparedAt(*cursor_) : std::nullopt;
  if (compared_)
    for (TrendPlottable* p : ShownSeries())
      if (const std::optional<QPoint> at = compared_->at[p->Series()])
        dots_.emplace_back(*at, compared_->colours[p->Series()]);
  lines_ = BuildLines();
  const QFontMetrics metrics(font());
  int width = 0;
  for (const Line& line : lines_) width = std::max(width, metrics.horizontalAdvance(line.text));
  box_ = PlaceBox(QSize(width + 2 * kPadding, int(lines_.size()) * metrics.height() + 2 * kPadding));
}

std::vector<ChartReadout::Line> ChartReadout::BuildLines() const {
  const std::vector<TrendPlottable*> shown = ShownSeries();
  // Points are counted from the chart's first record.
  const ChartSeriesData& data = *Data();
  const TrendDataSet& set = *data.set;
  auto label = [&](std::size_t point) {
    const std::size_t i = data.first + point;
    return i < set.Labels.size() ? DecodeText(set.Labels[i]) : QString();
  };
  std::vector<Line> lines{{label(*cursor_), Qt::black}};
  const SeriesDecimals& usual = Usual(set, usualShown_);
  for (TrendPlottable* p : shown) {
    const double value = *cursor_ < data.Points(p->Series()) ? set.Series(p->Series())[data.first + *cursor_] : 0;
    if (*cursor_ < data.Points(p->Series()))
      lines.push_back({p->name() + QStringLiteral(": ") +
                           Reading(value, ValueStyle(set, p->Series(), value, usual), Unit(p->Series())),
                       p->pen().color()});
  }
  AddComparedLines(lines, shown);
  for (int m : {0, 1})
    if (markers_[m])
      lines.push_back({QString(QChar('A' + m)) + QStringLiteral(": ") + label(*markers_[m]), kMarkerColour});
  if (!markers_[MarkerA] || !markers_[MarkerB] || set.Labels.size() < data.first + Count()) return lines;
  const MarkerSpan span =
      ComputeMarkerSpan(set, data.shared->Line(), data.first + *markers_[MarkerA], data.first + *markers_[MarkerB]);
  const QString time = span.seconds ? QString::fromStdString(FormatDuration(*span.seconds)) : tr("time unknown");
  // B - A counts the steps from one record to the other: A and B side by side are one interval.
  const QString records = std::abs(span.records) == 1 ? tr("%1 interval") : tr("%1 intervals");
  const QString count = Number(double(span.records), NumberStyle::Count());
  lines.push_back({tr("B\u2212A: %1 (%2)").arg(time, records.arg(count)), kMarkerColour});
  for (TrendPlottable* p : shown) {
    const int s = p->Series();
    QString text = p->name() + QStringLiteral(": ") + Reading(span.difference[s], DifferenceStyle(set, s, usual), Unit(s));
    if (span.perMinute[s] && !std::isnan(*span.perMinute[s]))
      text += QStringLiteral(", ") + Number(*span.perMinute[s], RateStyle(usual, s)) + ' ' + Unit(s) + "/min";
    lines.push_back({text, p->pen().color()});
  }
  return lines;
}

// The compared record's time stamp, then per shown series its value and the
// shown value minus it ("Δ", signed), at the finer of the two logs' decimals.
void ChartReadout::AddComparedLines(std::vector<Line>& lines, const std::vector<TrendPlottable*>& shown) const {
  if (!compared_) return;
  const ComparedValues& c = *compared_;
  if (!c.record) {
    lines.push_back({tr("%1: no record at this time").arg(c.name), Qt::darkGray});
    return;
  }
  const ChartSeriesData& data = *Data();
  const SeriesDecimals& shownUsual = Usual(*data.set, usualShown_);
  const SeriesDecimals& comparedUsual = Usual(*c.set, usualCompared_);
  lines.push_back({c.name + QStringLiteral(": ") + DecodeText(c.set->Labels[*c.record]), Qt::darkGray});
  for (TrendPlottable* p : shown) {
    const int s = p->Series();
    if (*c.record >= c.set->Series(s).size()) continue;
    const double value = c.set->Series(s)[*c.record];
    QString text =
        c.legends[s] + QStringLiteral(": ") + Reading(value, ValueStyle(*c.set, s, value, comparedUsual), Unit(s));
    if (*cursor_ < data.Points(s) && !std::isnan(value - data.set->Series(s)[data.first + *cursor_])) {
      const int known = std::min(data.set->Decimals[s], c.set->Decimals[s]);
      const int decimals = known == kDecimalsUnknown ? kDecimalsUnknown : std::max(shownUsual[s], comparedUsual[s]);
      const double difference = data.set->Series(s)[data.first + *cursor_] - value;
      QString number = Number(difference, DifferenceStyle(decimals));
      if (difference > 0 && number.contains(QRegularExpression(QStringLiteral("[1-9]")))) number.prepend('+');
      text += QStringLiteral(", \u0394 ") + number + ' ' + Unit(s);
    }
    lines.push_back({text, p->pen().color()});
  }
}

// The widgets that stand over the plot (siblings of the chart or of a widget
// that holds it: the window's buttons and edit boxes), in the plot's pixels.
std::vector<QRect> ChartReadout::Obstacles() const { return WidgetsOverPlot(plot_); }

// Beside the cursor, clear of every described point (in 3D the ribbons
// reach to the right of the cursor): to the right where it fits in the plot
// area (with the 3D depth), else to the left, else on the side with more room.
// At the top of the plot area, or lower down where a widget over the plot
// would cover it there.
QRect ChartReadout::PlaceBox(QSize size) const {
  int reach = 0;
  for (TrendPlottable* p : ShownSeries())
    reach = std::max(reach, int(std::ceil(std::max(p->Front().x(), p->Back().x()))));
  const QRect area = plot_->axisRect()->rect();
  const int right = cursorX_ + reach + kDotRadius + kGap, left = cursorX_ - kDotRadius - kGap - size.width();
  const int roomRight = std::min(area.right() + reach, rect().right()) - (right + size.width());
  const int roomLeft = left - std::max(area.left(), rect().left());
  const int x = roomRight >= 0 || (roomLeft < 0 && roomRight >= roomLeft) ? right : left;
  const int top = std::max(0, area.top() + kPadding);
  std::vector<QRect> obstacles = Obstacles();
  obstacles.insert(obstacles.end(), avoid_.begin(), avoid_.end());
  std::vector<int> tops{top};
  for (const QRect& o : obstacles) tops.push_back(o.bottom() + 1 + kPadding);
  std::sort(tops.begin(), tops.end());
  auto clear = [&](const QRect& box) {
    return std::none_of(obstacles.begin(), obstacles.end(), [&](const QRect& o) { return o.intersects(box); });
  };
  for (const int side : {x, x == right ? left : right})
    for (const int y : tops) {
      const QRect box(QPoint(side, y), size);
      if (y >= top && box.bottom() <= rect().bottom() && box.left() >= 0 && box.right() <= rect().right() &&
          clear(box))
        return box;
    }
  return QRect(QPoint(x, top), size);
}

void ChartReadout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (plot_->hasFocus()) {  // reached by Tab: a dotted frame inside the chart's edge
    painter.setPen(QPen(kCursorColour, 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }
  PaintMarkers(painter);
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

void ChartReadout::PaintMarkers(QPainter& painter) const {
  for (int m : {0, 1})
    if (markers_[m]) DrawMarker(painter, *markers_[m], QString(QChar('A' + m)));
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

const SeriesDecimals& ChartReadout::Usual(const TrendDataSet& set, UsualOf& kept) const {
  if (kept.set != &set || kept.count != set.Count()) {
    for (int s = 0; s < kSeriesCount; ++s) kept.decimals[s] = UsualDecimals(set.Series(s), std::max(0, set.Decimals[s]));
    kept.set = &set;
    kept.count = set.Count();
  }
  return kept.decimals;
}

}  // namespace qx770
