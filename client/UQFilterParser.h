#pragma once
// The filter language of the in-memory table: a filter text such as "DATA = 01.03.2024 AND
// HOZORGAN = 12" is parsed once into a tree of nodes, and the tree is evaluated for each row the
// table considers, reading field values through IFilterDataSet.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "client/FilterDataSet.h"
#include "platform/Variant.h"

namespace client {

// A syntax error in a filter text (or a filter set without a dataset). The message carries the
// position: "TFilterParser.Parser: Не найдена закрывающая кавычка (позиция 4 )".
class EFilterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Node kinds; the numbers are those the filter language has always used.
enum class TFilterNodeKind : uint8_t {
  Less = 0,          // "<"
  LessOrEqual = 1,   // "<="
  Equal = 2,         // "="
  GreaterOrEqual = 3,  // ">="
  NotEqual = 4,      // "<>"
  Greater = 5,       // ">"
  Not = 6,           // "NOT", one operand
  And = 7,           // "AND"
  Or = 8,            // "OR"
  Constant = 9,      // a number, date-time or Boolean
  Field = 10,        // a field name as written
  String = 11,       // the text between quotes
  Group = 12,        // parentheses around a tree
};

// Binding strength: a higher number binds tighter.
int FilterNodePriority(TFilterNodeKind kind);
bool IsBinaryFilterNode(TFilterNodeKind kind);

struct TQFilterNode {
  explicit TQFilterNode(TFilterNodeKind kind) : Kind(kind) {}
  // Frees the subtree without recursion, so a very deep tree cannot exhaust the stack.
  ~TQFilterNode();
  TQFilterNode(const TQFilterNode&) = delete;
  TQFilterNode& operator=(const TQFilterNode&) = delete;

  TFilterNodeKind Kind;
  // Left: the left operand of a binary operator. Right: its right operand, the operand of NOT,
  // or the tree inside a group.
  std::unique_ptr<TQFilterNode> Left;
  std::unique_ptr<TQFilterNode> Right;
  // Constants: the value. String constants: the text, or Null for the empty text.
  platform::Variant Value;
  // Field nodes: the name as written. String constants: the text between the quotes.
  std::string Name;
  bool IsNullName = false;  // the field name "NULL" (any case) reads as Null

  // The dataset's field index, resolved on first use and again whenever the dataset's field
  // layout changes (FilterFieldsGeneration).
  bool Resolved = false;
  bool FieldIsText = false;
  int FieldIndex = -1;
  uint64_t FieldGeneration = 0;

  // Comparison nodes: whether they compare a field with a number, and on which side the field
  // stands; found on the first evaluation (the tree never changes).
  enum class TNumberShape : uint8_t { Unknown, No, FieldFirst, NumberFirst };
  TNumberShape NumberShape = TNumberShape::Unknown;
};

class TQFilterParser {
 public:
  // The dataset is not owned; it must outlive the parser.
  explicit TQFilterParser(IFilterDataSet* dataSet);
  ~TQFilterParser();
  TQFilterParser(const TQFilterParser&) = delete;
  TQFilterParser& operator=(const TQFilterParser&) = delete;

  // Replaces the filter. An empty or all-blank text removes it. A syntax error raises
  // EFilterError and leaves the previous text and tree in force. When the dataset is open it is
  // refreshed so that the new filter takes effect.
  void SetFilter(const std::string& text);
  const std::string& FilterText() const { return text_; }
  bool HasTree() const { return root_ != nullptr; }

  // With a tree: value becomes the filter's value for the dataset's current row (a Boolean, or
  // Null when NOT/AND/OR meet Null). Without a tree value is left as it is. Errors of the
  // dataset (a missing field) and of the variant rules (EVariantError) propagate.
  void Evalute(platform::Variant& value);

  // Parses text into a tree; nullptr when the text gives none (empty, or ending with an operator
  // that still waits for its operand). start is the position of text's first character within the
  // whole filter text (0 for a whole filter), used in error messages. Raises EFilterError.
  std::unique_ptr<TQFilterNode> Parser(const std::string& text, int start) const;

 private:
  void EvaluteKnot(TQFilterNode& node, uint64_t generation, platform::Variant& result);
  const platform::Variant& Operand(TQFilterNode& node, uint64_t generation,
                                   platform::Variant& scratch);
  void FieldValue(TQFilterNode& node, uint64_t generation, platform::Variant& result);
  // Binds a field node to the dataset's field (again after the fields changed).
  void Resolve(TQFilterNode& node, uint64_t generation);
  // A comparison of a field with a number ("HOZORGAN = 12", "DATA = 01.03.2026"), the shape of
  // nearly every filter and evaluated once per row of a scan, decided without variants by the
  // same rule as the general way. False for any other shape or when the field holds no number in
  // the row: the general way decides then.
  bool NumberComparison(TQFilterNode& node, uint64_t generation, bool& verdict);

  IFilterDataSet* dataSet_;
  std::string text_;
  std::unique_ptr<TQFilterNode> root_;
};

}  // namespace client
