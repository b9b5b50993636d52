/*
 * Implements settings reading from one key's store file, a table-driven load and save of the
 * program parameters, the transfer of those parameters to and from the options dialog's controls,
 * and SetParamsDateTime. kParams describes each stored parameter, and kFields, in the same order,
 * holds the functions that reach its field. LoadFromRegistry, SaveToRegistry and SetStoredNumber
 * all pair entry i of one table with entry i of the other. The expected order of calls is
 * OpenKeyReadOnly and then LoadFromRegistry; if no key is open, every read gives its default.
 */
#include "model/uparams.h"

#include <array>
#include <limits>
#include <stdexcept>

#include "client/UQTable.h"

namespace model {

// ---------------------------------------------------------------------------------------------
// TReadRegEditParam

TReadRegEditParam::TReadRegEditParam(std::filesystem::path configRoot)
    : configRoot_(std::move(configRoot)) {}

// Each call first drops the previous store, error and damaged-copy path. After a failed open,
// reads therefore return defaults and not values of an earlier key.
bool TReadRegEditParam::OpenKeyReadOnly(std::string_view keyPath) {
  store_.reset();
  error_.clear();
  damagedCopy_.clear();
  auto store = std::make_unique<platform::SettingsStore>(
      platform::SettingsStore::PathForKey(configRoot_, keyPath));
  switch (store->Load()) {
    case platform::SettingsStore::LoadResult::Missing:
      return false;
    case platform::SettingsStore::LoadResult::Unreadable:
      error_ = store->LastError();
      damagedCopy_ = store->DamagedCopy();
      return false;
    case platform::SettingsStore::LoadResult::Loaded:
      // Entries that could not be understood read as missing; say so all the same.
      error_ = store->LastError();
      store_ = std::move(store);
      return true;
  }
  // This line is reached only if Load returns a value outside the three enumerators handled above.
  return false;
}

// If no key is open, def comes back as given. Otherwise the platform helper reads the open store.
// The other typed reads follow the same pattern.
int32_t TReadRegEditParam::ReadInteger(std::string_view name, int32_t def) const {
  return store_ ? platform::ReadSettingInteger(*store_, name, def) : def;
}

std::string TReadRegEditParam::ReadString(std::string_view name, std::string def) const {
  return store_ ? platform::ReadSettingString(*store_, name, std::move(def)) : def;
}

platform::TDateTime TReadRegEditParam::ReadDateTime(std::string_view name,
                                                    platform::TDateTime def) const {
  return store_ ? platform::ReadSettingDateTime(*store_, name, def) : def;
}

bool TReadRegEditParam::ReadBool(std::string_view name, bool def) const {
  return store_ ? platform::ReadSettingBool(*store_, name, def) : def;
}

// Unlike ReadString(name, def), this overload tells a missing value (nullopt) apart from an empty
// text.
std::optional<std::string> TReadRegEditParam::ReadString(const std::string& name) const {
  if (!store_) return std::nullopt;
  return store_->ReadText(name);
}

// ---------------------------------------------------------------------------------------------
// TProgramParamsUrv: the table of stored parameters

namespace {

// Min 1 above Max 0 marks "no range". InRange then accepts any value, and Lowest/Highest give the
// full int32 span for numbers, or 0..1 for Booleans.
constexpr int32_t kNoMin = 1, kNoMax = 0;  // Min > Max: no range

// Each entry's Name matches its getter and setter. Entry order must match kFields. For example,
// BackDays is an Integer with default 1 that is accepted only in 1..5.
constexpr TParamInfo kParams[] = {
    {"ServerName", "Сервер:Имя", TParamKind::String, 0, "127.0.0.1", kNoMin, kNoMax},
    {"UserPass", "Сервер:Пароль", TParamKind::String, 0, "", kNoMin, kNoMax},
    {"FullFIO", "Интерфейс:ПолныеИмяОтчество", TParamKind::Boolean, 0, "", kNoMin, kNoMax},
    {"AutoConnect", "Программа:АвтоСоединение", TParamKind::Boolean, 0, "", kNoMin, kNoMax},
    {"FutureReport", "Расчет:БудущееВремя", TParamKind::Boolean, 0, "", kNoMin, kNoMax},
    {"ShowPeopleStatus", "Расширенные:ПоказыватьСтатус", TParamKind::Boolean, 0, "", kNoMin,
     kNoMax},
    {"BackDays", "Расширенные:МестоположениеЗаДнейНазад", TParamKind::Integer, 1, "", 1, 5},
    {"SoftAbsencesMethod", "Расширенные:МетодМягкихПрогулов", TParamKind::Integer, 0, "", 0, 3},
    {"SoundableAlerts", "Расширенные:ОзвучиватьСобытия", TParamKind::Boolean, 1, "", kNoMin,
     kNoMax},
    {"Form12ReportWarning", "Расширенные:ПредупрежденияФормы12", TParamKind::Boolean, 1, "", kNoMin,
     kNoMax},
    {"AutoHideParamsPanel", "Расширенные:АвтоУменьшениеПанелиПараметров", TParamKind::Boolean, 0,
     "", kNoMin, kNoMax},
    {"MaximizeReport", "Расширенные:РаспахиватьОтчеты", TParamKind::Boolean, 1, "", kNoMin, kNoMax},
    {"FullDetayledReport", "Расширенные:ПодробныйПолныйОтчетОСотруднике", TParamKind::Boolean, 0,
     "", kNoMin, kNoMax},
    {"AllowFreeWorkPlan", "Расширенные:РазрешатьСвободныйГрафик", TParamKind::Boolean, 0, "",
     kNoMin, kNoMax},
    {"AllowOverDayForbid", "Расширенные:РазрешитьОбрабткуЗапретаПереходаЧерезСутки",
     TParamKind::Byte, 0, "", 0, 3},
    {"CalcOverTimes", "Расширенные:РассчитыватьПереработки", TParamKind::Boolean, 1, "", kNoMin,
     kNoMax},
    {"CalcTardiness", "Расширенные:РассчитыватьОпоздания", TParamKind::Boolean, 1, "", kNoMin,
     kNoMax},
    {"MessagesLevel", "Расширенные:УровеньСообщений", TParamKind::Byte, 0, "", 0, 2},
    {"AbsenesCalcMethod", "Расширенные:РасчётПричиныНаВесьДень", TParamKind::Integer, 1, "", 0, 1},
    {"IncludeOvertimeInAll", "Расширенные:ВключатьПереработкиВПолноеВремя", TParamKind::Boolean, 1,
     "", kNoMin, kNoMax},
    {"NotDinnerAsUptime", "Расширенные:ВремяРазрывовКакНерабочее", TParamKind::Boolean, 0, "",
     kNoMin, kNoMax},
    {"MaximumHoursAllowed", "Расширенные:МаксимумЧасовВнутриПериметра", TParamKind::Integer, 24, "",
     1, 72},
};

using P = TProgramParamsUrv;

// How the loops reach the field behind an entry of kParams.
struct Accessors {
  // Reads the field as the number or text that the store holds.
  int32_t (*getNumber)(const P&);
  // For String entries only getText and setText are set; for the other kinds only getNumber and
  // setNumber are. The loops pick the pair by Kind.
  std::string (*getText)(const P&);
  void (*setNumber)(P&, int32_t);
  void (*setText)(P&, std::string);
};

// The field is stored as 0 or 1. On setting, any nonzero number means true, so 7 sets true.
template <auto Get, auto Set>
constexpr Accessors BoolField() {
  return {[](const P& p) -> int32_t { return (p.*Get)() ? 1 : 0; }, nullptr,
          [](P& p, int32_t v) { (p.*Set)(v != 0); }, nullptr};
}
template <auto Get, auto Set>
constexpr Accessors IntField() {
  return {[](const P& p) -> int32_t { return static_cast<int32_t>((p.*Get)()); }, nullptr,
          [](P& p, int32_t v) { (p.*Set)(v); }, nullptr};
}
// Only the low byte reaches the field: 259 becomes 3.
template <auto Get, auto Set>
constexpr Accessors ByteField() {
  return {[](const P& p) -> int32_t { return (p.*Get)(); }, nullptr,
          [](P& p, int32_t v) { (p.*Set)(static_cast<uint8_t>(v & 0xFF)); }, nullptr};
}
template <auto Get, auto Set>
constexpr Accessors TextField() {
  return {nullptr, [](const P& p) { return (p.*Get)(); }, nullptr,
          [](P& p, std::string v) { (p.*Set)(std::move(v)); }};
}

// The field behind each entry of kParams, in the same order.
const Accessors kFields[] = {
    TextField<&P::GetServerName, &P::SetServerName>(),
    TextField<&P::GetUserPass, &P::SetUserPass>(),
    BoolField<&P::GetFullFIO, &P::SetFullFIO>(),
    BoolField<&P::GetAutoConnect, &P::SetAutoConnect>(),
    BoolField<&P::GetFutureReport, &P::SetFutureReport>(),
    BoolField<&P::GetShowPeopleStatus, &P::SetShowPeopleStatus>(),
    IntField<&P::GetBackDays, &P::SetBackDays>(),
    IntField<&P::GetSoftAbsencesMethod, &P::SetSoftAbsencesMethod>(),
    BoolField<&P::GetSoundableAlerts, &P::SetSoundableAlerts>(),
    BoolField<&P::GetForm12ReportWarning, &P::SetForm12ReportWarning>(),
    BoolField<&P::GetAutoHideParamsPanel, &P::SetAutoHideParamsPanel>(),
    BoolField<&P::GetMaximizeReport, &P::SetMaximizeReport>(),
    BoolField<&P::GetFullDetayledReport, &P::SetFullDetayledReport>(),
    BoolField<&P::GetAllowFreeWorkPlan, &P::SetAllowFreeWorkPlan>(),
    ByteField<&P::GetAllowOverDayForbid, &P::SetAllowOverDayForbid>(),
    BoolField<&P::GetCalcOverTimes, &P::SetCalcOverTimes>(),
    BoolField<&P::GetCalcTardiness, &P::SetCalcTardiness>(),
    ByteField<&P::GetMessagesLevel, &P::SetMessagesLevel>(),
    IntField<&P::GetAbsenesCalcMethod, &P::SetAbsenesCalcMethod>(),
    BoolField<&P::GetIncludeOvertimeInAll, &P::SetIncludeOvertimeInAll>(),
    BoolField<&P::GetNotDinnerAsUptime, &P::SetNotDinnerAsUptime>(),
    // MaximumHoursAllowed has no getter or setter: it is read and written directly.
    {[](const P& p) { return p.MaximumHoursAllowed; }, nullptr,
     [](P& p, int32_t v) { p.MaximumHoursAllowed = v; }, nullptr},
};

// This checks only that the two tables have the same count; it cannot detect entries paired in the
// wrong order.
static_assert(std::size(kParams) == std::size(kFields), "one field per stored parameter");

// Example: MessagesLevel has range 0..2, so 2 is in range and 3 is not.
bool InRange(const TParamInfo& info, int32_t v) {
  return info.Min > info.Max || (v >= info.Min && v <= info.Max);
}

}  // namespace

// Examples: AllowOverDayForbid gives 0 and 3, CalcTardiness gives 0 and 1, and an entry without a
// range gives the int32 limits.
int32_t TParamInfo::Lowest() const {
  if (Kind == TParamKind::Boolean) return 0;
  return Min > Max ? std::numeric_limits<int32_t>::min() : Min;
}

int32_t TParamInfo::Highest() const {
  if (Kind == TParamKind::Boolean) return 1;
  return Min > Max ? std::numeric_limits<int32_t>::max() : Max;
}

// Exact, case-sensitive linear search. The returned pointer is into the static table and stays
// valid for the whole run.
const TParamInfo* TProgramParamsUrv::FindStoredParam(std::string_view name) {
  for (const TParamInfo& info : kParams)
    if (info.Name == name) return &info;
  return nullptr;
}

// Examples: ("BackDays", 6) returns false because Highest is 5; ("CalcOverTimes", 2) returns false
// because a Boolean only takes 0..1. Byte values are not masked here, so 258 for MessagesLevel is
// rejected. The index comes from pointer difference, which works because info points into kParams.
bool TProgramParamsUrv::SetStoredNumber(std::string_view name, int32_t value) {
  const TParamInfo* info = FindStoredParam(name);
  if (!info || info->Kind == TParamKind::String || value < info->Lowest() ||
      value > info->Highest())
    return false;
  kFields[static_cast<size_t>(info - kParams)].setNumber(*this, value);
  return true;
}

void TProgramParamsUrv::LoadFromRegistry(const TReadRegEditParam& reader) {
  for (size_t i = 0; i < std::size(kParams); ++i) {
    const TParamInfo& info = kParams[i];
    const Accessors& field = kFields[i];
    switch (info.Kind) {
      case TParamKind::String:
        field.setText(*this, reader.ReadString(info.ValueName, std::string(info.DefaultText)));
        break;
      case TParamKind::Boolean:
        // A Boolean's default is true exactly when its Default is nonzero.
        field.setNumber(*this, reader.ReadBool(info.ValueName, info.Default != 0) ? 1 : 0);
        break;
      case TParamKind::Integer:
      case TParamKind::Byte: {
        int32_t v = reader.ReadInteger(info.ValueName, info.Default);
        // Masking comes before the range check. A stored 258 for MessagesLevel becomes 2, which is
        // in 0..2 and so is kept. An Integer entry is not masked: a stored 0 for BackDays lies
        // outside 1..5 and becomes 1.
        if (info.Kind == TParamKind::Byte) v &= 0xFF;
        // A value no option offers (edited by hand, or from another version) would derail the
        // calculation; the default is what the user would have had.
        if (!InRange(info, v)) v = info.Default;
        field.setNumber(*this, v);
        break;
      }
    }
  }
}

// Numbers go out through getNumber, so Booleans are written as 0 or 1. Strings are written as
// text; the String entries include UserPass.
void TProgramParamsUrv::SaveToRegistry(platform::SettingsStore& store) const {
  for (size_t i = 0; i < std::size(kParams); ++i) {
    const TParamInfo& info = kParams[i];
    const Accessors& field = kFields[i];
    if (info.Kind == TParamKind::String)
      store.WriteText(info.ValueName, field.getText(*this));
    else
      store.WriteNumber(info.ValueName, field.getNumber(*this));
  }
}

// ---------------------------------------------------------------------------------------------
// TProgramParamsUrv: the options dialog

TOptionsDialogControls& TProgramParamsUrv::Dialog() const {
  // Every dialog transfer goes through here, so each of them throws std::logic_error when
  // OptionsDialog is unset.
  if (!OptionsDialog) throw std::logic_error("The options dialog is not set");
  return *OptionsDialog;
}

// This copies the connection fields and MaximumHoursAllowed as well. LoadFromDialog takes back
// only the non-connection values; LoadConnectionFromDialog takes the connection fields.
void TProgramParamsUrv::SaveToDialog() const {
  TOptionsDialogControls& d = Dialog();
  d.UserName = UserName_;
  d.UserPass = UserPass_;
  d.ServerName = ServerName_;
  d.FullFIO = FullFIO_;
  d.AutoConnect = AutoConnect_;
  d.FutureReport = FutureReport_;
  d.MaximizeReport = MaximizeReport_;
  d.ShowPeopleStatus = ShowPeopleStatus_;
  d.Form12ReportWarning = Form12ReportWarning_;
  d.AutoHideParamsPanel = AutoHideParamsPanel_;
  d.SoundableAlerts = SoundableAlerts_;
  d.FullDetayledReport = FullDetayledReport_;
  d.AllowFreeWorkPlan = AllowFreeWorkPlan_;
  d.CalcOverTimes = CalcOverTimes_;
  d.CalcTardiness = CalcTardiness_;
  d.IncludeOvertimeInAll = IncludeOvertimeInAll_;
  d.NotDinnerAsUptime = NotDinnerAsUptime_;
  d.MessagesLevel = MessagesLevel_;
  d.SoftAbsencesMethod = SoftAbsencesMethod_;
  d.AbsenesCalcMethod = AbsenesCalcMethod_;
  d.AllowOverDayForbid = AllowOverDayForbid_;
  d.BackDaysUpDown = BackDays_;
  d.MaximumHoursAllowedUD = MaximumHoursAllowed;
}

// Values are taken as the controls hold them, with no range check. The two byte fields keep the
// low byte of the int through the uint8_t conversion, so 258 becomes 2.
void TProgramParamsUrv::LoadFromDialog() {
  const TOptionsDialogControls& d = Dialog();
  FullFIO_ = d.FullFIO;
  AutoConnect_ = d.AutoConnect;
  FutureReport_ = d.FutureReport;
  MaximizeReport_ = d.MaximizeReport;
  ShowPeopleStatus_ = d.ShowPeopleStatus;
  Form12ReportWarning_ = d.Form12ReportWarning;
  AutoHideParamsPanel_ = d.AutoHideParamsPanel;
  SoundableAlerts_ = d.SoundableAlerts;
  FullDetayledReport_ = d.FullDetayledReport;
  AllowFreeWorkPlan_ = d.AllowFreeWorkPlan;
  CalcOverTimes_ = d.CalcOverTimes;
  CalcTardiness_ = d.CalcTardiness;
  IncludeOvertimeInAll_ = d.IncludeOvertimeInAll;
  NotDinnerAsUptime_ = d.NotDinnerAsUptime;
  MessagesLevel_ = static_cast<uint8_t>(d.MessagesLevel);
  SoftAbsencesMethod_ = d.SoftAbsencesMethod;
  AbsenesCalcMethod_ = d.AbsenesCalcMethod;
  AllowOverDayForbid_ = static_cast<uint8_t>(d.AllowOverDayForbid);
  BackDays_ = d.BackDaysUpDown;
  MaximumHoursAllowed = d.MaximumHoursAllowedUD;
}

// Only the user name, password and server name are taken; nothing else changes.
void TProgramParamsUrv::LoadConnectionFromDialog() {
  const TOptionsDialogControls& d = Dialog();
  UserName_ = d.UserName;
  UserPass_ = d.UserPass;
  ServerName_ = d.ServerName;
}

// When connected, the warning is shown and the user-logo and server-editing controls are disabled;
// when disconnected, the reverse applies.
void TProgramParamsUrv::SetDialogConnected(bool connected) const {
  TOptionsDialogControls& d = Dialog();
  d.ConnectionWarningVisible = connected;
  d.UserLogoEnabled = !connected;
  d.ServerLabelEnabled = !connected;
  d.ServerNameEnabled = !connected;
  d.SelectServerButtonEnabled = !connected;
}

// ---------------------------------------------------------------------------------------------
// SetParamsDateTime

void SetParamsDateTime(client::TQTable& table) {
  // Every parameter the statement holds is rewritten, whatever its earlier type. If the statement
  // has no parameters, nothing changes.
  platform::TParams& params = table.Params();
  for (int i = 0; i < params.Count(); ++i) {
    params[i].ParamType = platform::ptInput;
    params[i].DataType = platform::ftDateTime;
  }
}

}  // namespace model
