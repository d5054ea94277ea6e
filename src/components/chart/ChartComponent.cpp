#include "components/chart/ChartComponent.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QPrinter>
#include <QToolTip>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include <qcustomplot.h>

#include "components/Colour.h"
#include "components/chart/ChartDecor.h"
#include "components/chart/ChartZoom.h"
#include "components/chart/ReplotBatch.h"
#include "components/chart/TrendPlottable.h"
#include "components/chart/XLabelTicker.h"

namespace qx770 {
namespace {

bool IsNoteKey(QEvent* event);

// N for another widget of the plot's window with the pointer over the plot
// area: a note at the pointer, as A and B set the markers there (a list's
// type-ahead would otherwise take it). Text boxes keep their letter. With
// the plot focused the chart's own filter takes N.
class NoteKeyAtPointer : public QObject {
 public:
  NoteKeyAtPointer(QWidget* plot, std::function<bool()> add) : QObject(plot), plot_(plot), add_(std::move(add)) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || watched == plot_ || !watched->isWidgetType() || !IsNoteKey(event))
      return false;
    const auto* target = static_cast<const QWidget*>(watched);
    if (target->window() != plot_->window() || TakesText(target) || !plot_->isVisible() || !plot_->underMouse())
      return false;
    return add_();
  }

 private:
  QWidget* plot_;
  std::function<bool()> add_;
};

// Six distinct, readable defaults (0x00BBGGRR): red, blue, dark green,
// magenta, dark cyan, brown.
constexpr std::array<std::int32_t, kSeriesCount> kDefaultColours = {0x0000FF, 0xFF0000, 0x008000,
                                                                     0xFF00FF, 0x808000, 0x004080};
constexpr double kRowDepthX = 12;  // 3D: pixels per series row, to the right
constexpr double kRowDepthY = 7;   // and upwards
constexpr int kTopMargin = 10;
constexpr int kRightMargin = 10;
constexpr int kMaxPenWidth = 50;
constexpr double kMinXWidth = 1.0;  // narrowest zoom, in points
const QMargins kLegendMargins(7, 5, 7, 4);  // QCustomPlot's own

// The plot below uses QCustomPlot's protected paint buffers (mPaintBuffers,
// QCPAbstractPaintBuffer's mSize and mDevicePixelRatio) and its background
// brush; they are as in the 2.1 series (the build checks this as well).
static_assert(QCUSTOMPLOT_VERSION >= 0x020100 && QCUSTOMPLOT_VERSION < 0x020200,
              "the chart's paint buffer is written for QCustomPlot 2.1");

// The plot's paint buffer as an image rather than a pixmap, so that the
// series can write their dense lines' pixels straight into it (see
// TrendPlottable's pixel runs) instead of blending them in from a canvas.
// Behind an opaque plot background the buffer starts out as that background
// rather than transparent, without an alpha channel, so that showing it is a
// plain copy instead of a fill and a blend of every pixel.
class ImagePaintBuffer : public QCPAbstractPaintBuffer {
 public:
  ImagePaintBuffer(const QSize& size, double ratio, std::function<QBrush()> background)
      : QCPAbstractPaintBuffer(size, ratio), background_(std::move(background)) {
    reallocateBuffer();
  }
  QCPPainter* startPainting() override { return new QCPPainter(&image_); }
  void draw(QCPPainter* painter) const override {
    if (painter && painter->isActive()) painter->drawImage(0, 0, image_);
  }
  void clear(const QColor& colour) override {
    const QBrush back = background_();
    const bool opaque = colour.alpha() == 0 && back.style() == Qt::SolidPattern && back.color().alpha() == 255;
    const QImage::Format format = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (image_.format() != format) Allocate(format);
    image_.fill(opaque ? back.color() : colour);
  }
  bool Opaque() const { return !image_.hasAlphaChannel(); }

 protected:
  void reallocateBuffer() override { Allocate(QImage::Format_ARGB32_Premultiplied); }

 private:
  void Allocate(QImage::Format format) {
    setInvalidated();
    image_ = QImage(mSize * mDevicePixelRatio, format);
    image_.setDevicePixelRatio(mDevicePixelRatio);
  }

  std::function<QBrush()> background_;
  QImage image_;
};

// The plot, able to paint itself at a size other than its own.
class ChartPlot : public QCustomPlot {
 public:
  // All layers share one buffer (the overlay is made logical below); it is
  // the first, and QCustomPlot keeps and resizes the buffers it finds.
  explicit ChartPlot(QWidget* parent) : QCustomPlot(parent) {
    mPaintBuffers.clear();
    buffer_ = new ImagePaintBuffer(viewport().size(), bufferDevicePixelRatio(), [this] { return mBackgroundBrush; });
    mPaintBuffers.append(QSharedPointer<QCPAbstractPaintBuffer>(buffer_));
  }
  // Paints the chart as if it were width x height. The X labels are spaced
  // by the axis length of the last layout, so the plot is laid out at that
  // size first; otherwise a chart never shown (or shown at another size)
  // paints its labels spaced for the wrong width. The screen layout comes
  // back afterwards.
  void PaintAt(QCPPainter& painter, int width, int height, const std::function<void(QPainter&)>& over = {}) {
    // The indents that keep the legend clear of the window's widgets are
    // for the screen only.
    const QMargins legendOnScreen = legend->margins();
    legend->setMargins(kLegendMargins);
    const QRect screen = viewport();
    WrapLegend(width);
    setViewport(QRect(0, 0, width, height));
    updateLayout();
    setViewport(screen);
    toPainter(&painter, width, height);
    if (over) {  // drawn over the chart in the layout it was painted with
      setViewport(QRect(0, 0, width, height));
      updateLayout();
      over(painter);
      setViewport(screen);
    }
    legend->setMargins(legendOnScreen);
    WrapLegend(screen.width());
    updateLayout();
  }

  void Relayout() { updateLayout(); }

  // The legend's entries in one row when they fit width, else in as many
  // rows as they need, as many entries a row as fit. (The legend's grid may
  // hold empty cells where an entry was taken out.)
  void WrapLegend(int width) {
    const QMargins outer = plotLayout()->margins() + legend->margins();
    const int room = width - outer.left() - outer.right();
    const int gap = legend->columnSpacing();
    // Measuring the entries lays their texts out: not again for the same texts and room.
    QString key = QStringLiteral("%1 %2 %3\n").arg(room).arg(gap).arg(legend->font().key());
    for (int i = 0; i < legend->itemCount(); ++i)
      if (auto* entry = qobject_cast<QCPPlottableLegendItem*>(legend->item(i)))
        key += entry->plottable()->name() + '\n';
    if (key == wrapKey_) return;
    wrapKey_ = key;
    std::vector<int> widths;
    for (int i = 0; i < legend->itemCount(); ++i)
      if (const QCPAbstractLegendItem* entry = legend->item(i)) widths.push_back(entry->minimumOuterSizeHint().width());
    // The most entries a row whose columns (each as wide as its widest entry) fit.
    const int entries = int(widths.size());
    int perRow = std::max(1, entries);
    for (; perRow > 1; --perRow) {
      std::vector<int> columns(std::size_t(perRow), 0);
      for (int i = 0; i < entries; ++i)
        columns[std::size_t(i % perRow)] = std::max(columns[std::size_t(i % perRow)], widths[std::size_t(i)]);
      int used = gap * (perRow - 1);
      for (int w : columns) used += w;
      if (used <= room) break;
    }
    const int wrap = perRow >= entries ? 0 : perRow;
    if (legend->wrap() == wrap) return;
    legend->setWrap(wrap);
    legend->setFillOrder(legend->fillOrder(), true);
  }

 protected:
  // An opaque buffer already holds the background: it is copied as it is.
  void paintEvent(QPaintEvent* event) override {
    if (mPaintBuffers.size() != 1 || mPaintBuffers.first().data() != buffer_ || !buffer_->Opaque()) {
      QCustomPlot::paintEvent(event);
      return;
    }
    QCPPainter painter(this);
    buffer_->draw(&painter);
  }

 private:
  ImagePaintBuffer* buffer_;  // owned by mPaintBuffers
  QString wrapKey_;           // what the legend was last wrapped for
};

// Values and labels gathered between OpenData(1, ...) and CloseData(1).
struct PendingValues {
  TrendDataSet set;
  std::vector<std::string> labels;
};

}  // namespace

// The charts that exist, so that a new alignment reaches all of them.
std::vector<ChartComponent*>& ChartComponent::LiveCharts() {
  static std::vector<ChartComponent*> charts;
  return charts;
}

// ---- The data-array object ------------------------------------------------

ChartDataArray::ChartDataArray() = default;
ChartDataArray::~ChartDataArray() = default;

void ChartDataArray::AddDataSet(std::shared_ptr<const TrendDataSet> data) {
  data_ = std::move(data);
  records_.reset();
  prepared_.reset();
}

void ChartDataArray::AddDataSet(std::shared_ptr<const TrendDataSet> data, std::size_t first, std::size_t last) {
  AddDataSet(std::move(data));
  records_.emplace(first, last);
}

bool ChartDataArray::LevelsReady() const { return prepared_ || !data_ || SetLevels::Find(data_); }

void ChartDataArray::PrepareLevels(const std::function<void(double)>& report) {
  if (!prepared_) prepared_ = Make(report);
}

std::shared_ptr<ChartSeriesData> ChartDataArray::SeriesData() const { return prepared_ ? prepared_ : Make({}); }

std::shared_ptr<ChartSeriesData> ChartDataArray::Make(const std::function<void(double)>& report) const {
  std::shared_ptr<SetLevels> levels = SetLevels::Of(data_, report);
  return records_ ? std::make_shared<ChartSeriesData>(std::move(levels), records_->first, records_->second)
                  : std::make_shared<ChartSeriesData>(std::move(levels));
}

struct ChartComponent::Impl {
  ChartPlot* plot = nullptr;
  QScrollBar* scroll = nullptr;
  std::array<TrendPlottable*, kSeriesCount> series{};
  std::unique_ptr<ReplotBatch> batch;  // the lines of the series, per replot
  QSharedPointer<XLabelTicker> ticker;
  QCPTextElement* title = nullptr;
  ChartBackdrop* backdrop = nullptr;
  ChartBorder* border = nullptr;
  ChartZoom* zoom = nullptr;
  std::vector<std::unique_ptr<ChartOverlay>> overlays;  // in drawing order
  std::shared_ptr<const ChartSeriesData> data;
  std::shared_ptr<ChartSeriesData> growing;  // data, for DataGrew
  std::optional<PendingValues> pending;
  bool colourBlock = false;

  std::array<std::int32_t, kSeriesCount> colours = kDefaultColours;
  std::array<bool, kSeriesCount> visible{true, true, true, true, true, true};
  std::array<int, kSeriesCount> axis{};
  std::array<double, 2> axisMin{0, 0}, axisMax{100, 100};
  std::array<bool, 2> axisSet{false, false};  // a limit was set since the last load: growth keeps it
  std::array<QString, 4> titles;
  std::int16_t lineWidth = 1;
  bool chart3D = false, scrollBar = false, borderOn = false;
  std::int32_t borderColour = 0, backColour = 0, panelColour = 0xFFFFFF;
  int panelA = 0, panelB = 0, command = 0, argument = 0;
  std::array<double, 4> margins{};  // by PrintSide
  int orientation = 0;
  bool syncingScroll = false;
  bool replotting = false;  // between beforeReplot and its layout
  bool relayingOut = false;  // laying the plot out again for the X ticks

  QCPAxis* ValueAxis(int a) const { return a == 1 ? plot->yAxis2 : plot->yAxis; }
  QCPRange FullRange() const {
    const std::size_t n = data ? data->count : 0;
    if (n == 0) return QCPRange(0, 1);
    if (n == 1) return QCPRange(-0.5, 0.5);
    return QCPRange(0, double(n - 1));
  }
  void ApplyPens() {
    const int width = std::clamp<int>(lineWidth, 0, kMaxPenWidth);
    for (int s = 0; s < kSeriesCount; ++s) series[s]->setPen(QPen(ToQColor(colours[s]), width));
    SeriesChanged();
  }
  void SeriesChanged() {
    for (const auto& o : overlays) o->SeriesChanged();
  }
  // Each overlay is told what the window's widgets and the other overlays cover.
  void TellCovers();
  // For a print or a picture: the overlays paint as there while one is held.
  class OffScreen {
   public:
    explicit OffScreen(const Impl& d) : d_(d) {
      for (const auto& o : d_.overlays) o->SetOffScreen(true);
    }
    ~OffScreen() {
      for (const auto& o : d_.overlays) o->SetOffScreen(false);
    }
    OffScreen(const OffScreen&) = delete;
    OffScreen& operator=(const OffScreen&) = delete;

   private:
    const Impl& d_;
  };
  void PaintOver(QPainter& painter) const {
    for (const auto& o : overlays) o->PaintOver(painter);
  }
  void ApplyAxis(int a) {
    ValueAxis(a)->setRange(std::min(axisMin[a], axisMax[a]), std::max(axisMin[a], axisMax[a]));
  }
  std::vector<BatchEntry> BatchEntries(const QCPPainter* painter) const;
  void AutoScale(int a);
  void Apply3D();
  void ApplyColours();
  void SetData(std::shared_ptr<ChartSeriesData> shown);
  void SetXRange(double lower, double upper);
  void SyncScrollBar();
  void KeepLegendClear();
  void Replot() { plot->replot(QCustomPlot::rpQueuedReplot); }
};

// The legend's entries stand clear of the widgets over the plot's bottom
// corners (the windows' Y-range boxes): its sides are indented past them.
void ChartComponent::Impl::KeepLegendClear() {
  QCPLegend* legend = plot->legend;
  const QRect band = legend->outerRect();
  const int middle = plot->width() / 2;
  int left = 0, right = 0;
  for (const QRect& o : WidgetsOverPlot(plot)) {
    if (band.isEmpty() || o.bottom() < band.top() || o.top() > band.bottom()) continue;
    if (o.center().x() < middle)
      left = std::max(left, o.right() + 1 - band.left());
    else
      right = std::max(right, band.right() + 1 - o.left());
  }
  const QMargins margins = kLegendMargins + QMargins(std::max(0, left), 0, std::max(0, right), 0);
  if (legend->margins() != margins) legend->setMargins(margins);
}

// Twice: an overlay's rectangles may depend on what it avoids.
void ChartComponent::Impl::TellCovers() {
  const std::vector<QRect> widgets = WidgetsOverPlot(plot);
  for (const auto& o : overlays) o->Avoid(widgets);
  for (const auto& o : overlays) {
    std::vector<QRect> rects = widgets;
    for (const auto& other : overlays)
      if (other != o)
        for (const QRect& r : other->Covers()) rects.push_back(r);
    o->Avoid(rects);
  }
}

// The visible series in the order the plot draws them (back to front).
std::vector<BatchEntry> ChartComponent::Impl::BatchEntries(const QCPPainter* painter) const {
  std::vector<BatchEntry> entries;
  for (int s = kSeriesCount - 1; s >= 0; --s)
    if (series[s]->realVisibility() && series[s]->Data())
      entries.push_back({s, series[s]->Request(painter), series[s]->Data(), {}});
  for (const auto& o : overlays) o->AddBatchEntries(entries, painter);
  return entries;
}

void ChartComponent::Impl::AutoScale(int a) {
  MinMax m{INFINITY, -INFINITY};
  for (int s = 0; s < kSeriesCount; ++s) {
    if (axis[s] != a || !data) continue;
    std::vector<MinMax> extremes{data->Extremes(s)};
    for (const auto& o : overlays) extremes.push_back(o->Extremes(s, data->count));
    for (const MinMax w : extremes) {
      m.min = std::min(m.min, w.min);
      m.max = std::max(m.max, w.max);
    }
  }
  if (!(m.min <= m.max)) m = MinMax{0, 100};
  const double pad = m.max > m.min ? (m.max - m.min) * 0.05 : 1.0;
  axisMin[a] = m.min - pad;
  axisMax[a] = m.max + pad;
  ApplyAxis(a);
}

// 3D: the axis rect is the front plane; the back wall sits one whole depth
// behind it (up and to the right), each series is a ribbon in its own row,
// series 0 in front.
void ChartComponent::Impl::Apply3D() {
  const QPointF depth = chart3D ? QPointF(kRowDepthX * kSeriesCount, kRowDepthY * kSeriesCount) : QPointF();
  QCPAxisRect* rect = plot->axisRect();
  backdrop->SetDepth(depth);
  backdrop->SetWallColor(ToQColor(panelColour));
  rect->setBackground(chart3D ? QBrush(Qt::NoBrush) : QBrush(ToQColor(panelColour)));
  plot->xAxis->grid()->setVisible(!chart3D);
  plot->yAxis->grid()->setVisible(!chart3D);
  rect->setMinimumMargins(QMargins(0, kTopMargin + int(depth.y()), kRightMargin, 0));
  plot->yAxis2->setOffset(int(depth.x()));
  for (int s = 0; s < kSeriesCount; ++s) {
    const QPointF row(kRowDepthX, -kRowDepthY);
    if (chart3D)
      series[s]->SetDepth(row * (s + 0.1), row * (s + 0.9), depth);
    else
      series[s]->SetDepth(QPointF(), QPointF(), QPointF());
  }
  SeriesChanged();
}

void ChartComponent::Impl::ApplyColours() {
  ApplyPens();
  Replot();
}

void ChartComponent::Impl::SetData(std::shared_ptr<ChartSeriesData> shown) {
  data = growing = std::move(shown);
  batch->Reset();
  for (const auto& o : overlays) o->SetData(data);
  for (TrendPlottable* p : series) p->SetData(data);
  ticker->SetData(data->set, data->first, data->count);
  axisSet = {false, false};
  AutoScale(0);
  AutoScale(1);
  const QCPRange full = FullRange();
  SetXRange(full.lower, full.upper);
  Replot();
  for (const auto& o : overlays) o->DataShown();
}

void ChartComponent::Impl::SetXRange(double lower, double upper) {
  if (std::isnan(lower) || std::isnan(upper)) return;
  const QCPRange full = FullRange();
  if (lower > upper) std::swap(lower, upper);
  const double width = std::clamp(upper - lower, std::min(kMinXWidth, full.size()), full.size());
  lower = std::clamp(lower, full.lower, full.upper - width);
  plot->xAxis->setRange(lower, lower + width);
  Replot();
}

// The bar counts whole points (finer steps on short data): its range is the
// full data range minus the visible width, its page the visible width.
void ChartComponent::Impl::SyncScrollBar() {
  const QCPRange full = FullRange(), shown = plot->xAxis->range();
  const double unit = std::max(1.0, std::ceil(10000.0 / full.size()));
  syncingScroll = true;
  scroll->setRange(0, int(std::lround((full.size() - shown.size()) * unit)));
  scroll->setPageStep(std::max(1, int(std::lround(shown.size() * unit))));
  scroll->setSingleStep(std::max(1, scroll->pageStep() / 10));
  scroll->setValue(int(std::lround((shown.lower - full.lower) * unit)));
  syncingScroll = false;
}

ChartComponent::ChartComponent(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {
  d->plot = new ChartPlot(this);
  d->scroll = new QScrollBar(Qt::Horizontal, this);
  d->scroll->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(d->plot, 1);
  layout->addWidget(d->scroll);

  QCustomPlot* plot = d->plot;
  plot->setAutoAddPlottableToLegend(false);
  // Nothing is drawn on the overlay: one paint buffer for everything.
  plot->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
  // Created back to front so that in 3D the front rows are drawn last.
  for (int s = kSeriesCount - 1; s >= 0; --s) {
    d->series[s] = new TrendPlottable(plot->xAxis, plot->yAxis, s);
    d->series[s]->setName(QString::fromUtf8(kSeriesLegends[s]));
  }
  for (TrendPlottable* p : d->series) p->addToLegend();
  // In a replot the series' lines are worked out beside the drawing of the
  // background, from the moment the plot is laid out. (Pictures and prints
  // lay the plot out too, for another size: there the first series drawn
  // starts the batch.)
  d->batch = std::make_unique<ReplotBatch>([this](const QCPPainter* painter) { return d->BatchEntries(painter); });
  for (TrendPlottable* p : d->series) p->SetBatch(d->batch.get());
  connect(plot, &QCustomPlot::beforeReplot, this, [this] {
    d->replotting = true;
    d->KeepLegendClear();
    d->plot->WrapLegend(d->plot->width());
  });
  connect(plot, &QCustomPlot::afterLayout, this, [this] {
    // The X ticks are made before the layout: when the layout gave the axis
    // another length (a resize, a picture's size), they are made again for it.
    if (!d->relayingOut && d->ticker->SpacedFor() != d->plot->axisRect()->width()) {
      d->relayingOut = true;
      d->plot->Relayout();  // its own afterLayout starts the batch
      d->relayingOut = false;
    }
    if (!std::exchange(d->replotting, false)) return;
    d->TellCovers();
    d->batch->Start(nullptr);
  });
  plot->legend->setVisible(true);
  plot->legend->setBrush(Qt::NoBrush);
  plot->legend->setBorderPen(Qt::NoPen);
  plot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
  plot->legend->setMargins(kLegendMargins);
  plot->plotLayout()->addElement(1, 0, plot->legend);
  plot->plotLayout()->setRowStretchFactor(1, 0.001);

  d->ticker = QSharedPointer<XLabelTicker>::create(plot->xAxis);
  plot->xAxis->setTicker(d->ticker);
  plot->yAxis2->setVisible(true);
  d->backdrop = new ChartBackdrop(plot);
  d->border = new ChartBorder(plot);
  d->zoom = new ChartZoom(
      plot, [this](double a, double b) { d->SetXRange(a, b); }, [this] { ResetZoom(); });
  d->zoom->takeDoubleClick = [this](const QPoint& at) {
    return std::any_of(d->overlays.begin(), d->overlays.end(), [&](const auto& o) { return o->DoubleClick(at); });
  };
  connect(d->zoom, &ChartZoom::Clicked, this, [this](int button, int x, int y) {
    emit ChartEvent(1, button, x, y, 0);
    if (button != Qt::RightButton) return;
    const QPoint at(x, y), global = d->plot->mapToGlobal(at);
    for (const auto& o : d->overlays)
      if (o->OpenOwnMenu(at, global)) return;
    ShowMenu(global);
  });
  d->overlays = MakeOverlays({this, plot, d->series, [this](double a, double b) { d->SetXRange(a, b); },
                              [this] { d->Replot(); }});
  for (const auto& o : d->overlays) o->SetBatch(d->batch.get());
  LiveCharts().push_back(this);
  // A stop of the window's Tab chain: the read-out's keys work from there.
  plot->setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(plot);
  plot->installEventFilter(this);
  new NoteKeyAtPointer(plot, [this] {
    for (const auto& o : d->overlays)
      if (const std::optional<std::size_t> pointed = o->PointedRecord()) {
        emit AddNoteRequested(d->data->first + *pointed);
        return true;
      }
    return false;
  });
  connect(plot->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this](const QCPRange& r) {
    d->SyncScrollBar();
    emit XRangeChanged(r.lower, r.upper);
  });
  connect(plot->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { emit YRangeChanged(0); });
  connect(plot->yAxis2, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { emit YRangeChanged(1); });
  connect(d->scroll, &QScrollBar::valueChanged, this, [this](int value) {
    if (d->syncingScroll) return;
    const QCPRange full = d->FullRange(), shown = d->plot->xAxis->range();
    const double lower = full.lower + value / std::max(1.0, std::ceil(10000.0 / full.size()));
    d->SetXRange(lower, lower + shown.size());
  });

  SetBackColor(FromQColor(QApplication::palette().color(QPalette::Button)));
  d->ApplyPens();
  d->Apply3D();
  d->SetData(std::make_shared<ChartSeriesData>(SetLevels::Of(nullptr)));
}

// The lines still being worked out read the data set: once they are done,
// the set may change in place (a followed log) after this chart has gone.
ChartComponent::~ChartComponent() {
  std::erase(LiveCharts(), this);
  d->batch->Settle();
  for (TrendPlottable* p : d->series) p->SetBatch(nullptr);  // the plot outlives d
  for (const auto& o : d->overlays) o->SetBatch(nullptr);
}

// ---- Data -----------------------------------------------------------------

void ChartComponent::LoadChartData(const ChartDataArray& data) { d->SetData(data.SeriesData()); }

void ChartComponent::GrowData(const std::function<std::size_t()>& append) {
  const QCPRange full = d->FullRange(), shown = d->plot->xAxis->range();
  const bool whole = shown.lower <= full.lower && shown.upper >= full.upper;
  const bool lastInView = shown.upper >= full.upper;
  d->batch->Settle();  // no line is being worked out from the arrays now
  const std::size_t firstChanged = append();
  d->growing->Update(firstChanged);
  d->ticker->SetData(d->data->set, d->data->first, d->data->count);
  for (const auto& o : d->overlays) o->DataGrew(firstChanged);
  for (int a : {0, 1})
    if (!d->axisSet[a]) d->AutoScale(a);
  const QCPRange grown = d->FullRange();
  if (whole)
    d->SetXRange(grown.lower, grown.upper);
  else if (lastInView)
    d->SetXRange(grown.upper - shown.size(), grown.upper);
  else
    d->SyncScrollBar();
  d->Replot();
}

void ChartComponent::OpenData(int kind, int /*series*/, int points) {
  if (kind == 3) {
    d->colourBlock = true;
    return;
  }
  if (kind != 1) return;
  PendingValues pending;
  const std::size_t n = std::size_t(std::max(0, points));
  for (int s = 0; s < kSeriesCount; ++s) pending.set.Series(s).assign(n, 0.0);
  pending.labels.assign(n, std::string());
  d->pending = std::move(pending);
}

void ChartComponent::CloseData(int kind) {
  if (kind == 3) {
    d->colourBlock = false;
    d->ApplyColours();
    return;
  }
  if (kind != 1 || !d->pending) return;
  auto set = std::make_shared<TrendDataSet>(std::move(d->pending->set));
  for (const std::string& label : d->pending->labels) set->Labels.push_back(label);
  d->pending.reset();
  d->SetData(std::make_shared<ChartSeriesData>(SetLevels::Of(std::move(set))));
}

void ChartComponent::SetValue(int series, int point, double value) {
  if (!d->pending || series < 0 || series >= kSeriesCount) return;
  std::vector<double>& values = d->pending->set.Series(series);
  if (point >= 0 && std::size_t(point) < values.size()) values[std::size_t(point)] = value;
}

void ChartComponent::SetPointLabel(int point, const std::string& text) {
  if (d->pending && point >= 0 && std::size_t(point) < d->pending->labels.size())
    d->pending->labels[std::size_t(point)] = text;
}

int ChartComponent::PointCount() const { return int(d->data->count); }

double ChartComponent::Value(int series, int point) const {
  if (series < 0 || series >= kSeriesCount || point < 0 || std::size_t(point) >= d->data->Points(series)) return 0;
  return d->data->set->Series(series)[d->data->first + std::size_t(point)];
}

std::string ChartComponent::PointLabel(int point) const {
  const LabelArray& labels = d->data->set->Labels;
  const std::size_t record = d->data->first + std::size_t(point);
  return point >= 0 && std::size_t(point) < d->data->count && record < labels.size() ? std::string(labels[record])
                                                                                     : std::string();
}

// ---- Layout ---------------------------------------------------------------

void ChartComponent::SetSeriesLegend(int series, const QString& text) {
  if (series < 0 || series >= kSeriesCount) return;
  d->series[series]->setName(text);
  d->SeriesChanged();
  d->Replot();
}

QString ChartComponent::GetSeriesLegend(int series) const {
  return series >= 0 && series < kSeriesCount ? d->series[series]->name() : QString();
}

void ChartComponent::SetSeriesAxis(int series, int axis) {
  if (series < 0 || series >= kSeriesCount) return;
  const int a = axis == 1 ? 1 : 0;
  if (d->axis[series] == a) return;
  const int old = d->axis[series];
  d->axis[series] = a;
  d->series[series]->setValueAxis(d->ValueAxis(a));
  d->SeriesChanged();
  d->AutoScale(old);
  d->AutoScale(a);
  d->Replot();
}

int ChartComponent::GetSeriesAxis(int series) const {
  return series >= 0 && series < kSeriesCount ? d->axis[series] : 0;
}

void ChartComponent::SetTitle(int position, const QString& text) {
  if (position < 0 || position > 3) return;
  d->titles[position] = text;
  QCustomPlot* plot = d->plot;
  switch (position) {
    case 0: plot->yAxis->setLabel(text); break;
    case 1: plot->yAxis2->setLabel(text); break;
    case 3: plot->xAxis->setLabel(text); break;
    default:
      if (text.isEmpty() && d->title) {
        plot->plotLayout()->remove(d->title);
        plot->plotLayout()->simplify();
        d->title = nullptr;
      } else if (!text.isEmpty() && !d->title) {
        plot->plotLayout()->insertRow(0);
        plot->plotLayout()->setRowStretchFactor(0, 0.001);
        QFont font = plot->font();
        font.setPointSizeF(font.pointSizeF() * 1.4);
        font.setBold(true);
        d->title = new QCPTextElement(plot, text, font);
        plot->plotLayout()->addElement(0, 0, d->title);
      } else if (d->title) {
        d->title->setText(text);
      }
  }
  d->Replot();
}

QString ChartComponent::GetTitle(int position) const {
  return position >= 0 && position <= 3 ? d->titles[position] : QString();
}

void ChartComponent::SetPanelSettings(int a, int b) {
  d->panelA = a;
  d->panelB = b;
}

// ---- Axes -----------------------------------------------------------------

double ChartComponent::GetAxisMin(int axis) const { return d->axisMin[axis == 1 ? 1 : 0]; }
double ChartComponent::GetAxisMax(int axis) const { return d->axisMax[axis == 1 ? 1 : 0]; }

std::pair<double, double> ChartComponent::ShownAxisRange(int axis) const {
  const QCPRange range = d->ValueAxis(axis == 1 ? 1 : 0)->range();
  return {range.lower, range.upper};
}

void ChartComponent::SetAxisMin(int axis, double v) {
  const int a = axis == 1 ? 1 : 0;
  d->axisMin[a] = v;
  d->axisSet[a] = true;
  d->ApplyAxis(a);
  d->Replot();
}

void ChartComponent::SetAxisMax(int axis, double v) {
  const int a = axis == 1 ? 1 : 0;
  d->axisMax[a] = v;
  d->axisSet[a] = true;
  d->ApplyAxis(a);
  d->Replot();
}

double ChartComponent::GetXMin() const { return d->plot->xAxis->range().lower; }
double ChartComponent::GetXMax() const { return d->plot->xAxis->range().upper; }
void ChartComponent::SetXRange(double lower, double upper) { d->SetXRange(lower, upper); }

void ChartComponent::ResetZoom() {
  const QCPRange full = d->FullRange();
  d->SetXRange(full.lower, full.upper);
}

// ---- Series look ----------------------------------------------------------

void ChartComponent::SetSeriesColor(int series, std::int32_t colour) {
  if (series < 0 || series >= kSeriesCount) return;
  d->colours[series] = colour;
  if (!d->colourBlock) d->ApplyColours();
}

std::int32_t ChartComponent::GetSeriesColor(int series) const {
  return series >= 0 && series < kSeriesCount ? d->colours[series] : 0;
}

void ChartComponent::SetSeriesVisible(int series, bool shown) {
  if (series < 0 || series >= kSeriesCount) return;
  d->visible[series] = shown;
  d->series[series]->setVisible(shown);
  if (QCPAbstractLegendItem* item = d->plot->legend->itemWithPlottable(d->series[series]))
    item->setTextColor(shown ? Qt::black : Qt::gray);
  d->SeriesChanged();
  d->Replot();
}

bool ChartComponent::GetSeriesVisible(int series) const {
  return series >= 0 && series < kSeriesCount && d->visible[series];
}

void ChartComponent::SetLineWidth(std::int16_t width) {
  d->lineWidth = width;
  d->ApplyColours();
}

int ChartComponent::GetLineWidth() const { return d->lineWidth; }

// ---- Display options ------------------------------------------------------

void ChartComponent::SetChart3D(bool on) {
  d->chart3D = on;
  d->Apply3D();
  d->Replot();
}

bool ChartComponent::GetChart3D() const { return d->chart3D; }

void ChartComponent::SetZoom(bool on) {
  d->zoom->SetEnabled(on);
  if (!on) ResetZoom();
}

bool ChartComponent::GetZoom() const { return d->zoom->Enabled(); }

void ChartComponent::SetScrollBar(bool on) {
  d->scrollBar = on;
  d->scroll->setVisible(on);
  d->SyncScrollBar();
}

bool ChartComponent::GetScrollBar() const { return d->scrollBar; }

void ChartComponent::SetBorder(bool on) {
  d->borderOn = on;
  d->border->setVisible(on);
  d->Replot();
}

bool ChartComponent::GetBorder() const { return d->borderOn; }

void ChartComponent::SetBorderColor(std::int32_t colour) {
  d->borderColour = colour;
  d->border->SetColor(ToQColor(colour));
  d->Replot();
}

std::int32_t ChartComponent::GetBorderColor() const { return d->borderColour; }

void ChartComponent::SetBackColor(std::int32_t colour) {
  d->backColour = colour;
  d->plot->setBackground(QBrush(ToQColor(colour)));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(colour));
  setPalette(palette);
  setAutoFillBackground(true);
  d->Replot();
}

std::int32_t ChartComponent::GetBackColor() const { return d->backColour; }

void ChartComponent::SetPanelBackColor(std::int32_t colour) {
  d->panelColour = colour;
  d->Apply3D();
  d->Replot();
}

std::int32_t ChartComponent::GetPanelBackColor() const { return d->panelColour; }

void ChartComponent::Refresh() { d->Replot(); }

void ChartComponent::SendCommand(int command, int argument) {
  d->command = command;
  d->argument = argument;
}

// ---- Printing and pictures ------------------------------------------------

void ChartComponent::SetPrintMargin(PrintSide side, double inches) { d->margins[int(side)] = inches; }
double ChartComponent::GetPrintMargin(PrintSide side) const { return d->margins[int(side)]; }
void ChartComponent::SetPrintOrientation(int orientation) { d->orientation = orientation; }
int ChartComponent::GetPrintOrientation() const { return d->orientation; }

namespace {
bool Fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}
}  // namespace

bool ChartComponent::ApplyPageSetup(QPrinter& printer, QString* error) const {
  printer.setPageOrientation(d->orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  const std::array<double, 4>& m = d->margins;
  const QMarginsF margins(m[int(PrintSide::Left)], m[int(PrintSide::Top)], m[int(PrintSide::Right)],
                          m[int(PrintSide::Bottom)]);
  if (!printer.setPageMargins(margins, QPageLayout::Inch))
    return Fail(error, tr("The printer does not accept these page margins (left %1, top %2, right %3, "
                          "bottom %4 inches).")
                           .arg(margins.left()).arg(margins.top()).arg(margins.right()).arg(margins.bottom()));
  if (printer.pageLayout().paintRect(QPageLayout::Inch).isEmpty())
    return Fail(error, tr("The page margins leave no room to print on."));
  return true;
}

bool ChartComponent::PrintOnPage(QPrinter& printer, QString* error) {
  // Laid out in the screen's units, fonts and pens come out on paper at the
  // size they have on screen; a high-resolution page with a scaled painter
  // would scale every point size a second time.
  printer.setResolution(PrintResolution());
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  if (page.width() < 1 || page.height() < 1) return Fail(error, tr("The page margins leave no room to print on."));
  PrintPainter painter(&printer);
  if (!painter.IsActive()) return Fail(error, tr("The printer could not be started."));
  PrintInto(painter, QRect(QPoint(0, 0), page.size()));
  return true;
}

int ChartComponent::PrintResolution() const { return d->plot->logicalDpiY() > 0 ? d->plot->logicalDpiY() : 96; }

void ChartComponent::PrintInto(PrintPainter& painter, const QRect& area) {
  QCPPainter& p = *painter.painter_;
  p.save();
  p.translate(area.topLeft());
  const Impl::OffScreen offScreen(*d);
  d->plot->PaintAt(p, area.width(), area.height(), [this](QPainter& over) { d->PaintOver(over); });
  p.restore();
}

PrintPainter::PrintPainter(QPaintDevice* device) : painter_(std::make_unique<QCPPainter>()) {
  if (!painter_->begin(device)) return;
  painter_->setMode(QCPPainter::pmVectorized);
  painter_->setMode(QCPPainter::pmNoCaching);
}

PrintPainter::~PrintPainter() {
  if (painter_->isActive()) painter_->end();
}

bool PrintPainter::IsActive() const { return painter_->isActive(); }
QPainter& PrintPainter::Painter() { return *painter_; }

bool ChartComponent::PrintChart(QPrinter& printer, QString* error) {
  return ApplyPageSetup(printer, error) && PrintOnPage(printer, error);
}

std::shared_ptr<const TrendDataSet> ChartComponent::Data() const {
  return d->data ? d->data->set : nullptr;
}

std::optional<std::pair<std::size_t, std::size_t>> ChartComponent::RecordsInView() const {
  const std::size_t n = d->data ? d->data->count : 0;
  if (n == 0) return std::nullopt;
  const QCPRange r = d->plot->xAxis->range();
  const double first = std::max(0.0, std::ceil(r.lower)), last = std::min(double(n - 1), std::floor(r.upper));
  if (!(first <= last)) return std::nullopt;
  return std::make_pair(d->data->first + std::size_t(first), d->data->first + std::size_t(last));
}

std::optional<std::size_t> ChartComponent::RecordAt(const QPoint& plotPos) const {
  const std::size_t n = d->data ? d->data->count : 0;
  if (n == 0 || !d->plot->axisRect()->rect().adjusted(0, 0, 1, 1).contains(plotPos)) return std::nullopt;
  const double key = std::round(d->plot->xAxis->pixelToCoord(plotPos.x()));
  return d->data->first + std::size_t(std::clamp(key, 0.0, double(n - 1)));
}

std::optional<std::size_t> ChartComponent::RecordUnderPointer() const {
  return RecordAt(d->plot->mapFromGlobal(QCursor::pos()));
}

std::vector<ChartOverlay*> ChartComponent::Overlays() const {
  std::vector<ChartOverlay*> list;
  for (const auto& o : d->overlays) list.push_back(o.get());
  return list;
}

void ChartComponent::AddOverlay(std::unique_ptr<ChartOverlay> overlay) {
  overlay->SetBatch(d->batch.get());
  overlay->SetData(d->data);
  overlay->DataShown();
  d->overlays.push_back(std::move(overlay));
  d->Replot();
}

void ChartComponent::RescaleValueAxes() {
  for (int a : {0, 1})
    if (!d->axisSet[a]) d->AutoScale(a);
  d->Replot();
}

void ChartComponent::ShowRecords(std::size_t first, std::size_t last) {
  if (!d->data || d->data->count == 0) return;
  const double from = double(first) - double(d->data->first), to = double(last) - double(d->data->first);
  d->SetXRange(from, std::max(from, to));
}

namespace {
// N without Ctrl, Alt or Meta: a note at the read-out's record.
bool IsNoteKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  return key->key() == Qt::Key_N && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}
}  // namespace

// The menu key (or Shift+F10) with the plot focused. A right-click opens
// the menu through the zoom's click, which tells a click from a drag.
bool ChartComponent::eventFilter(QObject* watched, QEvent* event) {
  const bool menuKey = event->type() == QEvent::ContextMenu &&
                       static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Mouse;
  const bool shiftF10 = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10 &&
                        static_cast<QKeyEvent*>(event)->modifiers() == Qt::ShiftModifier;
  if (watched == d->plot && IsNoteKey(event)) {
    if (event->type() == QEvent::ShortcutOverride) event->accept();  // the chart's key, not a window's shortcut
    else if (const auto record = NoteRecord()) emit AddNoteRequested(*record);
    return true;
  }
  if (watched == d->plot && event->type() == QEvent::ToolTip) {
    ShowToolTip(static_cast<QHelpEvent*>(event));
    return true;
  }
  if (watched != d->plot || !(menuKey || shiftF10)) return QWidget::eventFilter(watched, event);
  ShowMenuFromKeyboard();
  return true;
}

// From the keyboard the menu opens at the read-out's cursor, or in the
// middle of the plot without one.
void ChartComponent::ShowMenuFromKeyboard() {
  const QRect area = d->plot->axisRect()->rect();
  std::optional<int> column;
  for (const auto& o : d->overlays)
    if (!column) column = o->KeyboardColumn();
  const QPoint at(column.value_or(area.center().x()), area.center().y());
  ShowMenu(d->plot->mapToGlobal(at));
}

void ChartComponent::OpenMenuOnKeysOf(QWidget* window) {
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
    auto* shortcut = new QShortcut(keys, window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
      // A list with a menu of its own (the file list's) keeps it.
      QWidget* focus = QApplication::focusWidget();
      if (focus && focus != d->plot && focus->contextMenuPolicy() == Qt::CustomContextMenu) {
        const QPoint at = focus->rect().center();
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
        QApplication::sendEvent(focus, &menuKey);
      } else if (isVisible()) {
        ShowMenuFromKeyboard();
      }
    });
  }
}

// An overlay's text for the place under the pointer, as a tool tip.
void ChartComponent::ShowToolTip(QHelpEvent* event) {
  QString text;
  for (const auto& o : d->overlays)
    if (text.isEmpty()) text = o->ToolTipAt(event->pos());
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(event->globalPos(), text, d->plot);
}

// The chart's menu, at the place of a right-click that did not drag. Each
// entry has a letter of its own to choose it by.
void ChartComponent::ShowMenu(const QPoint& globalPos) {
  QMenu menu(this);
  const QPoint plotPos = d->plot->mapFromGlobal(globalPos);
  const bool inView = RecordsInView().has_value();
  QAction* statistics = menu.addAction(tr("&Statistics..."));
  statistics->setEnabled(inView);
  QAction* steps = menu.addAction(tr("S&teps..."));
  steps->setEnabled(inView);
  QAction* report = menu.addAction(tr("Test &Report..."));
  report->setEnabled(inView);
  for (const auto& o : d->overlays) o->AddMenuActions(menu, ChartMenuPlace::Display, plotPos);
  menu.addAction(tr("Whole &log"), this, [this] { ResetZoom(); })->setEnabled(d->data && d->data->count > 0);
  for (ChartMenuPlace place : {ChartMenuPlace::Records, ChartMenuPlace::Runs})
    for (const auto& o : d->overlays) o->AddMenuActions(menu, place, plotPos);
  AddNoteActions(menu, plotPos);
  const std::optional<std::size_t> record = RecordAt(plotPos);
  emit MenuOpening(&menu, record ? qint64(*record) : -1);
  QAction* chosen = menu.exec(globalPos);
  if (chosen == statistics) emit StatisticsRequested();
  if (chosen == steps) emit StepsRequested();
  if (chosen == report) emit TestReportRequested();
}

// "Add note here..." at the record at plotPos, "Add note from A to B..."
// while an overlay marks a stretch (markers A and B), and "Notes...".
void ChartComponent::AddNoteActions(QMenu& menu, const QPoint& plotPos) {
  menu.addSeparator();
  const std::optional<std::size_t> point = RecordAt(plotPos);
  menu.addAction(tr("Add note &here..."), this, [this, point] { emit AddNoteRequested(*point); })
      ->setEnabled(point.has_value());
  std::optional<std::pair<std::size_t, std::size_t>> marked;
  for (const auto& o : d->overlays)
    if (!marked) marked = o->MarkedStretch();
  const std::size_t first = d->data ? d->data->first : 0;
  menu.addAction(tr("Add note &from A to B..."), this,
                 [this, marked, first] { emit AddStretchNoteRequested(first + marked->first, first + marked->second); })
      ->setEnabled(marked.has_value());
  menu.addAction(tr("&Notes..."), this, [this] { emit NotesRequested(); })->setEnabled(d->data && d->data->count > 0);
}

std::optional<std::size_t> ChartComponent::NoteRecord() const {
  if (!d->data || d->data->count == 0) return std::nullopt;
  for (const auto& o : d->overlays)
    if (const std::optional<std::size_t> pointed = o->PointedRecord()) return d->data->first + *pointed;
  return RecordAt(d->plot->axisRect()->center());
}

QImage ChartComponent::RenderToImage(int width, int height) {
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
  image.fill(ToQColor(d->backColour));
  QCPPainter painter(&image);
  const Impl::OffScreen offScreen(*d);
  d->plot->PaintAt(painter, image.width(), image.height(), [this](QPainter& over) { d->PaintOver(over); });
  painter.end();
  return image;
}

QWidget* ChartComponent::PlotWidget() const { return d->plot; }

}  // namespace qx770
