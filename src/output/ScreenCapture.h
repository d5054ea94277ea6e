#pragma once
// "Graph Save": a picture of a graph window's chart, copied from the screen
// pixel for pixel, put on the clipboard and saved as a BMP file (or a PNG
// file when the dialog's PNG choice or a ".png" name asks for one) under the
// name the Save dialog returns.
#include <QDialog>
#include <QImage>
#include <QRect>
#include <QTimer>
#include <functional>
#include <optional>

#include "components/widgets/Dialogs.h"

namespace qx770 {

class ChartComponent;

// The chart's rectangle on the screen, in the screen's logical pixels.
QRect ChartScreenRect(const ChartComponent& chart);

// Copies rect from the screen that holds it and leaves the picture on the
// clipboard. Where the platform gives no screen pixels (a Wayland session),
// the chart draws itself at the same size instead, when one is given.
QImage CaptureScreen(const QRect& rect, ChartComponent* fallbackChart = nullptr);

// What a Graph Save needs from its window besides the chart.
struct GraphSaveJob {
  QString folder;    // where the Save dialog opens: the data folder
  QString shownLog;  // the log the window shows: never replaced by a picture
  // Tells the user where the picture went.
  std::function<void(const QString&)> report;
};

// The Save dialog's answer for a picture: the name as given, after the
// questions an existing file raises ("... is a log file. Replace it with a
// picture?", or "... already exists", both No by default); the shown log is
// refused with a message. Nothing on cancel.
std::optional<SaveChoice> AskPictureFile(QWidget* parent, const GraphSaveJob& job);

// Writes picture under the chosen name in one step (a part file renamed into
// place): PNG when the PNG filter was chosen or the name ends in ".png", BMP
// for every other name. False with the reason in error.
bool WritePicture(const QImage& picture, const SaveChoice& choice, QString* error);

// The capture window: modal but never put on the screen, so that nothing of
// ours covers the chart; it lifts the target, copies the chart after 100 ms
// (Timer1), and 50 ms later (Timer2) asks over the target for a file name and
// writes the copied picture there. Cancel: closes, no file, no message; a
// failed write says so, naming the file and the reason.
class FrmScreenCapture : public QDialog {
  Q_OBJECT
 public:
  FrmScreenCapture(QWidget* target, ChartComponent* chart, GraphSaveJob job);

  QImage Picture() const { return picture_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Form_Load();
  void Timer1_Timer();
  void Timer2_Timer();

  QWidget* target_;
  ChartComponent* chart_;
  GraphSaveJob job_;
  QTimer Timer1;
  QTimer Timer2;
  QImage picture_;
  bool loaded_ = false;
};

// The "Graph Save" click: shows the capture window modally and returns when
// it has closed.
void RunGraphSave(QWidget* target, ChartComponent* chart, const GraphSaveJob& job);

}  // namespace qx770
