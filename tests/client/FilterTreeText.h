/*
 * Turns a parsed filter tree into one line of text by recursing from the root. NOT and groups
 * print only their right child, while every other kind not handled explicitly is treated as a
 * binary operator and printed as "(left op right)". Constants go to FilterConstantText, and
 * operator spellings come from FilterOperatorText. For example, "a = 1 or b = 2" comes out as "((a
 * = Word:1) OR (b = Word:2))". The functions only read the nodes and build new strings.
 */
#pragma once
// A filter tree in a readable form, so that tests can state the shape a text parses into:
// "((A = Word:1) OR (B = 'x'))", constants with their variant type, groups in brackets.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

#include "client/UQFilterParser.h"
#include "platform/DateTime.h"
#include "platform/Variant.h"

namespace clienttest {

// Spells each operator kind as a filter text writes it. Any kind without an entry yields "?", so a
// kind that reaches the binary branch of FilterTreeText unexpectedly shows up as "?" rather than
// failing.
inline const char* FilterOperatorText(client::TFilterNodeKind kind) {
  switch (kind) {
    case client::TFilterNodeKind::Less: return "<";
    case client::TFilterNodeKind::LessOrEqual: return "<=";
    case client::TFilterNodeKind::Equal: return "=";
    case client::TFilterNodeKind::GreaterOrEqual: return ">=";
    case client::TFilterNodeKind::NotEqual: return "<>";
    case client::TFilterNodeKind::Greater: return ">";
    case client::TFilterNodeKind::Not: return "NOT";
    case client::TFilterNodeKind::And: return "AND";
    case client::TFilterNodeKind::Or: return "OR";
    default: return "?";
  }
}

// Word and Integer print the numeric value cut to int64, so 70000 gives "Integer:70000". A
// DateTime decodes both date and time from one number, so a bare 12:30 shows day zero, 1899-12-30.
// Types not listed print only their VarTypeName, with no value.
inline std::string FilterConstantText(const platform::Variant& v) {
  using platform::VarType;
  char buf[64];
  switch (v.Type()) {
    case VarType::Word: return "Word:" + std::to_string(static_cast<int64_t>(v.NumValue()));
    case VarType::Integer: return "Integer:" + std::to_string(static_cast<int64_t>(v.NumValue()));
    case VarType::Double: {
      // to_chars writes no terminator and picks the shortest text that reads back exactly, so 1.5
      // gives "1.5" and 2147483648 gives "2147483648". The string is built from buf up to res.ptr.
      const auto res = std::to_chars(buf, buf + sizeof buf, v.NumValue());
      return "Double:" + std::string(buf, res.ptr);
    }
    case VarType::DateTime: {
      int y, mo, d, h, mi, s, ms;
      platform::DecodeDate(v.NumValue(), y, mo, d);
      platform::DecodeTime(v.NumValue(), h, mi, s, ms);
      std::snprintf(buf, sizeof buf, "DateTime:%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi,
                    s, ms);
      return buf;
    }
    case VarType::Boolean: return v.BoolValue() ? "Boolean:True" : "Boolean:False";
    default: return platform::VarTypeName(v.Type());
  }
}

// "<none>" stands for a missing operand.
inline std::string FilterTreeText(const client::TQFilterNode* node) {
  if (node == nullptr) return "<none>";
  switch (node->Kind) {
    case client::TFilterNodeKind::Not: return "(NOT " + FilterTreeText(node->Right.get()) + ")";
    case client::TFilterNodeKind::Constant: return FilterConstantText(node->Value);
    case client::TFilterNodeKind::Field: return node->Name;
    case client::TFilterNodeKind::String: return "'" + node->Name + "'";
    case client::TFilterNodeKind::Group: return "[" + FilterTreeText(node->Right.get()) + "]";
    // Comparisons, AND and OR all end up here, each wrapped in its own parentheses with one space
    // on either side of the operator, so nesting shows which way an operator chain associates.
    default:
      return "(" + FilterTreeText(node->Left.get()) + " " + FilterOperatorText(node->Kind) + " " +
             FilterTreeText(node->Right.get()) + ")";
  }
}

}  // namespace clienttest
