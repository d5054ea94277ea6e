// The dialog layer: hooks answer instead of the dialogs, and the real
// dialogs show what the windows expect (answered by a timer here).
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "components/widgets/DialogFilter.h"
#include "components/widgets/Dialogs.h"

namespace {

// Runs `answer` on the first modal dialog that opens.
void AnswerNextDialog(std::function<void(QWidget*)> answer) {
  // Made on the heap because this function returns before the dialog opens. The call that opens
  // the dialog blocks in its own event loop, and the timer fires inside that loop, so a test arms
  // the answer first and opens the dialog after.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopped before the answer runs, since an answer that handles events could otherwise be
      // entered again by the next tick. The deletion is deferred because this code is still
      // running inside the timer's own signal.
      timer->stop();
      timer->deleteLater();
      answer(modal);
    }
  });
  timer->start(10);
}

class DialogsTest : public ::testing::Test {
 protected:
  // Hooks outlive the test that sets them, and some capture its local variables by reference.
  // Clearing them here, even after a failed assertion, keeps later tests from calling into dead
  // variables and lets them open the real dialogs.
  void TearDown() override {
    qx770::SetPickColorHook({});
    qx770::SetSaveFileNameHook({});
    qx770::SetSaveFileHook({});
    qx770::SetMessageHooks({});
  }
};

TEST_F(DialogsTest, HooksAnswerInsteadOfTheDialogs) {
  // -1 is none of the colours used here, so the check on it below shows that the hook ran and was
  // given the start colour.
  std::int32_t start = -1;
  qx770::SetPickColorHook([&](std::int32_t s) { start = s; return std::optional<std::int32_t>(0x00FF00); });
  EXPECT_EQ(qx770::PickColor(nullptr, 0x123456), 0x00FF00);
  EXPECT_EQ(start, 0x123456);
  // An empty optional stands for a cancelled dialog and comes back to the caller as nullopt.
  qx770::SetPickColorHook([](std::int32_t) { return std::optional<std::int32_t>(); });
  EXPECT_EQ(qx770::PickColor(nullptr, 0), std::nullopt);

  QString filter;
  // The hook is given the filter in its original bar-separated form, before any conversion to Qt's
  // syntax.
  qx770::SetSaveFileNameHook([&](const QString& f) { filter = f; return std::optional<QString>("/tmp/pic"); });
  EXPECT_EQ(qx770::AskSaveFileName(nullptr, "BMP FILES(*.BMP)|*.BMP"), QString("/tmp/pic"));
  EXPECT_EQ(filter, "BMP FILES(*.BMP)|*.BMP");

  QStringList shown;
  qx770::SetMessageHooks({[&](const QString& text, const QString& title) {
                            shown << title + ":" + text;
                            return text == "Quit?";
                          },
                          [&](const QString& text, const QString& title) { shown << title + ":" + text; },
                          {}});
  // ShowMessage takes no title of its own; the application's display name serves as one, so it has
  // to be set before the call.
  QApplication::setApplicationDisplayName("QX770_GView");
  EXPECT_TRUE(qx770::AskYesNo(nullptr, "Quit?", "Confirm"));
  EXPECT_FALSE(qx770::AskYesNo(nullptr, "Other?", "Confirm"));
  qx770::ShowMessage(nullptr, "Chaeck. (Start/End Date)");
  EXPECT_EQ(shown, (QStringList{"Confirm:Quit?", "Confirm:Other?", "QX770_GView:Chaeck. (Start/End Date)"}));
}

TEST_F(DialogsTest, FiltersBecomeQtNameFilters) {
  // Descriptions and patterns alternate between bars: each pair becomes "description (patterns)",
  // semicolons turn into spaces, and pairs are joined by ";;". A text without a bar passes through
  // unchanged.
  const struct { const char* in; const char* out; } cases[] = {
      {"BMP FILES(*.BMP)|*.BMP", "BMP FILES(*.BMP) (*.BMP)"},
      {"Pictures|*.bmp;*.png|All|*.*", "Pictures (*.bmp *.png);;All (*.*)"},
      {"*.BMP", "*.BMP"},
      {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(qx770::ToQtNameFilter(c.in), QString::fromLatin1(c.out)) << c.in;
}

TEST_F(DialogsTest, ColourDialogCancelGivesNothingAndOkTheColour) {
  AnswerNextDialog([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(qx770::PickColor(nullptr, 0x0000FF), std::nullopt);

  QColor startShown;
  // Accepting without a change sends the start colour through both conversions: 0x0000FF becomes
  // QColor(255, 0, 0) and then 0x0000FF again. The colour shown is checked too, because red and
  // blue swapped in both directions would cancel out in the result.
  AnswerNextDialog([&](QWidget* w) {
    auto* dialog = qobject_cast<QColorDialog*>(w);
    startShown = dialog->currentColor();
    dialog->accept();
  });
  EXPECT_EQ(qx770::PickColor(nullptr, 0x0000FF), 0x0000FF);  // red in the low byte
  EXPECT_EQ(startShown, QColor(255, 0, 0));
}

TEST_F(DialogsTest, SaveDialogShowsTheDescriptionAndReturnsTheNameAsChosen) {
  QTemporaryDir dir;
  QString filterShown;
  bool confirmsOverwrite = true;
  AnswerNextDialog([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    // Finds the combo box by the object name Qt gives it, which needs Qt's own widget dialog
    // rather than the platform's native one.
    filterShown = dialog->findChild<QComboBox*>("fileTypeCombo")->currentText();
    confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    dialog->setDirectory(dir.path());
    dialog->selectFile("graph");
    // QFileDialog::accept is protected, so it is invoked by name as a slot.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  // No ".BMP" is added to "graph", although that filter is selected.
  EXPECT_EQ(qx770::AskSaveFileName(nullptr, "BMP FILES(*.BMP)|*.BMP"), dir.filePath("graph"));
  EXPECT_EQ(filterShown, "BMP FILES(*.BMP)");
  EXPECT_TRUE(confirmsOverwrite) << "an existing file is replaced only when the user says so";

  AnswerNextDialog([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(qx770::AskSaveFileName(nullptr, "BMP FILES(*.BMP)|*.BMP"), std::nullopt);
}

TEST_F(DialogsTest, SaveDialogWithSeveralFiltersTellsWhichOneWasChosen) {
  QTemporaryDir dir;
  QStringList shown;
  AnswerNextDialog([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
    // Picks the second filter, index 1 counting from zero. The first would give 0, the same as no
    // choice at all.
    dialog->selectNameFilter(dialog->nameFilters().at(1));
    dialog->setDirectory(dir.path());
    dialog->selectFile("graph");
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const std::optional<qx770::SaveChoice> choice =
      qx770::AskSaveFile(nullptr, "BMP FILES(*.BMP)|*.BMP|PNG picture (*.png)|*.png");
  // Stops the test here on a cancelled result, since reading through an empty optional is
  // undefined.
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->name, dir.filePath("graph")) << "the name exactly as chosen";
  EXPECT_EQ(choice->filterIndex, 1);
  EXPECT_EQ(shown, (QStringList{"BMP FILES(*.BMP)", "PNG picture (*.png)"}));
}

TEST_F(DialogsTest, MessageBoxesHaveTheirButtonsAndTitles) {
  QApplication::setApplicationDisplayName("QX770_GView");
  QStringList buttons;
  QString defaultButton;
  AnswerNextDialog([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    // Button texts can carry an "&" that marks the shortcut letter; it is removed before
    // comparing.
    for (auto* b : box->buttons()) buttons << b->text().remove('&');
    defaultButton = box->defaultButton()->text().remove('&');
    box->button(QMessageBox::No)->click();
  });
  EXPECT_FALSE(qx770::AskYesNo(nullptr, "Quit?", "Confirm"));
  EXPECT_EQ(buttons.size(), 2);
  EXPECT_TRUE(buttons.contains("Yes") && buttons.contains("No"));
  EXPECT_EQ(defaultButton, "Yes");

  AnswerNextDialog([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click(); });
  EXPECT_TRUE(qx770::AskYesNo(nullptr, "Quit?", "Confirm"));

  QString title;
  int buttonCount = 0;
  // Starts as an icon the box should not have, so the NoIcon check passes only if the answer has
  // run.
  QMessageBox::Icon icon = QMessageBox::Warning;
  int width = 0;
  AnswerNextDialog([&](QWidget* w) {
    // Read while the box is still open. The text "OK" is too short to account for the width
    // expected below.
    width = w->width();
    qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
  });
  qx770::ShowMessage(nullptr, "OK");
  QFont bold = QApplication::font();
  bold.setBold(true);
  EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance("QX770_GView") + 100)
      << "a box of a short text leaves its title room in the window's title bar";
  AnswerNextDialog([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    title = box->windowTitle();
    buttonCount = int(box->buttons().size());
    icon = box->icon();
    box->button(QMessageBox::Ok)->click();
  });
  qx770::ShowMessage(nullptr, "Chaeck. (Start/End Date)");
  EXPECT_EQ(title, "QX770_GView");
  EXPECT_EQ(buttonCount, 1);
  EXPECT_EQ(icon, QMessageBox::NoIcon);
}

// The warning with an action answers to each button's Alt key, as other
// dialogs' buttons do; "Close" takes another letter when the action starts with C.
TEST_F(DialogsTest, ActionWarningButtonsAnswerToTheirAltKeys) {
  // `acts` is the result expected from AskAction: true when the key presses the action's button,
  // false when it presses "Close". "Copy" takes C, which leaves L for "Close".
  const struct {
    const char* action;
    Qt::Key key;
    bool acts;
  } cases[] = {{"Save As...", Qt::Key_S, true}, {"Save As...", Qt::Key_C, false}, {"Copy", Qt::Key_C, true},
               {"Copy", Qt::Key_L, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " Alt+" + char(c.key));
    // The key again every 200 ms until the box takes it: a box still being
    // shown (its buttons' letters are shortcuts of the active window only)
    // can drop the first; the box closes at the first it takes.
    AnswerNextDialog([&](QWidget* w) {
      QTest::keyClick(w, c.key, Qt::AltModifier);
      // The box owns the repeating timer, so the key presses end with the box.
      auto* again = new QTimer(w);
      QObject::connect(again, &QTimer::timeout, w, [w, key = c.key] { QTest::keyClick(w, key, Qt::AltModifier); });
      again->start(200);
    });
    EXPECT_EQ(qx770::AskAction(nullptr, "The workbook could not be opened.", c.action), c.acts);
  }
}

}  // namespace
