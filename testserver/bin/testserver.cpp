// The stand-in security server as a program: listens until interrupted.
//   testserver [--listen HOST:PORT] [--password TEXT] [--build N] [--db FILE] [--max-links N]
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testserver/QueryHandler.h"
#include "testserver/Server.h"
#include "testserver/SqlEngine.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: testserver [--listen HOST:PORT] [--password TEXT] [--build N] [--db FILE]\n"
               "                  [--max-links N]\n"
               "  --listen    address to listen on (default 127.0.0.1:2001)\n"
               "  --password  password every login must carry (default empty)\n"
               "  --build     build number in the version reply (default 31)\n"
               "  --db        SQLite database that queries run on (default: none, queries\n"
               "              are answered as a database connection failure)\n"
               "  --max-links links served at once; more are refused (default 256)\n");
}

// Accepts only decimal text that is wholly consumed and no greater than max. A leading minus is
// refused because strtoul would wrap it to a huge value, errno catches numbers beyond unsigned
// long, and the ten-character cap bounds the input. For example, "65536" with max 65535 fails, and
// so does "80x".
bool ParseNumber(const std::string& text, unsigned long max, unsigned long& out) {
  if (text.empty() || text.size() > 10) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoul(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0' && text[0] != '-' && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  unsigned long port = 2001;
  testserver::ServerOptions options;
  options.Record = false;
  std::string dbPath;

  // Every option but --help takes the next argument as its value, so the index moves by two for
  // each; when an option is repeated, the last one wins.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "testserver: %s needs a value\n", arg.c_str());
      Usage();
      return 2;
    }
    const std::string value = argv[++i];
    if (arg == "--listen") {
      // The text is split at the last colon, so a host that holds colons keeps them: "::1:2001"
      // gives host "::1" and port 2001.
      const auto colon = value.rfind(':');
      if (colon == std::string::npos || !ParseNumber(value.substr(colon + 1), 65535, port)) {
        std::fprintf(stderr, "testserver: --listen wants HOST:PORT, got \"%s\"\n", value.c_str());
        return 2;
      }
      host = value.substr(0, colon);
    } else if (arg == "--password") {
      options.Password = value;
    } else if (arg == "--db") {
      dbPath = value;
    } else if (arg == "--build") {
      unsigned long build;
      if (!ParseNumber(value, 65535, build)) {
        std::fprintf(stderr, "testserver: --build wants a number from 0 to 65535\n");
        return 2;
      }
      options.Version.Build = static_cast<uint16_t>(build);
    } else if (arg == "--max-links") {
      unsigned long links;
      // Zero is refused here because ParseNumber accepts it, which leaves the range 1..100000.
      if (!ParseNumber(value, 100000, links) || links == 0) {
        std::fprintf(stderr, "testserver: --max-links wants a number from 1 to 100000\n");
        return 2;
      }
      options.MaxLinks = links;
    } else {
      std::fprintf(stderr, "testserver: unknown option %s\n", arg.c_str());
      Usage();
      return 2;
    }
  }

  // Block the stop signals before any thread starts, then wait for one here.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Threads started later inherit this mask, so SIGINT and SIGTERM stay pending instead of ending
  // the process, until sigwait below takes one.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // Declared before the server so that it outlives the server's use of it.
  testserver::SqlEngine engine;
  engine.Recorder().SetEnabled(false);  // a long-running server must not keep every statement
  if (!dbPath.empty()) {
    // Open creates a missing file, so the path must first exist and be readable and writable;
    // otherwise a mistyped --db would start an empty database instead of failing.
    if (access(dbPath.c_str(), R_OK | W_OK) != 0) {
      std::fprintf(stderr, "testserver: cannot open database %s: %s\n", dbPath.c_str(), std::strerror(errno));
      return 1;
    }
    std::string error;
    if (!engine.Open(dbPath, error)) {
      std::fprintf(stderr, "testserver: cannot open database %s: %s\n", dbPath.c_str(), error.c_str());
      return 1;
    }
  }

  testserver::Server server(options);
  testserver::InstallQueryHandler(server, engine);
  if (!server.Start(host, static_cast<uint16_t>(port))) {
    std::fprintf(stderr, "testserver: %s\n", server.LastError().c_str());
    return 1;
  }
  std::printf("testserver: listening on %s:%u\n", host.c_str(), static_cast<unsigned>(server.Port()));
  std::fflush(stdout);

  int signal = 0;
  // Returns once either stop signal arrives; the server then stops before the engine, declared
  // earlier, is destroyed.
  sigwait(&stopSignals, &signal);
  server.Stop();
  return 0;
}
