#pragma once
// Code page 1251 at the program's boundaries (wire, exported files); UTF-8 everywhere inside.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Every 1251 byte has a UTF-8 form (0x98, unassigned in the code page, maps to U+0098).
std::string Cp1251ToUtf8(std::string_view bytes);
// A character without a 1251 form, and every byte of malformed UTF-8, becomes '?'.
std::string Utf8ToCp1251(std::string_view text);
// The 1251 form of a text written at out (text.size() bytes of room are enough), for callers that
// keep texts compactly and must lose nothing: its size, or nothing of use when a character has no
// 1251 form or the UTF-8 is malformed.
std::optional<size_t> Utf8ToCp1251Lossless(std::string_view text, char* out);

// Bulk decoding for callers that convert many values into memory of their own (the result
// decoder writes row texts straight into its value arena). Cp1251ToUtf8Into needs
// Cp1251ToUtf8Room(n) bytes at out: it may store whole words and vectors past the text it writes.
// It returns the bytes written, which are the same as Cp1251ToUtf8's.
inline constexpr size_t kCp1251ToUtf8Slack = 32;
constexpr size_t Cp1251ToUtf8Room(size_t n) { return 3 * n + kCp1251ToUtf8Slack; }
size_t Cp1251ToUtf8Into(const uint8_t* bytes, size_t n, char* out);
// The UTF-8 size of n bytes, and a conversion that writes exactly that many bytes and no more.
size_t Cp1251Utf8Size(const uint8_t* bytes, size_t n);
void Cp1251ToUtf8Exact(const uint8_t* bytes, size_t n, char* out, size_t size);

// The ways Cp1251ToUtf8Into goes, each usable alone so that tests reach every one whatever the
// machine: any text through a table of the bytes' forms (ASCII runs eight bytes at a time); text
// of ASCII and the letters 0xC0..0xFF only, two characters a step, or sixteen a step with SSSE3
// where the processor has it. The letter paths answer false, with nothing of use written, for a
// text with another byte. Room as for Cp1251ToUtf8Into.
namespace cp1251_paths {
size_t ConvertAny(const uint8_t* bytes, size_t n, char* out);
bool ConvertLetters(const uint8_t* bytes, size_t n, char* out, size_t& size);
// False on a processor without SSSE3 (and on other architectures, where the SSSE3 path is the
// two-at-a-step one).
bool HasSsse3();
bool ConvertLettersSsse3(const uint8_t* bytes, size_t n, char* out, size_t& size);
}  // namespace cp1251_paths

// The code point of one 1251 byte, and the 1251 byte of a code point (-1 when it has none).
char32_t Cp1251ToUnicode(unsigned char byte);
int UnicodeToCp1251(char32_t cp);

// Number of characters of a UTF-8 text (malformed bytes count one each), and the text cut to at
// most n characters without splitting a character.
size_t Utf8Length(std::string_view text);
std::string_view Utf8Left(std::string_view text, size_t n);

// Decodes one code point at pos and advances pos; malformed input yields U+FFFD and one byte.
char32_t Utf8Next(std::string_view text, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace platform
