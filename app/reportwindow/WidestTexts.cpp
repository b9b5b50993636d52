/*
 * Measures texts cheaply and keeps each column's widest ones. TCharAdvances adds up per-character
 * advances: code points below kTableSize come from a table filled on first use, and the rest come
 * from a map, with the UTF-8 decoded by hand. TWidestTexts::Take passes each cell's text through
 * it and keeps up to kKept distinct widest texts per column. Once a column is full, a wider text
 * replaces the narrowest one. Reset must size the columns first, because Take ignores any column
 * outside that size.
 */
#include "app/reportwindow/WidestTexts.h"

#include <QString>
#include <algorithm>

namespace app {

TCharAdvances::TCharAdvances(const QFont& font) : metrics_(font) {}

double TCharAdvances::Advance(char32_t c) const {
  if (c < kTableSize) return Table()[c];
  const auto it = others_.find(c);
  if (it != others_.end()) return it->second;
  // A character outside the table is measured once, as a one-character string, and kept in
  // others_, so later texts pay only a hash look-up.
  const double width = metrics_.horizontalAdvance(QString::fromUcs4(&c, 1));
  others_.emplace(c, width);
  return width;
}

const float* TCharAdvances::Table() const {
  // The table is filled on the first call, so a font that is never used is never measured; every
  // later call returns the same buffer.
  if (table_.empty()) {
    table_.resize(kTableSize);
    for (char32_t i = 0; i < kTableSize; ++i)
      table_[i] = static_cast<float>(metrics_.horizontalAdvance(QChar(static_cast<char16_t>(i))));
  }
  return table_.data();
}

double TCharAdvances::Of(std::string_view utf8) const {
  const float* table = Table();
  double width = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* end = p + utf8.size();
  while (p < end) {
    char32_t c = *p++;
    if (c >= 0x80) {
      // A lead byte and its continuation bytes; a broken sequence counts its bytes one by one.
      const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      // A stray continuation byte (more is 0), or a sequence cut short by the end of the text,
      // counts as one replacement character. Its unread continuation bytes are then met one by one
      // on later turns.
      if (more == 0 || end - p < more) {
        width += Advance(0xFFFD);
        continue;
      }
      // For lead byte 0xE2, more is 2, so the mask 0x3F >> 2 = 0x0F keeps its low four bits; the
      // two continuation bytes then add six bits each.
      c &= 0x3F >> more;
      for (int i = 0; i < more; ++i) c = (c << 6) | (*p++ & 0x3F);
    }
    width += c < kTableSize ? table[c] : Advance(c);
  }
  return width;
}

void TWidestTexts::Reset(int columns) {
  columns_.clear();
  // A negative count gives zero columns; clearing first drops every kept text instead of resizing
  // over the old entries.
  columns_.resize(static_cast<size_t>(std::max(columns, 0)));
}

void TWidestTexts::Take(int column, std::string_view text, const TCharAdvances& advances) {
  if (column < 0 || column >= Columns() || text.empty()) return;
  Column& c = columns_[static_cast<size_t>(column)];
  // A text equal to the column's previous one is skipped before it is measured; Last records each
  // new text whether or not it is kept.
  if (text == c.Last) return;
  c.Last.assign(text);
  const double width = advances.Of(text);
  const bool full = c.Kept.size() >= kKept;
  // Of two texts as wide, the one met first stays.
  if (full && width <= c.Narrowest) return;
  // Kept texts stay distinct: a text already kept is not added again, even when it was not the
  // previous one.
  for (const TWidestText& kept : c.Kept)
    if (kept.Text == text) return;
  if (!full) {
    c.Kept.push_back({width, std::string(text)});
  } else {
    // When the column is full, the new text replaces the narrowest kept one, which the check above
    // proved narrower.
    auto narrowest = std::min_element(c.Kept.begin(), c.Kept.end(),
                                      [](const TWidestText& a, const TWidestText& b) {
                                        return a.Width < b.Width;
                                      });
    *narrowest = {width, std::string(text)};
  }
  // Narrowest is recomputed after each change once kKept texts are held, so the early return
  // always compares against the current minimum.
  if (c.Kept.size() >= kKept)
    c.Narrowest = std::min_element(c.Kept.begin(), c.Kept.end(),
                                   [](const TWidestText& a, const TWidestText& b) {
                                     return a.Width < b.Width;
                                   })
                      ->Width;
}

const std::vector<TWidestText>& TWidestTexts::Of(int column) const {
  // A static empty list lets a column outside the table still get a reference.
  static const std::vector<TWidestText> none;
  if (column < 0 || column >= Columns()) return none;
  return columns_[static_cast<size_t>(column)].Kept;
}

}  // namespace app
