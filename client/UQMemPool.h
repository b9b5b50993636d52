#pragma once
// Memory of the row store. A large result means a million records and twice as many text values;
// one heap call for each, and fresh pages faulted in one at a time, cost more than decoding them.
// Records come from a slab of the table and go with it; text and blob blocks of a loaded result
// are carved from shared chunks that live as long as any of their blocks, so a block still
// outlives the table it came from. Chunks of the largest size are 2 MiB, aligned and asked for as
// huge pages.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace client {

struct TValueBlock;

// Bytes of the chunks of records and values that are mappings of their own, outside the heap
// (the largest chunks), while a table or a block holds them; with the heap's figures it tells
// what loaded tables hold.
size_t MappedChunkBytes();

// Fixed-size records owned by one table: zero-filled on allocation, reused after Free, all
// released by Clear. Not thread-safe; a table is used by one thread at a time.
class TRecordPool {
 public:
  TRecordPool() = default;
  ~TRecordPool() { Clear(); }
  TRecordPool(const TRecordPool&) = delete;
  TRecordPool& operator=(const TRecordPool&) = delete;

  // A zero-filled record of size bytes (at least 1). The size stays fixed while records are
  // live; asking for another size then raises.
  uint8_t* Allocate(size_t size);
  void Free(uint8_t* record);
  // Releases every record at once, live or not.
  void Clear();
  size_t LiveCount() const { return live_; }

 private:
  struct Chunk {
    uint8_t* base;
    size_t size;
  };
  void Grow();

  std::vector<Chunk> chunks_;
  size_t recordSize_ = 0;
  size_t stride_ = 0;
  size_t live_ = 0;
  size_t nextChunkSize_ = 0;
  uint8_t* next_ = nullptr;  // unused room of the newest chunk
  uint8_t* end_ = nullptr;
  uint8_t* freeList_ = nullptr;  // freed records, linked through their first bytes
};

// Value blocks of one load, carved one after another from chunks. Each chunk counts its live
// blocks and is freed when the last goes (TValueBlock::Release), whoever holds it then; the
// arena's own hold on its current chunk ends when the arena is destroyed. A block that stays shared
// keeps its whole chunk, so values meant to be kept long apart from their table are better copied.
class TValueArena {
 public:
  TValueArena() = default;
  ~TValueArena();
  TValueArena(const TValueArena&) = delete;
  TValueArena& operator=(const TValueArena&) = delete;

  // A block of length bytes with one reference; its bytes are left for the caller to fill. Long
  // values get a block of their own from the heap.
  TValueBlock* Allocate(size_t length);
  // For a value whose length is known only once it is written: room of the given size (at most
  // kMaxRoom) for its bytes, then Commit with the length written, before anything else is asked
  // of the arena. The bytes past that length are free again.
  char* Reserve(size_t room);
  TValueBlock* Commit(size_t length);
  static constexpr size_t kMaxRoom = 64 * 1024;

  // Bytes that a block needs ahead of its header: the owning chunk, or nullptr for a heap block.
  static constexpr size_t kPrefix = 8;
  // Called by TValueBlock::Release when the count of a block of a chunk drops to 0.
  static void FreeBlock(void* chunk, TValueBlock* block);
  // Chunks of all arenas that are still held, by an arena or by a block.
  static size_t LiveChunks();

 private:
  struct ChunkHeader;
  static void DropChunk(ChunkHeader* c);
  void Seal();
  void Grow(size_t need);

  ChunkHeader* chunk_ = nullptr;
  uint64_t carved_ = 0;  // blocks carved from the current chunk
  size_t nextChunkSize_ = 0;
  char* next_ = nullptr;
  char* end_ = nullptr;
  size_t reserved_ = 0;  // bytes from next_ that the open reservation spans
};

}  // namespace client
