#pragma once
// Helpers of the export tests: a temporary folder, running a command, and the readers of
// read_export.py.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/FakeExportHost.h"
#include "common/FakeReportData.h"
#include "common/MemTableRows.h"
#include "export/ExportFilters.h"

namespace exporttest {

using testcommon::Box;
using testcommon::FakeExportHost;

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string name = (std::filesystem::temp_directory_path() / "export-test-XXXXXX").string();
    if (!::mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    path_ = name;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Runs a command and returns what it printed; fails the test on a non-zero exit.
inline std::string RunCommand(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return {};
  }
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = ::pclose(pipe);
  EXPECT_EQ(status, 0) << command;
  return out;
}

// An export as a reader sees it: the title lines and the rows, the header row first; for a
// workbook read by openpyxl also each cell's type and number format and whether it is a template,
// and read by LibreOffice the shown text of a SUM when one was asked for.
struct ReadBack {
  std::vector<std::string> Titles;
  std::vector<std::vector<std::string>> Rows;
  std::vector<std::vector<std::string>> Types;
  std::vector<std::vector<std::string>> Formats;
  std::string Sum;
  bool Template = false;
};

// Reads a file with read_export.py in the given mode ("text", "html", "dom", "xlsx", "calc").
inline ReadBack ReadExport(const std::string& mode, const std::string& path,
                           const std::string& extra = {}) {
  // The system's interpreter, which has the readers that tools/setup installs, even when
  // another python3 comes first on the path.
  const std::string python =
      ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  const std::string command =
      python + " '" WT_TEST_DATA_DIR "/read_export.py' " + mode + " '" + path + "' " + extra;
  const std::string out = RunCommand(command);
  ReadBack result;
  try {
    const nlohmann::json json = nlohmann::json::parse(out);
    result.Titles = json.at("titles").get<std::vector<std::string>>();
    result.Rows = json.at("rows").get<std::vector<std::vector<std::string>>>();
    if (json.contains("types")) {
      result.Types = json.at("types").get<std::vector<std::vector<std::string>>>();
      result.Formats = json.at("formats").get<std::vector<std::vector<std::string>>>();
      result.Template = json.at("template").get<bool>();
    }
    if (json.contains("sum")) result.Sum = json.at("sum").get<std::string>();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "unreadable reader output: " << e.what() << "\n" << out;
  }
  return result;
}

// The browsers a page is loaded in, the first one found.
inline constexpr const char* kBrowsers[] = {"chromium", "chromium-browser", "google-chrome"};

// The browser on this machine, or "" when there is none.
inline std::string FindBrowser() {
  for (const char* name : kBrowsers) {
    const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return name;
  }
  return {};
}

// Whether LibreOffice is installed (tools/setup installs it; a machine without it skips).
inline bool HaveCalc() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

}  // namespace exporttest
