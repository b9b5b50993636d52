/*
 * Rewrites SQL written for the security server's database into a form SQLite accepts, and reads
 * table and column facts out of SQL text. Every entry point first splits the text into tokens that
 * together keep every byte, spaces and comments included, so joining their texts rebuilds the
 * statement and the rewrites change only the tokens they target. AdaptSql turns CAST to DATE or
 * CHAR(n) into function calls, double-quoted values into literals and named markers into numbered
 * parameters, and reports type hints for aliased casts. QualifyColumn and FromTables reuse the
 * tokens and the FROM-list tracking without the cast rewrite.
 */
#include "testserver/SqlDialect.h"

#include <algorithm>
#include <optional>

namespace testserver {

using namespace platform;

namespace {

// Marker is a ":name" parameter; names quoted with backticks or square brackets come out as Word,
// so they are treated like bare names.
enum class Tok { Space, Comment, Word, Number, SingleStr, DoubleStr, Marker, Punct };

// text is the exact source text of the token, which is why Join over unchanged tokens gives back
// the input.
struct Token {
  Tok kind;
  std::string text;
  // Set on the tokens a CAST was rewritten into: the function name opening it carries the type
  // it stands for, the closing bracket closesDateOf when it ends a WT_DATEOF call.
  ColumnTypeHint cast;
  bool closesDateOf = false;
};

// Bytes from 0x80 up count as letters, so UTF-8 names stay inside one word.
bool IsWordStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool IsWordChar(unsigned char c) { return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Each branch advances past at least one byte and emits everything from start, so no byte is lost;
// an unclosed comment or quote simply runs to the end of the text.
std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  const size_t n = s.size();
  auto emit = [&](Tok kind, size_t from) { out.push_back({kind, std::string(s.substr(from, i - from)), {}, false}); };
  while (i < n) {
    const size_t start = i;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsSpace(c)) {
      while (i < n && IsSpace(static_cast<unsigned char>(s[i]))) ++i;
      emit(Tok::Space, start);
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
      // The line comment stops before the newline, which then becomes a Space token of its own.
      emit(Tok::Comment, start);
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      // An unclosed block comment swallows the rest of the statement.
      i = end == std::string_view::npos ? n : end + 2;
      emit(Tok::Comment, start);
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      // Quoted: a doubled quote inside stands for itself; [..] has no escape.
      const char close = c == '[' ? ']' : static_cast<char>(c);
      ++i;
      while (i < n) {
        if (s[i] == close) {
          // A doubled quote is kept inside the token, so 'it''s' is one SingleStr with its text
          // unchanged.
          if (close != ']' && i + 1 < n && s[i + 1] == close) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      emit(c == '\'' ? Tok::SingleStr : c == '"' ? Tok::DoubleStr : Tok::Word, start);
    } else if (c == ':' && i + 1 < n && IsWordChar(static_cast<unsigned char>(s[i + 1]))) {
      // Only a colon followed by a word character starts a marker, so a lone ":" stays
      // punctuation; the marker text keeps its colon.
      ++i;
      while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
      emit(Tok::Marker, start);
    } else if (IsWordStart(c)) {
      while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
      emit(Tok::Word, start);
    } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(static_cast<unsigned char>(s[i + 1])))) {
      // Letters, digits and dots continue a number, and a sign right after e or E is taken too, so
      // "1.5e-3" is one token rather than a subtraction.
      while (i < n) {
        const unsigned char d = static_cast<unsigned char>(s[i]);
        if ((d == 'e' || d == 'E') && i + 1 < n && (s[i + 1] == '+' || s[i + 1] == '-')) {
          i += 2;
        } else if (IsWordChar(d) || d == '.') {
          ++i;
        } else {
          break;
        }
      }
      emit(Tok::Number, start);
    } else {
      static constexpr std::string_view kTwoChar[] = {"<>", "<=", ">=", "!=", "==", "||", "<<", ">>"};
      // Single character by default; substr clamps at the end of the text, so the two-character
      // check never reads past it.
      i += 1;
      for (std::string_view two : kTwoChar) {
        if (s.substr(start, 2) == two) {
          i = start + 2;
          break;
        }
      }
      emit(Tok::Punct, start);
    }
  }
  return out;
}

bool Significant(const Token& t) { return t.kind != Tok::Space && t.kind != Tok::Comment; }

bool IsWord(const Token& t, std::string_view upper) {
  return t.kind == Tok::Word && UpperAscii(t.text) == upper;
}
bool IsPunct(const Token& t, std::string_view p) { return t.kind == Tok::Punct && t.text == p; }

// Index of the next or previous significant token, or npos.
constexpr size_t npos = static_cast<size_t>(-1);
size_t NextSig(const std::vector<Token>& t, size_t i) {
  for (size_t j = i + 1; j < t.size(); ++j) {
    if (Significant(t[j])) return j;
  }
  return npos;
}
size_t PrevSig(const std::vector<Token>& t, size_t i) {
  // The j-- > 0 form visits i-1 down to 0 and stops without wrapping the unsigned index.
  for (size_t j = i; j-- > 0;) {
    if (Significant(t[j])) return j;
  }
  return npos;
}

// Index of the bracket that closes the one at open, or npos.
size_t MatchingClose(const std::vector<Token>& t, size_t open, size_t end) {
  // Counting starts at open itself, so depth is 1 after it; an unbalanced range returns npos.
  int depth = 0;
  for (size_t j = open; j < end; ++j) {
    if (IsPunct(t[j], "(")) ++depth;
    if (IsPunct(t[j], ")") && --depth == 0) return j;
  }
  return npos;
}

// The string type of CAST(x AS CHAR(n)): n, or nullopt for any other type.
std::optional<uint32_t> CharTypeSize(const std::vector<Token>& t, size_t from, size_t to) {
  std::vector<const Token*> sig;
  for (size_t j = from; j < to; ++j) {
    if (Significant(t[j])) sig.push_back(&t[j]);
  }
  // Exactly four significant tokens are accepted, CHAR ( n ), so VARCHAR(20) gives 20 while a type
  // with extra words gives nullopt.
  if (sig.size() != 4) return std::nullopt;
  if (!(IsWord(*sig[0], "CHAR") || IsWord(*sig[0], "CHARACTER") || IsWord(*sig[0], "VARCHAR"))) {
    return std::nullopt;
  }
  if (!IsPunct(*sig[1], "(") || sig[2]->kind != Tok::Number || !IsPunct(*sig[3], ")")) return std::nullopt;
  uint32_t size = 0;
  for (char c : sig[2]->text) {
    // A digit check rejects numbers such as "2.5"; stopping once size passes 100000 keeps the
    // multiplication from overflowing.
    if (!IsDigit(static_cast<unsigned char>(c)) || size > 100000) return std::nullopt;
    size = size * 10 + static_cast<uint32_t>(c - '0');
  }
  return size;
}

Token Punct(std::string text) { return {Tok::Punct, std::move(text), {}, false}; }

// Rewrites the CASTs of t[begin, end), nested ones included.
std::vector<Token> RewriteCasts(const std::vector<Token>& t, size_t begin, size_t end) {
  // Tokens outside CAST are copied as they are; a rewritten CAST replaces everything from CAST
  // through its closing bracket.
  std::vector<Token> out;
  for (size_t i = begin; i < end; ++i) {
    if (!IsWord(t[i], "CAST")) {
      out.push_back(t[i]);
      continue;
    }
    const size_t open = NextSig(t, i);
    // A CAST without a following bracket, or with an unbalanced one, is left as a plain word.
    const size_t close = open < end && IsPunct(t[open], "(") ? MatchingClose(t, open, end) : npos;
    if (close == npos) {
      out.push_back(t[i]);
      continue;
    }
    // The AS of the CAST is the last one on its own bracket level.
    size_t as = npos;
    int depth = 0;
    for (size_t j = open + 1; j < close; ++j) {
      if (IsPunct(t[j], "(")) ++depth;
      if (IsPunct(t[j], ")")) --depth;
      // Brackets inside the operand raise depth, so in CAST(CAST(a AS INT) AS DATE) the inner AS
      // is skipped and the outer one is found.
      if (depth == 0 && IsWord(t[j], "AS")) as = j;
    }
    const size_t typeAt = as == npos ? npos : NextSig(t, as);
    // DATE must be the only token between AS and the closing bracket.
    const bool isDate = typeAt != npos && typeAt < close && IsWord(t[typeAt], "DATE") &&
                        NextSig(t, typeAt) == close;
    const std::optional<uint32_t> charSize =
        as == npos ? std::nullopt : CharTypeSize(t, as + 1, close);
    if (!isDate && !charSize) {
      // A cast SQLite understands as it stands; only its operand may need work.
      for (size_t j = i; j <= open; ++j) out.push_back(t[j]);
      auto inner = RewriteCasts(t, open + 1, close);
      out.insert(out.end(), inner.begin(), inner.end());
      out.push_back(t[close]);
      i = close;
      continue;
    }
    // Spaces and comments left before AS are dropped so the rewritten call ends tidily.
    auto operand = RewriteCasts(t, open + 1, as);
    while (!operand.empty() && !Significant(operand.back())) operand.pop_back();
    if (isDate) {
      // The function name token carries the ftDate hint and the closing bracket is flagged;
      // AdaptSql looks for both when deciding whether a compared marker is a date.
      Token name{Tok::Word, std::string(kDateOfFunction), {ftDate, 0}, false};
      out.push_back(std::move(name));
      out.push_back(Punct("("));
      out.insert(out.end(), operand.begin(), operand.end());
      Token closing = Punct(")");
      closing.closesDateOf = true;
      out.push_back(std::move(closing));
    } else {
      // CAST(name AS VARCHAR(10)) becomes substr(name, 1, 10), its name token carrying the string
      // hint of size 10.
      out.push_back({Tok::Word, "substr", {ftString, *charSize}, false});
      out.push_back(Punct("("));
      out.insert(out.end(), operand.begin(), operand.end());
      out.push_back(Punct(","));
      out.push_back({Tok::Space, " ", {}, false});
      out.push_back({Tok::Number, "1", {}, false});
      out.push_back(Punct(","));
      out.push_back({Tok::Space, " ", {}, false});
      out.push_back({Tok::Number, std::to_string(*charSize), {}, false});
      out.push_back(Punct(")"));
    }
    // The AS and the type tokens are never copied; the loop resumes after the closing bracket.
    i = close;
  }
  return out;
}

bool IsComparison(const Token& t) {
  static constexpr std::string_view kOps[] = {"=", "==", "<>", "!=", "<", "<=", ">", ">="};
  return t.kind == Tok::Punct && std::find(std::begin(kOps), std::end(kOps), t.text) != std::end(kOps);
}

bool EndsFromList(const Token& t) {
  static constexpr std::string_view kWords[] = {"WHERE", "GROUP",  "ORDER",     "HAVING", "LIMIT",
                                                "UNION", "EXCEPT", "INTERSECT", "WINDOW", "ON",
                                                "USING", "SET",    "VALUES",    "SELECT"};
  // A semicolon also ends the list; ON and USING are listed here, and FromTables makes its own
  // exception for them.
  if (t.kind != Tok::Word) return IsPunct(t, ";");
  const std::string up = UpperAscii(t.text);
  return std::find(std::begin(kWords), std::end(kWords), up) != std::end(kWords);
}

// Tracks, per bracket level, whether the walk is inside a FROM list.
class FromListTracker {
 public:
  // Each "(" starts a level that is not in a FROM list, so a FROM inside a subquery does not mark
  // the enclosing level.
  void Step(const Token& t) {
    if (IsPunct(t, "(")) {
      levels_.push_back(false);
    } else if (IsPunct(t, ")")) {
      // The outermost level is never popped, so back() always has an element even after a stray
      // ")".
      if (levels_.size() > 1) levels_.pop_back();
    } else if (IsWord(t, "FROM")) {
      levels_.back() = true;
    } else if (EndsFromList(t)) {
      levels_.back() = false;
    }
  }
  bool InFromList() const { return levels_.back(); }

 private:
  std::vector<bool> levels_{false};
};

// Whether a name, rather than a value, must stand at token i (given its neighbours).
bool NamePosition(const std::vector<Token>& t, size_t i, bool inFromList) {
  const size_t prev = PrevSig(t, i);
  const size_t next = NextSig(t, i);
  if (prev != npos && IsPunct(t[prev], ".")) return true;
  if (next != npos && IsPunct(t[next], ".")) return true;
  if (prev == npos) return false;
  static constexpr std::string_view kBefore[] = {"FROM", "JOIN", "INTO", "UPDATE", "TABLE", "AS"};
  for (std::string_view w : kBefore) {
    if (IsWord(t[prev], w)) return true;
  }
  return inFromList && IsPunct(t[prev], ",");
}

// Names of the security server's database that the program writes in double quotes. They stay
// names wherever a name may stand, not only next to a dot or in a FROM list.
bool KnownQuotedName(const Token& t) {
  // The comparison includes the double quotes, matching the raw token text.
  static constexpr std::string_view kNames[] = {"\"TIME.DB\"", "\"Index\"", "\"AccessZone\""};
  return std::find(std::begin(kNames), std::end(kNames), t.text) != std::end(kNames);
}

// Tracks where only values stand: inside a VALUES list, right of "=" in a SET clause, and next
// to the concatenation operator.
class ValueTracker {
 public:
  // Spaces and comments are ignored, and depth is counted only here, independently of
  // FromListTracker.
  void Step(const Token& t) {
    if (!Significant(t)) return;
    if (IsPunct(t, "(")) {
      ++depth_;
      // The first "(" after VALUES opens a value list at its depth; in VALUES ("a"), ("b") the
      // comma keeps the pending flag, so the second row opens again.
      if (pendingValues_ && valuesDepth_ < 0) valuesDepth_ = depth_;
    } else if (IsPunct(t, ")")) {
      if (depth_ == valuesDepth_) valuesDepth_ = -1;
      --depth_;
    } else if (IsWord(t, "VALUES")) {
      pendingValues_ = true;
    } else if (IsWord(t, "SET")) {
      setDepth_ = depth_;
    } else if (IsWord(t, "WHERE") && depth_ == setDepth_) {
      setDepth_ = -1;
    }
    // Any token other than VALUES, a bracket or a comma outside a value list cancels the pending
    // VALUES, so VALUES followed by SELECT opens no list.
    if (!IsWord(t, "VALUES") && !IsPunct(t, "(") && !IsPunct(t, ")") && !IsPunct(t, ",") &&
        valuesDepth_ < 0) {
      pendingValues_ = false;
    }
  }
  bool ValuePosition(const std::vector<Token>& t, size_t i) const {
    // Values stand anywhere inside an open VALUES list, next to "||", or directly after "=" on the
    // bracket level of SET.
    if (valuesDepth_ >= 0 && depth_ >= valuesDepth_) return true;
    const size_t prev = PrevSig(t, i);
    const size_t next = NextSig(t, i);
    if ((prev != npos && IsPunct(t[prev], "||")) || (next != npos && IsPunct(t[next], "||"))) return true;
    // A deeper "=" such as inside a subquery in SET is not counted, and WHERE on the same level
    // ends the SET clause.
    return setDepth_ >= 0 && depth_ == setDepth_ && prev != npos && IsPunct(t[prev], "=");
  }

 private:
  int depth_ = 0;
  int valuesDepth_ = -1;
  int setDepth_ = -1;
  bool pendingValues_ = false;
};

// Drops the outer quotes, turns "" into " and doubles each single quote: "a""b'c" becomes
// 'a"b''c'.
std::string DoubleQuotedToLiteral(std::string_view quoted) {
  std::string_view body = quoted.substr(1);
  if (!body.empty() && body.back() == '"') body.remove_suffix(1);
  std::string out = "'";
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '"' && i + 1 < body.size() && body[i + 1] == '"') ++i;  // "" stands for "
    if (body[i] == '\'') out += '\'';
    out += body[i];
  }
  out += '\'';
  return out;
}

// Strips the outer characters of double-quoted, backtick or bracket names and undoubles "" in
// double-quoted ones; other tokens return their text.
std::string Unquote(const Token& t) {
  if (t.kind == Tok::DoubleStr || (t.kind == Tok::Word && !t.text.empty() &&
                                   (t.text[0] == '`' || t.text[0] == '['))) {
    std::string body = t.text.substr(1, t.text.size() >= 2 ? t.text.size() - 2 : 0);
    if (t.kind == Tok::DoubleStr) {
      std::string out;
      for (size_t i = 0; i < body.size(); ++i) {
        out += body[i];
        if (body[i] == '"' && i + 1 < body.size() && body[i + 1] == '"') ++i;
      }
      return out;
    }
    return body;
  }
  return t.text;
}

std::string Join(const std::vector<Token>& t) {
  std::string out;
  for (const Token& tok : t) out += tok.text;
  return out;
}

// Hints for the outermost select list: a column that is a bare rewritten CAST, with an alias.
void CollectHints(const std::vector<Token>& t, std::map<std::string, ColumnTypeHint>& hints) {
  size_t i = 0;
  while (i < t.size() && !Significant(t[i])) ++i;
  if (i == t.size() || !IsWord(t[i], "SELECT")) return;
  i = NextSig(t, i);
  if (i != npos && (IsWord(t[i], "DISTINCT") || IsWord(t[i], "ALL"))) i = NextSig(t, i);
  while (i != npos && i < t.size()) {
    // One select item: [i, itemEnd).
    size_t itemEnd = i;
    int depth = 0;
    for (; itemEnd < t.size(); ++itemEnd) {
      if (IsPunct(t[itemEnd], "(")) ++depth;
      if (IsPunct(t[itemEnd], ")")) --depth;
      if (depth == 0 && (IsPunct(t[itemEnd], ",") || IsWord(t[itemEnd], "FROM"))) break;
    }
    // Only a rewritten CAST name token carries a non-unknown hint, so plain columns are skipped.
    if (t[i].cast.type != ftUnknown) {
      const size_t open = NextSig(t, i);
      const size_t close = open == npos ? npos : MatchingClose(t, open, itemEnd);
      if (close != npos) {
        size_t k = NextSig(t, close);
        if (k != npos && k < itemEnd && IsWord(t[k], "AS")) k = NextSig(t, k);
        // The alias must be the item's last significant token, so an item such as a cast followed
        // by "|| x AS y" gives no hint.
        if (k != npos && k < itemEnd && NextSig(t, k) >= itemEnd &&
            (t[k].kind == Tok::Word || t[k].kind == Tok::DoubleStr)) {
          hints[UpperAscii(Unquote(t[k]))] = t[i].cast;
        }
      }
    }
    // Stops at the first FROM or the end; later clauses are never read.
    if (itemEnd >= t.size() || IsWord(t[itemEnd], "FROM")) return;
    i = NextSig(t, itemEnd);
  }
}

}  // namespace

// Only ASCII a to z change, so UTF-8 bytes pass through intact.
std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Casts are rewritten first so the later checks see the date function tokens; then each token is
// converted or copied and the result joined.
AdaptedSql AdaptSql(std::string_view sql) {
  const std::vector<Token> original = Tokenize(sql);
  std::vector<Token> t = RewriteCasts(original, 0, original.size());

  AdaptedSql result;
  std::vector<std::string> upperMarkers;
  FromListTracker from;
  ValueTracker values;
  std::vector<Token> out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    Token tok = t[i];
    // A double-quoted token becomes a literal unless it stands where a name must, or it is one of
    // the known names and not in a value position.
    if (tok.kind == Tok::DoubleStr && !NamePosition(t, i, from.InFromList()) &&
        !(KnownQuotedName(tok) && !values.ValuePosition(t, i))) {
      tok.kind = Tok::SingleStr;
      tok.text = DoubleQuotedToLiteral(tok.text);
    } else if (tok.kind == Tok::Marker) {
      const std::string name = tok.text.substr(1);
      const std::string upper = UpperAscii(name);
      // Markers are matched without regard to case and numbered by first appearance;
      // result.markers keeps the first spelling.
      auto it = std::find(upperMarkers.begin(), upperMarkers.end(), upper);
      if (it == upperMarkers.end()) {
        upperMarkers.push_back(upper);
        result.markers.push_back(name);
        it = upperMarkers.end() - 1;
      }
      // For ":a = :B or :A" this gives ?1 = ?2 or ?1, with markers a and B.
      std::string positional = "?" + std::to_string(it - upperMarkers.begin() + 1);
      // A parameter compared with the date of a value is a date too: cut its time of day.
      const size_t p1 = PrevSig(t, i);
      const size_t p2 = p1 == npos ? npos : PrevSig(t, p1);
      const size_t n1 = NextSig(t, i);
      const size_t n2 = n1 == npos ? npos : NextSig(t, n1);
      // CAST(x AS DATE) = :d becomes the date function of x compared with the date function of ?1;
      // the test also works with the marker on the left.
      const bool afterDate = p2 != npos && IsComparison(t[p1]) && t[p2].closesDateOf;
      const bool beforeDate = n2 != npos && IsComparison(t[n1]) && t[n2].cast.type == ftDate;
      if (afterDate || beforeDate) positional = std::string(kDateOfFunction) + "(" + positional + ")";
      tok.kind = Tok::Word;
      tok.text = std::move(positional);
    }
    // The trackers step after the token is judged, so its decision reflects only the tokens before
    // it.
    from.Step(t[i]);
    values.Step(t[i]);
    out.push_back(std::move(tok));
  }
  result.sql = Join(out);
  // Hints are read from the rewritten tokens, before markers and literals were converted.
  CollectHints(t, result.hints);
  return result;
}

// QualifyColumn("SELECT id FROM t WHERE id = 1", "id", "t") gives "SELECT t.id FROM t WHERE t.id =
// 1"; quoted spellings match too, literals never do.
std::string QualifyColumn(std::string_view sql, std::string_view column, std::string_view qualifier) {
  std::vector<Token> t = Tokenize(sql);
  const std::string upper = UpperAscii(column);
  FromListTracker from;
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    const Token& tok = t[i];
    bool qualify = false;
    if ((tok.kind == Tok::Word || tok.kind == Tok::DoubleStr) && UpperAscii(Unquote(tok)) == upper) {
      const size_t next = NextSig(t, i);
      // A name position, such as after a dot or AS, and a function call of the same name stay
      // unqualified.
      qualify = !NamePosition(t, i, from.InFromList()) && !(next != npos && IsPunct(t[next], "("));
    }
    from.Step(tok);
    if (qualify) {
      out += qualifier;
      out += '.';
    }
    out += tok.text;
  }
  return out;
}

// Reads the first FROM list on bracket level 0; for FROM A a, "Index" AS i it gives (A, a) and
// (Index, i).
std::vector<FromTable> FromTables(std::string_view sql) {
  const std::vector<Token> t = Tokenize(sql);
  std::vector<FromTable> tables;
  int depth = 0;
  size_t i = 0;
  for (; i < t.size(); ++i) {
    if (IsPunct(t[i], "(")) ++depth;
    if (IsPunct(t[i], ")")) --depth;
    if (depth == 0 && IsWord(t[i], "FROM")) break;
  }
  if (i == t.size()) return tables;
  // Each item starts after FROM, a comma or JOIN: a name, then maybe AS and an alias.
  i = NextSig(t, i);
  while (i != npos) {
    if (t[i].kind == Tok::Word || t[i].kind == Tok::DoubleStr) {
      FromTable table;
      table.table = Unquote(t[i]);
      // Without an alias the qualifier is the name as written, quotes included.
      table.qualifier = t[i].text;
      size_t k = NextSig(t, i);
      if (k != npos && IsWord(t[k], "AS")) k = NextSig(t, k);
      // A following keyword that ends the list or starts a join is not taken as an alias.
      if (k != npos && (t[k].kind == Tok::Word || t[k].kind == Tok::DoubleStr) && !EndsFromList(t[k]) &&
          !IsWord(t[k], "JOIN") && !IsWord(t[k], "LEFT") && !IsWord(t[k], "INNER") &&
          !IsWord(t[k], "CROSS") && !IsWord(t[k], "NATURAL")) {
        table.qualifier = t[k].text;
      }
      tables.push_back(std::move(table));
    }
    // Skip to the next item, or stop where the list ends.
    int level = 0;
    size_t j = i;
    for (; j < t.size(); ++j) {
      if (IsPunct(t[j], "(")) ++level;
      if (IsPunct(t[j], ")")) {
        // A ")" on the list's own level ends the list, as at the end of an enclosing subquery.
        if (level == 0) return tables;
        --level;
      }
      if (level != 0) continue;
      // ON and USING belong to a join, so their conditions are skipped up to the next comma, JOIN
      // or list end.
      if (EndsFromList(t[j]) && !IsWord(t[j], "ON") && !IsWord(t[j], "USING")) return tables;
      // A comma or JOIN at the item's own first token does not end the item.
      if (j != i && (IsPunct(t[j], ",") || IsWord(t[j], "JOIN"))) break;
    }
    if (j >= t.size()) return tables;
    i = NextSig(t, j);
  }
  return tables;
}

}  // namespace testserver
