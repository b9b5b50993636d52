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

namespace {

int Usage(const char* message) {
  if (message && *message) std::fprintf(stderr, "wt-demodb: %s\n", message);
  std::fprintf(stderr,
               "usage: wt-demodb --out FILE [--seed N] [--employees N] [--days N] "
               "[--from YYYY-MM-DD]\n");
  return 2;
}

// A whole decimal number within [lo, hi].
bool ParseNumber(std::string_view text, long long lo, long long hi, long long& out) {
  if (text.empty() || text.size() > 12) return false;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ParseDate(std::string_view text, platform::TDateTime& out) {
  long long y, m, d;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  if (!ParseNumber(text.substr(0, 4), 1, 9999, y) || !ParseNumber(text.substr(5, 2), 1, 12, m) ||
      !ParseNumber(text.substr(8, 2), 1, 31, d))
    return false;
  return platform::TryEncodeDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), out);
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
    long long n = 0;
    if (arg == "--out") {
      out = value;
    } else if (arg == "--seed") {
      if (!ParseNumber(value, 0, 4294967295LL, n)) return Usage("--seed takes a number 0..4294967295");
      options.Seed = static_cast<uint32_t>(n);
    } else if (arg == "--employees") {
      if (!ParseNumber(value, 1, 1000000, n)) return Usage("--employees takes a number 1..1000000");
      options.Employees = static_cast<int>(n);
    } else if (arg == "--days") {
      if (!ParseNumber(value, 1, 3660, n)) return Usage("--days takes a number 1..3660");
      options.Days = static_cast<int>(n);
    } else if (arg == "--from") {
      if (!ParseDate(value, options.From)) return Usage("--from takes a date YYYY-MM-DD");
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
