#include <gtest/gtest.h>
#include <iconv.h>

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

TEST(Cp1251, CharacterCountsAndCuts) {
  EXPECT_EQ(Utf8Length("Иванов"), 6u);
  EXPECT_EQ(Utf8Left("Иванов", 3), "Ива");
  EXPECT_EQ(Utf8Left("Иванов", 10), "Иванов");
  EXPECT_EQ(Utf8Left("ab", 0), "");
}
