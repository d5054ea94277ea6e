#pragma once
// The graph window's status bar. Its message (showMessage) never loses the
// end of a saved file's path: it takes the width it needs, ahead of the
// standing text on the right (what the window follows), which gives way
// first. Only a bar too narrow for the whole message elides it, in the
// middle, with the whole text as its tool tip.
#include <QLabel>
#include <QStatusBar>

namespace qx770 {

// A one-line label that elides its text (mode) to its width instead of
// cutting it, and then carries the whole text as its tool tip.
class ElidingLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidingLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);
  // The text as painted now.
  QString ShownText() const;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  Qt::TextElideMode mode_;
};

class StatusNoteBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit StatusNoteBar(QWidget* parent = nullptr);
  // The standing text at the right end.
  QLabel* StandingLabel() const { return standing_; }
  // The message as painted now.
  QString ShownMessage() const { return note_->ShownText(); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Arrange();
  ElidingLabel* note_;
  ElidingLabel* standing_;
};

}  // namespace qx770
