// The remote table without a server: the query payload, the statement and its parameters, and
// what opening does when nothing can be sent.
#include <gtest/gtest.h>

#include <functional>

#include "client/UQTable.h"
#include "platform/Dispatcher.h"
#include "tests/common/Bytes.h"

using namespace client;
using namespace platform;

namespace {

using testcommon::Bytes;
using testcommon::Cat;

// "select :p\r\n": 11 bytes.
const Bytes kSqlPart = {11, 0, 0, 0, 's', 'e', 'l', 'e', 'c', 't', ' ', ':', 'p', '\r', '\n'};

}  // namespace

// Each case builds one parameter and compares the bytes that follow the fixed SQL part. A value is
// a one-byte type tag followed by little-endian data. Strings, blobs and memos add a four-byte
// length, and the 1251 cases take one byte per letter. A null is a single byte: 128 plus a number
// per type, such as 131 for an integer (whose value tag is 3) and 137 for a date (tag 9).
TEST(QueryPayload, ParameterEncodings) {
  struct Case {
    const char* what;
    std::function<void(TParam&)> set;
    Bytes bytes;  // after the SQL part
  };
  // Currency is sent as the same eight-byte double as float: 2.25 is 0x4002000000000000, and 1.5
  // is 0x3FF8000000000000.
  const std::vector<Case> cases = {
      {"null integer", [](TParam& p) { p.DataType = ftInteger; }, {131}},
      {"null of no type", [](TParam&) {}, {128}},
      {"null date", [](TParam& p) { p.DataType = ftDate; }, {137}},
      {"string abc", [](TParam& p) { p.SetAsString("abc"); }, {1, 3, 0, 0, 0, 'a', 'b', 'c'}},
      {"string in 1251", [](TParam& p) { p.SetAsString("Ель"); }, {1, 3, 0, 0, 0, 0xC5, 0xEB, 0xFC}},
      {"empty string", [](TParam& p) { p.SetAsString(""); }, {1, 0, 0, 0, 0}},
      {"smallint -2", [](TParam& p) { p.SetAsSmallInt(-2); }, {2, 0xFE, 0xFF}},
      {"integer -2", [](TParam& p) { p.SetAsInteger(-2); }, {3, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"word 65535", [](TParam& p) { p.SetAsWord(65535); }, {4, 0xFF, 0xFF}},
      {"boolean true", [](TParam& p) { p.SetAsBoolean(true); }, {5, 1, 0}},
      {"boolean false", [](TParam& p) { p.SetAsBoolean(false); }, {5, 0, 0}},
      {"float 1.5", [](TParam& p) { p.SetAsFloat(1.5); }, {6, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
      {"currency 2.25", [](TParam& p) { p.SetAsCurrency(2.25); }, {7, 0, 0, 0, 0, 0, 0, 0x02, 0x40}},
      // 1 March 2024 is date-time 45352, day 45352 + 693594 = 738946 = 0x000B4682.
      {"date", [](TParam& p) { p.SetAsDate(EncodeDate(2024, 3, 1)); }, {9, 0x82, 0x46, 0x0B, 0x00}},
      // 29 December 1899 is date-time -1: day 693593 = 0x000A9559.
      {"date before 1899-12-30", [](TParam& p) { p.SetAsDate(-1); }, {9, 0x59, 0x95, 0x0A, 0x00}},
      // 1 January 1800 is date-time -36522: day 657072 = 0x000A06B0.
      {"date of 1800", [](TParam& p) { p.SetAsDate(EncodeDate(1800, 1, 1)); }, {9, 0xB0, 0x06, 0x0A, 0x00}},
      // 23:59:59.059 = 86399059 ms = 0x05265853.
      {"time", [](TParam& p) { p.SetAsTime(EncodeTime(23, 59, 59, 59)); }, {10, 0x53, 0x58, 0x26, 0x05}},
      // 738946 * 86400000 + 86399059 = 63845020799059 as a double.
      {"date-time",
       [](TParam& p) { p.SetAsDateTime(EncodeDateTime(2024, 3, 1, 23, 59, 59, 59)); },
       {11, 0x80, 0x29, 0x88, 0xE4, 0x89, 0x08, 0xCD, 0x42}},
      // -1.25 is 29 December 1899 06:00: 693593 * 86400000 + 21600000 = 59926456800000.
      {"negative date-time", [](TParam& p) { p.SetAsDateTime(-1.25); },
       {11, 0x00, 0x80, 0xC9, 0x95, 0x5B, 0x40, 0xCB, 0x42}},
      {"autoinc 7",
       [](TParam& p) {
         // The type is set after the value, so the integer 7 is kept and only the tag changes, to
         // 14.
         p.SetAsInteger(7);
         p.DataType = ftAutoInc;
       },
       {14, 7, 0, 0, 0}},
      {"blob", [](TParam& p) { p.SetAsBlob(std::string("\x00\xFF", 2)); }, {15, 2, 0, 0, 0, 0x00, 0xFF}},
      {"memo in 1251", [](TParam& p) { p.SetAsMemo("Да"); }, {16, 2, 0, 0, 0, 0xC4, 0xE0}},
      {"graphic",
       [](TParam& p) {
         // The same order applies here: a blob value re-tagged as graphic is sent with tag 17,
         // followed by the blob's length and bytes.
         p.SetAsBlob("\x89");
         p.DataType = ftGraphic;
       },
       {17, 1, 0, 0, 0, 0x89}},
      {"null largeint", [](TParam& p) { p.DataType = ftLargeint; }, {153}},
  };
  // Each case gets a fresh list. The parameter starts as ftUnknown, so the setter alone chooses
  // its type, and a case that sets nothing stays untyped and null.
  for (const Case& c : cases) {
    TParams params;
    TParam& p = params.CreateParam(ftUnknown, "p", ptInput);
    c.set(p);
    // The expected bytes are kSqlPart (the statement with its four-byte length) followed by the
    // case's bytes; the message names the failing case.
    EXPECT_EQ(EncodeQueryPayload("select :p\r\n", params), Cat({kSqlPart, c.bytes})) << c.what;
  }
}

// Each of these types raises even with a value set, ftUnknown included. By contrast, a null
// untyped parameter or a null ftLargeint parameter encodes as a single byte in the test above.
TEST(QueryPayload, RefusedParameterTypesRaiseBeforeAnythingIsSent) {
  for (TFieldType type : {ftLargeint, ftBCD, ftBytes, ftUnknown}) {
    TParams params;
    TParam& p = params.CreateParam(ftUnknown, "p", ptInput);
    p.SetValue(Variant::Integer(1));
    p.DataType = type;
    try {
      EncodeQueryPayload("select :p\r\n", params);
      ADD_FAILURE() << FieldTypeName(type);
    } catch (const EDatabaseError& e) {
      // The message is compared verbatim, so any change to its wording breaks this test.
      EXPECT_STREQ(e.what(), "TQServerAccept.Execute: Uncknown type of SQL parametr");
    }
  }
}

// The payload holds no parameter names and no count. After the four-byte length and the text come
// the values in creation order: 3 1 0 0 0 for a, 128 for the null b, and 2 3 0 for c.
TEST(QueryPayload, ParametersFollowTheListOrder) {
  TParams params;
  params.CreateParam(ftUnknown, "a", ptInput).SetAsInteger(1);
  params.CreateParam(ftUnknown, "b", ptInput);
  params.CreateParam(ftUnknown, "c", ptInput).SetAsSmallInt(3);
  const Bytes expected = {4, 0, 0, 0, 'x', '\r', '\n', ' ', 3, 1, 0, 0, 0, 128, 2, 3, 0};
  // The text "x\r\n " is sent exactly as given, with no CR LF added after it.
  EXPECT_EQ(EncodeQueryPayload("x\r\n ", params), expected);
}

TEST(Table, SQLTextEndsEveryLineWithCrLfAndRebuildsParams) {
  TQTable t("Q");
  // A bare LF and a CR LF both end a line, which gives three lines. A name inside double quotes is
  // not a parameter, and parameter names keep their case.
  t.SetSQL("select * from T\nwhere A = :A and B = :b\r\n  and C = \":notaparam\"");
  EXPECT_EQ(t.SQL().size(), 3u);
  EXPECT_EQ(t.SQLText(), "select * from T\r\nwhere A = :A and B = :b\r\n  and C = \":notaparam\"\r\n");
  ASSERT_EQ(t.Params().Count(), 2);
  EXPECT_EQ(t.Params()[0].Name, "A");
  EXPECT_EQ(t.Params()[1].Name, "b");
  EXPECT_EQ(t.Params()[0].DataType, ftUnknown);
  EXPECT_TRUE(t.Params()[0].IsNull());

  // The same text keeps the values; a different text loses them.
  t.Params()[0].SetAsInteger(5);
  // A copy of the same lines counts as the same text, so the parameter list and the value of A
  // survive.
  t.SetSQL(std::vector<std::string>(t.SQL()));
  EXPECT_EQ(t.Params()[0].AsInteger(), 5);
  // A new text rebuilds the list, so A comes back null even though its name is unchanged.
  t.SetSQL("select :A");
  ASSERT_EQ(t.Params().Count(), 1);
  EXPECT_TRUE(t.Params()[0].IsNull());
  // The payload carries the text with its CR LF.
  EXPECT_EQ(EncodeQueryPayload(t.SQLText(), t.Params()),
            (Bytes{11, 0, 0, 0, 's', 'e', 'l', 'e', 'c', 't', ' ', ':', 'A', '\r', '\n', 128}));
}

// Each step supplies one more link, yet nothing can be sent at any step. Open leaves the table
// closed without raising, while ExecSQL raises.
TEST(Table, OpenWithNothingToSendStaysClosedAndExecSQLRaises) {
  ManualDispatcher gui;
  TQClient client(gui);
  TQDBCommand command;
  TQTable t("Q");
  t.SetSQL("update T set A = 1");
  int before = 0;
  t.OnBeforeExecSQL = [&](TQTable& sender) {
    EXPECT_EQ(&sender, &t);
    ++before;
  };

  // No command, then a command without a client, then an inactive client.
  for (int step = 0; step < 3; ++step) {
    if (step == 1) t.SetQDBCommand(&command);
    // The client is never connected, so even the last step has no active connection.
    if (step == 2) command.SetQClient(&client);
    t.Open();
    EXPECT_FALSE(t.Active()) << step;
    EXPECT_EQ(t.LastQueryEnd(), TQueryEnd::NotSent) << step;
    try {
      t.ExecSQL();
      ADD_FAILURE() << "ExecSQL returned normally at step " << step;
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "TQTable.ExecSQL: Запрос не отправлен: нет соединения с сервером");
    }
  }
  // One hook call per step shows that the hook runs even when nothing is sent.
  EXPECT_EQ(before, 3);
}
