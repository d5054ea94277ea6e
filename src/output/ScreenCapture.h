#pragma once
// "Graph Save": a picture of a graph window's chart, copied from the screen
// pixel for pixel, put on the clipboard and saved as a BMP file (or a PNG
// file when the dialog's PNG choice or a ".png" name asks for one) under the
// name the Save dialog returns.
#include <QDialog>
#include <QImage>
#include <QRect>
#include <QTimer>

class QLabel;

namespace qx770 {

class ChartComponent;

// What the capture rectangle is computed from; twips except where said.
struct CaptureInputs {
  double targetLeft = 0, targetTop = 0;      // the window's outer top-left on the screen
  double outerWidth = 0, outerHeight = 0;    // frame and caption included
  double clientWidth = 0, clientHeight = 0;  // the inner area
  double chartLeft = 0, chartTop = 0, chartWidth = 0, chartHeight = 0;  // inside the inner area
  int captionHeight = 0;                     // pixels
  double twipsPerPixel = 15;
};

// The chart's screen rectangle in pixels from the window's frame metrics:
// side border (outer - client width) / 2, top inset (outer - client height) / 2
// plus 150 twips for a 19-pixel caption or 195 twips for any other, then
// everything divided by twips per pixel and rounded half to even.
QRect CaptureRectangle(const CaptureInputs& in);

// The chart's rectangle on the screen, in the screen's logical pixels.
QRect ChartScreenRect(const ChartComponent& chart);

// Copies rect from the screen that holds it and leaves the picture on the
// clipboard. Where the platform gives no screen pixels (a Wayland session),
// the chart draws itself at the same size instead, when one is given.
QImage CaptureScreen(const QRect& rect, ChartComponent* fallbackChart = nullptr);

// The capture window: modal but never put on the screen, so that nothing of
// ours covers the chart; it lifts the target, copies the chart after 100 ms
// (Timer1), and 50 ms later (Timer2) asks over the target for a BMP (or PNG)
// file name and writes Picture1 there. Cancel or a failed write: closes, no file, no
// message.
class FrmScreenCapture : public QDialog {
  Q_OBJECT
 public:
  FrmScreenCapture(QWidget* target, ChartComponent* chart, const QString& caption);

  QImage Picture() const { return picture_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Form_Load();
  void Timer1_Timer();
  void Timer2_Timer();

  QWidget* target_;
  ChartComponent* chart_;
  QLabel* Picture1;
  QTimer Timer1;
  QTimer Timer2;
  QImage picture_;
  bool loaded_ = false;
};

// The "Graph Save" click: shows the capture window modally and returns when
// it has closed. caption: "Screen Capture" (main window), "화면프린트" (range).
void RunGraphSave(QWidget* target, ChartComponent* chart, const QString& caption);

}  // namespace qx770
