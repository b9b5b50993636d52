// Fuzzes the query reply assembler and the result decoder behind it: the input is a sequence of
// reply packets (kind, Seq, Final, payload) in arrival order. Whatever arrives, the decoder must
// stay within the bytes it is given, and every record must be complete, readable and freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/UQMemTable.h"
#include "client/UQResultDecoder.h"

using namespace client;

namespace {

class Sink : public IResultSink {
 public:
  ~Sink() override {
    for (uint8_t* r : rows_) FreeRecord(r);
    if (live_ != 0) std::abort();  // a record was lost
  }
  void ResultHeader(const std::vector<TResultColumn>& columns, const std::vector<size_t>& offsets,
                    size_t size) override {
    columns_ = columns;
    offsets_ = offsets;
    size_ = size;
  }
  uint8_t* NewRecord() override {
    ++live_;
    return static_cast<uint8_t*>(std::calloc(1, size_));
  }
  void AppendRecord(uint8_t* record) override {
    rows_.push_back(record);
    Touch(record);
  }
  void FreeRecord(uint8_t* record) override {
    for (size_t k = 0; k < columns_.size(); ++k) {
      if (!IsBlock(k)) continue;
      TValueBlock* b;
      std::memcpy(&b, record + offsets_[k], sizeof b);
      TValueBlock::Release(b);
    }
    std::free(record);
    --live_;
  }

 private:
  bool IsBlock(size_t k) const {
    const auto t = columns_[k].DataType;
    return t == platform::ftString || t == platform::ftBlob || t == platform::ftMemo || t == platform::ftGraphic;
  }
  // Reads every byte of every value, so the sanitizers see any block of a wrong size.
  void Touch(const uint8_t* record) {
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < size_; ++i) sum = static_cast<uint8_t>(sum + record[i]);
    for (size_t k = 0; k < columns_.size(); ++k) {
      if (!IsBlock(k)) continue;
      const TValueBlock* b;
      std::memcpy(&b, record + offsets_[k], sizeof b);
      if (!b) continue;
      // Repeated short texts share one block, so a block may have several holders.
      if (b->RefCount < 1 || b->Length == 0) std::abort();
      for (uint32_t i = 0; i < b->Length; ++i) sum = static_cast<uint8_t>(sum + b->Bytes()[i]);
    }
  }

  std::vector<TResultColumn> columns_;
  std::vector<size_t> offsets_;
  size_t size_ = 0;
  std::vector<uint8_t*> rows_;
  long live_ = 0;
};

const int32_t kKinds[] = {pkQueryHeader, pkQueryData, pkQueryDone, pkQueryError, pkDBConnectError, pkServerVersionReply};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Sink sink;
  TResultLimits limits;
  limits.MaxValueLength = 1 << 16;  // keeps the fuzzer's allocations small
  limits.MaxPendingParts = 64;
  TQueryReplyAssembler replies(sink, limits);
  size_t at = 0;
  // Per packet: kind selector, Seq, Final flag, two length bytes, then the payload.
  while (at + 5 <= size && !replies.Ended()) {
    const int32_t kind = kKinds[data[at] % (sizeof kKinds / sizeof kKinds[0])];
    const uint32_t seq = data[at + 1] % 8;
    const bool final = data[at + 2] & 1;
    size_t length = data[at + 3] | static_cast<size_t>(data[at + 4]) << 8;
    at += 5;
    if (length > size - at) length = size - at;
    auto packet = std::make_unique<TQPacket>(static_cast<uint32_t>(length));
    packet->SetKind(kind);
    packet->SetSeq(seq);
    packet->SetFinal(final ? 0xFF : 0);
    if (length) std::memcpy(packet->Payload().data(), data + at, length);
    at += length;
    replies.Arrived(std::move(packet));
  }
  if (replies.End() == TQueryEnd::Rows && !replies.Decoder().Finished()) std::abort();
  return 0;
}
