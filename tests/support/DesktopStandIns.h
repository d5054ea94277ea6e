#pragma once
// What a desktop gives the program, for tests: the next modal dialog answered
// through real key and mouse events. The stand-in for the desktop's opener is
// in OpenerStandIn.h.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace qx770::desktop {

// Runs answer on the first visible modal dialog that opens (polled every
// 10 ms), of the class named kind when one is given ("QFileDialog").
inline void AnswerNextDialog(std::function<void(QWidget*)> answer, const char* kind = nullptr) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, answer, kind] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || (kind && !modal->inherits(kind))) return;
    timer->stop();
    timer->deleteLater();
    answer(modal);
  });
  timer->start(10);
}

// Types name into a file dialog's name box and presses Enter, as a user does.
inline void TypeFileName(QWidget* dialog, const QString& name) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!edit) return;
  // Key presses go to the active window's focus widget, as on a desktop.
  dialog->activateWindow();
  QApplication::setActiveWindow(dialog);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, name);
  // The name box completes folder names in a popup that would take the Enter.
  if (QCompleter* completer = edit->completer(); completer && completer->popup()->isVisible())
    completer->popup()->hide();
  QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
}

// Clicks the dialog's button whose text is text.
inline bool ClickButton(QWidget* dialog, const QString& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text().remove(QLatin1Char('&')) == text) {
      QTest::mouseClick(b, Qt::LeftButton);
      return true;
    }
  return false;
}

// Waits (processing events) until done() holds or ms have passed.
inline bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QTest::qWait(20);
  return done();
}

}  // namespace qx770::desktop
