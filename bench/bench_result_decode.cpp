// Decoding a query result into a remote table's row store, from row parts already received.
// The shape is the reports' pass-event result: date, date-time, three integers, two small
// integers, a 90-character remark and a 25-character door name, in code page 1251.
//
// Every iteration frees its rows outside the timed part, as a program does from one report to the
// next. The pool keeps freed 2 MiB chunks (up to 256 MiB) for the next load, so from the second
// iteration on the cost per row no longer depends on whether the system gives huge pages: run
// with --benchmark_repetitions=8 and compare the median with the best run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "client/UQResultDecoder.h"
#include "client/UQTable.h"
#include "platform/Cp1251.h"

using namespace client;

namespace {

constexpr size_t kRows = 1000000;
constexpr size_t kPartSize = 32 * 1024;  // the stand-in server's part size

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

template <typename T>
void PutRaw(std::string& out, T v) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));
  out.append(bytes, sizeof(T));
}

std::string Column(uint8_t type, uint32_t size, const std::string& name) {
  std::string out(1, static_cast<char>(type));
  PutU32(out, size);
  out.push_back(static_cast<char>(name.size()));
  return out + name;
}

struct Result {
  std::string header;
  std::vector<std::string> parts;
};

const Result& PassEvents() {
  static const Result result = [] {
    Result r;
    PutU32(r.header, 9);
    r.header += Column(platform::ftDate, 0, "DATA") + Column(platform::ftDateTime, 0, "TIMEVAL") +
                Column(platform::ftInteger, 0, "HOZORGAN") + Column(platform::ftInteger, 0, "ACCESSZONEINDEX") +
                Column(platform::ftInteger, 0, "EVENT") + Column(platform::ftSmallint, 0, "MODE") +
                Column(platform::ftSmallint, 0, "SIGN") + Column(platform::ftString, 90, "REMARK") +
                Column(platform::ftString, 25, "NAME");
    const std::string remark = platform::Utf8ToCp1251(
        "Проход по карте сотрудника через турникет главной проходной, направление вход, смена 1");
    std::string remark90 = remark.substr(0, 90);
    remark90.resize(90, ' ');
    std::string door = platform::Utf8ToCp1251("Турникет 2, корпус Б");
    door.resize(25, ' ');
    std::string stream;
    stream.reserve(kRows * 160);
    for (size_t i = 0; i < kRows; ++i) {
      stream.push_back(static_cast<char>(0xFF));
      stream.push_back(0x01);
      const int32_t day = 739000 + static_cast<int32_t>(i / 20000);
      PutRaw(stream, day);
      PutRaw(stream, static_cast<double>(day) * 86400000.0 + static_cast<double>((i * 7919) % 86400000));
      PutRaw(stream, static_cast<int32_t>(i % 5000));
      PutRaw(stream, static_cast<int32_t>(2));
      PutRaw(stream, static_cast<int32_t>(32));
      PutRaw(stream, static_cast<int16_t>(1 + i % 2));
      PutRaw(stream, static_cast<int16_t>(0));
      PutU32(stream, 90);
      stream += remark90;
      PutU32(stream, 25);
      stream += door;
    }
    for (size_t at = 0; at < stream.size(); at += kPartSize) r.parts.push_back(stream.substr(at, kPartSize));
    return r;
  }();
  return result;
}

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Feeds ready parts to the table's own row store, as a running query does.
class LoadingTable : public TQTable {
 public:
  size_t Load(const Result& r) {
    TResultDecoder decoder(RowSink());
    if (!decoder.Header(Bytes(r.header))) return 0;
    for (size_t i = 0; i < r.parts.size(); ++i) {
      if (!decoder.Data(Bytes(r.parts[i]), i + 1 == r.parts.size())) return 0;
    }
    return decoder.RowCount();
  }
  void Release() { InternalClose(); }
};

void BM_ResultDecode(benchmark::State& state) {
  const Result& r = PassEvents();
  LoadingTable table;
  for (auto _ : state) {
    const size_t rows = table.Load(r);
    if (rows != kRows) state.SkipWithError("the result did not decode");
    state.PauseTiming();
    table.Release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
  size_t bytes = 0;
  for (const auto& p : r.parts) bytes += p.size();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ResultDecode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
