#pragma once
// frmSelectRange: "Select Range", the list of every record of the loaded log,
// from which the start and the end of the range window's stretch are picked.
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace qx770 {
class GridComponent;
class frmQX770_GraphSub;

class frmSelectRange : public QDialog {
  Q_OBJECT
 public:
  explicit frmSelectRange(frmQX770_GraphSub* sub);

  QRadioButton* optSelect[2];  // 0 "Start", 1 "End"
  QLabel* lblIDX_S;
  QLabel* lblIDX_E;
  QLabel* lblDT_S;
  QLabel* lblDT_E;
  GridComponent* sprdList;
  QPushButton* btnOK;
  QPushButton* btnCancel;

  void Form_Load();
  void sprdList_CellClick(int col, int row);
  void btnOK_Click();
  void btnCancel_Click();

 private:
  void SizeListColumns();
  frmQX770_GraphSub* sub_;
};

// How the record list shows a value: up to 15 significant digits, "." point.
QString FormatListValue(double v);

}  // namespace qx770
