#pragma once
// ViewSettings: the settings both graph windows share, in memory once for
// the program's run: the tolerances (Tolerance.CFG), the test report's
// fields (ReportFields.CFG) and whether the charts show the tolerance band
// (ToleranceBand.CFG). Read from their files once, when made; every change
// goes through a setter, which checks the value by the setting's one rule,
// holds it, writes its file through SettingsFiles' writer and tells every
// window by the setting's signal. Nothing reads these files again while the
// program runs: a file another program changes meanwhile is not taken (the
// windows keep showing what the user set; the next change here writes over
// it, the next start reads it).
#include <QObject>
#include <QString>

#include "components/widgets/ReportFields.h"
#include "data/StepAnalysis.h"
#include "graph/Settings.h"

namespace qx770 {

// What a setter made of a value.
struct SettingChange {
  bool taken = false;  // false: the value breaks the setting's rule, nothing changed
  QString notSaved;    // taken but its file could not be written (SettingsNotSaved); held for this run
};

class ViewSettings : public QObject {
  Q_OBJECT
 public:
  // Reads the settings of files.
  explicit ViewSettings(SettingsFiles files, QObject* parent = nullptr);

  const SettingsFiles& Files() const { return files_; }
  const StepTolerances& Tolerances() const { return tolerances_; }
  const ReportFields& Fields() const { return fields_; }
  bool ToleranceBand() const { return band_; }

  // The one rule of each setting. Tolerances: the band's two and the rate's
  // are tolerances and each settling limit a settling time as ToleranceText
  // reads them. Report fields: what ReportFields.CFG keeps of them reads back
  // as they are (no "=" or line break in a name, no line break in a value,
  // no empty name).
  static bool Valid(const StepTolerances& tolerances);
  static bool Valid(const ReportFields& fields);

  // Each setter writes the file even when the value is the one held (the
  // user asked for it to be kept); the signal comes only when it changed.
  SettingChange SetTolerances(const StepTolerances& tolerances);
  SettingChange SetFields(const ReportFields& fields);
  SettingChange SetToleranceBand(bool on);

 signals:
  void TolerancesChanged(const StepTolerances& tolerances);
  void ReportFieldsChanged(const ReportFields& fields);
  void ToleranceBandChanged(bool on);

 private:
  SettingsFiles files_;
  StepTolerances tolerances_;
  ReportFields fields_;
  bool band_ = false;
};

}  // namespace qx770
