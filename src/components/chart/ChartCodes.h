#pragma once
// Names for the integers ChartComponent's interface takes, for use at the call
// sites. The interface keeps plain ints, as its callers and tests know them.
//
// Two calls are kept on purpose although nothing visible follows from them:
//  - SetPanelSettings(kPanelSettingA, kPanelSettingB): every chart set-up
//    applies them; the chart stores the pair and draws nothing differently.
//  - SendCommand(kEventCommand, 0): each window's answer to the chart's event;
//    the chart stores the command and does nothing else.

namespace qx770 {

// OpenData / CloseData blocks.
inline constexpr int kValueBlock = 1;   // values and point labels (SetValue, SetPointLabel)
inline constexpr int kColourBlock = 3;  // series colours (SetSeriesColor)

// SetTitle / GetTitle positions.
namespace TitlePos {
inline constexpr int Left = 0;    // primary Y axis
inline constexpr int Right = 1;   // secondary Y axis
inline constexpr int Top = 2;     // the chart's title
inline constexpr int Bottom = 3;  // X axis
}  // namespace TitlePos

// SetSeriesAxis: the secondary (right) Y axis.
inline constexpr int kSecondaryAxis = 1;

// SetPrintOrientation.
inline constexpr int kLandscape = 2;

// The intentional no-ops described above.
inline constexpr int kPanelSettingA = 513;
inline constexpr int kPanelSettingB = 0;
inline constexpr int kEventCommand = 29444;

}  // namespace qx770
