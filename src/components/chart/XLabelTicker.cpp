#include "components/chart/XLabelTicker.h"

#include <algorithm>
#include <cmath>

#include "components/TextDecoding.h"
#include "data/TimeLine.h"
#include "data/TimeStamps.h"

namespace qx770 {

namespace {
constexpr std::int64_t kDay = 86400;
// Round clock steps, in seconds.
constexpr std::int64_t kClockSteps[] = {1,    2,    5,    10,   15,    30,    60,     120,    300,      600,
                                        900,  1800, 3600, 7200, 10800, 21600, 43200,  kDay,   2 * kDay, 7 * kDay,
                                        14 * kDay};
constexpr std::size_t kSamples = 16;  // labels looked at to judge the whole set

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

// The time comes from the time line's parser; the form only from the text:
// the first character after the year's digits, and a second ":" in the time.
std::optional<std::int64_t> ParseClockLabel(std::string_view s, ClockForm* form) {
  const std::optional<std::int64_t> t = LabelTime(s);
  if (!t) return std::nullopt;
  if (form) {
    std::size_t at = s.find_first_not_of(' ');
    at = s.find_first_not_of("0123456789", at);
    const std::size_t blank = s.find(' ', at);
    *form = ClockForm{s[at], std::count(s.begin() + std::ptrdiff_t(blank), s.end(), ':') == 2};
  }
  return t;
}

QString FormatClockLabel(std::int64_t seconds, const ClockForm& form) {
  const std::int64_t days = FloorDiv(seconds, kDay);
  const int inDay = int(seconds - days * kDay);
  int y, m, d;
  CivilFromDays(days, y, m, d);
  const QChar sep = QLatin1Char(form.dateSeparator);
  const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  QString text = QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0')) + sep + two(m) + sep + two(d) +
                 QLatin1Char('\n') + two(inDay / 3600) + QLatin1Char(':') + two(inDay / 60 % 60);
  if (form.seconds) text += QLatin1Char(':') + two(inDay % 60);
  return text;
}

void XLabelTicker::SetData(std::shared_ptr<const TrendDataSet> data, std::size_t first, std::size_t count) {
  data_ = std::move(data);
  first_ = first;
  count_ = count;
  width_ = -1;
  // Clock ticks when a sample spread over the labels is all clock times of one form.
  clock_.reset();
  const std::size_t n = data_ ? std::min(count_, data_->Labels.size() - std::min(first_, data_->Labels.size())) : 0;
  for (std::size_t k = 0; k < std::min(n, kSamples); ++k) {
    const std::size_t i = n <= kSamples ? k : k * (n - 1) / (kSamples - 1);
    ClockForm form;
    if (!ParseClockLabel(data_->Labels[first_ + i], &form) || (clock_ && !(*clock_ == form))) {
      clock_.reset();
      return;
    }
    clock_ = form;
  }
}

QString XLabelTicker::LabelText(double tick) const {
  if (!data_ || tick < 0 || tick >= double(count_) || first_ + std::size_t(tick) >= data_->Labels.size())
    return QString();
  QString text = DecodeText(data_->Labels[first_ + std::size_t(tick)]);
  const qsizetype blank = text.indexOf(QLatin1Char(' '));
  if (blank > 0) text[blank] = QLatin1Char('\n');
  return text;
}

// Labels come in one fixed layout, so a sample of them spread over the data
// gives the widest one without measuring a million texts.
int XLabelTicker::LabelWidth() const {
  if (width_ >= 0 && font_ == axis_->tickLabelFont()) return width_;
  font_ = axis_->tickLabelFont();
  const std::size_t n = data_ ? std::min(count_, data_->Labels.size() - std::min(first_, data_->Labels.size())) : 0;
  const QFontMetrics metrics(font_);
  int widest = 0;
  for (std::size_t k = 0; k < std::min(n, kSamples); ++k) {
    const std::size_t i = n <= kSamples ? k : k * (n - 1) / (kSamples - 1);
    widest = std::max(widest, metrics.boundingRect(QRect(), Qt::AlignHCenter, LabelText(double(i))).width());
  }
  return width_ = widest;
}

double XLabelTicker::PixelsPerPoint(const QCPRange& range) const {
  const double pixels = std::max(1, axis_->axisRect() ? axis_->axisRect()->width() : 1);
  return pixels / std::max(range.size(), 1e-9);
}

double XLabelTicker::Step(const QCPRange& range) const {
  const double wanted = std::max(1.0, std::max(LabelWidth() + kGap, kMinSpacing) / PixelsPerPoint(range));
  double decade = std::pow(10.0, std::floor(std::log10(wanted)));
  for (;; decade *= 10)
    for (double factor : {1.0, 2.0, 5.0})
      if (factor * decade >= wanted) return factor * decade;
}

std::optional<std::int64_t> XLabelTicker::Clock(std::size_t i) const {
  return i < count_ && first_ + i < data_->Labels.size() ? ParseClockLabel(data_->Labels[first_ + i]) : std::nullopt;
}

// Round clock times between the first and the last record in view. Each is
// placed by bisection between the two records around it (so a clock set back
// once in the log still gives every tick a place), linearly between their
// times. False when the records in view give no clock span to divide.
bool XLabelTicker::ClockTicks(const QCPRange& range, QVector<double>& ticks, QVector<QString>* tickLabels) const {
  const double lower = std::max(0.0, range.lower), upper = std::min(double(count_ - 1), range.upper);
  const std::size_t first = std::size_t(std::ceil(lower)), last = std::size_t(std::floor(upper));
  if (last <= first) return false;
  const std::optional<std::int64_t> t0 = Clock(first), t1 = Clock(last);
  if (!t0 || !t1 || *t1 <= *t0) return false;
  const double pixels = PixelsPerPoint(range);
  const double spacing = std::max(LabelWidth() + kGap, kMinSpacing);
  const double wantedSeconds = spacing / pixels * double(*t1 - *t0) / double(last - first);
  const std::int64_t* step = std::find_if(std::begin(kClockSteps), std::end(kClockSteps),
                                          [&](std::int64_t s) { return double(s) >= wantedSeconds; });
  if (step == std::end(kClockSteps)) return false;
  double previous = -INFINITY;
  for (std::int64_t t = FloorDiv(*t0 + *step - 1, *step) * *step; t <= *t1; t += *step) {
    std::size_t lo = first, hi = last;  // clock(lo) < t <= clock(hi), once past the first record
    std::optional<std::int64_t> atLo = t0, atHi = t1;
    if (*t0 >= t) hi = lo, atHi = atLo;
    while (hi - lo > 1) {
      const std::size_t mid = lo + (hi - lo) / 2;
      const std::optional<std::int64_t> atMid = Clock(mid);
      if (!atMid) return false;
      (*atMid < t ? lo : hi) = mid;
      (*atMid < t ? atLo : atHi) = atMid;
    }
    const double key = hi == lo || *atHi == t ? double(hi)
                                               : double(lo) + double(t - *atLo) / double(*atHi - *atLo);
    if ((key - previous) * pixels < spacing) continue;
    previous = key;
    ticks.append(key);
    if (tickLabels) tickLabels->append(FormatClockLabel(t, *clock_));
  }
  return true;
}

void XLabelTicker::generate(const QCPRange& range, const QLocale&, QChar, int, QVector<double>& ticks,
                            QVector<double>* subTicks, QVector<QString>* tickLabels) {
  ticks.clear();
  if (subTicks) subTicks->clear();
  if (tickLabels) tickLabels->clear();
  if (count_ == 0) return;
  if (clock_ && ClockTicks(range, ticks, tickLabels)) return;
  ticks.clear();
  if (tickLabels) tickLabels->clear();
  const double step = Step(range);
  const double lower = std::max(0.0, range.lower), upper = std::min(double(count_ - 1), range.upper);
  for (double t = std::ceil(lower / step) * step; t <= upper; t += step) {
    ticks.append(t);
    if (tickLabels) tickLabels->append(LabelText(t));
  }
}

}  // namespace qx770
