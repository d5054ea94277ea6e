#pragma once
// Choosing in a popup menu from a test as a user does: the next menu that
// opens is read (its entries, enabled or not), and the entry named is chosen
// with the keyboard, or the menu closed with Esc when it has no such entry.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QtTest/QTest>
#include <map>
#include <vector>

namespace qx770::test {

struct MenuSeen {
  bool shown = false;
  bool chosen = false;  // the entry asked for was there, enabled, and chosen
  std::map<QString, bool> entries;  // by their texts without the mnemonics' "&"
  std::vector<QString> texts;  // as the menu has them, "&" and all
};

// Watches for the next popup menu; the watch ends once a menu was seen. When
// none opens, the caller deletes the timer returned.
inline QTimer* ChooseInNextMenu(const QString& text, MenuSeen* seen) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, text, seen] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    timer->stop();
    timer->deleteLater();
    seen->shown = true;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) {
        seen->entries[QString(a->text()).remove(QLatin1Char('&'))] = a->isEnabled();
        seen->texts.push_back(a->text());
      }
    for (QAction* a : menu->actions())
      if (QString(a->text()).remove(QLatin1Char('&')) == text && a->isEnabled()) {
        seen->chosen = true;
        menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
        return;
      }
    QTest::keyClick(menu, Qt::Key_Escape);
  });
  timer->start(10);
  return timer;
}

}  // namespace qx770::test
