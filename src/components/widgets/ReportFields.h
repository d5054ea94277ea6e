#pragma once
// The fields a lab fills in on a test report (the test, the chamber, the
// specimen, the operator, and any others given), entered beside the
// tolerances and kept with them (ReportFields.CFG), or given on the command
// line as --field NAME=VALUE.
#include <QString>
#include <utility>
#include <vector>

namespace qx770 {

// In the order printed: the four
// every report shows (blank ones left to fill by hand), then any others
// given on the command line (--field NAME=VALUE).
struct ReportFields {
  static constexpr const char* kStandard[] = {"Test", "Chamber", "Specimen", "Operator"};
  std::vector<std::pair<QString, QString>> values;  // name, value; a name once
  // Sets name's value (a standard name whatever its case).
  void Set(const QString& name, const QString& value);
  QString Value(const QString& name) const;
  // Every standard field, then the others, with their values.
  std::vector<std::pair<QString, QString>> Printed() const;
  bool operator==(const ReportFields&) const = default;
};

// The fields as their settings file holds them: one "NAME=VALUE" line
// each, UTF-8; and back (a line without "=" or with an empty name is none).
QByteArray FieldsFileText(const ReportFields& fields);
ReportFields FieldsFromFileText(const QByteArray& text);

}  // namespace qx770
