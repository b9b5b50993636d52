#pragma once
// The widest texts of each column of a table, found as its rows are posted, so that a grid fits
// its columns to every row without reading them again. Shaping a text costs microseconds, too
// much for each cell of hundreds of thousands of rows; a text's width here is the sum of its
// characters' advances in the grid's font (a table look-up per character), and a column keeps
// only its few widest distinct texts, which the grid then measures as it draws them.
#include <QFont>
#include <QFontMetricsF>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace app {

// The advance of every character in one font.
class TCharAdvances {
 public:
  explicit TCharAdvances(const QFont& font = QFont());
  // The width of a UTF-8 text, unshaped: the sum of its characters' advances. Shaping differs
  // from it by a kerned pair or two, most often narrower.
  double Of(std::string_view utf8) const;

 private:
  // Latin and Cyrillic are looked up in a table; anything else is measured once and kept.
  static constexpr char32_t kTableSize = 0x500;
  double Advance(char32_t c) const;
  const float* Table() const;

  QFontMetricsF metrics_;
  mutable std::vector<float> table_;  // filled on first use
  mutable std::unordered_map<char32_t, double> others_;
};

struct TWidestText {
  double Width = 0;  // as TCharAdvances counts it
  std::string Text;  // UTF-8
};

class TWidestTexts {
 public:
  // Texts kept per column.
  static constexpr size_t kKept = 8;

  // Forgets every text; the table now has this many columns.
  void Reset(int columns);
  int Columns() const { return static_cast<int>(columns_.size()); }
  // One cell's text; a column outside the table is ignored.
  void Take(int column, std::string_view text, const TCharAdvances& advances);
  // The column's kept texts, in no particular order; none for a column outside the table.
  const std::vector<TWidestText>& Of(int column) const;

 private:
  struct Column {
    std::vector<TWidestText> Kept;
    double Narrowest = 0;  // of the kept ones, once kKept are kept
    std::string Last;      // the text taken last: rows repeat their neighbours' texts
  };
  std::vector<Column> columns_;
};

}  // namespace app
