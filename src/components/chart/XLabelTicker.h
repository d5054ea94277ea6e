#pragma once
// XLabelTicker: ticks of the category X axis. Point i sits at key i and is
// labelled with the data's label first + i, shown as "date" over "time".
// When the labels are dates and times in the usual form ("2026-03-02
// 08:00:15", "/" or "." between the date's parts, seconds optional), the
// ticks fall on round clock times (every 10 s, 1 min, 10 min, 1 h, 1 day ...,
// 1 month, 3 months, 1 year ...) placed between the records around them,
// labelled with that time; each side of a gap of a joined set has its own. Otherwise
// the step is a whole number of points (1, 2, 5, 10, 20, 50, ...). Either way
// the step is chosen from the widest label and the axis' pixels per point,
// and a tick too close to the one before (records missing for a while) is
// left out, so labels never overlap.
#include <qcustomplot.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "data/TrendDataSet.h"

namespace qx770 {

// How a clock label is written: what stands between the date's parts, and
// whether it carries seconds.
struct ClockForm {
  char dateSeparator = '-';
  bool seconds = true;
  bool operator==(const ClockForm&) const = default;
};
// Seconds since 1970-01-01 00:00:00 of the civil clock (no time zone) of a
// label, as the time line reads it (LabelTime), and its form; nothing for
// any other text.
std::optional<std::int64_t> ParseClockLabel(std::string_view label, ClockForm* form = nullptr);
// The label of a clock time, written in form, with a line break between date and time.
QString FormatClockLabel(std::int64_t seconds, const ClockForm& form);

class XLabelTicker : public QCPAxisTicker {
 public:
  static constexpr int kGap = 12;        // free pixels between neighbouring labels
  static constexpr int kMinSpacing = 40;  // tick spacing when the labels are empty

  explicit XLabelTicker(QCPAxis* axis) : axis_(axis) {}
  // Points 0 .. count - 1 are records first .. first + count - 1 of data.
  void SetData(std::shared_ptr<const TrendDataSet> data, std::size_t first, std::size_t count);
  // The label as the axis shows it: the first blank becomes a line break.
  QString LabelText(double tick) const;
  // Widest label of the data in pixels, for the axis' tick label font.
  int LabelWidth() const;
  // The width of the axis rect the ticks were last spaced for (-1: none
  // yet). Ticks are made before a replot lays the plot out: after a resize
  // they are spaced for the old width until the plot is laid out again.
  int SpacedFor() const { return spacedFor_; }

  void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) override;

 private:
  double Step(const QCPRange& range) const;
  double PixelsPerPoint(const QCPRange& range) const;
  bool ClockTicks(const QCPRange& range, QVector<double>& ticks, QVector<QString>* tickLabels) const;
  // The round times of points first..last (clock times t0 < t1), handed to add.
  bool StretchTicks(std::size_t first, std::size_t last, std::int64_t t0, std::int64_t t1, double pixels,
                    const std::function<void(double, std::int64_t)>& add) const;
  std::optional<std::int64_t> Clock(std::size_t i) const;

  QCPAxis* axis_;
  std::shared_ptr<const TrendDataSet> data_;
  std::size_t first_ = 0, count_ = 0;
  std::optional<ClockForm> clock_;  // the labels' form, when they are clock times
  int spacedFor_ = -1;
  mutable int width_ = -1;  // LabelWidth() for font_
  mutable QFont font_;
};

}  // namespace qx770
