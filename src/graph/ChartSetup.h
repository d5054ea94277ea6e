#pragma once
// Chart layout shared by both graph windows, and the colour split that every
// colour passes through on its way to a chart.
#include <cstdint>

namespace qx770 {
class ChartComponent;

// Legends, humidity series on the secondary axis, and the three axis titles.
// The top title is left alone so a typed title survives loads.
void SetupSeries(ChartComponent& chart);
// Button-face outer background, white panel, 6 x 300 points of 0 with empty labels.
void ClearChart(ChartComponent& chart);

struct RGBParts {
  int red, green, blue;
};
// Splits a colour (red in the low byte) with remainders that take the sign of
// the value and quotients truncated toward zero.
RGBParts SplitColor(std::int32_t colour);
// red + 256 x green + 65536 x blue, as handed to a chart.
std::int32_t JoinColor(const RGBParts& parts);
// The system's button-face colour as a 0x00BBGGRR value.
std::int32_t ButtonFaceColor();
}  // namespace qx770
