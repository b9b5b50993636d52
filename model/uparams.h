#pragma once
// The program parameters: the settings the user chooses in the options dialog, kept in the
// settings store between runs, plus a little run-time state (connection, operator, login).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/WindowHelpers.h"
#include "platform/DateTime.h"
#include "platform/SettingsStore.h"

namespace client {
class TQTable;
}

namespace model {

// The one key that holds every setting of the program.
inline constexpr std::string_view kSettingsKey = "\\Software\\Durvane\\Учёт рабочего времени";

// Values of the key that belong to the main window rather than to the parameters.
inline constexpr std::string_view kWindowLeftValue = "Окно:Слева";
inline constexpr std::string_view kWindowTopValue = "Окно:Сверху";
inline constexpr std::string_view kWindowHeightValue = "Окно:Высота";
inline constexpr std::string_view kWindowWidthValue = "Окно:Ширина";
inline constexpr std::string_view kOverTimeValue = "Расчет:Переработка";
inline constexpr std::string_view kTardinessValue = "Расчет:Опоздание";
inline constexpr std::string_view kSmokeTimeValue = "Расчет:Перекур";
inline constexpr std::string_view kDateFromValue = "Расчет:ДатаС";
inline constexpr std::string_view kDateOnValue = "Расчет:ДатаПо";
inline constexpr std::string_view kReportTypeValue = "Интерфейс:ТипОтчета";
inline constexpr std::string_view kNotFirstRunValue = "Программа:НеПервыйЗапуск";

// The registry root the program's key lives under; the current user's settings are the only ones.
enum class TRootKey { CurrentUser };

// Reads settings of one key: each read returns the caller's default unless the value exists with
// the kind asked for. It also serves the interface-font look-up of the windows.
class TReadRegEditParam : public ITextSettingReader {
 public:
  // Keys are found under configRoot (the user's configuration folder unless a test gives one).
  explicit TReadRegEditParam(
      std::filesystem::path configRoot = platform::SettingsStore::DefaultConfigRoot());

  void SetRootKey(TRootKey root) { root_ = root; }
  // False when the key does not exist or cannot be read (a damaged file: LastError() says why);
  // nothing is created either way.
  bool OpenKeyReadOnly(std::string_view keyPath);
  const std::string& LastError() const { return error_; }
  // When the key's file was damaged: the name it is kept under once the settings are saved.
  const std::filesystem::path& DamagedCopy() const { return damagedCopy_; }

  int32_t ReadInteger(std::string_view name, int32_t def) const;
  std::string ReadString(std::string_view name, std::string def) const;
  platform::TDateTime ReadDateTime(std::string_view name, platform::TDateTime def) const;
  bool ReadBool(std::string_view name, bool def) const;

  // ITextSettingReader: the text value, nullopt when the key is not open or holds no such text.
  std::optional<std::string> ReadString(const std::string& name) const override;

 private:
  std::filesystem::path configRoot_;
  TRootKey root_ = TRootKey::CurrentUser;
  std::unique_ptr<platform::SettingsStore> store_;  // the open key, none before OpenKeyReadOnly
  std::string error_;
  std::filesystem::path damagedCopy_;
};

// The values of the options dialog's controls that the parameters fill and take back. The dialog
// window copies its controls into such a structure and out of it.
struct TOptionsDialogControls {
  // Edits.
  std::string ServerName;
  std::string UserName;
  std::string UserPass;
  // Check boxes.
  bool FullFIO = false;
  bool AutoConnect = false;
  bool FutureReport = false;
  bool MaximizeReport = false;
  bool ShowPeopleStatus = false;
  bool Form12ReportWarning = false;
  bool AutoHideParamsPanel = false;
  bool SoundableAlerts = false;
  bool FullDetayledReport = false;
  bool AllowFreeWorkPlan = false;
  bool CalcOverTimes = false;
  bool CalcTardiness = false;
  bool IncludeOvertimeInAll = false;
  bool NotDinnerAsUptime = false;
  // Item indexes of the drop-down lists.
  int MessagesLevel = 0;
  int SoftAbsencesMethod = 0;
  int AbsenesCalcMethod = 0;
  int AllowOverDayForbid = 0;
  // Positions of the up-downs.
  int BackDaysUpDown = 0;
  int MaximumHoursAllowedUD = 0;
  // State that depends on the connection.
  bool ConnectionWarningVisible = false;
  bool UserLogoEnabled = true;
  bool ServerLabelEnabled = true;
  bool ServerNameEnabled = true;
  bool SelectServerButtonEnabled = true;
};

// How a parameter is stored: Booleans and integers as 32-bit numbers (Booleans 0 or 1), the two
// byte parameters as numbers of which the low byte is kept, strings as texts.
enum class TParamKind { Boolean, Integer, Byte, String };

// One stored parameter: its field's name, its value name, kind, the default a read gives when the
// value is missing, and the range the options dialog offers (Min > Max: any value).
struct TParamInfo {
  std::string_view Name;  // as the getter and setter name the field: "CalcTardiness"
  std::string_view ValueName;
  TParamKind Kind;
  int32_t Default;  // Booleans 0 or 1; unused for strings
  std::string_view DefaultText;
  int32_t Min;
  int32_t Max;

  // The numbers the parameter takes: 0 or 1 for a Boolean, its range (any number without one).
  int32_t Lowest() const;
  int32_t Highest() const;
};

class TProgramParamsUrv {
 public:
  TProgramParamsUrv() = default;  // every field False, 0 or empty

  const std::string& GetServerName() const { return ServerName_; }
  void SetServerName(std::string v) { ServerName_ = std::move(v); }
  const std::string& GetUserName() const { return UserName_; }
  void SetUserName(std::string v) { UserName_ = std::move(v); }
  const std::string& GetUserPass() const { return UserPass_; }
  void SetUserPass(std::string v) { UserPass_ = std::move(v); }
  bool GetConnected() const { return Connected_; }
  void SetConnected(bool v) { Connected_ = v; }
  bool GetFullFIO() const { return FullFIO_; }
  void SetFullFIO(bool v) { FullFIO_ = v; }
  bool GetAutoConnect() const { return AutoConnect_; }
  void SetAutoConnect(bool v) { AutoConnect_ = v; }
  bool GetExcelInstalled() const { return ExcelInstalled_; }
  void SetExcelInstalled(bool v) { ExcelInstalled_ = v; }
  bool GetFutureReport() const { return FutureReport_; }
  void SetFutureReport(bool v) { FutureReport_ = v; }
  bool GetShowPeopleStatus() const { return ShowPeopleStatus_; }
  void SetShowPeopleStatus(bool v) { ShowPeopleStatus_ = v; }
  int32_t GetBackDays() const { return BackDays_; }
  void SetBackDays(int32_t v) { BackDays_ = v; }
  int32_t GetSoftAbsencesMethod() const { return SoftAbsencesMethod_; }
  void SetSoftAbsencesMethod(int32_t v) { SoftAbsencesMethod_ = v; }
  bool GetSoundableAlerts() const { return SoundableAlerts_; }
  void SetSoundableAlerts(bool v) { SoundableAlerts_ = v; }
  bool GetForm12ReportWarning() const { return Form12ReportWarning_; }
  void SetForm12ReportWarning(bool v) { Form12ReportWarning_ = v; }
  bool GetAutoHideParamsPanel() const { return AutoHideParamsPanel_; }
  void SetAutoHideParamsPanel(bool v) { AutoHideParamsPanel_ = v; }
  bool GetMaximizeReport() const { return MaximizeReport_; }
  void SetMaximizeReport(bool v) { MaximizeReport_ = v; }
  bool GetFullDetayledReport() const { return FullDetayledReport_; }
  void SetFullDetayledReport(bool v) { FullDetayledReport_ = v; }
  bool GetAllowFreeWorkPlan() const { return AllowFreeWorkPlan_; }
  void SetAllowFreeWorkPlan(bool v) { AllowFreeWorkPlan_ = v; }
  uint8_t GetAllowOverDayForbid() const { return AllowOverDayForbid_; }
  void SetAllowOverDayForbid(uint8_t v) { AllowOverDayForbid_ = v; }
  bool GetCalcOverTimes() const { return CalcOverTimes_; }
  void SetCalcOverTimes(bool v) { CalcOverTimes_ = v; }
  bool GetCalcTardiness() const { return CalcTardiness_; }
  void SetCalcTardiness(bool v) { CalcTardiness_ = v; }
  void SetAuthorized(bool v) { Authorized = v; }
  uint8_t GetMessagesLevel() const { return MessagesLevel_; }
  void SetMessagesLevel(uint8_t v) { MessagesLevel_ = v; }
  // Whether the protocol shows a message of the kind at the level: a kind below it is dropped.
  bool ProtocolShows(uint8_t kind) const { return kind >= MessagesLevel_; }
  // The operator logged in by password; none when no login took place.
  const std::shared_ptr<const TSecurityInfo>& GetSecurityInfo() const { return SecurityInfo_; }
  void SetSecurityInfo(std::shared_ptr<const TSecurityInfo> v) { SecurityInfo_ = std::move(v); }
  int32_t GetAbsenesCalcMethod() const { return AbsenesCalcMethod_; }
  void SetAbsenesCalcMethod(int32_t v) { AbsenesCalcMethod_ = v; }
  bool GetIncludeOvertimeInAll() const { return IncludeOvertimeInAll_; }
  void SetIncludeOvertimeInAll(bool v) { IncludeOvertimeInAll_ = v; }
  bool GetNotDinnerAsUptime() const { return NotDinnerAsUptime_; }
  void SetNotDinnerAsUptime(bool v) { NotDinnerAsUptime_ = v; }

  // Longest continuous stay inside the perimeter, in hours; read and written directly.
  int32_t MaximumHoursAllowed = 0;
  // An operator logged in by password in this connection; set through SetAuthorized.
  bool Authorized = false;
  // The controls of the options dialog being edited, used by the four transfer operations.
  TOptionsDialogControls* OptionsDialog = nullptr;

  // The stored parameter of that field name; null when there is none.
  static const TParamInfo* FindStoredParam(std::string_view name);
  // Sets a stored parameter that is a number (a Boolean, an integer or a byte) by its field name
  // when the value is one it takes; false, with nothing changed, otherwise.
  bool SetStoredNumber(std::string_view name, int32_t value);

  // Reads every stored parameter. A value that is missing, of another kind, or outside the range
  // the options dialog offers takes the default of the table; so does every value when the key
  // is missing (a first start then works with the defaults, not with zeros). The byte parameters
  // keep the low byte of the number read.
  void LoadFromRegistry(const TReadRegEditParam& reader);
  // Writes every stored parameter with its kind into the store (Booleans as 0 or 1); the caller
  // saves the store.
  void SaveToRegistry(platform::SettingsStore& store) const;

  // Transfer to and from OptionsDialog (std::logic_error when none is set).
  void SaveToDialog() const;
  void LoadFromDialog();
  void LoadConnectionFromDialog();
  void SetDialogConnected(bool connected) const;

 private:
  TOptionsDialogControls& Dialog() const;

  std::string ServerName_;
  std::string UserName_;
  std::string UserPass_;
  bool Connected_ = false;
  bool FullFIO_ = false;
  bool AutoConnect_ = false;
  bool ExcelInstalled_ = false;
  bool FutureReport_ = false;
  bool ShowPeopleStatus_ = false;
  int32_t BackDays_ = 0;
  int32_t SoftAbsencesMethod_ = 0;
  bool SoundableAlerts_ = false;
  bool Form12ReportWarning_ = false;
  bool AutoHideParamsPanel_ = false;
  bool MaximizeReport_ = false;
  bool FullDetayledReport_ = false;
  bool AllowFreeWorkPlan_ = false;
  uint8_t AllowOverDayForbid_ = 0;
  bool CalcOverTimes_ = false;
  bool CalcTardiness_ = false;
  uint8_t MessagesLevel_ = 0;
  std::shared_ptr<const TSecurityInfo> SecurityInfo_;
  int32_t AbsenesCalcMethod_ = 0;
  bool IncludeOvertimeInAll_ = false;
  bool NotDinnerAsUptime_ = false;
};

// Makes every parameter of the table's statement, in order, an input parameter of type date-time.
// Reports and the reasons window call it after setting the SQL text and before giving values to
// parameters such as ":Start" and ":Finish".
void SetParamsDateTime(client::TQTable& table);

}  // namespace model
