// The operator login: decoding the stored codes, the password check against credential rows on
// the stand-in server (coding, validity dates, rights, two rows with one code), the query's
// failure, and the login stage of the connect sequence with its trigger, what it tells of the
// operator and its protocol lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <functional>
#include <optional>

#include "common/DemoDomain.h"
#include "platform/Cp1251.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"
#include "tests/app/WindowProbes.h"
#include "tests/app/connect/ConnectTestSupport.h"
#include "tests/common/ScopedClock.h"

namespace app {
namespace {

TEST(DecodeCode, ReadsPlainAndDifferenceCodedBytes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    int32_t config;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"plain", {3, 'a', 'b', 'c'}, 0, "abc"},
      {"plain, full rights set too", {2, 'o', 'k'}, 0x800, "ok"},
      // 100 - 3 = 'a', 198 - 100 = 'b', 41 - 198 = -157 = 99 modulo 256 = 'c'.
      {"difference", {3, 100, 198, 41}, 0x40, "abc"},
      {"code page 1251", {2, 0xCF, 0xE0}, 0, "Па"},
      {"bytes after the code are ignored", {1, 'x', 'y', 'z'}, 0, "x"},
      {"no code", {0}, 0, ""},
      {"length beyond the bytes", {5, 'a', 'b'}, 0, std::nullopt},
      {"nineteen bytes", std::vector<uint8_t>(20, 'q'), 0, std::string(19, 'q')},
      {"empty blob", {}, 0, std::nullopt},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    // The twenty-byte case is built as twenty 'q's, and here its first byte becomes the length 19,
    // so 19 code bytes follow it and all are read.
    if (c.code.size() == 20) c.code[0] = 19;
    EXPECT_EQ(TDialogAuthorize::DecodeCode(c.code, c.config), c.expected);
  }
  // The same shape with the length 20 and twenty 'q's after it is refused, which sets the upper
  // bound of the stored code at 19 bytes.
  std::vector<uint8_t> twenty(21, 'q');
  twenty[0] = 20;
  EXPECT_EQ(TDialogAuthorize::DecodeCode(twenty, 0), std::nullopt) << "at most 19 code bytes";
}

// SQLite's blob literal of the bytes.
std::string Blob(const std::vector<uint8_t>& bytes) {
  // Each byte becomes two uppercase hex digits inside X'…', e.g. {3, 'a'} gives X'0361'; the
  // three-char buffer holds the two digits and snprintf's terminator.
  std::string hex = "X'";
  for (uint8_t b : bytes) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", b);
    hex += two;
  }
  return hex + "'";
}

// A password as PMARK stores it: the length, then the code page 1251 bytes, each the sum of the
// byte before and the character when difference-coded.
std::vector<uint8_t> Code(const std::string& password, bool difference) {
  // The length byte counts code page 1251 bytes, one per Cyrillic letter, not the longer UTF-8
  // form; a password over 255 bytes would wrap in the uint8_t cast.
  const std::string bytes = platform::Utf8ToCp1251(password);
  std::vector<uint8_t> code{static_cast<uint8_t>(bytes.size())};
  // When difference-coded, code.back() is the length byte for the first character, and uint8_t
  // sums wrap modulo 256: "abc" gives 3+97=100, 100+98=198, 198+99=297-256=41, the bytes the
  // DecodeCode case reads back.
  for (char ch : bytes)
    code.push_back(static_cast<uint8_t>(difference ? code.back() + static_cast<uint8_t>(ch)
                                                   : static_cast<uint8_t>(ch)));
  return code;
}

class PasswordCheck : public testing::Test {
 protected:
  void SetUp() override {
    // Three people, the second with an empty company, are the owners the PMARK rows point at.
    server.Exec(R"(INSERT INTO PLIST (ID, NAME, FIRSTNAME, MIDNAME, COMPANY) VALUES
 (1, 'Орлова', 'Анна', 'Петровна', 'Северный завод'), (2, 'Зуев', 'Олег', 'Ильич', ''),
 (3, 'Ким', 'Вера', 'Андреевна', 'Склады'))");
    // Today is 15 March 2026.
    Mark(Code("Ключ-1", false), 0x800, 1, "'2026-01-01'", "'2026-12-31'");
    // Config 0x40 makes the decoder read the bytes as differences, matching the difference-coded
    // code given.
    Mark(Code("secret", true), 0x40, 3, "'2026-01-01'", "'2026-12-31'");
    Mark(Code("today", false), 0x800, 1, "'2026-01-01'", "'2026-03-15'");
    Mark(Code("yesterday", false), 0x800, 1, "'2026-01-01'", "'2026-03-14'");
    Mark(Code("tomorrow", false), 0x800, 1, "'2026-03-16'", "'2026-12-31'");
    Mark(Code("nostart", false), 0x800, 2, "NULL", "'2026-12-31'");
    Mark(Code("nofinish", false), 0x800, 1, "'2026-01-01'", "NULL");
    // Two rows share the password "twice": a plain one for owner 2 and a difference-coded one for
    // owner 1, so the order of the rows decides who logs in.
    Mark(Code("twice", false), 0, 2, "'2026-01-01'", "'2026-12-31'");
    Mark(Code("twice", true), 0x840, 1, "'2026-01-01'", "'2026-12-31'");
    // The length byte says 10 but only five bytes follow, so this code cannot decode and its row
    // never matches.
    Mark({10, 'l', 'o', 'n', 'g', '!'}, 0, 1, "'2026-01-01'", "'2026-12-31'");
    // Type 4 instead of the default 1; the cases expect such a row to be refused.
    Mark(Code("card", false), 0x800, 1, "'2026-01-01'", "'2026-12-31'", 4);
  }

  // Start and finish are SQL text, not dates, so a case can pass NULL as well as a quoted day.
  void Mark(const std::vector<uint8_t>& code, int config, int owner, const std::string& start,
            const std::string& finish, int type = 1) {
    server.Exec("INSERT INTO PMARK (CODE, CONFIG, OWNER, START, FINISH, TYPE) VALUES (" +
                Blob(code) + ", " + std::to_string(config) + ", " + std::to_string(owner) + ", " +
                start + ", " + finish + ", " + std::to_string(type) + ")");
  }

  // Declared before the server so the fixed clock is in place for the whole test; the validity
  // dates in SetUp are written relative to this day.
  testcommon::ScopedClock clock{platform::EncodeDateTime(2026, 3, 15, 10, 0, 0, 0)};
  testserver::Loopback server;
};

TEST_F(PasswordCheck, TheFirstValidCredentialWithTheCodeDecides) {
  TDialogAuthorize dialog;
  // FormShow throws without a command, as a later test shows, so the command is set first.
  dialog.Command = &server.Command();
  dialog.FormShow();
  struct Case {
    std::string password;
    int32_t owner;  // -1: refused
    bool restricted;
  };
  // Read off the cases: the match is case-sensitive and whole; finish equal to today still counts
  // while finish yesterday or start tomorrow does not; a NULL start is allowed, a NULL finish is
  // not; a row without 0x800 in its config makes the operator restricted.
  const std::vector<Case> cases = {
      {"Ключ-1", 1, false},    {"ключ-1", -1, false},    {"Ключ-", -1, false},
      {"secret", 3, true},     {"today", 1, false},      {"yesterday", -1, false},
      {"tomorrow", -1, false}, {"nostart", 2, false},    {"nofinish", -1, false},
      {"twice", 2, true},      {"long!", -1, false},     {"card", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    // A fresh record for each case, so no case can see the owner that an earlier case found.
    dialog.SecurityInfo = std::make_shared<model::TSecurityInfo>();
    EXPECT_EQ(dialog.CheckPassword(c.password), c.owner != -1);
    EXPECT_EQ(dialog.SecurityInfo->OwnerID, c.owner);
    if (c.owner != -1) {
      EXPECT_EQ(dialog.SecurityInfo->Restricted, c.restricted);
    }
  }
  // SecurityInfo is not reset here, so the name and company come from this check: the surname with
  // initials, and the owner's PLIST company.
  ASSERT_TRUE(dialog.CheckPassword("Ключ-1"));
  EXPECT_EQ(dialog.SecurityInfo->FIO, "Орлова А. П.");
  EXPECT_EQ(dialog.SecurityInfo->Company, "Северный завод");
  ASSERT_TRUE(dialog.CheckPassword("secret"));
  EXPECT_EQ(dialog.SecurityInfo->Company, "Склады");
}

TEST_F(PasswordCheck, AFailedCredentialQueryIsReportedOnceAndNothingMatches) {
  // Without the table the credential query fails on the server.
  server.Exec("DROP TABLE PMARK");
  RecordingProtocol protocol;
  TDialogAuthorize dialog;
  dialog.Command = &server.Command();
  dialog.Protocol = &protocol;
  dialog.FormShow();
  EXPECT_FALSE(dialog.CheckPassword("Ключ-1"));
  ASSERT_EQ(protocol.Lines.size(), 1u);
  EXPECT_EQ(protocol.Lines[0].Kind, mkError);
  // Formatting the message with an empty argument gives its fixed start, and the longer line shows
  // the server's reason was appended after it.
  EXPECT_TRUE(protocol.Lines[0].Text.starts_with(
      platform::Format(res::kCredentialsFailed, {std::string()})))
      << protocol.Lines[0].Text;
  EXPECT_GT(protocol.Lines[0].Text.size(), platform::Format(res::kCredentialsFailed, {""}).size())
      << "the server's reason follows";
}

TEST_F(PasswordCheck, TheDialogWithoutACommandRefusesToShow) {
  TDialogAuthorize dialog;
  EXPECT_THROW(dialog.FormShow(), std::logic_error);
}

// The Ok button follows the field's text even before FormShow, starting disabled on an empty
// field.
TEST_F(PasswordCheck, OkIsOfferedOnlyWithAPasswordTyped) {
  TDialogAuthorize dialog;
  dialog.Command = &server.Command();
  EXPECT_FALSE(dialog.Authorize->isEnabled());
  dialog.PassWord->setText(QStringLiteral("x"));
  EXPECT_TRUE(dialog.Authorize->isEnabled());
  dialog.PassWord->clear();
  EXPECT_FALSE(dialog.Authorize->isEnabled());
}

TEST_F(PasswordCheck, AWrongPasswordLeavesItSelectedInTheFocusedFieldForTheNextTry) {
  TDialogAuthorize dialog;
  dialog.Command = &server.Command();
  // The dialog must be exposed and active, or the simulated keys and focus checks would not reach
  // the password field.
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.activateWindow();
  dialog.PassWord->setFocus();
  ASSERT_TRUE(WaitFor([&] { return dialog.PassWord->hasFocus(); }));
  struct Case {
    const char* name;
    std::function<void()> press;
  };
  const Case cases[] = {
      {"Ok clicked", [&] { QTest::mouseClick(dialog.Authorize, Qt::LeftButton); }},
      {"Enter", [&] { QTest::keyClick(dialog.PassWord, Qt::Key_Return); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first round types into the focused field; after each refusal the wrong word stays
    // selected, so the next round's typing replaces it rather than appending.
    TypeText(QApplication::focusWidget(), QStringLiteral("неверный"));
    c.press();
    ProcessPending();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.PassWord->hasFocus());
    EXPECT_EQ(dialog.PassWord->selectedText().toStdString(), "неверный");
  }
  // Typing over the selection replaces the wrong password.
  TypeText(dialog.PassWord, QStringLiteral("Ключ-1"));
  EXPECT_EQ(dialog.PassWord->text().toStdString(), "Ключ-1");
  // Enter with the right password accepts the dialog, and the owner comes from the first valid
  // row.
  QTest::keyClick(dialog.PassWord, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.SecurityInfo->OwnerID, 1);
}

// ---- The login stage of the connect sequence

class LoginStage : public SequenceTest {};

// Only row 201 of SYSPARAM decides: a missing row, 0 or 2 shows the dialog, while 1 or 257 skips
// it, so only the low byte is compared with 1.
TEST_F(LoginStage, TheSystemParameterDecidesWhetherTheDialogIsShown) {
  struct Case {
    const char* name;
    const char* sql;
    bool dialog;
  };
  for (const Case& c : {Case{"no row 201", "DELETE FROM SYSPARAM WHERE ID = 201", true},
                        Case{"value 0", "UPDATE SYSPARAM SET VALUE = 0 WHERE ID = 201", true},
                        Case{"value 2", "UPDATE SYSPARAM SET VALUE = 2 WHERE ID = 201", true},
                        Case{"value 1", "UPDATE SYSPARAM SET VALUE = 1 WHERE ID = 201", false},
                        Case{"low byte 1", "UPDATE SYSPARAM SET VALUE = 257 WHERE ID = 201", false}}) {
    SCOPED_TRACE(c.name);
    // Each case rebuilds the fixture so a connection or domain from the previous case does not
    // leak into the next.
    TearDown();
    SetUp();
    auto server = DemoServer();
    server->Exec(c.sql);
    // An operator of an earlier connection.
    auto earlier = std::make_shared<model::TSecurityInfo>();
    earlier->Restricted = true;
    params.SetSecurityInfo(earlier);
    // With no passwords the answerer presses Cancel straight away.
    LoginAnswerer login;  // gives up at once
    Connect(*server);
    EXPECT_EQ(login.Asked(), c.dialog);
    EXPECT_FALSE(params.Authorized);
    if (c.dialog) {
      EXPECT_FALSE(login.OkEnabledAtFirst);
      EXPECT_FALSE(sequence->QClient().Active()) << "cancelling ends the connection";
      EXPECT_TRUE(Domain().Employees.Empty());
      EXPECT_EQ(params.GetSecurityInfo(), earlier);
      continue;
    }
    EXPECT_TRUE(params.GetConnected());
    EXPECT_EQ(params.GetSecurityInfo(), nullptr) << "no operator on this server";
    EXPECT_EQ(ToldAs("operator "), std::vector<std::string>{"ПРАВА: Полные | ФИРМА: Нет фирмы"});
    EXPECT_EQ(Told("another operator"), 1u) << "an operator before, none now";
    EXPECT_TRUE(ProtocolHas("Программа запущена без авторизации пользователя."));
    EXPECT_FALSE(Domain().Employees.Empty());
  }
}

TEST_F(LoginStage, ARestrictedOperatorSeesOnlyHimselfOfHisCompany) {
  auto server = DemoServer();
  int32_t id = 0;
  std::string fio, company;
  // Finds the owner of the type-1 credential with config 64, the difference-coded restricted kind,
  // and builds the name as the protocol line writes it.
  testcommon::detail::ForEachRow(
      server->Engine().Handle(),
      "SELECT P.ID, P.NAME, P.FIRSTNAME, P.MIDNAME, P.COMPANY FROM PLIST P JOIN PMARK M ON "
      "M.OWNER = P.ID WHERE M.TYPE = 1 AND M.CONFIG = 64",
      [&](sqlite3_stmt* s) {
        id = sqlite3_column_int(s, 0);
        using testcommon::detail::Initial;
        using testcommon::detail::Text;
        fio = Text(s, 1) + " " + Initial(Text(s, 2)) + ". " + Initial(Text(s, 3)) + ".";
        company = Text(s, 4);
      });
  ASSERT_GT(id, 0);
  // One wrong try first, so the dialog must stay open for the second, correct one.
  LoginAnswerer login({"неверный", std::string(testserver::kDemoRestrictedPassword)});
  Connect(*server);
  EXPECT_EQ(login.Tries, 2);
  EXPECT_EQ(login.StayedOpen, 1) << "a wrong password leaves the dialog open";
  ASSERT_TRUE(params.GetConnected());
  EXPECT_TRUE(params.Authorized);
  // A restricted operator loads only his own employee row.
  ASSERT_EQ(Domain().Employees.Count(), 1);
  EXPECT_EQ(Domain().Employees.Items(0).ID, id);
  EXPECT_EQ(ToldAs("operator "),
            std::vector<std::string>{"ПРАВА: Ограничены | ФИРМА: " + company});
  EXPECT_TRUE(ProtocolHas("Пользователь авторизирован как " + fio + " c ограниченными правами"));
  // The last statement the server received carries the filter on the operator's id and company.
  const auto statements = server->Engine().Recorder().Snapshot();
  EXPECT_NE(statements.back().sql.find("AND (PL.ID = " + std::to_string(id) +
                                       ") AND (PL.COMPANY = :COMPANY) "),
            std::string::npos);
}

// The demo's expired password is refused like a wrong one, the dialog stays open, and the answerer
// then cancels, so no link remains.
TEST_F(LoginStage, AnExpiredCredentialKeepsTheDialogOpen) {
  auto server = DemoServer();
  LoginAnswerer login({std::string(testserver::kDemoExpiredPassword)});
  Connect(*server);
  EXPECT_EQ(login.Tries, 1);
  EXPECT_EQ(login.StayedOpen, 1);
  EXPECT_FALSE(sequence->QClient().Active());
  EXPECT_FALSE(params.GetConnected());
}

}  // namespace
}  // namespace app
