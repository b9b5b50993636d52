#include "app/protocol/ProtocolLines.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/Cp1251.h"

namespace app {

void TProtocolLines::Add(uint8_t kind, std::string_view text) {
  // A line fits in 4 GiB; anything longer is cut rather than wrapped around.
  text = text.substr(0, std::min<size_t>(text.size(), UINT32_MAX));
  // The 1251 form is never longer than the UTF-8 one, so the text's size is room enough.
  if (blocks_.empty() || blocks_.back().Size - blocks_.back().Used < text.size()) {
    TBlock block;
    block.Size = std::max(kBlockSize, text.size());
    block.Bytes = std::make_unique_for_overwrite<char[]>(block.Size);
    blocks_.push_back(std::move(block));
  }
  TBlock& block = blocks_.back();
  char* at = block.Bytes.get() + block.Used;
  const std::optional<size_t> narrow = platform::Utf8ToCp1251Lossless(text, at);
  if (!narrow && !text.empty()) std::memcpy(at, text.data(), text.size());
  const size_t length = narrow ? *narrow : text.size();
  lines_.push_back({static_cast<uint32_t>(blocks_.size() - 1), static_cast<uint32_t>(block.Used),
                    static_cast<uint32_t>(length), kind, !narrow});
  block.Used += length;
}

void TProtocolLines::Clear() {
  lines_.clear();
  lines_.shrink_to_fit();
  blocks_.clear();
  blocks_.shrink_to_fit();
}

std::string TProtocolLines::Text(size_t line) const {
  const TLine& l = lines_[line];
  const std::string_view bytes(blocks_[l.Block].Bytes.get() + l.Offset, l.Length);
  return l.Utf8 ? std::string(bytes) : platform::Cp1251ToUtf8(bytes);
}

std::string TProtocolLines::Prefix(size_t line, size_t maxChars, bool& cut) const {
  const TLine& l = lines_[line];
  const std::string_view bytes(blocks_[l.Block].Bytes.get() + l.Offset, l.Length);
  if (!l.Utf8) {
    cut = bytes.size() > maxChars;
    return platform::Cp1251ToUtf8(bytes.substr(0, maxChars));
  }
  // A character begins at each byte that is not a continuation byte.
  size_t chars = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80) continue;
    if (chars++ == maxChars) {
      cut = true;
      return std::string(bytes.substr(0, i));
    }
  }
  cut = false;
  return std::string(bytes);
}

size_t TProtocolLines::BytesHeld() const {
  // The index's own blocks are filled but for the last.
  size_t bytes = lines_.size() * sizeof(TLine) + blocks_.capacity() * sizeof(TBlock);
  for (const TBlock& block : blocks_) bytes += block.Size;
  return bytes;
}

}  // namespace app
