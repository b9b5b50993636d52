#pragma once
// The protocol's lines: every message with its kind, however many a run logs (a report at the
// lowest message level logs millions). Texts lie one after another in large blocks, in code page
// 1251 (a byte a letter) unless they hold a character it lacks; each line costs 16 bytes of index
// beside its text. Neither the texts nor the index move as they grow, so nothing is held twice.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class TProtocolLines {
 public:
  void Add(uint8_t kind, std::string_view text);
  void Clear();

  size_t Count() const { return lines_.size(); }
  uint8_t Kind(size_t line) const { return lines_[line].Kind; }
  std::string Text(size_t line) const;  // as it was added
  // The first maxChars characters of the text, without converting the rest; cut says whether
  // there was more.
  std::string Prefix(size_t line, size_t maxChars, bool& cut) const;

  // What the lines hold: their texts, the blocks' room and the index.
  size_t BytesHeld() const;

  // Texts are written into blocks of this size; a longer text gets a block of its own.
  static constexpr size_t kBlockSize = 256 * 1024;

 private:
  struct TLine {
    uint32_t Block;
    uint32_t Offset;
    uint32_t Length;
    uint8_t Kind;
    bool Utf8;  // kept as it came: it has a character that code page 1251 lacks
  };
  static_assert(sizeof(TLine) == 16);

  struct TBlock {
    std::unique_ptr<char[]> Bytes;
    size_t Size = 0;
    size_t Used = 0;
  };

  std::deque<TLine> lines_;
  std::vector<TBlock> blocks_;
};

}  // namespace app
