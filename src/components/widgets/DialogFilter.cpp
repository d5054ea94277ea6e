/*
 * Splits the filter at each "|", takes the parts two by two and turns ";" between patterns into
 * the space that Qt expects.
 */
#include "components/widgets/DialogFilter.h"

#include <QStringList>

namespace qx770 {

QString ToQtNameFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    entries << parts[i] + QStringLiteral(" (") + patterns.trimmed() + QLatin1Char(')');
  }
  // A last part without a pattern stays as it is: "A|*.a|B" gives "A (*.a);;B".
  if (parts.size() % 2 == 1 && !parts.back().isEmpty()) entries << parts.back();
  return entries.join(QStringLiteral(";;"));
}

}  // namespace qx770
