// The "?" button's launcher on a desktop: the compiled help through the
// desktop's opener, the same pages as HTML in the browser when nothing opens
// it, and our own help window when no browser does either. The opener is a
// stand-in xdg-open that exits as a stock desktop's does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QWidget>

#include "components/widgets/HelpBrowser.h"
#include "output/HelpLauncher.h"
#include "support/DesktopStandIns.h"
#include "support/OpenerStandIn.h"

using namespace qx770;

namespace {

const QString kBuiltHelp = QStringLiteral(QX770_BINARY_DIR);

QWidget* HelpWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "HelpWindow" && w->isVisible()) return w;
  return nullptr;
}

// The "?" click as the main window makes it.
void PressHelp(QWidget* owner) {
  RunApp("OPEN", HelpFilePath(kBuiltHelp), QString(), kBuiltHelp, 10, owner,
         [owner] { ShowHelpPages(owner, HelpPagesPath(kBuiltHelp)); });
}

}  // namespace

TEST(HelpFilePathTest, HelpFolderUnderTheExecutablesFolder) {
  EXPECT_EQ(HelpFilePath("/opt/QX770 GView"), "/opt/QX770 GView/Help/QX770_GView_ENG.chm");
  EXPECT_EQ(HelpPagesPath("/opt/QX770 GView"), "/opt/QX770 GView/Help/html/index.html");
}

TEST(HelpLauncherTest, EachStepOnlyWhenTheOneBeforeFails) {
  const struct {
    std::map<QString, int> exits;  // the stand-in opener's exit code per extension
    QStringList opened;            // what it was asked to open
    bool ownWindow;                // our help window appears
  } cases[] = {
      {{}, {HelpFilePath(kBuiltHelp)}, false},
      {{{"chm", 3}}, {HelpFilePath(kBuiltHelp), HelpPagesPath(kBuiltHelp)}, false},
      {{{"chm", 3}, {"html", 3}}, {HelpFilePath(kBuiltHelp), HelpPagesPath(kBuiltHelp)}, true},
      {{{"chm", 4}, {"html", 1}}, {HelpFilePath(kBuiltHelp), HelpPagesPath(kBuiltHelp)}, true},
  };
  for (const auto& c : cases) {
    desktop::FakeOpener opener(c.exits);
    QWidget owner;
    owner.show();
    PressHelp(&owner);
    ASSERT_TRUE(desktop::WaitFor([&] { return opener.Answered(c.opened.size()); }));
    EXPECT_EQ(opener.Opened(), c.opened);
    QWidget* window = HelpWindow();
    EXPECT_EQ(window != nullptr, c.ownWindow);
    if (window) {
      auto* view = window->findChild<QTextBrowser*>();
      EXPECT_EQ(view->source(), QUrl::fromLocalFile(HelpPagesPath(kBuiltHelp)));
      EXPECT_TRUE(view->toPlainText().contains("QX770")) << view->toPlainText().toStdString();
      window->close();
    }
  }
}

namespace {
// The colour of the first level-1 heading's text as the browser laid it out.
QColor HeadingColour(QTextBrowser* view) {
  for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
    if (b.blockFormat().headingLevel() == 1) return b.begin().fragment().charFormat().foreground().color();
  return QColor();
}
// Clicks the link whose text is text, as a user does.
bool ClickLink(QTextBrowser* view, const QString& text) {
  const QTextCursor found = view->document()->find(text);
  if (found.isNull()) return false;
  QTextCursor at(view->document());
  at.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(at).center());
  return true;
}
QPushButton* Button(QWidget* window, const QString& text) {
  for (QPushButton* b : window->findChildren<QPushButton*>())
    if (b->text().remove('&') == text) return b;
  return nullptr;
}
}  // namespace

// Our help window: the pages in their own style, a link followed, "Back" to
// the page before and "Contents" to the first page, by mouse clicks.
TEST(HelpWindowTest, PagesInTheirStyleWithBackAndContents) {
  QFile css(QStringLiteral(QX770_SOURCE_DIR "/docs/help/style.css"));
  ASSERT_TRUE(css.open(QIODevice::ReadOnly));
  const auto h1 =
      QRegularExpression(R"(h1\s*\{[^}]*color:\s*(#[0-9a-fA-F]{6}))").match(QString::fromUtf8(css.readAll()));
  ASSERT_TRUE(h1.hasMatch());
  QWidget owner;
  owner.show();
  const QString index = QFileInfo(HelpPagesPath(kBuiltHelp)).absoluteFilePath();  // with its drive on Windows
  ShowHelpWindow(&owner, index);
  QWidget* window = HelpWindow();
  ASSERT_NE(window, nullptr);
  auto* view = window->findChild<QTextBrowser*>();
  EXPECT_EQ(HeadingColour(view), QColor(h1.captured(1)));
  EXPECT_TRUE(view->toPlainText().contains("BMP or PNG picture"));
  QPushButton* back = Button(window, "Back");
  QPushButton* contents = Button(window, "Contents");
  ASSERT_TRUE(back && contents);
  EXPECT_FALSE(back->isEnabled());

  ASSERT_TRUE(ClickLink(view, "Settings files"));
  const QUrl settings = QUrl::fromLocalFile(QFileInfo(index).absolutePath() + "/settings.html");
  ASSERT_EQ(view->source(), settings);
  EXPECT_EQ(HeadingColour(view), QColor(h1.captured(1))) << "every page in the style";
  EXPECT_TRUE(view->toPlainText().contains("Tolerance.CFG"));
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(view->source(), QUrl::fromLocalFile(index));
  ASSERT_TRUE(ClickLink(view, "Settings files"));
  QTest::mouseClick(contents, Qt::LeftButton);
  EXPECT_EQ(view->source(), QUrl::fromLocalFile(index));
  window->close();
}

TEST(HelpFileTest, CompiledHelpListsItsPages) {
  const QString chm = QStringLiteral(QX770_BINARY_DIR "/Help/QX770_GView_ENG.chm");
  const QString chmls = QStandardPaths::findExecutable("chmls");
  if (chmls.isEmpty()) GTEST_SKIP() << "chmls is not installed";
  ASSERT_TRUE(QFileInfo(chm).isFile()) << chm.toStdString();
  QProcess list;
  list.start(chmls, {"-n", "-p", "list", chm});
  ASSERT_TRUE(list.waitForFinished(30000));
  const QString names = QString::fromUtf8(list.readAllStandardOutput());
  const QStringList pages =
      QDir(QStringLiteral(QX770_SOURCE_DIR "/docs/help")).entryList({"*.html"}, QDir::Files);
  ASSERT_FALSE(pages.isEmpty());
  for (const QString& page : pages) EXPECT_TRUE(names.contains("/" + page)) << page.toStdString();
  EXPECT_TRUE(names.contains("#SYSTEM")) << names.toStdString();
}

// Every page can be found: in the contents and linked from the start page;
// and every picture a page shows is packed into the compiled file (chmls
// lists it), so that the CHM viewer shows it as the HTML pages do.
TEST(HelpFileTest, EveryPageIsInTheContentsWithItsPictures) {
  const QString chmls = QStandardPaths::findExecutable("chmls");
  if (chmls.isEmpty()) GTEST_SKIP() << "chmls is not installed";
  const QDir help(QStringLiteral(QX770_SOURCE_DIR "/docs/help"));
  const auto read = [&help](const QString& name) {
    QFile file(help.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
  };
  QProcess list;
  list.start(chmls, {"-n", "-p", "list", QStringLiteral(QX770_BINARY_DIR "/Help/QX770_GView_ENG.chm")});
  ASSERT_TRUE(list.waitForFinished(30000));
  const QString packed = QString::fromUtf8(list.readAllStandardOutput());
  const QString contents = read("QX770_GView_ENG.hhc"), index = read("index.html");
  const QRegularExpression picture(QStringLiteral(R"re(<img src="([^"]+)")re"));
  for (const QString& page : help.entryList({"*.html"}, QDir::Files)) {
    SCOPED_TRACE(page.toStdString());
    EXPECT_TRUE(contents.contains(QStringLiteral("value=\"%1\"").arg(page)));
    if (page != "index.html") {
      EXPECT_TRUE(index.contains(QStringLiteral("href=\"%1\"").arg(page)));
    }
    for (auto it = picture.globalMatch(read(page)); it.hasNext();) {
      const QString src = it.next().captured(1);
      EXPECT_TRUE(help.exists(src)) << src.toStdString();
      EXPECT_TRUE(packed.contains("/" + src)) << src.toStdString();
    }
  }
}
