/*
 * Checks how TProgramParamsUrv stores its parameters. Each test gets a settings file of its own
 * under a temporary root, writes it through platform::SettingsStore, and reads it back through
 * TReadRegEditParam and LoadFromRegistry; other tests save through SaveToRegistry and then inspect
 * the store or the JSON file. Params() is the one table of stored parameters, and most tests loop
 * over it, so a parameter added to the program has to be added there too. Further tests cover
 * numbers outside their range, transfers to and from the options dialog's controls, setting a
 * number by field name, a fresh object's state and SetParamsDateTime on a query's parameters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <fstream>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "client/UQTable.h"
#include "model/DataInterface.h"
#include "model/uparams.h"
#include "platform/SettingsStore.h"
#include "tests/common/ProgramSql.h"

using namespace model;
namespace fs = std::filesystem;

namespace {

// A parameter's value as the tests compare it: the number of numeric kinds, or the text.
struct Value {
  // Used by the Bool and Int kinds, with Text left empty; a Bool is 0 or 1.
  int32_t Number = 0;
  // Used by the Text kind only, with Number left at 0.
  std::string Text;
  friend bool operator==(const Value&, const Value&) = default;
  // Prints both parts so a failed comparison shows which one differs.
  friend std::ostream& operator<<(std::ostream& os, const Value& v) {
    return os << v.Number << " \"" << v.Text << "\"";
  }
};

enum class ParamType { Bool, Int, Text };

// Every stored parameter as the settings table gives it: value name, kind, default, a value
// other than the default, and how to read the field back.
struct ParamCase {
  const char* Name;
  ParamType Kind;
  Value Default;
  Value Other;
  // Reads the parameter back from an object through its getter or field and wraps it as a Value.
  std::function<Value(const TProgramParamsUrv&)> Get;
};

Value B(bool v) { return {v ? 1 : 0, ""}; }
Value N(int32_t v) { return {v, ""}; }
Value T(std::string v) { return {0, std::move(v)}; }

const std::vector<ParamCase>& Params() {
  // Built once and returned by reference, so entries keep their addresses and a loop can tell one
  // parameter from another by comparing addresses. Default is what LoadFromRegistry gives when the
  // value is absent. Each Other differs from its Default and loads back unchanged, so it lies
  // within the parameter's range.
  static const std::vector<ParamCase> cases = {
      {"Сервер:Имя", ParamType::Text, T("127.0.0.1"), T("сервер.local"),
       [](auto& p) { return T(p.GetServerName()); }},
      {"Сервер:Пароль", ParamType::Text, T(""), T("пароль"), [](auto& p) { return T(p.GetUserPass()); }},
      {"Интерфейс:ПолныеИмяОтчество", ParamType::Bool, B(false), B(true),
       [](auto& p) { return B(p.GetFullFIO()); }},
      {"Программа:АвтоСоединение", ParamType::Bool, B(false), B(true),
       [](auto& p) { return B(p.GetAutoConnect()); }},
      {"Расчет:БудущееВремя", ParamType::Bool, B(false), B(true),
       [](auto& p) { return B(p.GetFutureReport()); }},
      {"Расширенные:ПоказыватьСтатус", ParamType::Bool, B(false), B(true),
       [](auto& p) { return B(p.GetShowPeopleStatus()); }},
      {"Расширенные:МестоположениеЗаДнейНазад", ParamType::Int, N(1), N(5),
       [](auto& p) { return N(p.GetBackDays()); }},
      {"Расширенные:МетодМягкихПрогулов", ParamType::Int, N(0), N(2),
       [](auto& p) { return N(p.GetSoftAbsencesMethod()); }},
      {"Расширенные:ОзвучиватьСобытия", ParamType::Bool, B(true), B(false),
       [](auto& p) { return B(p.GetSoundableAlerts()); }},
      {"Расширенные:ПредупрежденияФормы12", ParamType::Bool, B(true), B(false),
       [](auto& p) { return B(p.GetForm12ReportWarning()); }},
      {"Расширенные:АвтоУменьшениеПанелиПараметров", ParamType::Bool, B(false), B(true),
       [](auto& p) { return B(p.GetAutoHideParamsPanel()); }},
      {"Расширенные:РаспахиватьОтчеты", ParamType::Bool, B(true), B(false),
       [](auto& p) { return B(p.GetMaximizeReport()); }},
      {"Расширенные:ПодробныйПолныйОтчетОСотруднике", ParamType::Bool, B(false), B(true),
       [](auto& p) { return B(p.GetFullDetayledReport()); }},
      {"Расширенные:РазрешатьСвободныйГрафик", ParamType::Bool, B(false), B(true),
       [](auto& p) { return B(p.GetAllowFreeWorkPlan()); }},
      {"Расширенные:РазрешитьОбрабткуЗапретаПереходаЧерезСутки", ParamType::Int, N(0), N(3),
       [](auto& p) { return N(p.GetAllowOverDayForbid()); }},
      {"Расширенные:РассчитыватьПереработки", ParamType::Bool, B(true), B(false),
       [](auto& p) { return B(p.GetCalcOverTimes()); }},
      {"Расширенные:РассчитыватьОпоздания", ParamType::Bool, B(true), B(false),
       [](auto& p) { return B(p.GetCalcTardiness()); }},
      {"Расширенные:УровеньСообщений", ParamType::Int, N(0), N(1),
       [](auto& p) { return N(p.GetMessagesLevel()); }},
      {"Расширенные:РасчётПричиныНаВесьДень", ParamType::Int, N(1), N(0),
       [](auto& p) { return N(p.GetAbsenesCalcMethod()); }},
      {"Расширенные:ВключатьПереработкиВПолноеВремя", ParamType::Bool, B(true), B(false),
       [](auto& p) { return B(p.GetIncludeOvertimeInAll()); }},
      {"Расширенные:ВремяРазрывовКакНерабочее", ParamType::Bool, B(false), B(true),
       [](auto& p) { return B(p.GetNotDinnerAsUptime()); }},
      {"Расширенные:МаксимумЧасовВнутриПериметра", ParamType::Int, N(24), N(72),
       [](auto& p) { return N(p.MaximumHoursAllowed); }},
  };
  return cases;
}

class ParamsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and separate tests apart. Removing the
    // folder first clears anything an aborted run left behind.
    root_ = fs::temp_directory_path() /
            ("wt-params-" + std::to_string(::getpid()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    // PathForKey gives the file that holds the settings key under root_.
    file_ = platform::SettingsStore::PathForKey(root_, kSettingsKey);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The store of the program's key as it is on disk now.
  platform::SettingsStore Store() {
    // The tests rely on Load leaving the store empty when the file does not exist yet, so Store()
    // also serves for a first write.
    platform::SettingsStore store(file_);
    store.Load();
    return store;
  }
  TProgramParamsUrv LoadParams() {
    // The result of the open is not checked: an unopened reader still loads, and the missing-key
    // test shows it yields the defaults.
    TReadRegEditParam reader(root_);
    reader.SetRootKey(TRootKey::CurrentUser);
    reader.OpenKeyReadOnly(kSettingsKey);
    TProgramParamsUrv params;
    params.LoadFromRegistry(reader);
    return params;
  }
  void WriteOther(platform::SettingsStore& store, const ParamCase& c) {
    if (c.Kind == ParamType::Text)
      store.WriteText(c.Name, c.Other.Text);
    else
      store.WriteNumber(c.Name, c.Other.Number);
  }
  // Text parameters get a number. The others get their Other value as text, which would parse as a
  // valid number, so only the stored kind can make the load fall back to the default.
  void WriteWrongKind(platform::SettingsStore& store, const ParamCase& c) {
    if (c.Kind == ParamType::Text)
      store.WriteNumber(c.Name, 1);
    else
      store.WriteText(c.Name, std::to_string(c.Other.Number));
  }

  fs::path root_;
  fs::path file_;
};

TEST_F(ParamsTest, SavingWritesExactlyTheStoredParametersWithTheirKinds) {
  // The file a fresh object saves holds one value per parameter of the table above, of its kind,
  // and nothing else: a parameter the program stores but this table lacks is caught here.
  auto store = Store();
  // A fresh, zero-filled object still writes every parameter, so the set of names does not depend
  // on the values.
  TProgramParamsUrv().SaveToRegistry(store);
  ASSERT_TRUE(store.Save());
  std::ifstream in(file_);
  const nlohmann::json file = nlohmann::json::parse(in);
  std::map<std::string, std::string> written;
  // The file keeps its values in a values object, each entry with a kind of text or number;
  // booleans are written as numbers.
  for (const auto& [name, entry] : file.at("values").items()) written[name] = entry.at("kind");
  std::map<std::string, std::string> expected;
  for (const auto& c : Params()) expected[c.Name] = c.Kind == ParamType::Text ? "text" : "number";
  EXPECT_EQ(written, expected);
}

// Each parameter in four situations of the store: no key, a key without values, the value
// present, and the value stored with another kind.
TEST_F(ParamsTest, EveryParameterLoadsFromEachStateOfTheStore) {
  // No key at all: a first start works with the defaults, not with zeros.
  ASSERT_FALSE(fs::exists(file_));
  {
    TReadRegEditParam reader(root_);
    // Without the file the open fails, and being read-only it must not create the file.
    EXPECT_FALSE(reader.OpenKeyReadOnly(kSettingsKey));
    EXPECT_FALSE(fs::exists(file_)) << "opening read-only creates nothing";
    TProgramParamsUrv params;
    params.LoadFromRegistry(reader);
    for (const auto& c : Params()) EXPECT_EQ(c.Get(params), c.Default) << "missing key: " << c.Name;
  }

  // A key without values.
  auto store = Store();
  // Saving an empty store creates the file with no values in it.
  ASSERT_TRUE(store.Save());
  {
    TProgramParamsUrv params = LoadParams();
    for (const auto& c : Params()) EXPECT_EQ(c.Get(params), c.Default) << "empty key: " << c.Name;
  }

  // One value present at a time, with a value other than its default: that parameter and no
  // other one changes, and saving writes it back under its own name with its kind.
  for (const auto& c : Params()) {
    SCOPED_TRACE(c.Name);
    // Removing the file starts each parameter from an empty store, so c is the only value present.
    fs::remove(file_);
    auto one = Store();
    WriteOther(one, c);
    ASSERT_TRUE(one.Save());
    TProgramParamsUrv params = LoadParams();
    // Every other parameter must still read as its default, which catches two parameters sharing
    // one value name.
    for (const auto& d : Params())
      EXPECT_EQ(d.Get(params), &d == &c ? d.Other : d.Default) << "read as " << d.Name;

    // Removed again so the new store holds only what SaveToRegistry writes; it is checked in
    // memory and never saved.
    fs::remove(file_);
    auto written = Store();
    params.SaveToRegistry(written);
    for (const auto& d : Params()) {
      const Value expected = &d == &c ? d.Other : d.Default;
      if (d.Kind == ParamType::Text) {
        EXPECT_EQ(written.ReadText(d.Name), expected.Text) << "written as " << d.Name;
      } else {
        EXPECT_EQ(written.ReadNumber(d.Name), expected.Number) << "written as " << d.Name;
      }
    }
  }

  // Every value present at once.
  for (const auto& c : Params()) WriteOther(store, c);
  ASSERT_TRUE(store.Save());
  {
    TProgramParamsUrv params = LoadParams();
    for (const auto& c : Params()) EXPECT_EQ(c.Get(params), c.Other) << "present: " << c.Name;
  }

  // Every value stored with another kind reads as the default.
  for (const auto& c : Params()) WriteWrongKind(store, c);
  ASSERT_TRUE(store.Save());
  {
    TProgramParamsUrv params = LoadParams();
    for (const auto& c : Params()) EXPECT_EQ(c.Get(params), c.Default) << "wrong kind: " << c.Name;
  }
}

TEST_F(ParamsTest, NumbersKeepTheLowByteOfByteFieldsAndFallBackOutsideTheirRange) {
  struct Case {
    const char* name;
    int32_t stored;
    int32_t loaded;
    std::function<int32_t(const TProgramParamsUrv&)> get;
  };
  // Byte fields are widened so every getter fits one signature.
  auto level = [](const TProgramParamsUrv& p) { return int32_t{p.GetMessagesLevel()}; };
  auto forbid = [](const TProgramParamsUrv& p) { return int32_t{p.GetAllowOverDayForbid()}; };
  auto back = [](const TProgramParamsUrv& p) { return p.GetBackDays(); };
  auto hours = [](const TProgramParamsUrv& p) { return p.MaximumHoursAllowed; };
  auto soft = [](const TProgramParamsUrv& p) { return p.GetSoftAbsencesMethod(); };
  auto absences = [](const TProgramParamsUrv& p) { return p.GetAbsenesCalcMethod(); };
  // A byte field keeps its low byte before its range is checked: 258 = 0x102 gives 2, and -254,
  // 0xFFFFFF02 in two's complement, also gives 2. A value out of range, such as 3 for the level or
  // 4 for the over-day setting, gives the default. Hours accept 1 to 72, so 0 and 73 give 24, and
  // back days fall back to 1 for both 0 and 6.
  const Case cases[] = {
      {"Расширенные:УровеньСообщений", 258, 2, level},
      {"Расширенные:УровеньСообщений", 3, 0, level},
      {"Расширенные:УровеньСообщений", -254, 2, level},
      {"Расширенные:РазрешитьОбрабткуЗапретаПереходаЧерезСутки", 259, 3, forbid},
      {"Расширенные:РазрешитьОбрабткуЗапретаПереходаЧерезСутки", 4, 0, forbid},
      {"Расширенные:МестоположениеЗаДнейНазад", 0, 1, back},
      {"Расширенные:МестоположениеЗаДнейНазад", 6, 1, back},
      {"Расширенные:МаксимумЧасовВнутриПериметра", 0, 24, hours},
      {"Расширенные:МаксимумЧасовВнутриПериметра", 1, 1, hours},
      {"Расширенные:МаксимумЧасовВнутриПериметра", 73, 24, hours},
      {"Расширенные:МетодМягкихПрогулов", 3, 3, soft},
      {"Расширенные:МетодМягкихПрогулов", -1, 0, soft},
      {"Расширенные:РасчётПричиныНаВесьДень", 2, 1, absences},
  };
  for (const auto& c : cases) {
    // Each case loads the file the previous case left, which is harmless because only the named
    // value is read and it is overwritten here.
    auto store = Store();
    store.WriteNumber(c.name, c.stored);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(c.get(LoadParams()), c.loaded) << c.name << " stored as " << c.stored;
  }
}

TEST_F(ParamsTest, BooleansAreTrueForAnyNonZeroNumber) {
  auto store = Store();
  // -5 is non-zero and reads as true; 0 reads as false even for a parameter whose default is true.
  store.WriteNumber("Интерфейс:ПолныеИмяОтчество", -5);
  store.WriteNumber("Расширенные:РаспахиватьОтчеты", 0);
  ASSERT_TRUE(store.Save());
  auto params = LoadParams();
  EXPECT_TRUE(params.GetFullFIO());
  EXPECT_FALSE(params.GetMaximizeReport());
}

TEST_F(ParamsTest, SavingWritesEachParameterWithItsKindAndKeepsOtherValues) {
  auto store = Store();
  // Two values that are not parameters, which saving must leave as they are.
  store.WriteText("Интерфейс:ШрифтИнтерфейса", "DejaVu Sans");
  store.WriteNumber("Окно:Слева", 40);
  ASSERT_TRUE(store.Save());

  TProgramParamsUrv params;
  params.SetServerName("сервер.local");
  params.SetUserPass("пароль");
  params.SetUserName("WT/host");  // not stored
  params.SetFullFIO(true);
  params.SetBackDays(5);
  params.SetAllowOverDayForbid(3);
  params.SetMessagesLevel(1);
  params.MaximumHoursAllowed = 72;
  params.SetSoundableAlerts(false);

  auto writer = Store();
  // writer was loaded from the file, so it already holds the two values above when the parameters
  // are written into it.
  params.SaveToRegistry(writer);
  ASSERT_TRUE(writer.Save());

  auto saved = Store();
  for (const auto& c : Params()) {
    SCOPED_TRACE(c.Name);
    if (c.Kind == ParamType::Text) {
      EXPECT_TRUE(saved.ReadText(c.Name).has_value());
    } else {
      ASSERT_TRUE(saved.ReadNumber(c.Name).has_value());
      const int32_t n = *saved.ReadNumber(c.Name);
      if (c.Kind == ParamType::Bool) {
        // A boolean must be written as 0 or 1, not as some other non-zero number.
        EXPECT_TRUE(n == 0 || n == 1) << n;
      }
    }
  }
  EXPECT_EQ(saved.ReadText("Сервер:Имя"), "сервер.local");
  EXPECT_EQ(saved.ReadNumber("Расширенные:МестоположениеЗаДнейНазад"), 5);
  EXPECT_EQ(saved.ReadNumber("Расширенные:ОзвучиватьСобытия"), 0);
  EXPECT_EQ(saved.ReadNumber("Расширенные:МаксимумЧасовВнутриПериметра"), 72);
  EXPECT_EQ(saved.ReadText("Интерфейс:ШрифтИнтерфейса"), "DejaVu Sans");
  EXPECT_EQ(saved.ReadNumber("Окно:Слева"), 40);

  // What was saved loads back unchanged.
  auto loaded = LoadParams();
  for (const auto& c : Params()) EXPECT_EQ(c.Get(loaded), c.Get(params)) << c.Name;
  // The user name is not stored, so it loads back empty.
  EXPECT_EQ(loaded.GetUserName(), "");
}

TEST_F(ParamsTest, ADateSavedReadsBackBitForBit) {
  // Adding 1e-10 gives a value that no whole number of milliseconds matches, so any rounding on
  // the way through the file would change its bits.
  const platform::TDateTime date = platform::EncodeDateTime(2026, 12, 12, 13, 5, 7, 123) + 1e-10;
  auto store = Store();
  store.WriteDateTime(kDateFromValue, date);
  ASSERT_TRUE(store.Save());
  TReadRegEditParam reader(root_);
  ASSERT_TRUE(reader.OpenKeyReadOnly(kSettingsKey));
  const platform::TDateTime read = reader.ReadDateTime(kDateFromValue, 0);
  // Compares the bits, not the values within a tolerance.
  EXPECT_EQ(std::bit_cast<uint64_t>(read), std::bit_cast<uint64_t>(date));
  // kDateOnValue was never written, so the default passed in comes back.
  EXPECT_EQ(reader.ReadDateTime(kDateOnValue, 17.0), 17.0);
}

TEST_F(ParamsTest, ADamagedStoreDoesNotOpenAndSaysWhy) {
  fs::create_directories(file_.parent_path());
  // Writes a file that is not JSON.
  std::ofstream(file_) << "not json";
  TReadRegEditParam reader(root_);
  EXPECT_FALSE(reader.OpenKeyReadOnly(kSettingsKey));
  EXPECT_FALSE(reader.LastError().empty());
  // DamagedCopy reports the file's own path with .bad appended.
  EXPECT_EQ(reader.DamagedCopy(), fs::path(file_.string() + ".bad"));
  TProgramParamsUrv params;
  // An unopened reader still loads, and every parameter takes its default.
  params.LoadFromRegistry(reader);
  for (const auto& c : Params()) EXPECT_EQ(c.Get(params), c.Default) << c.Name;
}

TEST_F(ParamsTest, TheReaderServesTheInterfaceFont) {
  {
    TReadRegEditParam reader(root_);
    // No file exists yet, so the open fails and the reader gives the default font.
    reader.OpenKeyReadOnly(kSettingsKey);
    EXPECT_EQ(GetInterfaceFontName(reader), "Microsoft Sans Serif");
  }
  const struct {
    const char* stored;
    const char* font;
  } cases[] = {{"  DejaVu Sans ", "  DejaVu Sans "}, {"   ", "Microsoft Sans Serif"}};
  for (const auto& c : cases) {
    auto store = Store();
    store.WriteText(kInterfaceFontSetting, c.stored);
    ASSERT_TRUE(store.Save());
    TReadRegEditParam reader(root_);
    ASSERT_TRUE(reader.OpenKeyReadOnly(kSettingsKey));
    EXPECT_EQ(GetInterfaceFontName(reader), c.font);
  }
  // A font name stored as a number is no font name.
  auto store = Store();
  store.WriteNumber(kInterfaceFontSetting, 12);
  ASSERT_TRUE(store.Save());
  TReadRegEditParam reader(root_);
  ASSERT_TRUE(reader.OpenKeyReadOnly(kSettingsKey));
  EXPECT_EQ(GetInterfaceFontName(reader), "Microsoft Sans Serif");
}

// A parameters object with every dialog-bound value different from a fresh one.
TProgramParamsUrv DistinctParams() {
  // Every value differs from a fresh object's zero or empty value and lies within its parameter's
  // range, so a control that is not transferred shows up as a mismatch.
  TProgramParamsUrv p;
  p.SetServerName("srv");
  p.SetUserName("WT/host");
  p.SetUserPass("pw");
  p.SetFullFIO(true);
  p.SetAutoConnect(true);
  p.SetFutureReport(true);
  p.SetMaximizeReport(true);
  p.SetShowPeopleStatus(true);
  p.SetForm12ReportWarning(true);
  p.SetAutoHideParamsPanel(true);
  p.SetSoundableAlerts(true);
  p.SetFullDetayledReport(true);
  p.SetAllowFreeWorkPlan(true);
  p.SetCalcOverTimes(true);
  p.SetCalcTardiness(true);
  p.SetIncludeOvertimeInAll(true);
  p.SetNotDinnerAsUptime(true);
  p.SetMessagesLevel(2);
  p.SetSoftAbsencesMethod(3);
  p.SetAbsenesCalcMethod(1);
  p.SetAllowOverDayForbid(2);
  p.SetBackDays(4);
  p.MaximumHoursAllowed = 36;
  return p;
}

TEST(ParamsDialog, SaveToDialogFillsEveryControlAndLoadFromDialogTakesAllButTheEdits) {
  TProgramParamsUrv source = DistinctParams();
  TOptionsDialogControls dialog;
  source.OptionsDialog = &dialog;
  // Copies every value into the controls of the dialog that OptionsDialog points to.
  source.SaveToDialog();
  EXPECT_EQ(dialog.ServerName, "srv");
  EXPECT_EQ(dialog.UserName, "WT/host");
  EXPECT_EQ(dialog.UserPass, "pw");
  EXPECT_TRUE(dialog.FullFIO && dialog.AutoConnect && dialog.FutureReport &&
              dialog.MaximizeReport && dialog.ShowPeopleStatus && dialog.Form12ReportWarning &&
              dialog.AutoHideParamsPanel && dialog.SoundableAlerts && dialog.FullDetayledReport &&
              dialog.AllowFreeWorkPlan && dialog.CalcOverTimes && dialog.CalcTardiness &&
              dialog.IncludeOvertimeInAll && dialog.NotDinnerAsUptime);
  EXPECT_EQ(dialog.MessagesLevel, 2);
  EXPECT_EQ(dialog.SoftAbsencesMethod, 3);
  EXPECT_EQ(dialog.AbsenesCalcMethod, 1);
  EXPECT_EQ(dialog.AllowOverDayForbid, 2);
  EXPECT_EQ(dialog.BackDaysUpDown, 4);
  EXPECT_EQ(dialog.MaximumHoursAllowedUD, 36);

  // A fresh object takes everything but the three edits back from the same controls.
  TProgramParamsUrv target;
  target.OptionsDialog = &dialog;
  // LoadFromDialog reads every control except the server name, user name and password edits, which
  // stay empty here.
  target.LoadFromDialog();
  EXPECT_EQ(target.GetServerName(), "");
  EXPECT_EQ(target.GetUserName(), "");
  EXPECT_EQ(target.GetUserPass(), "");
  // The text kinds are those edits, so only the other kinds are compared.
  for (const auto& c : Params()) {
    if (c.Kind != ParamType::Text) {
      EXPECT_EQ(c.Get(target), c.Get(source)) << c.Name;
    }
  }

  // Takes just the three edits.
  target.LoadConnectionFromDialog();
  EXPECT_EQ(target.GetServerName(), "srv");
  EXPECT_EQ(target.GetUserName(), "WT/host");
  EXPECT_EQ(target.GetUserPass(), "pw");
}

TEST(ParamsDialog, LoadConnectionFromDialogTouchesOnlyTheEdits) {
  TProgramParamsUrv params = DistinctParams();
  TOptionsDialogControls dialog;  // every control at its initial value
  dialog.ServerName = "other";
  params.OptionsDialog = &dialog;
  params.LoadConnectionFromDialog();
  EXPECT_EQ(params.GetServerName(), "other");
  // The user name edit, still at its empty initial value, replaces WT/host, while the checkboxes
  // and counters are left alone.
  EXPECT_EQ(params.GetUserName(), "");
  EXPECT_TRUE(params.GetFullFIO());
  EXPECT_EQ(params.GetBackDays(), 4);
}

TEST(ParamsDialog, ConnectedStateLocksTheServerControls) {
  TProgramParamsUrv params;
  TOptionsDialogControls dialog;
  params.OptionsDialog = &dialog;
  // Connecting shows the warning and disables the user logo, server label, server name and select
  // button; disconnecting reverses both.
  params.SetDialogConnected(true);
  EXPECT_TRUE(dialog.ConnectionWarningVisible);
  EXPECT_FALSE(dialog.UserLogoEnabled || dialog.ServerLabelEnabled || dialog.ServerNameEnabled ||
               dialog.SelectServerButtonEnabled);
  params.SetDialogConnected(false);
  EXPECT_FALSE(dialog.ConnectionWarningVisible);
  EXPECT_TRUE(dialog.UserLogoEnabled && dialog.ServerLabelEnabled && dialog.ServerNameEnabled &&
              dialog.SelectServerButtonEnabled);
}

TEST(ParamsDialog, TransfersWithoutADialogFailClearly) {
  TProgramParamsUrv params;
  // A fresh object has no dialog, and every transfer throws logic_error instead of touching a null
  // pointer.
  EXPECT_THROW(params.SaveToDialog(), std::logic_error);
  EXPECT_THROW(params.LoadFromDialog(), std::logic_error);
  EXPECT_THROW(params.LoadConnectionFromDialog(), std::logic_error);
  EXPECT_THROW(params.SetDialogConnected(true), std::logic_error);
}

// A stored number parameter set by its field's name takes only the values the parameter takes.
TEST(Params, ANumberSetByNameStaysWithinTheParametersOwnValues) {
  struct Case {
    std::string_view name;
    int32_t value;
    bool taken;
  };
  // Hours take 1 to 72, a boolean 0 or 1, and AllowOverDayForbid up to 3; MessagesLevel refuses
  // -1. A text parameter and an unknown name take no number at all.
  const Case cases[] = {
      {"MaximumHoursAllowed", 72, true}, {"MaximumHoursAllowed", 0, false},
      {"MaximumHoursAllowed", 73, false}, {"CalcTardiness", 1, true},
      {"CalcTardiness", 2, false},       {"AllowOverDayForbid", 3, true},
      {"AllowOverDayForbid", 4, false},  {"MessagesLevel", -1, false},
      {"ServerName", 1, false},          {"NoSuchParameter", 0, false},
  };
  for (const Case& c : cases) {
    // Starting values of 24 and 2 make any change to the other fields visible.
    TProgramParamsUrv params;
    params.MaximumHoursAllowed = 24;
    params.SetAllowOverDayForbid(2);
    EXPECT_EQ(params.SetStoredNumber(c.name, c.value), c.taken) << c.name << "=" << c.value;
    // Nothing changes unless the value is taken.
    EXPECT_EQ(params.MaximumHoursAllowed,
              c.taken && c.name == "MaximumHoursAllowed" ? c.value : 24);
    EXPECT_EQ(params.GetCalcTardiness(), c.taken && c.name == "CalcTardiness");
    EXPECT_EQ(params.GetAllowOverDayForbid(),
              c.taken && c.name == "AllowOverDayForbid" ? c.value : 2);
  }
  // Looks a parameter up by its field name and gives its value name and range.
  const TParamInfo* hours = TProgramParamsUrv::FindStoredParam("MaximumHoursAllowed");
  ASSERT_NE(hours, nullptr);
  EXPECT_EQ(hours->ValueName, "Расширенные:МаксимумЧасовВнутриПериметра");
  EXPECT_EQ(hours->Lowest(), 1);
  EXPECT_EQ(hours->Highest(), 72);
}

TEST(Params, AFreshObjectIsZeroFilledAndKeepsTheOperator) {
  TProgramParamsUrv params;
  // A fresh object is zero-filled: back days and hours are 0, not the 1 and 24 that loading from
  // an empty store gives.
  EXPECT_EQ(params.GetServerName(), "");
  EXPECT_FALSE(params.GetMaximizeReport());
  EXPECT_EQ(params.GetBackDays(), 0);
  EXPECT_EQ(params.MaximumHoursAllowed, 0);
  EXPECT_FALSE(params.Authorized);
  EXPECT_EQ(params.GetSecurityInfo(), nullptr);
  EXPECT_EQ(params.OptionsDialog, nullptr);

  auto op = std::make_shared<TSecurityInfo>();
  op->OwnerID = 12;
  op->FIO = "Иванов И. И.";
  op->Restricted = true;
  op->Company = "ООО Восток";
  params.SetSecurityInfo(op);
  params.SetAuthorized(true);
  ASSERT_NE(params.GetSecurityInfo(), nullptr);
  EXPECT_EQ(params.GetSecurityInfo()->FIO, "Иванов И. И.");
  EXPECT_TRUE(params.Authorized);
}

TEST(SetParamsDateTime, EveryParameterBecomesAnInputDateTimeInOrder) {
  client::TQTable table;
  table.SetSQL(testcommon::ReasonsSql());
  ASSERT_EQ(table.Params().Count(), 2);
  table.Params()[1].SetAsString("left over");  // a type given before is replaced as well
  // Every parameter becomes a date-time input, in its original order and under its original name.
  SetParamsDateTime(table);
  const char* names[] = {"DateTo", "DateFrom"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(table.Params()[i].Name, names[i]);
    EXPECT_EQ(table.Params()[i].ParamType, platform::ptInput);
    EXPECT_EQ(table.Params()[i].DataType, platform::ftDateTime);
  }
  // The first parameter is left without a value.
  EXPECT_TRUE(table.Params()[0].IsNull());

  client::TQTable plain;
  // A query without parameters, whose text SetParamsDateTime must leave unchanged.
  plain.SetSQL(std::string(res::kSqlAccessGroups));
  const std::string before = plain.SQLText();
  SetParamsDateTime(plain);
  EXPECT_EQ(plain.Params().Count(), 0);
  EXPECT_EQ(plain.SQLText(), before);
}

}  // namespace
