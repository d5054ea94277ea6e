#include "output/ScreenCapture.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "components/AtomicFile.h"
#include "components/chart/ChartComponent.h"

namespace qx770 {

namespace {
const QString kPictureFilter = QStringLiteral("BMP FILES(*.BMP)|*.BMP|PNG picture (*.png)|*.png");

// PNG when its filter (the second) was chosen or the name ends in ".png";
// BMP for everything else, whatever the name.
const char* PictureFormat(const SaveChoice& choice) {
  const bool png = choice.filterIndex == 1 || choice.name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
  return png ? "PNG" : "BMP";
}

// The questions a chosen name raises before anything is written.
NameVerdict JudgePictureName(QWidget* parent, const SaveChoice& choice, const GraphSaveJob& job) {
  const QFileInfo info(choice.name);
  const QString shown = QDir::toNativeSeparators(choice.name);
  if (SameFile(choice.name, job.shownLog)) {
    ShowMessage(parent,
                QStringLiteral("%1 is the log shown in the chart; it is not replaced by a picture.").arg(shown));
    return NameVerdict::AskAgain;
  }
  if (!info.exists()) return NameVerdict::Take;
  if (info.isFile() && info.suffix().compare(QStringLiteral("DAT"), Qt::CaseInsensitive) == 0)
    return AskYesNo(parent, QStringLiteral("%1 is a log file. Replace it with a picture?").arg(shown), QString(), true)
               ? NameVerdict::Take
               : NameVerdict::AskAgain;
  return AskReplace(parent, choice.name, QString()) ? NameVerdict::Take : NameVerdict::AskAgain;
}
}  // namespace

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

std::optional<SaveChoice> AskPictureFile(QWidget* parent, const GraphSaveJob& job) {
  return AskSaveFile(parent, {kPictureFilter, job.folder},
                     [parent, &job](const SaveChoice& choice) { return JudgePictureName(parent, choice, job); });
}

bool WritePicture(const QImage& picture, const SaveChoice& choice, QString* error) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.convertToFormat(QImage::Format_RGB888).save(&buffer, PictureFormat(choice))) {
    if (error) *error = QStringLiteral("the picture could not be encoded");
    return false;
  }
  return AtomicWriteFile(choice.name, bytes, error);
}

FrmScreenCapture::FrmScreenCapture(QWidget* target, ChartComponent* chart, GraphSaveJob job)
    : QDialog(nullptr), target_(target), chart_(chart), job_(std::move(job)) {
  // No parent: a window that belongs to the target could be stacked with
  // it. Modal over the whole program instead.
  setWindowModality(Qt::ApplicationModal);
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
  // The copy takes the chart's own place on the screen, whatever caption and
  // border this desktop's window frames have. The file is written from this
  // copy; the clipboard only receives it.
  picture_ = CaptureScreen(ChartScreenRect(*chart_), chart_);
  Timer2.start();
}

void FrmScreenCapture::Timer2_Timer() {
  Timer2.stop();
  // Over the target: the capture window itself is not on the screen.
  const std::optional<SaveChoice> choice = picture_.isNull() ? std::nullopt : AskPictureFile(target_, job_);
  close();
  if (!choice) return;
  const QString shown = QDir::toNativeSeparators(choice->name);
  QString error;
  if (!WritePicture(picture_, *choice, &error))
    ShowMessage(target_, QStringLiteral("The picture could not be saved as %1:\n%2.").arg(shown, error));
  else if (job_.report)
    job_.report(QStringLiteral("The chart was saved as %1").arg(shown));
}

void RunGraphSave(QWidget* target, ChartComponent* chart, const GraphSaveJob& job) {
  FrmScreenCapture capture(target, chart, job);
  capture.exec();
  target->activateWindow();
}

}  // namespace qx770
