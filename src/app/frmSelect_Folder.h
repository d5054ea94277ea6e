#pragma once
// frmSelect_Folder: "Select Folder", where the data folder is chosen. It opens
// at the executable's folder every time; "&OK" writes Folder.CFG, puts the
// folder into the main window's label and starts its deferred list refresh.
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QString>
#include <vector>

#include "components/DesktopPlatform.h"

class QLabel;
class QPushButton;

namespace qx770 {
class DirListComponent;
class frmQX770_GraphView;

// text broken into lines wherever a line is full (not only at separators),
// for a box of the given size; when it needs more lines than the box holds,
// its middle is left out ("...") so that its start and end still show.
QString WrapAnywhere(const QString& text, const QFontMetrics& metrics, QSize box);

class frmSelect_Folder : public QDialog {
  Q_OBJECT
 public:
  frmSelect_Folder(frmQX770_GraphView* main, QString exeDir);

  QComboBox* Drive1;  // the drives (volumes)
  DirListComponent* Dir1;  // the folders of the chosen drive
  QLabel* Label1;  // "Selected Folder"
  QLabel* lblFolder;  // the full path of the folder Dir1 has open
  QPushButton* btnOK;  // "&OK"
  QPushButton* btnCancel;  // "&Cancel"

  void Form_Load();
  void Drive1_Change(int index);
  void Dir1_Change(const QString& path);
  void Dir1_OpenFailed(const QString& folder, const QString& reason);
  void btnOK_Click();
  void btnCancel_Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowSelectedFolder(const QString& folder);
  int DriveIndexOf(const QString& folder) const;
  frmQX770_GraphView* main_;
  QString exeDir_;
  std::vector<DriveEntry> drives_;
  int driveIndex_ = -1;
  QString selected_;  // the folder that "&OK" takes: the full path of the folder Dir1 has open
};

}  // namespace qx770
