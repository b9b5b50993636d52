#pragma once
// Byte vectors for wire formats worked out by hand: little-endian words, texts and their joins.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace testcommon {

using Bytes = std::vector<uint8_t>;

inline Bytes U32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

inline void AppendU32(Bytes& out, uint32_t v) {
  const Bytes word = U32(v);
  out.insert(out.end(), word.begin(), word.end());
}

inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace testcommon
