#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "platform/Cp1251.h"

using namespace platform;

namespace {
// The system's own converter, as an independent reference for the table.
std::string IconvDecode(unsigned char byte) {
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* pin = in;
  char* pout = out;
  size_t inLeft = 1, outLeft = sizeof out;
  const size_t rc = iconv(cd, &pin, &inLeft, &pout, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return {};
  return std::string(out, pout);
}
}  // namespace

TEST(Cp1251, AllBytesAgreeWithTheSystemConverterAndRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp1251ToUtf8(all);
  EXPECT_EQ(Utf8ToCp1251(utf8), all);
  EXPECT_EQ(Utf8Length(utf8), 256u);
  for (int b = 0; b < 256; ++b) {
    const std::string ref = IconvDecode(static_cast<unsigned char>(b));
    if (ref.empty()) continue;  // 0x98 is unassigned; we map it to U+0098
    EXPECT_EQ(Cp1251ToUtf8(std::string(1, static_cast<char>(b))), ref) << "byte " << b;
  }
  EXPECT_EQ(Cp1251ToUtf8("\xD3\xF7\xB8\xF2"), "Учёт");
  EXPECT_EQ(Utf8ToCp1251("Ёё №"), "\xA8\xB8\x20\xB9");
}

TEST(Cp1251, UnmappableAndMalformedBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1251("a\u4e2db"), "a?b");   // CJK
  EXPECT_EQ(Utf8ToCp1251("\U0001F600"), "?");  // outside the BMP
  EXPECT_EQ(Utf8ToCp1251("x\xC3"), "x?");      // truncated sequence
  EXPECT_EQ(Utf8ToCp1251("\xFF\xFE"), "??");   // not UTF-8 at all
  EXPECT_EQ(Utf8ToCp1251("\xC0\xAF"), "??");   // overlong form
}

TEST(Cp1251, TheLosslessFormIsTheBytesOrNothing) {
  // Every 1251 byte, the letters' short way included, comes back as the plain conversion gives it.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp1251ToUtf8(all);
  std::string out(utf8.size(), '\0');
  const std::optional<size_t> size = Utf8ToCp1251Lossless(utf8, out.data());
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(out.substr(0, *size), all);
  // Where the plain conversion would write '?', there is nothing.
  for (const char* lossy : {"a\u4e2db", "Иван \U0001F600", "x\xC3", "\xFF\xFE", "\xC0\xAF",
                            "\xD0", "\xEF\xBF\xBD"})
    EXPECT_FALSE(Utf8ToCp1251Lossless(lossy, out.data()).has_value()) << lossy;
  EXPECT_EQ(Utf8ToCp1251Lossless("", out.data()), 0u);
}

TEST(Cp1251, CharacterCountsAndCuts) {
  EXPECT_EQ(Utf8Length("Иванов"), 6u);
  EXPECT_EQ(Utf8Left("Иванов", 3), "Ива");
  EXPECT_EQ(Utf8Left("Иванов", 10), "Иванов");
  EXPECT_EQ(Utf8Left("ab", 0), "");
}

namespace {

// The UTF-8 form of 1251 bytes, character by character from the code points: the reference the
// bulk paths are held to.
std::string Reference(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) AppendUtf8(out, Cp1251ToUnicode(b));
  return out;
}

// Texts that reach every step of every path: each byte alone, all bytes, letters only in every
// length up to 40 (so every tail of the two-, eight- and sixteen-character steps), ASCII runs
// between letters, letters with one byte of 0x80..0xBF, and texts longer than a step table.
std::vector<std::string> Texts() {
  std::vector<std::string> texts = {""};
  for (int b = 0; b < 256; ++b) texts.emplace_back(1, static_cast<char>(b));
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  texts.push_back(all);
  const std::string letters = "\xC8\xE2\xE0\xED\xEE\xE2 \xCF\xB8\xF2\xF0 \xD1\xE5\xF0\xE3\xE5\xE5\xE2\xE8\xF7";
  for (size_t n = 1; n <= 40; ++n) {
    std::string t;
    for (size_t i = 0; i < n; ++i) t += static_cast<char>(0xC0 + (i * 7) % 64);
    texts.push_back(t);
  }
  texts.push_back("\xC8\xE2\xE0\xED\xEE\xE2 Ivanov 12345678 \xFF\xC0");
  texts.push_back("abcdefghijklmnopqrstuvwxyz0123456789");
  texts.push_back(letters);  // holds a 0xB8 (ё): not for the letter paths
  texts.push_back(std::string(20000, '\xDF') + "x");
  return texts;
}

bool LettersOnly(std::string_view t) {
  for (unsigned char b : t)
    if (b >= 0x80 && b < 0xC0) return false;
  return true;
}

// Runs a path into exactly the room it may use, followed by guard bytes that must stay untouched.
template <class Path>
std::string Convert(const std::string& text, Path path, bool& converted) {
  const size_t room = Cp1251ToUtf8Room(text.size());
  std::string buffer(room + 16, '\x5A');
  size_t size = 0;
  converted = path(reinterpret_cast<const uint8_t*>(text.data()), text.size(), buffer.data(), size);
  EXPECT_EQ(buffer.substr(room), std::string(16, '\x5A')) << "wrote past its room";
  return converted ? buffer.substr(0, size) : std::string();
}

}  // namespace

TEST(Cp1251, EveryBulkPathGivesTheCodecsText) {
  namespace paths = cp1251_paths;
  for (const std::string& text : Texts()) {
    SCOPED_TRACE(testing::Message() << "text of " << text.size() << " bytes");
    const std::string expected = Reference(text);
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    bool converted = false;

    EXPECT_EQ(Cp1251ToUtf8(text), expected);
    EXPECT_EQ(Cp1251Utf8Size(p, text.size()), expected.size());
    std::string exact(expected.size() + 4, '\x5A');
    Cp1251ToUtf8Exact(p, text.size(), exact.data(), expected.size());
    EXPECT_EQ(exact, expected + "\x5A\x5A\x5A\x5A") << "the exact path writes exactly its size";

    const auto into = [](const uint8_t* b, size_t n, char* w, size_t& size) {
      size = Cp1251ToUtf8Into(b, n, w);
      return true;
    };
    EXPECT_EQ(Convert(text, into, converted), expected);
    const auto any = [](const uint8_t* b, size_t n, char* w, size_t& size) {
      size = paths::ConvertAny(b, n, w);
      return true;
    };
    EXPECT_EQ(Convert(text, any, converted), expected);

    // The letter paths take exactly the texts of ASCII and 0xC0..0xFF.
    EXPECT_EQ(Convert(text, paths::ConvertLetters, converted), LettersOnly(text) ? expected : "");
    EXPECT_EQ(converted, LettersOnly(text));
    if (paths::HasSsse3()) {
      EXPECT_EQ(Convert(text, paths::ConvertLettersSsse3, converted), LettersOnly(text) ? expected : "");
      EXPECT_EQ(converted, LettersOnly(text));
    }
  }
  if (!paths::HasSsse3()) GTEST_SKIP() << "no SSSE3 on this processor: its path was not run";
}
