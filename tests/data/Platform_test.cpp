// The core's file access by any name: folders and logs named in Korean (or
// any other script) open and read as plain ASCII names do, on every system.
#include "data/Platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TempDir.h"
#include "data/LogReader.h"
#include "data/TrendDataSet.h"

namespace {

class PlatformTest : public TempDirTest {};

TEST_F(PlatformTest, OpensAndReadsLogsUnderNonAsciiNames) {
  const std::string log = "1\t2026-03-02\t08:00:00\t1\t2\t3\t4\t5\t6\r\n"
                          "2\t2026-03-02\t08:00:01\t1\t2\t3\t4\t5\t6\r\n";
  const struct {
    const char8_t* folder;
    const char8_t* file;
  } cases[] = {
      {u8"plain", u8"A.DAT"},
      {u8"시험 데이터", u8"온도.DAT"},
      {u8"données été", u8"Ωmega Ünïcode.DAT"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path folder = dir_ / c.folder;
    const std::filesystem::path path = folder / c.file;
    SCOPED_TRACE(reinterpret_cast<const char*>(c.file));
    std::filesystem::create_directories(folder);
    std::ofstream(path, std::ios::binary) << log;  // the standard library's own wide-name access
    std::string reason;
    const qx770::FilePtr file(qx770::OpenRegularFile(path, reason));
    ASSERT_TRUE(file) << reason;
    EXPECT_EQ(qx770::FileSizeNow(file.get()), static_cast<std::int64_t>(log.size()));
    std::string got;
    ASSERT_TRUE(qx770::ReadFileAt(file.get(), 2, 10, got));
    EXPECT_EQ(got, log.substr(2, 10));
    qx770::TrendDataSet set;
    const qx770::LogReadResult r = qx770::ReadLogFile(path, set);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.records, 2u);
  }
}

}  // namespace
