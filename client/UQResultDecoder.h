#pragma once
// Decoding the server's answer to a query: the result header (133), the record stream carried by
// the row parts (134), the no-result reply (135) and the error replies (-1, -3).
//
// Nothing here does I/O. Every count and length read from the wire is checked against the bytes
// actually present and against fixed limits before anything is allocated; a reply that breaks the
// format ends the query as failed, with a text, and never reads past the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/UQMemPool.h"
#include "client/UQPacket.h"
#include "platform/Field.h"

namespace client {

// One column as the result header describes it.
struct TResultColumn {
  std::string Name;  // UTF-8
  platform::TFieldType DataType = platform::ftUnknown;
  uint32_t Size = 0;  // declared size: the length of a text column, else 0
};

// Limits against hostile or broken replies. The defaults are far above anything this program's
// statements produce.
struct TResultLimits {
  size_t MaxColumns = 4096;
  size_t MaxValueLength = 64u * 1024 * 1024;  // one text or blob value
  size_t MaxPendingBytes = 256u * 1024 * 1024;  // row parts that arrived ahead of their turn
  size_t MaxPendingParts = 65536;
};

// Where decoded rows go. Records follow the stored layout of the in-memory table: a presence
// bitmap of (columns + 7) / 8 bytes (bit k % 8 of byte k / 8 set when column k has a value), then
// the slot of every column in column order (Offsets). Fixed-size values are kept in their wire
// form; texts and blobs as TValueBlock references (nullptr for an empty value), texts converted to
// UTF-8.
class IResultSink {
 public:
  virtual ~IResultSink() = default;
  // The header; recordSize is the size of every record that follows. May throw to refuse it.
  virtual void ResultHeader(const std::vector<TResultColumn>& columns, const std::vector<size_t>& offsets,
                            size_t recordSize) = 0;
  // A zero-filled record of the header's record size.
  virtual uint8_t* NewRecord() = 0;
  // A complete record; the sink takes it over.
  virtual void AppendRecord(uint8_t* record) = 0;
  // A record that will never be appended: release the blocks it holds and free it.
  virtual void FreeRecord(uint8_t* record) = 0;
};

// The record stream of one result: the header first, then the row parts in their order. A part
// may end anywhere, even inside a length word.
class TResultDecoder {
 public:
  explicit TResultDecoder(IResultSink& sink, TResultLimits limits = {});
  ~TResultDecoder();
  TResultDecoder(const TResultDecoder&) = delete;
  TResultDecoder& operator=(const TResultDecoder&) = delete;

  // The payload of kind 133. False on a violation (Error() says which); the sink has then not
  // been told of any column.
  bool Header(std::span<const uint8_t> payload);
  // The payload of one row part, in order; final marks the last part. False on a violation,
  // including a last part that ends inside a record. The record being built is freed then.
  bool Data(std::span<const uint8_t> payload, bool final);

  bool HasHeader() const { return headerDone_; }
  bool Finished() const { return finished_; }
  // Frees the record being built (the query ended some other way).
  void Abandon();
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }
  size_t RowCount() const { return rows_; }
  const std::vector<TResultColumn>& Columns() const { return columns_; }

 private:
  enum class Kind : uint8_t { Fixed, Bool, Text, Bytes };
  struct Column {
    Kind kind;
    uint32_t width;   // bytes of a fixed value
    size_t offset;    // slot in the record
  };
  enum class Stage : uint8_t { Bitmap, Value, Length, Chars };

  bool Fail(std::string text);
  bool Bad(std::string_view what);  // res::kBadResult with what is wrong
  void DropRecord();
  // Moves to the next present column of the record being built, appending it when none is left.
  void NextColumn(size_t from);
  // Decodes a record that lies whole in [p, end) and advances p; false (nothing consumed) otherwise.
  bool DecodeWholeRecord(const uint8_t*& p, const uint8_t* end);
  void StoreFixed(const uint8_t* bytes);
  void StoreValue(const uint8_t* bytes, size_t length);
  // Data by stage: the presence bitmap, a fixed-size value, a length word, a text's or blob's bytes.
  void ReadBitmap(const uint8_t*& p, const uint8_t* end);
  void ReadFixed(const uint8_t*& p, const uint8_t* end);
  bool ReadLength(const uint8_t*& p, const uint8_t* end);  // false: the result failed
  void ReadChars(const uint8_t*& p, const uint8_t* end);
  // The block of a text of the current column: the one made for the same bytes lately, or new.
  TValueBlock* TextValue(const uint8_t* bytes, size_t length);
  void ReleaseRepeats();

  // Texts that come again (a door's name on each of its passes) share one block. Each text column
  // remembers a few of the short texts it last held, by their wire bytes, with a reference each.
  static constexpr size_t kRepeatMaxLength = 48;
  static constexpr size_t kRepeatSlots = 16;
  struct TRepeatedText {
    TValueBlock* Block = nullptr;
    uint32_t Length = 0;
    uint8_t Bytes[kRepeatMaxLength];
  };
  std::vector<std::unique_ptr<TRepeatedText[]>> repeats_;  // by column, made on first need

  IResultSink& sink_;
  TResultLimits limits_;
  std::vector<TResultColumn> columns_;
  std::vector<Column> layout_;
  size_t bitmapSize_ = 0;
  uint8_t lastBitmapMask_ = 0xFF;
  bool headerDone_ = false;
  bool finished_ = false;
  bool failed_ = false;
  std::string error_;
  size_t rows_ = 0;

  // Reader state carried from part to part.
  uint8_t* record_ = nullptr;
  Stage stage_ = Stage::Bitmap;
  size_t column_ = 0;
  size_t gathered_ = 0;   // bytes of the current item gathered so far
  uint8_t word_[8] = {};  // a fixed value or length word split between parts
  uint32_t length_ = 0;   // length of the text or blob being read
  std::string pieces_;    // a text or blob split between parts
  TValueArena values_;    // where the result's texts and blobs are put
};

// How a query ended.
enum class TQueryEnd : uint8_t {
  None,            // no query ran yet, or it is still running
  Rows,            // a result with its rows (possibly none)
  NoResult,        // 135: the statement returned no result set
  ServerError,     // -1: Message() holds the server's text
  DBConnectError,  // -3
  Failed,          // the reply broke the format; Message() says how
  Aborted,         // the client released the query: the connection dropped or was given up
  NotSent,         // no command, no client, or an inactive client: nothing was sent
};

// The replies of one query in arrival order, over any links: holds row parts that came ahead of
// their turn, hands the decoder the header and then the parts by their Seq, and recognises the
// replies that end the query.
class TQueryReplyAssembler {
 public:
  explicit TQueryReplyAssembler(IResultSink& sink, TResultLimits limits = {});

  // One reply (the assembler owns it now). True once the query has ended; later replies are
  // dropped.
  bool Arrived(PQPacket packet);
  bool Ended() const { return end_ != TQueryEnd::None; }
  TQueryEnd End() const { return end_; }
  // The server's text for ServerError, or what was wrong for Failed (UTF-8).
  const std::string& Message() const { return message_; }
  const TResultDecoder& Decoder() const { return decoder_; }

 private:
  // Takes the next packet the query can consume, in arrival order, or nullptr.
  PQPacket TakeNext();
  void Consume(PQPacket packet);
  void Finish(TQueryEnd end, std::string message = {});

  TResultDecoder decoder_;
  TResultLimits limits_;
  std::vector<PQPacket> pending_;
  size_t pendingBytes_ = 0;
  uint32_t expectedSeq_ = 1;
  TQueryEnd end_ = TQueryEnd::None;
  std::string message_;
};

}  // namespace client
