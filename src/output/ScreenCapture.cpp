#include "output/ScreenCapture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

#include "components/chart/ChartComponent.h"
#include "components/widgets/Dialogs.h"
#include "components/Twips.h"
#include "data/Rounding.h"

namespace qx770 {

namespace {
int RoundPixels(double twips, double twipsPerPixel) {
  return RoundHalfEvenInt32(twips / twipsPerPixel);
}
// PNG when its filter (the second) was chosen or the name ends in ".png";
// BMP for everything else, whatever the name.
const char* PictureFormat(const SaveChoice& choice) {
  const bool png = choice.filterIndex == 1 || choice.name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
  return png ? "PNG" : "BMP";
}
}  // namespace

QRect CaptureRectangle(const CaptureInputs& in) {
  const double bx = (in.outerWidth - in.clientWidth) / 2;
  const double k = in.captionHeight == 19 ? 150 : 195;
  const double by = (in.outerHeight - in.clientHeight) / 2 + k;
  const double tpp = in.twipsPerPixel;
  return QRect(RoundPixels(bx + in.chartLeft + in.targetLeft, tpp),
               RoundPixels(by + in.chartTop + in.targetTop, tpp),
               RoundPixels(in.chartWidth, tpp), RoundPixels(in.chartHeight, tpp));
}

QRect ChartScreenRect(const ChartComponent& chart) {
  return QRect(chart.mapToGlobal(QPoint(0, 0)), chart.size());
}

QImage CaptureScreen(const QRect& rect, ChartComponent* fallbackChart) {
  QScreen* screen = QGuiApplication::screenAt(rect.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  QImage picture;
  if (screen) {
    const QPoint origin = screen->geometry().topLeft();
    picture = screen->grabWindow(0, rect.x() - origin.x(), rect.y() - origin.y(), rect.width(),
                                 rect.height()).toImage();
  }
  if (picture.isNull() && fallbackChart)
    picture = fallbackChart->RenderToImage(rect.width(), rect.height());
  if (picture.isNull()) return picture;
  picture = picture.convertToFormat(QImage::Format_RGB32);
  QGuiApplication::clipboard()->setImage(picture);
  return picture;
}

FrmScreenCapture::FrmScreenCapture(QWidget* target, ChartComponent* chart, const QString& caption)
    : QDialog(nullptr), target_(target), chart_(chart), Picture1(new QLabel(this)) {
  // No parent: minimising a window that belongs to the target would take the
  // target down with it on some desktops. Modal over the whole program instead.
  setWindowTitle(caption);
  setWindowModality(Qt::ApplicationModal);
  resize(TwipsToPixels(6165), TwipsToPixels(4755));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Picture1, 0, Qt::AlignLeft | Qt::AlignTop);
  Timer1.setSingleShot(true);
  Timer1.setInterval(100);
  Timer2.setSingleShot(true);
  Timer2.setInterval(50);
  connect(&Timer1, &QTimer::timeout, this, &FrmScreenCapture::Timer1_Timer);
  connect(&Timer2, &QTimer::timeout, this, &FrmScreenCapture::Timer2_Timer);
  // Never mapped: a window of ours on the screen, minimised or not, could lie
  // over the chart when the copy is taken (window managers place and animate
  // new windows as they like). Modal all the same, so the graph windows take
  // no input until the save is over.
  setAttribute(Qt::WA_DontShowOnScreen);
}

void FrmScreenCapture::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (loaded_) return;
  loaded_ = true;
  Form_Load();
}

void FrmScreenCapture::Form_Load() {
  // Lift the target above every other window for the copy. A plain raise
  // leaves its stacking as the desktop keeps it afterwards: nothing is pinned
  // on top that would have to be undone.
  target_->raise();
  target_->activateWindow();
  Timer1.start();
}

void FrmScreenCapture::Timer1_Timer() {
  Timer1.stop();
  // The copy takes the chart's own place on the screen: the frame metrics of
  // CaptureRectangle describe a caption and border that this desktop's window
  // frames need not have (no frame at all without a window manager).
  picture_ = CaptureScreen(ChartScreenRect(*chart_), chart_);
  const QImage fromClipboard = QGuiApplication::clipboard()->image();
  if (!fromClipboard.isNull()) picture_ = fromClipboard.convertToFormat(QImage::Format_RGB32);
  Picture1->setPixmap(QPixmap::fromImage(picture_));
  Picture1->adjustSize();
  Timer2.start();
}

void FrmScreenCapture::Timer2_Timer() {
  Timer2.stop();
  // Over the target: the capture window itself is not on the screen.
  const auto choice = AskSaveFile(target_, QStringLiteral("BMP FILES(*.BMP)|*.BMP|PNG picture (*.png)|*.png"));
  // Written under exactly the name given; the explicit format lets a name
  // without extension work. Cancel or a failed write: no file, no message.
  if (choice && !picture_.isNull())
    picture_.convertToFormat(QImage::Format_RGB888).save(choice->name, PictureFormat(*choice));
  close();
}

void RunGraphSave(QWidget* target, ChartComponent* chart, const QString& caption) {
  FrmScreenCapture capture(target, chart, caption);
  capture.exec();
  target->activateWindow();
}

}  // namespace qx770
