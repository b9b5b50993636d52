#include "client/UQResultDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "client/UQMemTable.h"
#include "platform/Cp1251.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define WT_TEXT_SSSE3 1
#endif

namespace client {

using namespace platform;

const char* const kUnknownFieldTypeText = "TQTable.SetActive: Неизвесный тип поля";
const char* const kDBConnectErrorText = "Ошибка при получении соединения с базой данных";
const char* const kBadResultText = "TQTable.SetActive: Неверный формат ответа сервера: ";

namespace {

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// UTF-8 forms of the 1251 bytes, built once from the platform codec: up to three bytes in the
// low bytes of a word and their count in the top byte, so that one load and one store convert a
// character.
struct Utf8Of1251 {
  std::array<uint32_t, 256> packed{};
  Utf8Of1251() {
    for (int b = 0; b < 256; ++b) {
      std::string s;
      AppendUtf8(s, Cp1251ToUnicode(static_cast<unsigned char>(b)));
      uint32_t word = static_cast<uint32_t>(s.size()) << 24;
      for (size_t i = 0; i < s.size() && i < 3; ++i) word |= static_cast<uint32_t>(static_cast<uint8_t>(s[i])) << (8 * i);
      packed[b] = word;
    }
  }
};

const Utf8Of1251& Utf8Table() {
  static const Utf8Of1251 table;
  return table;
}

constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Texts up to this length are converted straight into room in the value arena, sized for the
// longest form, and the block is closed at the length that came out; longer ones are measured
// first and get a heap block of their exact size.
constexpr size_t kRoomText = 16 * 1024;
// Room past the longest form, so that conversion may store whole words and vectors.
constexpr size_t kRoomSlack = 32;

// Bytes [i, n) of a value, fewer than eight, in the low bytes of a word with zeros above; never
// read past the value's end, where the part may end.
inline uint64_t LoadTail(const uint8_t* p, size_t i, size_t n) {
  const size_t left = n - i;
  uint64_t x = 0;
  if (n >= 8) {
    std::memcpy(&x, p + n - 8, 8);
    return x >> (8 * (8 - left));
  }
  for (size_t j = 0; j < left; ++j) x |= static_cast<uint64_t>(p[i + j]) << (8 * j);
  return x;
}

// Any text through the table: ASCII runs eight bytes at a time, the rest a character at a time
// with a whole-word store. Needs three bytes of room per character and four to spare.
size_t ConvertAny(const uint8_t* p, size_t n, char* w) {
  const auto& packed = Utf8Table().packed;
  char* const start = w;
  size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      uint64_t chunk;
      std::memcpy(&chunk, p + i, 8);
      if ((chunk & kHighBits) == 0) {
        std::memcpy(w, &chunk, 8);
        w += 8;
        i += 8;
        continue;
      }
    }
    const uint32_t word = packed[p[i++]];
    std::memcpy(w, &word, 4);
    w += word >> 24;
  }
  return static_cast<size_t>(w - start);
}

// The same with only the stores that fit in exactly size bytes, for a block of the measured size.
void ConvertAnyExact(const uint8_t* p, size_t n, char* w, size_t size) {
  const auto& packed = Utf8Table().packed;
  char* const end = w + size;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t word = packed[p[i]];
    const size_t length = word >> 24;
    if (end - w >= 4) std::memcpy(w, &word, 4);
    else std::memcpy(w, &word, length);
    w += length;
  }
}

// UTF-8 forms of the bytes of ConvertLetters, one and two characters at a time.
struct CyrillicPairs {
  std::array<uint16_t, 256> one{};
  // Two source bytes at once: their UTF-8 forms back to back (two to four bytes). 256 KiB.
  std::vector<uint32_t> two;
  CyrillicPairs() : two(65536) {
    for (int b = 0; b < 0x80; ++b) one[b] = static_cast<uint16_t>(b);
    for (int b = 0xC0; b < 0x100; ++b) {
      const int lead = b < 0xF0 ? 0xD0 : 0xD1;
      const int trail = b < 0xF0 ? b - 0x30 : b - 0x70;
      one[b] = static_cast<uint16_t>(lead | trail << 8);
    }
    for (int b0 = 0; b0 < 256; ++b0) {
      for (int b1 = 0; b1 < 256; ++b1) {
        const uint32_t first = one[b0], second = one[b1];
        two[static_cast<size_t>(b0 | b1 << 8)] = first | second << (8 * (1 + (b0 >> 7)));
      }
    }
  }
};

// Text of ASCII and the Cyrillic letters 0xC0..0xFF only, the common case: every letter is two
// UTF-8 bytes (D0 90..D0 BF, D1 80..D1 8F), written two characters (up to four bytes) at a time;
// needs two bytes of room per character and two to spare. False, with nothing of use written,
// when the text has another byte.
bool ConvertLetters(const uint8_t* p, size_t n, char* w, size_t& size) {
  for (size_t i = 0; i < n; ++i)
    if ((p[i] & 0xC0) == 0x80) return false;  // punctuation, Ё, ё and the rest of 0x80..0xBF
  static const CyrillicPairs table;
  char* const start = w;
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    uint16_t two;
    std::memcpy(&two, p + i, 2);
    std::memcpy(w, &table.two[two], 4);
    w += 2 + (p[i] >> 7) + (p[i + 1] >> 7);
  }
  if (i < n) {
    std::memcpy(w, &table.one[p[i]], 2);
    w += 1 + (p[i] >> 7);
  }
  size = static_cast<size_t>(w - start);
  return true;
}

#if WT_TEXT_SSSE3
// The letters with SSSE3, sixteen characters a step: every byte becomes a pair (an ASCII byte and
// a spare, or the lead and trail bytes of a letter), and for each half a shuffle chosen by which
// of its eight characters are letters drops the spares.
struct PairShuffles {
  alignas(16) uint8_t mask[256][16];
  uint8_t length[256];
  PairShuffles() {
    for (int m = 0; m < 256; ++m) {
      int k = 0;
      for (int j = 0; j < 8; ++j) {
        mask[m][k++] = static_cast<uint8_t>(2 * j);
        if ((m >> j) & 1) mask[m][k++] = static_cast<uint8_t>(2 * j + 1);
      }
      length[m] = static_cast<uint8_t>(k);
      for (; k < 16; ++k) mask[m][k] = 0x80;
    }
  }
};

// Needs two bytes of room per character and thirty-two to spare.
__attribute__((target("ssse3"))) bool ConvertLettersSsse3(const uint8_t* p, size_t n, char* w, size_t& size) {
  static const PairShuffles shuffles;
  char* const start = w;
  const __m128i zero = _mm_setzero_si128();
  const __m128i belowC0 = _mm_set1_epi8(-64);  // 0x80..0xBF are the signed bytes below -64
  const __m128i belowF0 = _mm_set1_epi8(-17);  // 0xF0..0xFF are the signed bytes above -17
  const __m128i leadD0 = _mm_set1_epi8(static_cast<char>(0xD0));
  const __m128i x30 = _mm_set1_epi8(0x30);
  const __m128i x40 = _mm_set1_epi8(0x40);
  size_t padding = 0;
  for (size_t i = 0; i < n; i += 16) {
    __m128i v;
    if (i + 16 <= n) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    } else {
      // A short last step, padded with zeros: each gives one byte past the text.
      const uint64_t low = i + 8 <= n ? LoadTail(p, i, i + 8) : LoadTail(p, i, n);
      const uint64_t high = i + 8 < n ? LoadTail(p, i + 8, n) : 0;
      v = _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
      padding = i + 16 - n;
    }
    const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (m == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w), v);
      w += 16;
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmplt_epi8(v, belowC0)) != 0) return false;
    // C0..EF: D0 90..D0 BF; F0..FF: D1 80..D1 8F.
    const __m128i letter = _mm_cmplt_epi8(v, zero);
    const __m128i late = _mm_and_si128(letter, _mm_cmpgt_epi8(v, belowF0));
    const __m128i lead = _mm_sub_epi8(leadD0, late);
    const __m128i trail = _mm_sub_epi8(_mm_sub_epi8(v, x30), _mm_and_si128(late, x40));
    const __m128i first = _mm_or_si128(_mm_and_si128(letter, lead), _mm_andnot_si128(letter, v));
    const unsigned lo = m & 0xFF, hi = m >> 8;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w),
                     _mm_shuffle_epi8(_mm_unpacklo_epi8(first, trail),
                                      _mm_load_si128(reinterpret_cast<const __m128i*>(shuffles.mask[lo]))));
    w += shuffles.length[lo];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w),
                     _mm_shuffle_epi8(_mm_unpackhi_epi8(first, trail),
                                      _mm_load_si128(reinterpret_cast<const __m128i*>(shuffles.mask[hi]))));
    w += shuffles.length[hi];
  }
  size = static_cast<size_t>(w - start) - padding;
  return true;
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

// A text value in code page 1251 as a block of UTF-8.
TValueBlock* TextBlock(TValueArena& arena, const uint8_t* p, size_t n) {
  if (n <= kRoomText) {
    // Three bytes of room per character cover every form; sixteen characters a step may store
    // sixteen bytes past the text's two per character, and the slack covers that.
    char* room = arena.Reserve(3 * n + kRoomSlack);
    size_t size = 0;
#if WT_TEXT_SSSE3
    if (HasSsse3() ? ConvertLettersSsse3(p, n, room, size) : ConvertLetters(p, n, room, size))
      return arena.Commit(size);
#else
    if (ConvertLetters(p, n, room, size)) return arena.Commit(size);
#endif
    return arena.Commit(ConvertAny(p, n, room));
  }
  size_t size = 0;
  const auto& packed = Utf8Table().packed;
  for (size_t i = 0; i < n; ++i) size += packed[p[i]] >> 24;
  TValueBlock* block = TValueBlock::Create(nullptr, size);
  ConvertAnyExact(p, n, block->Bytes(), size);
  return block;
}

}  // namespace

size_t ResultSlotSize(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftDate:
    case ftTime:
    case ftAutoInc: return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
    case ftLargeint: return 8;
    case ftString:
    case ftBlob:
    case ftMemo:
    case ftGraphic: return sizeof(TValueBlock*);
    default: return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// TResultDecoder

TResultDecoder::TResultDecoder(IResultSink& sink, TResultLimits limits) : sink_(sink), limits_(limits) {}

TResultDecoder::~TResultDecoder() { DropRecord(); }

bool TResultDecoder::Fail(std::string text) {
  DropRecord();
  failed_ = true;
  error_ = std::move(text);
  return false;
}

void TResultDecoder::DropRecord() {
  if (!record_) return;
  uint8_t* record = record_;
  record_ = nullptr;
  sink_.FreeRecord(record);
  pieces_.clear();
}

void TResultDecoder::Abandon() { DropRecord(); }

bool TResultDecoder::Header(std::span<const uint8_t> payload) {
  if (failed_) return false;
  if (headerDone_) return Fail(std::string(kBadResultText) + "повторный заголовок результата");
  const uint8_t* p = payload.data();
  size_t left = payload.size();
  auto bad = [&](const char* what) { return Fail(std::string(kBadResultText) + what); };
  if (left < 4) return bad("заголовок результата короче 4 байт");
  const uint32_t count = ReadU32(p);
  p += 4;
  left -= 4;
  // Every column takes at least six bytes: type, size and the length of its name.
  if (count > limits_.MaxColumns || count > left / 6) return bad("недопустимое число полей в заголовке");
  std::vector<TResultColumn> columns;
  columns.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (left < 6) return bad("заголовок результата обрывается");
    TResultColumn c;
    c.DataType = static_cast<TFieldType>(p[0]);
    c.Size = ReadU32(p + 1);
    const size_t nameLength = p[5];
    p += 6;
    left -= 6;
    if (nameLength > left) return bad("заголовок результата обрывается");
    if (ResultSlotSize(c.DataType) == 0) return Fail(kUnknownFieldTypeText);
    if (c.Size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
      return bad("недопустимый размер поля в заголовке");
    c.Name = Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(p), nameLength));
    p += nameLength;
    left -= nameLength;
    columns.push_back(std::move(c));
  }

  std::vector<Column> layout;
  std::vector<size_t> offsets;
  layout.reserve(count);
  offsets.reserve(count);
  const size_t bitmap = (count + 7) / 8;
  size_t position = bitmap;
  for (const TResultColumn& c : columns) {
    Column col{};
    col.offset = position;
    col.width = static_cast<uint32_t>(ResultSlotSize(c.DataType));
    switch (c.DataType) {
      case ftString:
      case ftMemo: col.kind = Kind::Text; break;
      case ftBlob:
      case ftGraphic: col.kind = Kind::Bytes; break;
      case ftBoolean: col.kind = Kind::Bool; break;
      default: col.kind = Kind::Fixed; break;
    }
    layout.push_back(col);
    offsets.push_back(position);
    position += col.width;
  }
  try {
    sink_.ResultHeader(columns, offsets, position);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  columns_ = std::move(columns);
  layout_ = std::move(layout);
  bitmapSize_ = bitmap;
  lastBitmapMask_ = count % 8 == 0 ? 0xFF : static_cast<uint8_t>((1u << (count % 8)) - 1);
  headerDone_ = true;
  stage_ = Stage::Bitmap;
  return true;
}

void TResultDecoder::NextColumn(size_t from) {
  const size_t n = layout_.size();
  for (size_t k = from; k < n; ++k) {
    if ((record_[k >> 3] >> (k & 7)) & 1u) {
      column_ = k;
      gathered_ = 0;
      const Kind kind = layout_[k].kind;
      stage_ = kind == Kind::Text || kind == Kind::Bytes ? Stage::Length : Stage::Value;
      return;
    }
  }
  // Handed over before anything else can fail, so the record is owned by exactly one side.
  uint8_t* record = record_;
  record_ = nullptr;
  stage_ = Stage::Bitmap;
  gathered_ = 0;
  sink_.AppendRecord(record);
  ++rows_;
}

void TResultDecoder::StoreValue(const uint8_t* bytes, size_t length) {
  const Column& c = layout_[column_];
  TValueBlock* block;
  if (c.kind == Kind::Text) {
    block = TextBlock(values_, bytes, length);
  } else {
    block = values_.Allocate(length);
    std::memcpy(block->Bytes(), bytes, length);
  }
  std::memcpy(record_ + c.offset, &block, sizeof block);
}

void TResultDecoder::StoreFixed(const uint8_t* bytes) {
  const Column& c = layout_[column_];
  uint8_t* slot = record_ + c.offset;
  if (c.kind == Kind::Bool) {
    // Any non-zero value is true; the stored form is exactly 1 or 0.
    slot[0] = (bytes[0] | bytes[1]) ? 1 : 0;
    slot[1] = 0;
  } else {
    std::memcpy(slot, bytes, c.width);
  }
}

bool TResultDecoder::DecodeWholeRecord(const uint8_t*& p, const uint8_t* end) {
  // First only measure: a record that does not lie whole in this part, or that holds a length
  // beyond the limit, goes the incremental way, which gathers it or reports the fault.
  const size_t n = layout_.size();
  if (static_cast<size_t>(end - p) < bitmapSize_) return false;
  const uint8_t* const bitmap = p;
  const uint8_t* q = p + bitmapSize_;
  for (size_t k = 0; k < n; ++k) {
    if (!((bitmap[k >> 3] >> (k & 7)) & 1u)) continue;
    const Column& c = layout_[k];
    if (c.kind == Kind::Text || c.kind == Kind::Bytes) {
      if (end - q < 4) return false;
      const uint32_t length = ReadU32(q);
      q += 4;
      if (length > limits_.MaxValueLength || static_cast<size_t>(end - q) < length) return false;
      q += length;
    } else {
      if (static_cast<size_t>(end - q) < c.width) return false;
      q += c.width;
    }
  }
  record_ = sink_.NewRecord();
  std::memcpy(record_, bitmap, bitmapSize_);
  record_[bitmapSize_ - 1] &= lastBitmapMask_;
  q = p + bitmapSize_;
  for (size_t k = 0; k < n; ++k) {
    if (!((bitmap[k >> 3] >> (k & 7)) & 1u)) continue;
    const Column& c = layout_[k];
    column_ = k;
    if (c.kind == Kind::Text || c.kind == Kind::Bytes) {
      const uint32_t length = ReadU32(q);
      q += 4;
      if (length) StoreValue(q, length);
      q += length;
    } else {
      StoreFixed(q);
      q += c.width;
    }
  }
  p = q;
  uint8_t* record = record_;
  record_ = nullptr;
  gathered_ = 0;
  sink_.AppendRecord(record);
  ++rows_;
  return true;
}

bool TResultDecoder::Data(std::span<const uint8_t> payload, bool final) {
  if (failed_) return false;
  if (!headerDone_) return Fail(std::string(kBadResultText) + "строки результата пришли до заголовка");
  if (finished_) return Fail(std::string(kBadResultText) + "строки после последней части результата");
  const uint8_t* p = payload.data();
  const uint8_t* const end = p + payload.size();
  if (layout_.empty() && p != end) return Fail(std::string(kBadResultText) + "строки результата без полей");
  // The part is asked into the cache a little ahead of the record being decoded: a big result comes
  // from memory, and the decoder would otherwise wait on every line of it.
  constexpr size_t kReadAhead = 1024;
  const uint8_t* const begin = p;
  size_t fetched = 0;
  try {
    while (p < end) {
      const size_t avail = static_cast<size_t>(end - p);
      switch (stage_) {
        case Stage::Bitmap: {
          const size_t upto = std::min(payload.size(), static_cast<size_t>(p - begin) + kReadAhead);
          for (; fetched < upto; fetched += 64) __builtin_prefetch(begin + fetched);
          if (!record_ && DecodeWholeRecord(p, end)) break;
          if (!record_) {
            record_ = sink_.NewRecord();
            gathered_ = 0;
          }
          const size_t n = std::min(bitmapSize_ - gathered_, avail);
          std::memcpy(record_ + gathered_, p, n);
          p += n;
          gathered_ += n;
          if (gathered_ == bitmapSize_) {
            record_[bitmapSize_ - 1] &= lastBitmapMask_;  // bits past the last column mean nothing
            NextColumn(0);
          }
          break;
        }
        case Stage::Value: {
          const uint32_t width = layout_[column_].width;
          if (gathered_ == 0 && avail >= width) {
            StoreFixed(p);
            p += width;
            NextColumn(column_ + 1);
            break;
          }
          const size_t n = std::min<size_t>(width - gathered_, avail);
          std::memcpy(word_ + gathered_, p, n);
          p += n;
          gathered_ += n;
          if (gathered_ == width) {
            StoreFixed(word_);
            NextColumn(column_ + 1);
          }
          break;
        }
        case Stage::Length: {
          if (gathered_ == 0 && avail >= 4) {
            length_ = ReadU32(p);
            p += 4;
            gathered_ = 4;
          } else {
            const size_t n = std::min<size_t>(4 - gathered_, avail);
            std::memcpy(word_ + gathered_, p, n);
            p += n;
            gathered_ += n;
            if (gathered_ < 4) break;
            length_ = ReadU32(word_);
          }
          if (length_ > limits_.MaxValueLength)
            return Fail(std::string(kBadResultText) + "длина значения " + std::to_string(length_) +
                        " байт превышает допустимую");
          if (length_ == 0) {
            // An empty value is present but holds no block.
            NextColumn(column_ + 1);
            break;
          }
          stage_ = Stage::Chars;
          gathered_ = 0;
          break;
        }
        case Stage::Chars: {
          if (gathered_ == 0 && avail >= length_) {
            StoreValue(p, length_);
            p += length_;
            NextColumn(column_ + 1);
            break;
          }
          // Split between parts: gathered as it arrives, so memory follows the bytes present.
          const size_t n = std::min<size_t>(length_ - gathered_, avail);
          pieces_.append(reinterpret_cast<const char*>(p), n);
          p += n;
          gathered_ += n;
          if (gathered_ == length_) {
            StoreValue(reinterpret_cast<const uint8_t*>(pieces_.data()), length_);
            if (pieces_.capacity() > (1u << 20)) std::string().swap(pieces_);
            else pieces_.clear();
            NextColumn(column_ + 1);
          }
          break;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return Fail(std::string(kBadResultText) + "недостаточно памяти для результата");
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  if (final) {
    if (record_ || stage_ != Stage::Bitmap || gathered_ != 0)
      return Fail(std::string(kBadResultText) + "последняя часть результата обрывает запись");
    finished_ = true;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// TQueryReplyAssembler

TQueryReplyAssembler::TQueryReplyAssembler(IResultSink& sink, TResultLimits limits)
    : decoder_(sink, limits), limits_(limits) {}

bool TQueryReplyAssembler::Arrived(PQPacket packet) {
  if (Ended() || !packet) return Ended();
  pendingBytes_ += packet->PayloadSize();
  pending_.push_back(std::move(packet));
  while (!Ended()) {
    PQPacket next = TakeNext();
    if (!next) break;
    Consume(std::move(next));
  }
  if (!Ended() && (pendingBytes_ > limits_.MaxPendingBytes || pending_.size() > limits_.MaxPendingParts))
    Finish(TQueryEnd::Failed, std::string(kBadResultText) + "слишком много частей результата не по порядку");
  return Ended();
}

PQPacket TQueryReplyAssembler::TakeNext() {
  const bool header = decoder_.HasHeader();
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    TQPacket& p = **it;
    // Row parts wait for the header and then for their turn; every other reply is taken at once.
    if (p.Kind() == pkQueryData && (!header || p.Seq() != expectedSeq_)) continue;
    PQPacket taken = std::move(*it);
    pending_.erase(it);
    pendingBytes_ -= taken->PayloadSize();
    return taken;
  }
  return nullptr;
}

void TQueryReplyAssembler::Consume(PQPacket packet) {
  const auto payload = std::as_const(*packet).Payload();
  switch (packet->Kind()) {
    case pkQueryHeader:
      if (!decoder_.Header(payload)) Finish(TQueryEnd::Failed, decoder_.Error());
      return;
    case pkQueryData:
      ++expectedSeq_;
      if (!decoder_.Data(payload, packet->Final() == kFinalMark)) Finish(TQueryEnd::Failed, decoder_.Error());
      else if (decoder_.Finished()) Finish(TQueryEnd::Rows);
      return;
    case pkQueryDone:
      Finish(TQueryEnd::NoResult);
      return;
    case pkQueryError: {
      std::string text;
      if (payload.size() >= 4) {
        // The text is bounded by the bytes present, whatever its length word says.
        const size_t length = std::min<size_t>(ReadU32(payload.data()), payload.size() - 4);
        text = Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(payload.data()) + 4, length));
      }
      Finish(TQueryEnd::ServerError, std::move(text));
      return;
    }
    case pkDBConnectError:
      Finish(TQueryEnd::DBConnectError, kDBConnectErrorText);
      return;
    default:
      return;  // not an answer to a query
  }
}

void TQueryReplyAssembler::Finish(TQueryEnd end, std::string message) {
  end_ = end;
  message_ = std::move(message);
  if (end != TQueryEnd::Rows) decoder_.Abandon();
  pending_.clear();
  pendingBytes_ = 0;
}

}  // namespace client
