#include "platform/Cp1251.h"

#include <array>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define WT_TEXT_SSSE3 1
#endif

namespace platform {

namespace {

// Code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr char16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// UTF-8 forms of the 1251 bytes: up to three bytes in the low bytes of a word and their count in
// the top byte, so that one load and one store convert a character.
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

#endif

}  // namespace

char32_t Cp1251ToUnicode(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
  return kHigh[byte - 0x80];
}

int UnicodeToCp1251(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(cp - 0x0410 + 0xC0);
  for (int i = 0; i < 64; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t Utf8Next(std::string_view text, size_t& pos) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = at(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int extra;
  char32_t cp;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (pos + extra >= text.size()) {  // truncated sequence
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char b = at(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += extra + 1;
  return cp;
}

// ---------------------------------------------------------------------------------------------
// Bulk decoding

namespace cp1251_paths {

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
// Needs two bytes of room per character and thirty-two to spare.
__attribute__((target("ssse3"))) bool ConvertLettersSsse3(const uint8_t* p, size_t n, char* w,
                                                       size_t& size) {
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
#else
bool ConvertLettersSsse3(const uint8_t* p, size_t n, char* w, size_t& size) {
  return ConvertLetters(p, n, w, size);
}

bool HasSsse3() { return false; }
#endif

}  // namespace cp1251_paths

size_t Cp1251ToUtf8Into(const uint8_t* p, size_t n, char* w) {
  using namespace cp1251_paths;
  size_t size = 0;
  if (HasSsse3() ? ConvertLettersSsse3(p, n, w, size) : ConvertLetters(p, n, w, size)) return size;
  return ConvertAny(p, n, w);
}

size_t Cp1251Utf8Size(const uint8_t* p, size_t n) {
  const auto& packed = Utf8Table().packed;
  size_t size = 0;
  for (size_t i = 0; i < n; ++i) size += packed[p[i]] >> 24;
  return size;
}

void Cp1251ToUtf8Exact(const uint8_t* p, size_t n, char* w, size_t size) {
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

std::string Cp1251ToUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  std::string out(Cp1251Utf8Size(p, bytes.size()), '\0');
  Cp1251ToUtf8Exact(p, bytes.size(), out.data(), out.size());
  return out;
}

std::string Utf8ToCp1251(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++pos;
      continue;
    }
    const char32_t cp = Utf8Next(text, pos);
    const int c = cp == 0xFFFD ? -1 : UnicodeToCp1251(cp);
    out += c < 0 ? '?' : static_cast<char>(c);
  }
  return out;
}

std::optional<size_t> Utf8ToCp1251Lossless(std::string_view text, char* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = 0, pos = 0;
  while (pos < text.size()) {
    const unsigned char b = bytes[pos];
    if (b < 0x80) {
      out[n++] = static_cast<char>(b);
      ++pos;
      continue;
    }
    // The letters А..я (U+0410..U+044F), most of what the program writes, without a search.
    if (pos + 1 < text.size()) {
      const unsigned char c = bytes[pos + 1];
      if ((b == 0xD0 && c >= 0x90 && c <= 0xBF) || (b == 0xD1 && c >= 0x80 && c <= 0x8F)) {
        out[n++] = static_cast<char>(b == 0xD0 ? c + 0x30 : c + 0x70);
        pos += 2;
        continue;
      }
    }
    const char32_t cp = Utf8Next(text, pos);
    const int c = cp == 0xFFFD ? -1 : UnicodeToCp1251(cp);
    if (c < 0) return std::nullopt;
    out[n++] = static_cast<char>(c);
  }
  return n;
}

size_t Utf8Length(std::string_view text) {
  size_t n = 0, pos = 0;
  while (pos < text.size()) {
    Utf8Next(text, pos);
    ++n;
  }
  return n;
}

std::string_view Utf8Left(std::string_view text, size_t n) {
  if (text.size() <= n) return text;  // every character takes a byte at least
  size_t pos = 0;
  for (size_t i = 0; i < n && pos < text.size(); ++i) Utf8Next(text, pos);
  return text.substr(0, pos);
}

}  // namespace platform
