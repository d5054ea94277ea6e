/*
 * Keeps named report values in the order they were first set and converts them to and from
 * "NAME=VALUE" lines. Set is the way in for parsed lines too, so names are trimmed, standard names
 * get their fixed spelling and a repeated name replaces the earlier value.
 */
#include "components/widgets/ReportFields.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <iterator>

namespace qx770 {

void ReportFields::Set(const QString& name, const QString& value) {
  QString key = name.trimmed();
  // " operator " becomes "Operator". Other names keep their case, so "Batch" and "batch" are two
  // fields.
  for (const char* standard : kStandard)
    if (key.compare(QLatin1String(standard), Qt::CaseInsensitive) == 0) key = QLatin1String(standard);
  for (auto& [n, v] : values)
    if (n == key) {
      v = value;
      return;
    }
  values.emplace_back(key, value);
}

QString ReportFields::Value(const QString& name) const {
  for (const auto& [n, v] : values)
    if (n == name) return v;
  return QString();
}

std::vector<std::pair<QString, QString>> ReportFields::Printed() const {
  std::vector<std::pair<QString, QString>> printed;
  for (const char* standard : kStandard) printed.emplace_back(QLatin1String(standard), Value(QLatin1String(standard)));
  for (const auto& [n, v] : values)
    if (std::none_of(std::begin(kStandard), std::end(kStandard), [&n](const char* s) { return n == QLatin1String(s); }))
      printed.emplace_back(n, v);
  return printed;
}

QByteArray FieldsFileText(const ReportFields& fields) {
  QByteArray text;
  for (const auto& [name, value] : fields.values) {
    QString flat = value;
    // A line break inside a value would end its line in the file and lose the rest on reading, so
    // each CR or LF becomes a space.
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    text += (name + QLatin1Char('=') + flat).toUtf8() + "\r\n";
  }
  return text;
}

ReportFields FieldsFromFileText(const QByteArray& text) {
  ReportFields fields;
  for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Only the first "=" divides the line: "Test=a=b" gives the value "a=b". A position of -1
    // (none) or 0 (no name) is skipped.
    if (eq <= 0 || line.left(eq).trimmed().isEmpty()) continue;
    QString value = line.mid(eq + 1);
    if (value.endsWith(QLatin1Char('\r'))) value.chop(1);
    fields.Set(line.left(eq), value);
  }
  return fields;
}

}  // namespace qx770
