// Writes a demo organisation database for the stand-in server.
//   wt-demodb --out FILE [--seed N] [--employees N] [--days N] [--from YYYY-MM-DD]
// Without --from the log covers the days up to yesterday.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "platform/DateTime.h"
#include "testserver/DemoDatabase.h"
#include "testserver/ToolArguments.h"

namespace {

using testserver::ParseDateArgument;
using testserver::ParseNumberArgument;

int Usage(const char* message) {
  if (message && *message) std::fprintf(stderr, "wt-demodb: %s\n", message);
  std::fprintf(stderr,
               "usage: wt-demodb --out FILE [--seed N] [--employees N] [--days N] "
               "[--from YYYY-MM-DD]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  testserver::DemoOptions options;
  std::string out;
  bool haveFrom = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage(nullptr), 0;
    if (i + 1 >= argc) return Usage(("missing value after " + std::string(arg)).c_str());
    const std::string_view value = argv[++i];
    int64_t n = 0;
    if (arg == "--out") {
      out = value;
    } else if (arg == "--seed") {
      if (!ParseNumberArgument(value, 0, 4294967295LL, n)) return Usage("--seed takes a number 0..4294967295");
      options.Seed = static_cast<uint32_t>(n);
    } else if (arg == "--employees") {
      if (!ParseNumberArgument(value, 1, 1000000, n)) return Usage("--employees takes a number 1..1000000");
      options.Employees = static_cast<int>(n);
    } else if (arg == "--days") {
      if (!ParseNumberArgument(value, 1, 3660, n)) return Usage("--days takes a number 1..3660");
      options.Days = static_cast<int>(n);
    } else if (arg == "--from") {
      if (!ParseDateArgument(value, options.From)) return Usage("--from takes a date YYYY-MM-DD");
      haveFrom = true;
    } else {
      return Usage(("unknown option " + std::string(arg)).c_str());
    }
  }
  if (out.empty()) return Usage("--out FILE is required");
  if (!haveFrom) options.From = platform::Today() - options.Days;

  try {
    const auto started = std::chrono::steady_clock::now();
    const testserver::DemoSummary s = testserver::WriteDemoDatabase(out, options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "%s: %d employees, %d departments, %d groups, %d time windows, %d credentials, "
        "%lld pass log rows, %lld absence reasons (%.1f s)\n",
        out.c_str(), s.Employees, s.Departments, s.Groups, s.TimeWindows, s.Credentials,
        static_cast<long long>(s.Passes), static_cast<long long>(s.Reasons), seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wt-demodb: %s\n", e.what());
    return 1;
  }
  return 0;
}
