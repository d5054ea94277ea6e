// "Graph Save": the capture rectangle's arithmetic, and the capture window
// writing the chart's picture as a BMP under exactly the name given.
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
#include <QWidget>
#include <cmath>

#include "components/chart/ChartComponent.h"
#include "components/widgets/Dialogs.h"
#include "output/ScreenCapture.h"
#include "support/DesktopStandIns.h"

using namespace qx770;

TEST(CaptureRectangleTest, FrameMetricsGiveTheChartsScreenRectangle) {
  // Outer minus inner: 120 twips across, 420 down; chart 120, 2760, 15015 x 8175.
  CaptureInputs base;
  base.targetLeft = 1500;
  base.targetTop = 1500;
  base.clientWidth = 15360;
  base.outerWidth = 15480;
  base.clientHeight = 9000;
  base.outerHeight = 9420;
  base.chartLeft = 120;
  base.chartTop = 2760;
  base.chartWidth = 15015;
  base.chartHeight = 8175;
  base.twipsPerPixel = 15;
  const struct {
    int caption;
    double targetLeft;
    QRect expected;
  } cases[] = {
      {19, 1500, QRect(112, 308, 1001, 545)},    // the top inset adds 150 twips
      {26, 1500, QRect(112, 311, 1001, 545)},    // and 195 for any other caption
      {19, 1507.5, QRect(112, 308, 1001, 545)},  // 112.5 rounds to the even 112
      {19, 1522.5, QRect(114, 308, 1001, 545)},  // 113.5 rounds to the even 114
  };
  for (const auto& c : cases) {
    CaptureInputs in = base;
    in.captionHeight = c.caption;
    in.targetLeft = c.targetLeft;
    EXPECT_EQ(CaptureRectangle(in), c.expected) << c.caption << " " << c.targetLeft;
  }
}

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
  }
  void TearDown() override {
    SetSaveFileNameHook({});
    SetSaveFileHook({});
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
    RunGraphSave(&window, chart, QStringLiteral("Screen Capture"));
  }

  QTemporaryDir dir;
  QWidget window;
  ChartComponent* chart = nullptr;
  QStringList filters;
};

}  // namespace

TEST_F(GraphSaveTest, WritesTheChartAsBmpUnderTheNameExactlyAsTyped) {
  const QString name = dir.filePath("graph");  // no extension
  SaveAs(name);
  EXPECT_EQ(filters, QStringList{"BMP FILES(*.BMP)|*.BMP|PNG picture (*.png)|*.png"});
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"graph"});
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.read(2), "BM");
  const QImage saved(name, "BMP");
  ASSERT_EQ(saved.size(), chart->size());
  const QImage pasted = QGuiApplication::clipboard()->image();
  EXPECT_EQ(pasted.convertToFormat(QImage::Format_RGB32), saved.convertToFormat(QImage::Format_RGB32))
      << "pasting gives the picture that was written";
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
  QObject::connect(&button, &QPushButton::clicked, [this] { RunGraphSave(&window, chart, "Screen Capture"); });
  Pump(500);

  const QRect onScreen = ChartScreenRect(*chart);
  const QString before = dir.filePath("before.png");
  RunTool("import", {"-window", "root", "-crop",
                     QString("%1x%2+%3+%4").arg(onScreen.width()).arg(onScreen.height()).arg(onScreen.x()).arg(onScreen.y()),
                     "+repage", before});
  const QImage reference = QImage(before).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(reference.size(), chart->size());

  QString windowsDuringSave;
  const QString name = dir.filePath("graph.bmp");
  desktop::AnswerNextDialog([&](QWidget* dialog) {
    windowsDuringSave = RunTool("wmctrl", {"-l"});
    desktop::TypeFileName(dialog, name);
  }, "QFileDialog");
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_FALSE(windowsDuringSave.contains("Screen Capture")) << windowsDuringSave.toStdString();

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
// ImageMagick, both hold the picture the clipboard holds.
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
  for (const auto& c : cases) {
    const QString name = dir.filePath(QString::fromLatin1(c.name));
    SetSaveFileHook([&](const QString&) { return std::optional<SaveChoice>(SaveChoice{name, c.filter}); });
    RunGraphSave(&window, chart, QStringLiteral("Screen Capture"));
    const Decoded decoded = DecodeWithImageMagick(name);
    EXPECT_EQ(decoded.format.left(3), QString::fromLatin1(c.format)) << c.name;  // "BMP3": a BMP, version 3
    EXPECT_EQ(decoded.pixels.size(), chart->size()) << c.name;
    EXPECT_TRUE(SamePixels(decoded.pixels, QGuiApplication::clipboard()->image())) << c.name;
  }
  QStringList expected;
  for (const auto& c : cases) expected << QString::fromLatin1(c.name);
  expected.sort();
  QStringList written = QDir(dir.path()).entryList(QDir::Files);
  written.sort();
  EXPECT_EQ(written, expected) << "nothing added to any name";
}
