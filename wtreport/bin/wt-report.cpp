// Runs one report kind over the stand-in server and writes its table; see UsageText().
#include <iostream>
#include <string_view>
#include <vector>

#include "wtreport/OutputFile.h"
#include "wtreport/ReportRunner.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  wtreport::TRunOptions options;
  std::string error;
  if (!wtreport::ParseArguments(args, options, error)) {
    wtreport::Complain(std::cerr, error);
    std::cerr << wtreport::UsageText();
    return wtreport::kExitUsage;
  }
  if (options.Help) {
    std::cout << wtreport::UsageText();
    return wtreport::kExitOk;
  }
  wtreport::RemoveNewFilesOnSignals();
  return wtreport::Run(options, std::cerr);
}
