#pragma once
// Code page 1251 at the program's boundaries (wire, exported files); UTF-8 everywhere inside.
#include <string>
#include <string_view>

namespace platform {

// Every 1251 byte has a UTF-8 form (0x98, unassigned in the code page, maps to U+0098).
std::string Cp1251ToUtf8(std::string_view bytes);
// A character without a 1251 form, and every byte of malformed UTF-8, becomes '?'.
std::string Utf8ToCp1251(std::string_view text);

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
