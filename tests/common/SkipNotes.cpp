// Linked into every test program: under ctest (which sets WT_SKIP_NOTES to a folder), a test that
// skips leaves a note there, "Suite.Name: why", one file per test; ctest prints the notes after
// its summary (tests/SkippedTests.cmake), so that the reason stands beside "(Skipped)" and not
// only in the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class SkipNotes : public testing::EmptyTestEventListener {
 public:
  explicit SkipNotes(std::filesystem::path folder) : folder_(std::move(folder)) {}

  void OnTestStart(const testing::TestInfo&) override { why_.clear(); }

  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.skipped() || !why_.empty()) return;
    why_ = result.message();
  }

  void OnTestEnd(const testing::TestInfo& info) override {
    if (!info.result() || !info.result()->Skipped()) return;
    std::string name = std::string(info.test_suite_name()) + "." + info.name();
    std::string file = name;
    for (char& c : file)
      if (c == '/') c = '_';  // parameterised names
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    std::ofstream(folder_ / (file + ".txt"))
        << name << ": " << (why_.empty() ? std::string("no reason given") : why_) << "\n";
  }

 private:
  std::filesystem::path folder_;
  std::string why_;
};

const bool kRegistered = [] {
  const char* folder = std::getenv("WT_SKIP_NOTES");
  if (folder && *folder)
    testing::UnitTest::GetInstance()->listeners().Append(new SkipNotes(folder));
  return true;
}();

}  // namespace
