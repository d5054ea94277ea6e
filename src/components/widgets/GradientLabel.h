#pragma once
// GradientLabel: the wait banner laid over the chart while a long job runs.
// A horizontal gradient from light yellow (left) to magenta (right), a bold
// blue caption in the middle and, while a job reports it, a thin progress bar
// along the bottom edge.
#include <QString>
#include <QWidget>

namespace qx770 {

class GradientLabel : public QWidget {
  Q_OBJECT
 public:
  explicit GradientLabel(QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }
  // 0..100 shows the bar; a negative value hides it.
  void SetProgress(int percent);
  int Progress() const { return progress_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  int progress_ = -1;
};

}  // namespace qx770
