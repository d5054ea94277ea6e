#include "components/chart/XLabelTicker.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "components/TextDecoding.h"
#include "data/TimeLine.h"
#include "data/TimeStamps.h"

namespace qx770 {

namespace {
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kMonth = 2629746;  // a mean Gregorian month, for choosing a step
// Round clock steps: seconds, or whole calendar months (months > 0).
struct ClockStep {
  std::int64_t seconds = 0;
  int months = 0;
  double Nominal() const { return months > 0 ? double(months) * double(kMonth) : double(seconds); }
};
constexpr ClockStep kClockSteps[] = {
    {1},       {2},       {5},        {10},       {15},       {30},       {60},        {120},      {300},
    {600},     {900},     {1800},     {3600},     {7200},     {10800},    {21600},     {43200},    {kDay},
    {2 * kDay}, {7 * kDay}, {14 * kDay}, {0, 1},     {0, 2},     {0, 3},     {0, 6},      {0, 12},    {0, 24},
    {0, 60},   {0, 120},  {0, 240},   {0, 600},   {0, 1200}};
constexpr std::size_t kSamples = 16;  // labels looked at to judge the whole set

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The round times of one step from a time on: multiples of the step's
// seconds since 1970-01-01 00:00:00, or the first days of the months
// counted from year 0 in whole steps.
class RoundTimes {
 public:
  RoundTimes(ClockStep step, std::int64_t from) : step_(step) {
    if (step_.months == 0) {
      t_ = FloorDiv(from + step_.seconds - 1, step_.seconds) * step_.seconds;
      return;
    }
    int y, m, d;
    CivilFromDays(FloorDiv(from, kDay), y, m, d);
    month_ = FloorDiv(std::int64_t(y) * 12 + m - 1, step_.months) * step_.months;
    for (t_ = MonthStart(month_); t_ < from; t_ = MonthStart(month_ += step_.months)) {
    }
  }
  std::int64_t Time() const { return t_; }
  void Next() { t_ = step_.months == 0 ? t_ + step_.seconds : MonthStart(month_ += step_.months); }

 private:
  static std::int64_t MonthStart(std::int64_t month) {
    return DaysFromCivil(FloorDiv(month, 12), unsigned(month - FloorDiv(month, 12) * 12 + 1), 1) * kDay;
  }
  ClockStep step_;
  std::int64_t t_ = 0, month_ = 0;
};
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
  // Number of records really there from first_ on. The inner min keeps the unsigned subtraction
  // from wrapping when first_ lies past the end.
  const std::size_t n = data_ ? std::min(count_, data_->Labels.size() - std::min(first_, data_->Labels.size())) : 0;
  for (std::size_t k = 0; k < std::min(n, kSamples); ++k) {
    // Spreads the sample from the first record to the last: n = 1000 gives 0, 66, 133 and so on up
    // to 999.
    const std::size_t i = n <= kSamples ? k : k * (n - 1) / (kSamples - 1);
    ClockForm form;
    // One label that does not parse, or is written in another form, settles it for the whole set:
    // clock_ stays empty and the ticks fall on whole-number steps.
    if (!ParseClockLabel(data_->Labels[first_ + i], &form) || (clock_ && !(*clock_ == form))) {
      clock_.reset();
      return;
    }
    clock_ = form;
  }
}

QString XLabelTicker::LabelText(double tick) const {
  // The sign is tested before the casts, because a negative double cannot be converted to
  // std::size_t.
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
  // The lower bounds keep the result positive and the divisions by it finite while the axis has no
  // width or the range is empty.
  const double pixels = std::max(1, axis_->axisRect() ? axis_->axisRect()->width() : 1);
  return pixels / std::max(range.size(), 1e-9);
}

double XLabelTicker::Step(const QCPRange& range) const {
  // Points needed per label, at least 1, rounded up to 1, 2 or 5 times a power of ten. With 80
  // pixels wanted and 0.25 pixels per point that is 320 points, so 100 and 200 are passed over and
  // 500 is returned; 700 would go on to the next decade and give 1000.
  const double wanted = std::max(1.0, std::max(LabelWidth() + kGap, kMinSpacing) / PixelsPerPoint(range));
  double decade = std::pow(10.0, std::floor(std::log10(wanted)));
  for (;; decade *= 10)
    for (double factor : {1.0, 2.0, 5.0})
      if (factor * decade >= wanted) return factor * decade;
}

std::optional<std::int64_t> XLabelTicker::Clock(std::size_t i) const {
  return i < count_ && first_ + i < data_->Labels.size() ? ParseClockLabel(data_->Labels[first_ + i]) : std::nullopt;
}

// Round clock times between the first and the last record in view, each
// stretch between two gaps of a joined set on its own: its step from its own
// seconds per pixel, its ticks within its own first and last record's times
// (never a time inside a gap), and its first record labelled with its own
// time when no round time falls in it. A tick too close to the one before
// is left out. False when the records in view give no clock span to divide.
bool XLabelTicker::ClockTicks(const QCPRange& range, QVector<double>& ticks, QVector<QString>* tickLabels) const {
  const double lower = std::max(0.0, range.lower), upper = std::min(double(count_ - 1), range.upper);
  const std::size_t first = std::size_t(std::ceil(lower)), last = std::size_t(std::floor(upper));
  if (last <= first) return false;
  std::vector<std::pair<std::size_t, std::size_t>> stretches;  // points, inclusive
  std::size_t begin = first;
  for (const std::size_t gap : data_->Gaps)
    if (gap > first_ + begin && gap <= first_ + last) {
      stretches.emplace_back(begin, gap - first_ - 1);
      begin = gap - first_;
    }
  stretches.emplace_back(begin, last);
  const double pixels = PixelsPerPoint(range);
  const double spacing = std::max(LabelWidth() + kGap, kMinSpacing);
  double previous = -INFINITY;
  const auto add = [&](double key, std::int64_t t) {
    if ((key - previous) * pixels < spacing) return;
    previous = key;
    ticks.append(key);
    if (tickLabels) tickLabels->append(FormatClockLabel(t, *clock_));
  };
  for (const auto& [a, b] : stretches) {
    const std::optional<std::int64_t> ta = Clock(a), tb = Clock(b);
    if (!ta || !tb || *tb < *ta) return false;
    const int before = int(ticks.size());
    if (*tb > *ta && !StretchTicks(a, b, *ta, *tb, pixels, add)) return false;
    if (int(ticks.size()) == before) add(double(a), *ta);
  }
  return true;
}

bool XLabelTicker::StretchTicks(std::size_t first, std::size_t last, std::int64_t t0, std::int64_t t1, double pixels,
                                const std::function<void(double, std::int64_t)>& add) const {
  const double spacing = std::max(LabelWidth() + kGap, kMinSpacing);
  const double wantedSeconds = spacing / pixels * double(t1 - t0) / double(last - first);
  const ClockStep* step = std::find_if(std::begin(kClockSteps), std::end(kClockSteps),
                                       [&](const ClockStep& s) { return s.Nominal() >= wantedSeconds; });
  if (step == std::end(kClockSteps)) return false;
  // Each tick is placed by bisection between the two records around it (so
  // a clock set back once in the log still gives every tick a place),
  // linearly between their times.
  for (RoundTimes round(*step, t0); round.Time() <= t1; round.Next()) {
    const std::int64_t t = round.Time();
    std::size_t lo = first, hi = last;  // clock(lo) < t <= clock(hi), once past the first record
    std::int64_t atLo = t0, atHi = t1;
    if (t0 >= t) hi = lo, atHi = atLo;
    while (hi - lo > 1) {
      const std::size_t mid = lo + (hi - lo) / 2;
      const std::optional<std::int64_t> atMid = Clock(mid);
      if (!atMid) return false;
      (*atMid < t ? lo : hi) = mid;
      (*atMid < t ? atLo : atHi) = *atMid;
    }
    add(hi == lo || atHi == t ? double(hi) : double(lo) + double(t - atLo) / double(atHi - atLo), t);
  }
  return true;
}

void XLabelTicker::generate(const QCPRange& range, const QLocale&, QChar, int, QVector<double>& ticks,
                            QVector<double>* subTicks, QVector<QString>* tickLabels) {
  ticks.clear();
  if (subTicks) subTicks->clear();
  if (tickLabels) tickLabels->clear();
  spacedFor_ = axis_->axisRect() ? axis_->axisRect()->width() : -1;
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
