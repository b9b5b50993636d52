#include "client/UQFilterParser.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "client/UTextConversion.h"
#include "platform/Cp1251.h"
#include "platform/TextFormat.h"
#include "resources/ClientStrings.h"

namespace client {

using platform::Variant;
using platform::VarRelation;
using platform::VarType;

namespace {

// Bounds that keep parsing and the recursive evaluation well inside any thread's stack; the
// program's own filters are three levels deep.
constexpr int kMaxGroupNesting = 256;
constexpr int kMaxTreeDepth = 10000;

[[noreturn]] void Fail(std::string_view pattern, int position) {
  throw EFilterError(platform::Format(pattern, {position}));
}

std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

bool IsBlankText(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

int CharCount(std::string_view s) { return static_cast<int>(platform::Utf8Length(s)); }

// Classifies a word: keyword, number, date-time, Boolean, else a field name.
std::unique_ptr<TQFilterNode> MakeNode(std::string_view word) {
  const std::string upper = UpperAscii(word);
  if (upper == "NOT") return std::make_unique<TQFilterNode>(TFilterNodeKind::Not);
  if (upper == "AND") return std::make_unique<TQFilterNode>(TFilterNodeKind::And);
  if (upper == "OR") return std::make_unique<TQFilterNode>(TFilterNodeKind::Or);

  auto constant = std::make_unique<TQFilterNode>(TFilterNodeKind::Constant);
  double number = 0;
  platform::TDateTime dateTime = 0;
  bool boolean = false;
  if (TryTextToFloat(word, number)) {
    if (number == std::floor(number) && number >= -2147483647.0 && number <= 2147483647.0) {
      if (number >= 0 && number <= 65535)
        constant->Value = Variant::Word(static_cast<uint16_t>(number));
      else
        constant->Value = Variant::Integer(static_cast<int32_t>(number));
    } else {
      constant->Value = Variant::Double(number);
    }
    return constant;
  }
  if (TryTextToDateTime(word, dateTime)) {
    constant->Value = Variant::DateTime(dateTime);
    return constant;
  }
  if (TryTextToBool(word, boolean)) {
    constant->Value = Variant::Boolean(boolean);
    return constant;
  }
  auto field = std::make_unique<TQFilterNode>(TFilterNodeKind::Field);
  field->Name = std::string(word);
  field->IsNullName = upper == "NULL";
  return field;
}

// The tree under construction: its root and the node that still waits for an operand.
class TreeBuilder {
 public:
  // BuildThree: inserts node x, whose token begins at position.
  void Insert(std::unique_ptr<TQFilterNode> x, int position) {
    const bool binary = IsBinaryFilterNode(x->Kind);
    if (pending_ != nullptr) {
      if (binary) Fail(res::kFilterTwoBinary, position);
      TQFilterNode* raw = x.get();
      pending_->Right = std::move(x);
      pending_ = raw->Kind == TFilterNodeKind::Not ? raw : nullptr;
      return;
    }
    if (root_) {
      if (!binary) Fail(res::kFilterOnlyBinary, position);
      // Walk down the right edge and find the last operator that binds more loosely than x: x
      // takes that operator's right operand as its own left one. A NOT on the edge is walked
      // through like a binary operator, so that "NOT a = b" and "x AND NOT a = b" negate the
      // comparison rather than compare a negated operand.
      const int priority = FilterNodePriority(x->Kind);
      TQFilterNode* target = nullptr;
      for (TQFilterNode* n = root_.get();
           n != nullptr && (IsBinaryFilterNode(n->Kind) || n->Kind == TFilterNodeKind::Not);
           n = n->Right.get()) {
        if (FilterNodePriority(n->Kind) < priority) target = n;
      }
      TQFilterNode* raw = x.get();
      if (target == nullptr) {
        x->Left = std::move(root_);
        root_ = std::move(x);
      } else {
        x->Left = std::move(target->Right);
        target->Right = std::move(x);
      }
      pending_ = raw;
      return;
    }
    if (binary) Fail(res::kFilterOnlyUnary, position);
    root_ = std::move(x);
    if (root_->Kind == TFilterNodeKind::Not) pending_ = root_.get();
  }

  // The tree when it is complete; none when an operator still waits for its operand.
  std::unique_ptr<TQFilterNode> Finish() {
    if (pending_ != nullptr) return nullptr;
    return std::move(root_);
  }

 private:
  std::unique_ptr<TQFilterNode> root_;
  TQFilterNode* pending_ = nullptr;
};

std::unique_ptr<TQFilterNode> ParseText(std::string_view text, int start, int nesting) {
  TreeBuilder builder;
  int n = start;  // position, in characters of the whole filter text, of the next token
  size_t i = 0;   // byte offset in text
  size_t wordStart = std::string_view::npos;

  auto flush = [&](size_t end) {
    if (wordStart == std::string_view::npos) return;
    const std::string_view word = text.substr(wordStart, end - wordStart);
    wordStart = std::string_view::npos;
    builder.Insert(MakeNode(word), n);
    n += CharCount(word);
  };
  auto insertOperator = [&](TFilterNodeKind kind, int length) {
    builder.Insert(std::make_unique<TQFilterNode>(kind), n);
    n += length;
    i += static_cast<size_t>(length);
  };

  while (i < text.size()) {
    const char c = text[i];
    switch (c) {
      case ' ':
      case '\t':
      case '\r':
      case '\n':
        flush(i);
        ++n;
        ++i;
        break;
      case '>':
        flush(i);
        if (i + 1 == text.size()) Fail(res::kFilterNoSecondOperand, n);
        if (text[i + 1] == '=')
          insertOperator(TFilterNodeKind::GreaterOrEqual, 2);
        else
          insertOperator(TFilterNodeKind::Greater, 1);
        break;
      case '<':
        flush(i);
        if (i + 1 == text.size()) Fail(res::kFilterNoSecondOperand, n);
        if (text[i + 1] == '=')
          insertOperator(TFilterNodeKind::LessOrEqual, 2);
        else if (text[i + 1] == '>')
          insertOperator(TFilterNodeKind::NotEqual, 2);
        else
          insertOperator(TFilterNodeKind::Less, 1);
        break;
      case '=':
        flush(i);
        insertOperator(TFilterNodeKind::Equal, 1);
        break;
      case '\'':
      case '"': {
        flush(i);
        // No escape: a string cannot hold its own quote character.
        const size_t close = text.find(c, i + 1);
        if (close == std::string_view::npos) Fail(res::kFilterNoClosingQuote, n);
        const std::string_view content = text.substr(i + 1, close - i - 1);
        auto node = std::make_unique<TQFilterNode>(TFilterNodeKind::String);
        node->Name = std::string(content);
        if (!content.empty()) node->Value = Variant::String(node->Name);
        builder.Insert(std::move(node), n);
        n += CharCount(content) + 2;
        i = close + 1;
        break;
      }
      case '(': {
        flush(i);
        // The matching ")": nested parentheses count, those between double quotes do not.
        size_t j = i + 1;
        int level = 1;
        bool quoted = false;
        for (; j < text.size(); ++j) {
          const char d = text[j];
          if (quoted) {
            if (d == '"') quoted = false;
          } else if (d == '"') {
            quoted = true;
          } else if (d == '(') {
            ++level;
          } else if (d == ')' && --level == 0) {
            break;
          }
        }
        if (j >= text.size()) Fail(res::kFilterNoClosingParen, n);
        if (nesting >= kMaxGroupNesting) Fail(res::kFilterTooComplex, n);
        const std::string_view inner = text.substr(i + 1, j - i - 1);
        auto tree = ParseText(inner, n + 1, nesting + 1);
        // A group must hold a whole expression; "B = ()" or "B = (C = )" is a syntax error
        // rather than a filter that silently ignores the rest of the text.
        if (!tree) Fail(res::kFilterEmptyGroup, n);
        auto group = std::make_unique<TQFilterNode>(TFilterNodeKind::Group);
        group->Right = std::move(tree);
        builder.Insert(std::move(group), n);
        n += CharCount(inner) + 2;
        i = j + 1;
        break;
      }
      default:
        if (wordStart == std::string_view::npos) wordStart = i;
        ++i;
        break;
    }
  }
  flush(text.size());
  return builder.Finish();
}

int TreeDepth(const TQFilterNode* root) {
  int deepest = 0;
  std::vector<std::pair<const TQFilterNode*, int>> stack;
  if (root != nullptr) stack.emplace_back(root, 1);
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, depth);
    if (node->Left) stack.emplace_back(node->Left.get(), depth + 1);
    if (node->Right) stack.emplace_back(node->Right.get(), depth + 1);
  }
  return deepest;
}

}  // namespace

int FilterNodePriority(TFilterNodeKind kind) {
  switch (kind) {
    case TFilterNodeKind::Less:
    case TFilterNodeKind::LessOrEqual:
    case TFilterNodeKind::Equal:
    case TFilterNodeKind::GreaterOrEqual:
    case TFilterNodeKind::NotEqual:
    case TFilterNodeKind::Greater:
      return 6;
    case TFilterNodeKind::Not: return 5;
    case TFilterNodeKind::And: return 4;
    case TFilterNodeKind::Or: return 3;
    default: return 10;
  }
}

bool IsBinaryFilterNode(TFilterNodeKind kind) {
  return kind <= TFilterNodeKind::Greater || kind == TFilterNodeKind::And ||
         kind == TFilterNodeKind::Or;
}

TQFilterNode::~TQFilterNode() {
  // Detach the children and free them from a local stack; each freed node then has no children
  // left, so its own destructor does no further work.
  if (!Left && !Right) return;
  std::vector<std::unique_ptr<TQFilterNode>> stack;
  if (Left) stack.push_back(std::move(Left));
  if (Right) stack.push_back(std::move(Right));
  while (!stack.empty()) {
    std::unique_ptr<TQFilterNode> node = std::move(stack.back());
    stack.pop_back();
    if (node->Left) stack.push_back(std::move(node->Left));
    if (node->Right) stack.push_back(std::move(node->Right));
  }
}

TQFilterParser::TQFilterParser(IFilterDataSet* dataSet) : dataSet_(dataSet) {}

TQFilterParser::~TQFilterParser() = default;

void TQFilterParser::SetFilter(const std::string& text) {
  if (dataSet_ == nullptr) throw EFilterError("TFilterParser.SetFilter: DataSet is not assigned");
  // Parse into a new tree: on a syntax error the filter in force stays as it was.
  std::unique_ptr<TQFilterNode> tree;
  if (!IsBlankText(text)) tree = Parser(text, 0);
  std::swap(root_, tree);
  std::string previousText = std::exchange(text_, text);
  if (dataSet_->FilterDataSetActive()) {
    try {
      dataSet_->FilterDataSetRefresh();
    } catch (...) {
      std::swap(root_, tree);
      text_ = std::move(previousText);
      throw;
    }
  }
}

std::unique_ptr<TQFilterNode> TQFilterParser::Parser(const std::string& text, int start) const {
  auto tree = ParseText(text, start, 0);
  if (TreeDepth(tree.get()) > kMaxTreeDepth) Fail(res::kFilterTooComplex, start);
  return tree;
}

void TQFilterParser::Evalute(Variant& value) {
  if (!root_) return;
  EvaluteKnot(*root_, dataSet_->FilterFieldsGeneration(), value);
}

const Variant& TQFilterParser::Operand(TQFilterNode& node, uint64_t generation, Variant& scratch) {
  // Constants are read in place: no copy per row.
  if (node.Kind == TFilterNodeKind::Constant || node.Kind == TFilterNodeKind::String)
    return node.Value;
  EvaluteKnot(node, generation, scratch);
  return scratch;
}

void TQFilterParser::Resolve(TQFilterNode& node, uint64_t generation) {
  if (node.Resolved && node.FieldGeneration == generation) return;
  node.Resolved = false;
  node.FieldIndex = dataSet_->FilterFieldIndex(node.Name);  // raises for a missing field
  node.FieldIsText = dataSet_->FilterFieldIsText(node.FieldIndex);
  node.FieldGeneration = generation;
  node.Resolved = true;
}

void TQFilterParser::FieldValue(TQFilterNode& node, uint64_t generation, Variant& result) {
  if (node.IsNullName) {
    result.SetNull();
    return;
  }
  Resolve(node, generation);
  result = dataSet_->FilterFieldValue(node.FieldIndex);
  if (node.FieldIsText && result.Type() == VarType::String && result.StrValue().empty())
    result.SetNull();
}

namespace {

bool IsComparison(TFilterNodeKind kind) { return kind <= TFilterNodeKind::Greater; }

// The verdict of a comparison operator on the relation of its operands.
bool Verdict(TFilterNodeKind kind, VarRelation rel) {
  switch (kind) {
    case TFilterNodeKind::Less: return rel == VarRelation::Less;
    case TFilterNodeKind::LessOrEqual: return rel == VarRelation::Less || rel == VarRelation::Equal;
    case TFilterNodeKind::Equal: return rel == VarRelation::Equal;
    case TFilterNodeKind::GreaterOrEqual: return rel == VarRelation::Greater || rel == VarRelation::Equal;
    case TFilterNodeKind::NotEqual: return rel != VarRelation::Equal;
    default: return rel == VarRelation::Greater;
  }
}

// Two numbers relate by their order.
VarRelation NumberRelation(double a, double b) {
  return a < b ? VarRelation::Less : (b < a ? VarRelation::Greater : VarRelation::Equal);
}

}  // namespace

bool TQFilterParser::NumberComparison(TQFilterNode& node, uint64_t generation, bool& verdict) {
  using Shape = TQFilterNode::TNumberShape;
  if (node.NumberShape == Shape::Unknown) {
    node.NumberShape = Shape::No;
    if (IsComparison(node.Kind)) {
      const auto isField = [](const TQFilterNode& n) {
        return n.Kind == TFilterNodeKind::Field && !n.IsNullName;
      };
      const auto isNumber = [](const TQFilterNode& n) {
        return n.Kind == TFilterNodeKind::Constant && n.Value.IsNumeric();
      };
      if (isField(*node.Left) && isNumber(*node.Right)) node.NumberShape = Shape::FieldFirst;
      if (isNumber(*node.Left) && isField(*node.Right)) node.NumberShape = Shape::NumberFirst;
    }
  }
  if (node.NumberShape == Shape::No) return false;
  const bool fieldFirst = node.NumberShape == Shape::FieldFirst;
  TQFilterNode* field = fieldFirst ? node.Left.get() : node.Right.get();
  const TQFilterNode* constant = fieldFirst ? node.Right.get() : node.Left.get();
  Resolve(*field, generation);
  double value;
  if (!dataSet_->FilterFieldNumber(field->FieldIndex, value)) return false;
  const double number = constant->Value.NumValue();
  verdict = Verdict(node.Kind, fieldFirst ? NumberRelation(value, number) : NumberRelation(number, value));
  return true;
}

void TQFilterParser::EvaluteKnot(TQFilterNode& node, uint64_t generation, Variant& result) {
  switch (node.Kind) {
    case TFilterNodeKind::Less:
    case TFilterNodeKind::LessOrEqual:
    case TFilterNodeKind::Equal:
    case TFilterNodeKind::GreaterOrEqual:
    case TFilterNodeKind::NotEqual:
    case TFilterNodeKind::Greater: {
      bool verdict = false;
      if (NumberComparison(node, generation, verdict)) {
        result.SetBoolean(verdict);
        return;
      }
      Variant leftScratch;
      Variant rightScratch;
      const Variant& left = Operand(*node.Left, generation, leftScratch);
      const Variant& right = Operand(*node.Right, generation, rightScratch);
      const VarRelation rel = left.IsNumeric() && right.IsNumeric()
                                  ? NumberRelation(left.NumValue(), right.NumValue())
                                  : platform::VariantRelation(left, right);
      result.SetBoolean(Verdict(node.Kind, rel));
      return;
    }
    case TFilterNodeKind::Not: {
      Variant scratch;
      result = platform::VariantNot(Operand(*node.Right, generation, scratch));
      return;
    }
    case TFilterNodeKind::And:
    case TFilterNodeKind::Or: {
      // Both sides are always evaluated, so an error on either side is never hidden. Two
      // comparisons of fields with numbers give two Booleans, which combine as they are.
      bool x = false, y = false;
      if (NumberComparison(*node.Left, generation, x) &&
          NumberComparison(*node.Right, generation, y)) {
        result.SetBoolean(node.Kind == TFilterNodeKind::And ? x && y : x || y);
        return;
      }
      Variant leftScratch;
      Variant rightScratch;
      const Variant& left = Operand(*node.Left, generation, leftScratch);
      const Variant& right = Operand(*node.Right, generation, rightScratch);
      result = node.Kind == TFilterNodeKind::And ? platform::VariantAnd(left, right)
                                                 : platform::VariantOr(left, right);
      return;
    }
    case TFilterNodeKind::Constant:
    case TFilterNodeKind::String:
      result = node.Value;
      return;
    case TFilterNodeKind::Field:
      FieldValue(node, generation, result);
      return;
    case TFilterNodeKind::Group:
      EvaluteKnot(*node.Right, generation, result);
      return;
  }
}

}  // namespace client
