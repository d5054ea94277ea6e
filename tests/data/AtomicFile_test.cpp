/*
 * Checks whole-file writes and size-limited reads against real files in a temporary folder. The
 * failing writes each put an obstacle in the way first, then expect a false return and an error
 * text. Where a file or folder already stood at the target it must survive, and two cases also
 * list the folder to see that no temporary file stays behind.
 */
#include "data/AtomicFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "TempDir.h"

namespace {

class AtomicFileTest : public TempDirTest {
 protected:
  // Names in the folder other than `keep`: what a failed write left behind.
  std::vector<std::string> Leftovers(const std::string& keep) const {
    std::vector<std::string> names;
    // Lists direct entries only, subfolders included, in no fixed order, so callers test for
    // emptiness alone.
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      if (e.path().filename() != keep) names.push_back(e.path().filename().string());
    }
    return names;
  }
};

TEST_F(AtomicFileTest, CreatesAndReplacesTheWholeFile) {
  const std::string path = PathOf("Folder.CFG");
  std::string error;
  ASSERT_TRUE(qx770::AtomicWriteFile(path, "C:\\QX770_DATA and a long first text\r\n", &error)) << error;
  // Shorter than the first text, so a write over the old bytes without cutting the file would
  // leave a tail.
  ASSERT_TRUE(qx770::AtomicWriteFile(path, "D:\\LOGS\r\n", &error)) << error;
  EXPECT_EQ(ReadFile(path), "D:\\LOGS\r\n");
  EXPECT_TRUE(Leftovers("Folder.CFG").empty());
  ASSERT_TRUE(qx770::AtomicWriteFile(path, "", &error)) << error;
  EXPECT_EQ(ReadFile(path), "");
}

TEST_F(AtomicFileTest, KeepsTheOldFileWhenTheTemporaryFileCannotBeWritten) {
  const std::string path = WriteFile("UseItem.CFG", "old");
  // A folder under this name cannot be opened for writing, so the case holds only while the writer
  // uses the target's name plus ".tmp".
  std::filesystem::create_directory(path + ".tmp");  // the name is taken
  std::string error;
  EXPECT_FALSE(qx770::AtomicWriteFile(path, "new", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(path), "old");
}

TEST_F(AtomicFileTest, KeepsTheOldFileWhenTheFolderIsNotWritable) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const std::string path = WriteFile("PrintMargin.CFG", "old");
  // Without write permission no new name can be made here, though the old file can still be read
  // and the folder listed.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::string error;
  EXPECT_FALSE(qx770::AtomicWriteFile(path, "new", &error));
  // Restored before the checks, since TearDown could not delete the file from a read-only folder.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_TRUE(Leftovers("PrintMargin.CFG").empty());
}

TEST_F(AtomicFileTest, RemovesTheTemporaryFileWhenItCannotBeRenamed) {
  const std::string path = PathOf("ChartColor.CFG");
  // The temporary file can be written here; only the last step, the rename onto a folder, fails.
  std::filesystem::create_directories(path + "/inside");  // a folder stands where the file should go
  std::string error;
  EXPECT_FALSE(qx770::AtomicWriteFile(path, "new", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
  EXPECT_TRUE(Leftovers("ChartColor.CFG").empty());
}

TEST_F(AtomicFileTest, FailsInAMissingFolder) {
  std::string error;
  EXPECT_FALSE(qx770::AtomicWriteFile(PathOf("no/such/Folder.CFG"), "x", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(AtomicFileTest, ReadWholeFileReadsUpToItsLimit) {
  // The explicit length keeps the bytes after the embedded NUL.
  const std::string path = WriteFile("a.CFG", std::string("ab\0c\r\n", 6));
  std::string out = "before", error;
  // A limit equal to the file's size, 6 bytes, is still accepted.
  ASSERT_TRUE(qx770::ReadWholeFile(path, out, 6, &error)) << error;
  EXPECT_EQ(out, std::string("ab\0c\r\n", 6));
  const std::string big = WriteFile("big.CFG", std::string(200000, 'z'));
  ASSERT_TRUE(qx770::ReadWholeFile(big, out, 200000));
  EXPECT_EQ(out.size(), 200000u);

  // The first two limits are one byte short of the file; the last two paths are no readable file
  // at all.
  const struct {
    std::string path;
    std::size_t limit;
  } failures[] = {{path, 5}, {big, 199999}, {PathOf("missing.CFG"), 100}, {dir_.string(), 100}};
  for (const auto& f : failures) {
    out = "kept";
    error.clear();
    EXPECT_FALSE(qx770::ReadWholeFile(f.path, out, f.limit, &error)) << f.path;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(out, "kept");
  }
}

}  // namespace
