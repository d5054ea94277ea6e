#pragma once
// The notes on the shown log, over the chart: at each note's first record a
// small flag at the top of the plot area (the note's text as its tool tip),
// and under a stretch a light shaded band over the plot area from its first
// record's column to its last's, behind the series. An excused stretch is
// shaded grey and flagged green, any other note amber.
//
// Flags stand in the order of their records, each in the top row where it
// touches no flag placed before it: crowded flags stack downwards. On the
// screen a flag also keeps clear of what the others cover (the widgets that
// stand over the plot), and names its own box so that the read-out's box
// keeps clear of it; a print or a picture has neither. In 3D the flags and
// bands lie on the front plane, where the time axis is.
//
// A double-click on a flag asks to edit its note, a right-click opens the
// flag's menu ("Edit note...", "Delete note"). The notes are given in the
// records of the data set shown: a new data set, or the set grown, asks for
// them again (NotesWanted).
#include <QColor>
#include <QObject>
#include <QRect>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "components/chart/ChartOverlay.h"

namespace qx770 {

class PaintedLayer;

// A note in the chart's terms: records first..last of the shown data set
// (first == last for a moment).
struct ChartNote {
  std::size_t first = 0, last = 0;
  bool stretch = false;
  QString text;
  bool excused = false;
  bool operator==(const ChartNote&) const = default;
};

class NotesOverlay : public QObject, public ChartOverlay {
  Q_OBJECT
 public:
  // A flag's box: a one-pixel staff at the record's column, the full height,
  // and a pennant right of it along the top rows. Rows of flags lie
  // kRowHeight apart, from one pixel below the plot area's top.
  static constexpr int kFlagWidth = 9, kFlagHeight = 12, kPennantHeight = 6, kRowHeight = kFlagHeight + 1;
  static QColor StaffColour() { return QColor(64, 64, 64); }
  static QColor FlagColour(bool excused) { return excused ? QColor(40, 150, 60) : QColor(230, 140, 0); }
  static QColor BandColour(bool excused) { return excused ? QColor(128, 128, 128, 48) : QColor(255, 170, 0, 48); }

  explicit NotesOverlay(const ChartOverlayHost& host);
  ~NotesOverlay() override;

  void SetNotes(std::vector<ChartNote> notes);
  const std::vector<ChartNote>& Notes() const { return notes_; }
  // Each note's flag in the plot's present layout (by index into Notes());
  // empty when its first record is not in view or no row has room.
  std::vector<QRect> FlagRects() const;
  // The note whose flag is at plotPos.
  std::optional<int> NoteAt(const QPoint& plotPos) const;

  void SetData(const std::shared_ptr<const ChartSeriesData>& data) override;
  void DataGrew(std::size_t firstChanged) override;
  void SetOffScreen(bool on) override { offScreen_ = on; }
  std::vector<QRect> Covers() const override;
  void Avoid(const std::vector<QRect>& rects) override { avoid_ = rects; }
  bool DoubleClick(const QPoint& plotPos) override;
  QString ToolTipAt(const QPoint& plotPos) const override;
  bool OpenOwnMenu(const QPoint& plotPos, const QPoint& globalPos) override;

 signals:
  void NoteEditRequested(int index);
  void NoteDeleteRequested(int index);
  // The records of the data set changed (another set, or the set grew):
  // the notes are wanted in its records now (SetNotes).
  void NotesWanted();

 private:
  void DrawBands(QPainter& painter) const;
  void DrawFlags(QPainter& painter) const;
  std::optional<double> Key(std::size_t record) const;  // the record's point, when shown

  ChartOverlayHost host_;
  std::vector<ChartNote> notes_;
  std::shared_ptr<const ChartSeriesData> data_;
  std::vector<QRect> avoid_;
  bool offScreen_ = false;
  PaintedLayer* bands_ = nullptr;  // owned by the plot
  PaintedLayer* flags_ = nullptr;
};

}  // namespace qx770
