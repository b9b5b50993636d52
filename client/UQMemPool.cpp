#include "client/UQMemPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include "client/UQMemTable.h"

#if defined(__SANITIZE_ADDRESS__)
#define WT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WT_ASAN 1
#endif
#endif

// Under AddressSanitizer the free room of a chunk and every freed block are poisoned, so a stray
// access is caught as it would be in a heap block.
#if WT_ASAN
#include <sanitizer/asan_interface.h>
#define WT_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define WT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define WT_POISON(p, n) ((void)(p), (void)(n))
#define WT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace client {

namespace {

constexpr size_t kHugeChunk = size_t{2} << 20;
constexpr size_t kFirstRecordChunk = size_t{16} << 10;
constexpr size_t kFirstValueChunk = size_t{4} << 10;

size_t RoundUp8(size_t n) { return (n + 7) & ~size_t{7}; }

// Freed 2 MiB chunks kept for the next load, up to kChunkCacheBytes. Fresh pages cost a fault
// each, and whether the system gives huge pages (one fault per 2 MiB) or not (one per 4 KiB)
// changes from run to run; a reused chunk costs neither, so the second load of a report onwards
// runs at the best speed whatever the system does.
constexpr size_t kChunkCacheBytes = size_t{256} << 20;

struct ChunkCache {
  std::mutex mutex;
  std::vector<void*> chunks;
};

ChunkCache& Cache() {
  static ChunkCache* cache = new ChunkCache;  // never destroyed: chunks may be freed at exit
  return *cache;
}

void* TakeCachedChunk() {
  ChunkCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  if (cache.chunks.empty()) return nullptr;
  void* p = cache.chunks.back();
  cache.chunks.pop_back();
  return p;
}

bool KeepChunk(void* p) {
  ChunkCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  if ((cache.chunks.size() + 1) * kHugeChunk > kChunkCacheBytes) return false;
  cache.chunks.push_back(p);
  return true;
}

// Zero-filled memory for a chunk. Small chunks come from the heap, so a table of a few rows costs
// little; the largest are mappings of their own, aligned to 2 MiB and advised as huge pages, so a
// big load takes one fault per 2 MiB instead of one per 4 KiB page; freed ones are kept for reuse
// (above) up to a bound, and the rest go back to the system at once.
std::atomic<size_t> gMappedChunkBytes{0};

void* MapChunk(size_t size) {
  if (size < kHugeChunk) {
    void* p = std::calloc(1, size);
    if (!p) throw std::bad_alloc();
    return p;
  }
  if (size == kHugeChunk) {
    if (void* p = TakeCachedChunk()) {
      std::memset(p, 0, size);
      gMappedChunkBytes.fetch_add(size, std::memory_order_relaxed);
      return p;
    }
  }
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  if (reinterpret_cast<uintptr_t>(p) % kHugeChunk != 0) {
    // Mapped off the boundary: map enough to contain an aligned span and trim both ends.
    munmap(p, size);
    const size_t span = size + kHugeChunk;
    void* wide = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (wide == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(wide);
    const uintptr_t aligned = (start + kHugeChunk - 1) & ~(uintptr_t{kHugeChunk} - 1);
    const size_t head = aligned - start;
    if (head) munmap(wide, head);
    if (span - head - size) munmap(reinterpret_cast<void*>(aligned + size), span - head - size);
    p = reinterpret_cast<void*>(aligned);
  }
#ifdef MADV_HUGEPAGE
  madvise(p, size, MADV_HUGEPAGE);  // advice only: without huge pages the chunk works the same
#endif
  gMappedChunkBytes.fetch_add(size, std::memory_order_relaxed);
  return p;
}

void UnmapChunk(void* p, size_t size) {
  WT_UNPOISON(p, size);
  if (size < kHugeChunk) {
    std::free(p);
    return;
  }
  gMappedChunkBytes.fetch_sub(size, std::memory_order_relaxed);
  if (size != kHugeChunk || !KeepChunk(p)) munmap(p, size);
}

// Chunks double from the first size up to 2 MiB.
size_t NextChunkSize(size_t& next, size_t first) {
  const size_t size = next ? next : first;
  next = std::min(size * 2, kHugeChunk);
  return size;
}

constexpr uint64_t kArenaHold = uint64_t{1} << 62;
constexpr size_t kChunkHeaderSize = 16;

std::atomic<size_t> gLiveValueChunks{0};

}  // namespace

size_t MappedChunkBytes() { return gMappedChunkBytes.load(std::memory_order_relaxed); }

// --- records ---------------------------------------------------------------------------------

uint8_t* TRecordPool::Allocate(size_t size) {
  size = std::max<size_t>(size, 1);
  if (size != recordSize_) {
    if (live_ != 0) throw std::logic_error("TRecordPool: record size changed while records are stored");
    Clear();
    recordSize_ = size;
    stride_ = RoundUp8(std::max(size, sizeof(uint8_t*)));
  }
  uint8_t* record;
  if (freeList_) {
    record = freeList_;
    WT_UNPOISON(record, stride_);
    std::memcpy(&freeList_, record, sizeof freeList_);
    std::memset(record, 0, stride_);
    WT_POISON(record + recordSize_, stride_ - recordSize_);
  } else {
    if (static_cast<size_t>(end_ - next_) < stride_) Grow();
    record = next_;  // fresh chunk memory is zero
    next_ += stride_;
    WT_UNPOISON(record, recordSize_);
  }
  ++live_;
  return record;
}

void TRecordPool::Grow() {
  const size_t size = std::max(NextChunkSize(nextChunkSize_, kFirstRecordChunk), stride_);
  auto* base = static_cast<uint8_t*>(MapChunk(size));
  try {
    chunks_.push_back({base, size});
  } catch (...) {
    UnmapChunk(base, size);
    throw;
  }
  WT_POISON(base, size);
  next_ = base;
  end_ = base + size;
}

void TRecordPool::Free(uint8_t* record) {
  if (!record) return;
  WT_UNPOISON(record, stride_);
  std::memcpy(record, &freeList_, sizeof freeList_);
  freeList_ = record;
  WT_POISON(record, stride_);
  --live_;
}

void TRecordPool::Clear() {
  for (const Chunk& c : chunks_) UnmapChunk(c.base, c.size);
  chunks_.clear();
  chunks_.shrink_to_fit();
  recordSize_ = stride_ = live_ = nextChunkSize_ = 0;
  next_ = end_ = freeList_ = nullptr;
}

// --- value blocks ----------------------------------------------------------------------------

// At the start of every chunk. The count starts at kArenaHold, the arena's own hold, and loses one
// for every block freed; sealing swaps the hold for the number of blocks carved, so the count
// reaches zero exactly when the chunk is sealed and its last block is gone.
struct TValueArena::ChunkHeader {
  std::atomic<uint64_t> live;
  size_t size;
};

static_assert(sizeof(void*) <= TValueArena::kPrefix);
static_assert(sizeof(TValueBlock) == 8);

TValueArena::~TValueArena() { Seal(); }

TValueBlock* TValueArena::Allocate(size_t length) {
  if (length > kMaxRoom) return TValueBlock::Create(nullptr, length);
  Reserve(length);
  return Commit(length);
}

char* TValueArena::Reserve(size_t room) {
  if (room > kMaxRoom) throw std::logic_error("TValueArena: room too large");
  const size_t need = kPrefix + sizeof(TValueBlock) + room;
  if (static_cast<size_t>(end_ - next_) < need) Grow(need);
  WT_UNPOISON(next_, need);
  reserved_ = need;
  return next_ + kPrefix + sizeof(TValueBlock);
}

TValueBlock* TValueArena::Commit(size_t length) {
  char* p = next_;
  const size_t used = kPrefix + sizeof(TValueBlock) + length;
  if (used > reserved_) throw std::logic_error("TValueArena: block longer than its room");
  WT_POISON(p + used, reserved_ - used);
  reserved_ = 0;
  next_ += RoundUp8(used);
  ++carved_;
  std::memcpy(p, &chunk_, sizeof chunk_);
  auto* block = reinterpret_cast<TValueBlock*>(p + kPrefix);
  block->RefCount = 1;
  block->Length = static_cast<uint32_t>(length);
  return block;
}

void TValueArena::Grow(size_t need) {
  Seal();
  // Whole to the next 8 bytes, as Commit steps: a chunk cut to a size that is not a multiple of 8
  // would leave next_ past end_, and the next Reserve would take room beyond the chunk for room
  // within it.
  const size_t size =
      std::max(NextChunkSize(nextChunkSize_, kFirstValueChunk), kChunkHeaderSize + RoundUp8(need));
  char* base = static_cast<char*>(MapChunk(size));
  static_assert(sizeof(ChunkHeader) <= kChunkHeaderSize);
  chunk_ = new (base) ChunkHeader{{kArenaHold}, size};
  gLiveValueChunks.fetch_add(1, std::memory_order_relaxed);
  carved_ = 0;
  next_ = base + kChunkHeaderSize;
  end_ = base + size;
  WT_POISON(next_, static_cast<size_t>(end_ - next_));
}

void TValueArena::DropChunk(ChunkHeader* c) {
  const size_t size = c->size;
  c->~ChunkHeader();
  UnmapChunk(c, size);
  gLiveValueChunks.fetch_sub(1, std::memory_order_relaxed);
}

size_t TValueArena::LiveChunks() { return gLiveValueChunks.load(std::memory_order_relaxed); }

void TValueArena::Seal() {
  if (!chunk_) return;
  ChunkHeader* c = chunk_;
  chunk_ = nullptr;
  next_ = end_ = nullptr;
  const uint64_t hold = kArenaHold - carved_;
  if (c->live.fetch_sub(hold, std::memory_order_acq_rel) == hold) {
    DropChunk(c);
  }
}

void TValueArena::FreeBlock(void* chunk, TValueBlock* block) {
  auto* c = static_cast<ChunkHeader*>(chunk);
  // Poisoned before the count drops: after that another holder may free the chunk.
  WT_POISON(reinterpret_cast<char*>(block) - kPrefix, kPrefix + sizeof(TValueBlock) + block->Length);
  if (c->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    DropChunk(c);
  }
}

}  // namespace client
