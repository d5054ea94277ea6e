#pragma once
// Small chamber programs as log text, for the test report's tests: figures
// on them are worked out by hand in the tests.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/LogNumbers.h"

namespace qx770::test {

struct ChamberRecord {
  double tempSv, tempPv, humiSv, humiPv;
};

// One record a minute from 2026-03-02 08:00:00 (for days, if need be), values with one decimal,
// MVs 40.0 (temperature) and 30.0 (humidity).
inline std::string ChamberLogText(const std::vector<ChamberRecord>& records) {
  std::string text;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ChamberRecord& r = records[i];
    // Past midnight the date goes on: a long program runs for days.
    const std::size_t minutes = 8 * 60 + i;
    const std::chrono::year_month_day day{std::chrono::sys_days{std::chrono::year{2026} / 3 / 2} +
                                          std::chrono::days{minutes / 1440}};
    char line[160];
    std::snprintf(line, sizeof line, "%zu\t%04d-%02u-%02u\t%02zu:%02zu:00\t%s\t%s\t40.0\t%s\t%s\t30.0\r\n", i + 1,
                  int(day.year()), unsigned(day.month()), unsigned(day.day()), minutes % 1440 / 60, minutes % 60,
                  Fixed(r.tempSv, 1).c_str(), Fixed(r.tempPv, 1).c_str(), Fixed(r.humiSv, 1).c_str(),
                  Fixed(r.humiPv, 1).c_str());
    text += line;
  }
  return text;
}

// 61 records. Temperature SV 25.0 over records 0..10, up 2.0 a record to
// 85.0 at record 40, 85.0 over records 40..60: a soak, a ramp of 2.0 °C a
// minute, a soak. PV = SV, except 82.0 over records 41..60 when lastSoakOff
// (3 °C below). Humidity SV = PV = 50.0 throughout: one soak.
inline std::vector<ChamberRecord> SoakRampSoak(bool lastSoakOff) {
  std::vector<ChamberRecord> records;
  for (int i = 0; i <= 60; ++i) {
    const double sv = i <= 10 ? 25.0 : i <= 40 ? 25.0 + 2.0 * (i - 10) : 85.0;
    records.push_back({sv, lastSoakOff && i > 40 ? 82.0 : sv, 50.0, 50.0});
  }
  return records;
}

// cycles x (soak 20.0, ramp up to 30.0, soak 30.0, ramp down to 20.0), ten
// records each, PV = SV; humidity as in SoakRampSoak. A long step table.
inline std::vector<ChamberRecord> ManySteps(int cycles) {
  std::vector<ChamberRecord> records;
  for (int c = 0; c < cycles; ++c)
    for (int part = 0; part < 4; ++part)
      for (int k = 0; k < 10; ++k) {
        const double sv = part == 0 ? 20.0 : part == 1 ? 20.0 + k + 1 : part == 2 ? 30.0 : 30.0 - k - 1;
        records.push_back({sv, sv, 50.0, 50.0});
      }
  return records;
}

}  // namespace qx770::test
