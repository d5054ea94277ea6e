#pragma once
// How a log field becomes a workbook cell: what a spreadsheet makes of the
// same text typed into a cell. A plain number becomes a number, yyyy-mm-dd a
// date and hh:mm:ss a time (both as the spreadsheet's serial day numbers);
// anything else stays text.
#include <string_view>

namespace qx770 {

// Optional blanks, optional sign, digits with at most one ".", optional
// exponent (E, optional sign, digits), optional blanks; nothing else.
bool ReadPlainNumber(std::string_view field, double& value);
// yyyy-mm-dd, a real calendar day from 1900-01-01 to 9999-12-31; value is the
// spreadsheet's day number (1900 date system).
bool ReadIsoDate(std::string_view field, double& day);
// hh:mm:ss from 00:00:00 to 23:59:59; value is the fraction of a day.
bool ReadClockTime(std::string_view field, double& fraction);

}  // namespace qx770
