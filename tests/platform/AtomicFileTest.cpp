// A file written whole or not at all: a full disk (here a file-size limit) is seen at the write
// that meets it, and the old file keeps its bytes; only a complete file takes the name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "common/ChildProcess.h"
#include "common/FileSizeLimit.h"
#include "common/TempDir.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;
using platform::TAtomicFile;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

size_t Entries(const fs::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

mode_t Mode(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Small and larger texts, each past the limit, by one write or by many: every one is refused
// with the system's reason, the old file keeps its bytes and nothing new stays beside it.
TEST(AtomicFile, AWriteThatMeetsAFullDiskFailsAndTheOldFileKeepsItsBytes) {
  struct Case {
    size_t size;
    size_t pieces;
    rlim_t limit;
  };
  for (const Case c : {Case{100, 1, 10}, Case{10'000, 1, 4096}, Case{10'000, 100, 4096},
                       Case{100'000, 10, 65536}}) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes in " + std::to_string(c.pieces));
    testcommon::TempDir dir;
    const fs::path file = dir.Path() / "report.txt";
    WriteAll(file, "the user's old bytes");
    TAtomicFile out;
    bool written = out.Open(file);
    ASSERT_TRUE(written) << out.Error();
    {
      const testcommon::FileSizeLimit limit(c.limit);
      const std::string piece(c.size / c.pieces, 'x');
      for (size_t i = 0; i < c.pieces; ++i) written = out.Write(piece) && written;
      written = out.Commit() && written;
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(out.ErrorCode(), EFBIG);
    EXPECT_EQ(out.Error(), std::strerror(EFBIG));
    EXPECT_EQ(ReadAll(file), "the user's old bytes");
    EXPECT_EQ(Entries(dir.Path()), 1u) << "the new file is gone";
  }
}

TEST(AtomicFile, ACompleteFileTakesTheNameAndKeepsTheOldFilesPermissions) {
  testcommon::TempDir dir;
  const fs::path file = dir.Path() / "report.txt";
  WriteAll(file, "old");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  {
    TAtomicFile out;
    ASSERT_TRUE(out.Open(file));
    ASSERT_TRUE(out.Write("new "));
    EXPECT_EQ(ReadAll(file), "old") << "the old file stands until the new one is complete";
    EXPECT_EQ(out.NewFile().parent_path(), dir.Path());
    ASSERT_TRUE(out.Write("bytes"));
    ASSERT_TRUE(out.Commit()) << out.Error();
  }
  EXPECT_EQ(ReadAll(file), "new bytes");
  EXPECT_EQ(Mode(file), 0640u);
  EXPECT_EQ(Entries(dir.Path()), 1u);

  // A new name gets the umask's permissions; a given mode is kept exactly.
  const mode_t mask = ::umask(022);
  {
    TAtomicFile out;
    ASSERT_TRUE(out.Open(dir.Path() / "new.txt"));
    ASSERT_TRUE(out.Commit());
    TAtomicFile settings;
    ASSERT_TRUE(settings.Open(file, 0600));
    ASSERT_TRUE(settings.Write("kept"));
    ASSERT_TRUE(settings.Commit());
  }
  ::umask(mask);
  EXPECT_EQ(Mode(dir.Path() / "new.txt"), 0644u);
  EXPECT_EQ(Mode(file), 0600u);

  // Given up, or never committed: the new file goes, the old one stays.
  {
    TAtomicFile out;
    ASSERT_TRUE(out.Open(file));
    ASSERT_TRUE(out.Write("half"));
    TAtomicFile dropped;
    ASSERT_TRUE(dropped.Open(file));
    ASSERT_TRUE(dropped.Write("half"));
    dropped.Discard();
  }
  EXPECT_EQ(ReadAll(file), "kept");
  EXPECT_EQ(Entries(dir.Path()), 2u);
}

// A file the user named through a link is the file the link leads to; a name opened inside a
// folder is never followed: a link standing there is replaced itself.
TEST(AtomicFile, ANamedFileFollowsItsLinkAndANameInAFolderNeverDoes) {
  testcommon::TempDir dir;
  const fs::path target = dir.Path() / "target.txt", link = dir.Path() / "link.txt";
  WriteAll(target, "old");
  fs::create_symlink(target, link);
  {
    TAtomicFile out;
    ASSERT_TRUE(out.Open(link));
    ASSERT_TRUE(out.Write("through the link"));
    ASSERT_TRUE(out.Commit()) << out.Error();
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadAll(target), "through the link");

  const int folder = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  {
    TAtomicFile out;
    ASSERT_TRUE(out.OpenAt(folder, "link.txt"));
    ASSERT_TRUE(out.Write("in the folder"));
    ASSERT_TRUE(out.Commit()) << out.Error();
  }
  ::close(folder);
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(ReadAll(link), "in the folder");
  EXPECT_EQ(ReadAll(target), "through the link");

  // A link that leads nowhere is replaced itself; nothing is made where it pointed.
  const fs::path dangling = dir.Path() / "dangling.txt", nowhere = dir.Path() / "nowhere.txt";
  fs::create_symlink(nowhere, dangling);
  {
    TAtomicFile out;
    ASSERT_TRUE(out.Open(dangling)) << out.Error();
    ASSERT_TRUE(out.Write("in the link's place"));
    ASSERT_TRUE(out.Commit()) << out.Error();
  }
  EXPECT_FALSE(fs::is_symlink(dangling));
  EXPECT_EQ(ReadAll(dangling), "in the link's place");
  EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
}

// A name as long as the system allows, of one-byte or two-byte characters: the new file's name,
// cut to leave room, is itself a name the system takes, cut between characters.
TEST(AtomicFile, ANameAsLongAsTheSystemAllowsIsWritten) {
  std::string twoByte = "a";  // so that the cut falls inside a character
  while (twoByte.size() + 2 <= 255) twoByte += "\xc3\xa9";  // é
  for (const std::string& name : {std::string(255, 'n'), twoByte}) {
    SCOPED_TRACE(name.size());
    ASSERT_EQ(name.size(), 255u);
    testcommon::TempDir dir;
    const fs::path file = dir.Path() / name;
    WriteAll(file, "old");
    TAtomicFile out;
    ASSERT_TRUE(out.Open(file)) << out.Error();
    const std::string made = out.NewFile().filename().string();
    EXPECT_LE(made.size(), 255u);
    // "." + the name's first part + "." + the part that differs.
    ASSERT_GT(made.size(), 8u);
    const std::string kept = made.substr(1, made.size() - 8);
    EXPECT_EQ(name.substr(0, kept.size()), kept);
    EXPECT_NE(static_cast<unsigned char>(name[kept.size()]) & 0xC0, 0x80)
        << "cut inside a character at " << kept.size();
    ASSERT_TRUE(out.Write("new"));
    ASSERT_TRUE(out.Commit()) << out.Error();
    EXPECT_EQ(ReadAll(file), "new");
    EXPECT_EQ(Entries(dir.Path()), 1u);
  }
}

// A pipe the user named has nothing to lose and no folder of its own: it is written in place.
TEST(AtomicFile, APipeIsWrittenInPlace) {
  testcommon::TempDir dir;
  const fs::path fifo = dir.Path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  {
    TAtomicFile out;
    ASSERT_TRUE(out.Open(fifo)) << out.Error();
    ASSERT_TRUE(out.Write("bytes"));
    ASSERT_TRUE(out.Commit()) << out.Error();
  }
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 5);
  EXPECT_STREQ(got, "bytes");
  ::close(reader);
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A file its user may not replace is refused before anything is written, though the folder would
// let a new file take its name: one he may not write; one whose owner took the write permission
// away, refused to root too; another's file in a sticky folder (/tmp), which he may write but not
// rename over. Root may write any file: run as root, the rows for a user run as "nobody".
TEST(AtomicFile, AFileItsUserMayNotReplaceIsRefused) {
  struct Case {
    const char* what;
    mode_t folderMode;
    mode_t fileMode;
    testcommon::Privileges as;
    int reason;
  };
  const bool root = ::geteuid() == 0;
  for (const Case c : {
           Case{"read-only, for a user", 0777, 0444, testcommon::Privileges::DropRoot, EACCES},
           Case{"read-only, for root", 0777, 0444, testcommon::Privileges::Same, EACCES},
           Case{"another's in a sticky folder", 01777, 0666, testcommon::Privileges::DropRoot,
                EPERM},
       }) {
    SCOPED_TRACE(c.what);
    // Another's file: only root can give one to a user to test with.
    if (c.reason == EPERM && !root) continue;
    testcommon::TempDir dir;
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec |
                                    fs::perms::others_exec);
    const fs::path folder = dir.Path() / "shared", file = folder / "report.txt";
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    WriteAll(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
    const std::string report = testcommon::RunInChild(
        [&] {
          testcommon::Report r;
          TAtomicFile out;
          r.Expect(!out.Open(file), "the file was opened for replacing");
          r.Expect(out.ErrorCode() == c.reason, "reason: " + out.Error());
          r.Expect(out.Error() == std::strerror(c.reason), "text: " + out.Error());
          r.Expect(Entries(folder) == 1, "something was made beside it");
          return r.Text;
        },
        c.as);
    EXPECT_EQ(report, "");
    EXPECT_EQ(ReadAll(file), "old");
    EXPECT_EQ(Entries(folder), 1u);
  }
}

// A pipe nobody reads is refused at once instead of holding the program up; with a reader it is
// written, however much the pipe has to pass.
TEST(AtomicFile, APipeWithoutAReaderIsRefusedAtOnce) {
  testcommon::TempDir dir;
  const fs::path fifo = dir.Path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    TAtomicFile out;
    auto opened = std::async(std::launch::async, [&] { return out.Open(fifo); });
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // A reader lets the stuck opening go, so that the test can end.
      const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      opened.wait();
      if (reader >= 0) ::close(reader);
      FAIL() << "the opening waited for a reader";
    }
    EXPECT_FALSE(opened.get());
    EXPECT_EQ(out.ErrorCode(), ENXIO);
    EXPECT_EQ(out.Error(), std::strerror(ENXIO));
  }

  // With a reader: more than the pipe holds at once, so the writes must wait for it.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const std::string bytes(1 << 20, 'p');
  TAtomicFile out;
  ASSERT_TRUE(out.Open(fifo)) << out.Error();
  ASSERT_EQ(::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK), 0);
  auto received = std::async(std::launch::async, [reader] {
    size_t total = 0;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return total;
      total += static_cast<size_t>(n);
    }
  });
  EXPECT_TRUE(out.Write(bytes)) << out.Error();
  EXPECT_TRUE(out.Commit()) << out.Error();
  ASSERT_EQ(received.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(received.get(), bytes.size());
  ::close(reader);
}

}  // namespace
