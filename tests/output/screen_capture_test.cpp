// "Graph Save": the capture window writing the chart's picture under exactly
// the name given, checked against a grab of the screen taken before the
// click; the questions a name raises, and a save that fails.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "components/chart/ChartComponent.h"
#include "components/widgets/Dialogs.h"
#include "output/ScreenCapture.h"
#include "support/DesktopStandIns.h"

using namespace qx770;

namespace {

// A graph window: a chart with a few curves inside a top-level window.
class GraphSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(30, 40, 30, 30);
    chart = new ChartComponent(&window);
    layout->addWidget(chart);
    chart->OpenData(1, 6, 60);
    for (int s = 0; s < 6; ++s)
      for (int p = 0; p < 60; ++p) chart->SetValue(s, p, 20 + 10 * s + 8 * std::sin(p / (3.0 + s)));
    chart->CloseData(1);
    window.setGeometry(60, 60, 700, 450);
    window.show();
    window.raise();
    ASSERT_TRUE(QTest_WaitExposed());
    QGuiApplication::clipboard()->clear();
    SetMessageHooks({[this](const QString& text, const QString&) {
                       questions << text;
                       return answer;
                     },
                     [this](const QString& text, const QString&) { messages << text; },
                     {}});
  }
  void TearDown() override {
    SetSaveFileNameHook({});
    SetSaveFileHook({});
    SetMessageHooks({});
  }
  // The chart as the screen shows it now, cut from a grab of the whole screen.
  QImage ScreenBefore() const {
    const QRect r = ChartScreenRect(*chart);
    QScreen* screen = window.screen();
    const QPoint origin = screen->geometry().topLeft();
    return screen->grabWindow(0).toImage().copy(r.translated(-origin)).convertToFormat(QImage::Format_RGB32);
  }
  GraphSaveJob Job() {
    return {dir.path(), shownLog, [this](const QString& text) { reports << text; }};
  }

  bool QTest_WaitExposed() {
    for (int i = 0; i < 100 && !window.windowHandle()->isExposed(); ++i) Pump(20);
    Pump(200);
    return window.windowHandle()->isExposed();
  }
  static void Pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  void SaveAs(std::optional<QString> name) {
    SetSaveFileNameHook([this, name](const QString& filter) {
      filters << filter;
      return name;
    });
    RunGraphSave(&window, chart, Job());
  }

  QTemporaryDir dir;
  QString shownLog;
  bool answer = false;  // to every Yes/No question
  QStringList questions, messages, reports;
  QWidget window;
  ChartComponent* chart = nullptr;
  QStringList filters;
};

}  // namespace

TEST_F(GraphSaveTest, WritesTheChartAsBmpUnderTheNameExactlyAsTypedAndSaysWhere) {
  const QImage before = ScreenBefore();
  const QString name = dir.filePath("graph");  // no extension
  SaveAs(name);
  EXPECT_EQ(filters, QStringList{"BMP FILES(*.BMP)|*.BMP|PNG picture (*.png)|*.png"});
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"graph"});
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.read(2), "BM");
  const QImage saved(name, "BMP");
  ASSERT_EQ(saved.size(), chart->size());
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), before);
  EXPECT_EQ(reports, QStringList{"The chart was saved as " + QDir::toNativeSeparators(name)});
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The new picture replaces the old file by a rename: a reader that had the
// old file open still reads all of it, and the name then holds the new one.
TEST_F(GraphSaveTest, ReplacesAnOldPictureInOneStep) {
  const QString name = dir.filePath("graph.bmp");
  QImage old(40, 30, QImage::Format_RGB32);
  old.fill(Qt::green);
  ASSERT_TRUE(old.save(name, "BMP"));
  QFile whole(name);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray oldBytes = whole.readAll();
  QFile reader(name);  // open across the save, nothing read yet
  ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
  answer = true;  // "... already exists. Do you want to replace it?"
  SaveAs(name);
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].contains("already exists")) << questions[0].toStdString();
  EXPECT_EQ(reader.readAll(), oldBytes) << "the old file was written over in place";
  EXPECT_EQ(QImage(name, "BMP").size(), chart->size());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"graph.bmp"});
}

TEST_F(GraphSaveTest, FailedSaveNamesTheFileAndTheReason) {
  // A plain file where the folder should be: refused even to root.
  QFile plain(dir.filePath("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const QString name = dir.filePath("plain/graph.bmp");
  SaveAs(name);
  ASSERT_EQ(messages.size(), 1);
  const QString prefix = "The picture could not be saved as " + QDir::toNativeSeparators(name) + ":\n";
  EXPECT_TRUE(messages[0].startsWith(prefix)) << messages[0].toStdString();
  EXPECT_GT(messages[0].size(), prefix.size() + 3) << "the reason is given";
  EXPECT_TRUE(reports.isEmpty());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"plain"});
}

// A name of a .DAT file is asked about as a log, No by default; the log the
// window shows is refused outright. Nothing is written unless Yes.
TEST_F(GraphSaveTest, LogFileNamesAreAskedAboutAndTheShownLogIsNeverReplaced) {
  const QByteArray log = "1\t2006-09-04\t10:00:00\t25.0\t25.1\t0\t60\t60\t0\r\n";
  const auto writeLog = [&](const QString& n) {
    QFile f(dir.filePath(n));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(log);
    return f.fileName();
  };
  shownLog = writeLog("SHOWN.DAT");
  const struct {
    const char* name;
    bool answer;
    const char* question;  // "": none asked
    const char* message;   // "": none shown
    bool written;
  } cases[] = {
      {"OTHER.DAT", false, "%1 is a log file. Replace it with a picture?", "", false},
      {"other2.dat", true, "%1 is a log file. Replace it with a picture?", "", true},
      {"SHOWN.DAT", true, "", "%1 is the log shown in the chart; it is not replaced by a picture.", false},
      {"NEW.DAT", false, "", "", true},  // no log of that name: written as asked
  };
  for (const auto& c : cases) {
    const QString path = dir.filePath(c.name);
    if (QString(c.name) != "SHOWN.DAT" && QString(c.name) != "NEW.DAT") writeLog(c.name);
    questions.clear();
    messages.clear();
    answer = c.answer;
    SaveAs(path);
    const QString shown = QDir::toNativeSeparators(path);
    EXPECT_EQ(questions, *c.question ? QStringList{QString(c.question).arg(shown)} : QStringList()) << c.name;
    EXPECT_EQ(messages, *c.message ? QStringList{QString(c.message).arg(shown)} : QStringList()) << c.name;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
    EXPECT_EQ(f.read(2) == "BM", c.written) << c.name;
  }
  QFile shown(shownLog);
  ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
  EXPECT_EQ(shown.readAll(), log);
}

// The real Save dialog, answered by keys: it opens in the data folder; a log
// name brings the question, whose default (Enter) is No, and the dialog again.
TEST_F(GraphSaveTest, SaveDialogOpensInTheDataFolderAndEnterOnTheLogQuestionIsNo) {
  SetMessageHooks({});
  QFile log(dir.filePath("OTHER.DAT"));
  ASSERT_TRUE(log.open(QIODevice::WriteOnly));
  log.write("1\r\n");
  log.close();
  QString firstFolder, question, secondName;
  bool done = false;
  desktop::AnswerNextDialog(
      [&](QWidget* first) {
        firstFolder = qobject_cast<QFileDialog*>(first)->directory().absolutePath();
        desktop::AnswerNextDialog(
            [&](QWidget* box) {
              question = box->findChild<QLabel*>("qt_msgbox_label")->text();
              desktop::AnswerNextDialog(
                  [&](QWidget* again) {
                    secondName = qobject_cast<QFileDialog*>(again)->selectedFiles().value(0);
                    QTest::keyClick(again, Qt::Key_Escape);
                    done = true;
                  },
                  "QFileDialog");
              QTest::keyClick(box, Qt::Key_Return);
            },
            "QMessageBox");
        desktop::TypeFileName(first, "OTHER.DAT");
      },
      "QFileDialog");
  RunGraphSave(&window, chart, Job());
  ASSERT_TRUE(done);
  EXPECT_EQ(firstFolder, QDir(dir.path()).absolutePath());
  EXPECT_EQ(question,
            QDir::toNativeSeparators(dir.filePath("OTHER.DAT")) + " is a log file. Replace it with a picture?");
  EXPECT_EQ(secondName, dir.filePath("OTHER.DAT"));
  QFile after(dir.filePath("OTHER.DAT"));
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), "1\r\n");
}

TEST_F(GraphSaveTest, CancelWritesNothingAndKeepsThePictureOnTheClipboard) {
  SaveAs(std::nullopt);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), chart->size());
  SaveAs(dir.filePath("no/such/folder/graph.bmp"));
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(GraphSaveTest, RealDisplayPictureHoldsTheChartsScreenPixelsEvenWhenCovered) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a real X display";
  // Another window lies over the chart; the target is lifted for the copy.
  QWidget cover;
  cover.setStyleSheet("background: red");
  cover.setGeometry(window.geometry().adjusted(100, 100, -100, -100));
  cover.show();
  cover.raise();
  Pump(300);
  const QString name = dir.filePath("covered.BMP");
  SaveAs(name);
  const QImage saved(name, "BMP");
  const QImage drawn = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(saved.size(), drawn.size());
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), drawn);
  // The picture came from the screen itself, not from the chart's own drawing.
  EXPECT_EQ(CaptureScreen(ChartScreenRect(*chart)).convertToFormat(QImage::Format_RGB32), drawn);
}

namespace {
// Pixel for pixel, whatever colour-space tags the decoders attached.
bool SamePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) return false;
  return true;
}

QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}
}  // namespace

// As on a desktop: a window manager frames and places the windows, the user
// clicks "Graph Save" and types a name. The reference is the screen as an
// outside tool (ImageMagick's import) grabbed it before the click.
TEST_F(GraphSaveTest, RealDisplaySavesWhatTheScreenShowedAtTheClickUnderAWindowManager) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a real X display";
  if (QProcess::execute("wmctrl", {"-m"}) != 0) GTEST_SKIP() << "no window manager is running";
  QPushButton button("Graph Save", &window);
  button.move(2, 2);
  button.show();
  QObject::connect(&button, &QPushButton::clicked, [this] { RunGraphSave(&window, chart, Job()); });
  // The press takes the focus to the button, so the chart shows no focus
  // frame at the click: the screen is grabbed in that state.
  button.setFocus();
  Pump(500);

  const QRect onScreen = ChartScreenRect(*chart);
  const QString before = dir.filePath("before.png");
  RunTool("import", {"-window", "root", "-crop",
                     QString("%1x%2+%3+%4").arg(onScreen.width()).arg(onScreen.height()).arg(onScreen.x()).arg(onScreen.y()),
                     "+repage", before});
  const QImage reference = QImage(before).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(reference.size(), chart->size());

  // Besides ours, only the Save dialog comes up: no capture window.
  const QString windowsBefore = RunTool("wmctrl", {"-l"});
  QString windowsDuringSave;
  const QString name = dir.filePath("graph.bmp");
  desktop::AnswerNextDialog([&](QWidget* dialog) {
    windowsDuringSave = RunTool("wmctrl", {"-l"});
    desktop::TypeFileName(dialog, name);
  }, "QFileDialog");
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(windowsDuringSave.count('\n'), windowsBefore.count('\n') + 1) << windowsDuringSave.toStdString();
  EXPECT_TRUE(windowsDuringSave.contains("Save As")) << windowsDuringSave.toStdString();

  // The file, decoded by ImageMagick, and the clipboard hold the screen's pixels.
  const QString decoded = dir.filePath("decoded.png");
  RunTool("convert", {name, decoded});
  EXPECT_TRUE(SamePixels(QImage(decoded), reference));
  EXPECT_TRUE(SamePixels(QGuiApplication::clipboard()->image(), reference));
}

namespace {
// ImageMagick's reading of a picture file: its format and pixels, decoded by
// ImageMagick and handed over as a binary PPM that is parsed here.
struct Decoded {
  QString format;
  QImage pixels;
};
Decoded DecodeWithImageMagick(const QString& path) {
  Decoded out;
  out.format = RunTool("identify", {"-format", "%m", path});
  QProcess convert;
  convert.start("convert", {path, "ppm:-"});
  convert.waitForFinished(30000);
  const QByteArray ppm = convert.readAllStandardOutput();
  // "P6", width, height, 255, separated by blanks; one blank, then RGB bytes.
  QList<QByteArray> header;
  qsizetype at = 0;
  while (header.size() < 4) {
    while (at < ppm.size() && QChar::isSpace(uchar(ppm[at]))) ++at;
    qsizetype stop = at;
    while (stop < ppm.size() && !QChar::isSpace(uchar(ppm[stop]))) ++stop;
    if (stop == at) return out;
    header << ppm.mid(at, stop - at);
    at = stop;
  }
  ++at;
  if (header.size() < 4 || header[0] != "P6" || header[3] != "255") return out;
  const int w = header[1].toInt(), h = header[2].toInt();
  if (ppm.size() - at < qsizetype(w) * h * 3) return out;
  out.pixels = QImage(w, h, QImage::Format_RGB32);
  const auto* rgb = reinterpret_cast<const uchar*>(ppm.constData() + at);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, rgb += 3) out.pixels.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
  return out;
}
}  // namespace

// The Save dialog's PNG choice, or a name ending in ".png", writes PNG; every
// other name stays BMP; the name is used exactly as given. Read back by
// ImageMagick, both hold what the screen showed before the click.
TEST_F(GraphSaveTest, PngWhenChosenOrNamedSoBmpOtherwiseAsImageMagickReadsThem) {
  if (QStandardPaths::findExecutable("identify").isEmpty() || QStandardPaths::findExecutable("convert").isEmpty())
    GTEST_SKIP() << "ImageMagick is not installed";
  const struct {
    const char* name;
    int filter;  // 0 "BMP FILES(*.BMP)", 1 "PNG picture (*.png)"
    const char* format;
  } cases[] = {
      {"graph", 0, "BMP"},         {"graph.BMP", 0, "BMP"},    {"graph.png.old", 0, "BMP"},
      {"graph.png", 0, "PNG"},     {"GRAPH2.PNG", 0, "PNG"},   {"chosen", 1, "PNG"},
      {"chosen.png", 1, "PNG"},
  };
  const QImage before = ScreenBefore();
  for (const auto& c : cases) {
    const QString name = dir.filePath(QString::fromLatin1(c.name));
    SetSaveFileHook([&](const QString&) { return std::optional<SaveChoice>(SaveChoice{name, c.filter}); });
    RunGraphSave(&window, chart, Job());
    const Decoded decoded = DecodeWithImageMagick(name);
    EXPECT_EQ(decoded.format.left(3), QString::fromLatin1(c.format)) << c.name;  // "BMP3": a BMP, version 3
    EXPECT_EQ(decoded.pixels.size(), chart->size()) << c.name;
    EXPECT_TRUE(SamePixels(decoded.pixels, before)) << c.name;
  }
  QStringList expected;
  for (const auto& c : cases) expected << QString::fromLatin1(c.name);
  expected.sort();
  QStringList written = QDir(dir.path()).entryList(QDir::Files);
  written.sort();
  EXPECT_EQ(written, expected) << "nothing added to any name";
}
