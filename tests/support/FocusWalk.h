#pragma once
// Walks a shown dialog's focus by real Tab (or Shift+Tab) presses, and what
// a keyboard user must be able to reach in it.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace qx770::test {

// A table's own parts (its headers, its corner button) are no stops.
inline bool InsideTable(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (qobject_cast<const QAbstractItemView*>(p)) return true;
  return false;
}

// The controls of dialog a user works with: buttons, tables, boxes.
inline QSet<QWidget*> KeyboardControls(QDialog& dialog) {
  QSet<QWidget*> controls;
  for (QWidget* w : dialog.findChildren<QWidget*>())
    if (w->isVisible() && w->isEnabled() && !qobject_cast<QHeaderView*>(w) && !InsideTable(w) &&
        (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w) ||
         qobject_cast<QAbstractSpinBox*>(w) || (qobject_cast<QLineEdit*>(w) && !w->parentWidget()->inherits("QAbstractSpinBox"))))
      controls << w;
  return controls;
}

// The focus after each of presses presses of Tab (Shift+Tab when back).
inline QList<QWidget*> TabWalk(QDialog& dialog, int presses, bool back) {
  QList<QWidget*> seen;
  for (int i = 0; i < presses; ++i) {
    QWidget* at = QApplication::focusWidget();
    if (!at) break;
    QTest::keyClick(at, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    seen << QApplication::focusWidget();
  }
  (void)dialog;
  return seen;
}

// Tab and Shift+Tab each reach every control of the shown dialog, tables
// take one stop each (the arrows move inside), and each button's text has a
// mnemonic of its own.
inline void ExpectEveryControlReachedByTab(QDialog& dialog) {
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  const QSet<QWidget*> controls = KeyboardControls(dialog);
  for (bool back : {false, true}) {
    const QList<QWidget*> seen = TabWalk(dialog, 2 * int(controls.size()), back);
    for (QWidget* control : controls)
      EXPECT_TRUE(seen.contains(control)) << (back ? "Shift+Tab" : "Tab") << " never reaches "
                                          << control->metaObject()->className() << " "
                                          << control->objectName().toStdString() << " "
                                          << (qobject_cast<QAbstractButton*>(control)
                                                  ? qobject_cast<QAbstractButton*>(control)->text().toStdString()
                                                  : std::string());
    for (int i = 1; i < seen.size(); ++i)
      if (qobject_cast<QAbstractItemView*>(seen[i])) EXPECT_NE(seen[i], seen[i - 1]) << "a table holds the Tab";
  }
  QSet<QChar> mnemonics;
  for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || InsideTable(button)) continue;
    const QString text = button->text();
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    ASSERT_TRUE(amp >= 0 && amp + 1 < text.size()) << text.toStdString() << " has no mnemonic";
    const QChar key = text[amp + 1].toLower();
    EXPECT_FALSE(mnemonics.contains(key)) << text.toStdString() << ": its mnemonic is taken";
    mnemonics << key;
  }
}

}  // namespace qx770::test
