#include "reports/StandardFormReport.h"

#include <vector>

#include "model/DataInterface.h"
#include "platform/FormatSettings.h"
#include "platform/TextFormat.h"
#include "reports/KindTables.h"
#include "reports/ReportColumns.h"
#include "resources/ReportStrings.h"

namespace reports {

namespace {

using platform::Format;

constexpr TKindColumn kSumColumn = {
    {10, platform::ftString, col::kSum, clMoneyGreen, platform::taCenter, true, res::kSumTitle},
    40};

// A day column: its title is the day and month of its date ("01.03").
TKindColumn DayColumn(std::string_view name, std::string_view title) {
  return {{10, platform::ftString, name, clInfoBk, platform::taCenter, true, title}, 40};
}

const TReportKindRegistration kStandardForm(3, [] {
  return std::unique_ptr<TReport>(new TStandardFormFullReportReport);
});

}  // namespace

int TStandardFormFullReportReport::DayCount() const {
  return static_cast<int>(platform::DateOf(DateTo) - platform::DateOf(DateFrom)) + 1;
}

bool TStandardFormFullReportReport::IsWholeMonth() const {
  int year = 0, month = 0, firstDay = 0, lastYear = 0, lastMonth = 0, lastDay = 0;
  platform::DecodeDate(DateFrom, year, month, firstDay);
  platform::DecodeDate(DateTo, lastYear, lastMonth, lastDay);
  const int days = platform::DaysInMonth(year, month);
  return firstDay == 1 && lastDay == days && DayCount() == days;
}

std::shared_ptr<client::TQMemTable> TStandardFormFullReportReport::CreateTable() {
  const int n = DayCount();
  // The names and titles must outlive the column records that view them.
  std::vector<std::string> names, titles;
  names.reserve(n);
  titles.reserve(n);
  for (int k = 1; k <= n; ++k) {
    names.push_back(Format(col::kDayColumn, {k}));
    titles.push_back(platform::DateToStr(DateFrom + (k - 1)).substr(0, 5));
  }
  std::vector<TKindColumn> columns = WithIdentityColumns({});
  for (int k = 0; k < n; ++k) columns.push_back(DayColumn(names[k], titles[k]));
  columns.push_back(kSumColumn);
  return CreateMemTable(TableInfos(columns));
}

TReportColumnVisualInfoList TStandardFormFullReportReport::CreateColumnVisualInfo() {
  const int n = DayCount();
  std::vector<std::string> names;
  names.reserve(n);
  for (int k = 1; k <= n; ++k) names.push_back(Format(col::kDayColumn, {k}));
  // The identity columns and SUM, then the days in order.
  std::vector<TKindColumn> columns = WithIdentityColumns({kSumColumn});
  for (const std::string& name : names) columns.push_back(DayColumn(name, {}));
  return CreateVisualInfoList(ColumnLooks(columns));
}

void TStandardFormFullReportReport::GetCellColor(const platform::TField& field, TColor& fontColor,
                                                 TColor& /*background*/, bool /*highlight*/) {
  // Every column after the identity columns is a day or the sum.
  if (CellColorApplies(field)) fontColor = clGreen;
}

std::string TStandardFormFullReportReport::GetCaption() const {
  return std::string(res::kStandardFormCaption);
}

bool TStandardFormFullReportReport::CheckParams(std::string& err) {
  bool result = TCalculatedFullReport::CheckParams(err);
  if (!Form12Warning || IsWholeMonth()) return result;
  if (result) {
    result = Host && Host->MessageBox(std::string(res::kStandardFormQuestion),
                                      std::string(res::kWarningCaption),
                                      TMessageBoxKind::YesNoWarning) == TMessageBoxAnswer::Yes;
  }
  // A declined question, or a failed check while the question applies, stops without a box.
  if (!result) err.clear();
  return result;
}

void TStandardFormFullReportReport::FindDayFields() {
  dayFieldsOf_ = Table.get();
  dayFields_.clear();
  const int n = DayCount();
  dayFields_.reserve(n);
  // The day columns follow the identity columns in day order; a look-up by name compares the names
  // one by one, which over the days of a long period would cost the square of their number.
  const int first = static_cast<int>(kIdentityColumns.size());
  for (int k = 1; k <= n; ++k) {
    const std::string name = Format(col::kDayColumn, {k});
    const int index = first + k - 1;
    platform::TField* field = index < Table->FieldCount() ? &Table->Fields(index) : nullptr;
    if (!field || field->FieldName() != name) field = &Table->FieldByName(name);
    dayFields_.push_back(field);
  }
}

void TStandardFormFullReportReport::ProcessEmployee() {
  try {
    TCalculatedFullReport::ProcessEmployee();
  } catch (...) {
    if (Table && Table->State() == platform::dsEdit) Table->Post();
    throw;
  }
}

void TStandardFormFullReportReport::BeginEmployee() {
  if (dayFieldsOf_ != Table.get()) FindDayFields();
  // The row stays the table's current row for the employee's days.
  Table->Append();
  FillIdentityColumns();
  Table->Post();
}

void TStandardFormFullReportReport::EndDay() {
  // Both dates carry the same time of day, so the difference is the whole number of days. The row
  // stays in edit until the employee's last day: storing it copies every column, which once a day
  // would make the cost grow with the square of the period.
  const int k = static_cast<int>(CurrentDate - DateFrom + 0.5) + 1;
  if (Table->State() != platform::dsEdit) Table->Edit();
  dayFields_[static_cast<size_t>(k - 1)]->SetAsString(model::MinutesToStr(Day[dvPerfected]));
}

void TStandardFormFullReportReport::EndEmployee() {
  // The sum of the day values written. Reading the day cells back as times of day would lose
  // every whole day (24:00) and everything past it.
  if (Table->State() != platform::dsEdit) Table->Edit();
  SetText(col::kSum, model::MinutesToStr(Totals[dvPerfected]));
  Table->Post();
}

}  // namespace reports
