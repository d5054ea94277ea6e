#pragma once
// Save-dialog filters are written as "DESC|PATTERN" pairs joined by "|"
// ("BMP FILES(*.BMP)|*.BMP"); Qt wants "DESC (PATTERN)" entries joined by
// ";;". The dialog hides the pattern part again, so the description shows as
// written.
#include <QString>

namespace qx770 {
QString ToQtNameFilter(const QString& filter);
}  // namespace qx770
