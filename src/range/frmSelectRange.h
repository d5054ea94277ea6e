#pragma once
// frmSelectRange: "Select Range", the list of every record of the loaded log,
// from which the start and the end of the range window's stretch are picked.
#include <QDialog>

#include "components/widgets/WindowParts.h"
#include "range/frmQX770_GraphSub.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace qx770 {
class GridComponent;

class frmSelectRange : public QDialog {
  Q_OBJECT
 public:
  // Opens on sub's range; "&OK" hands the chosen one back to sub.
  explicit frmSelectRange(frmQX770_GraphSub* sub);

  // The records picked so far as start and end.
  RecordRange Chosen() const { return chosen_; }

  QRadioButton* optSelect[2];  // 0 "Start", 1 "End"
  QLabel* lblDT_S;  // the chosen start's time stamp
  QLabel* lblDT_E;  // the chosen end's time stamp
  GridComponent* sprdList;  // every record of the log, one row each
  QPushButton* btnOK;  // "&OK"
  QPushButton* btnCancel;  // "&Cancel"

  void Form_Load();
  void sprdList_CellClick(int col, int row);
  void btnOK_Click();
  void btnCancel_Click();

 protected:
  void showEvent(QShowEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void SizeListColumns();
  bool shown_ = false;
  TabChain tabChain_;
  frmQX770_GraphSub* sub_;
  RecordRange chosen_;
};

}  // namespace qx770
