#pragma once
// The contract between a report run, its window and the export filters. The run hands the window
// its result table, the looks of its columns, the columns to hide and the employees it processed;
// readers of a finished window take the table and the report's title data back out. The desktop's
// report window implements IDataInterface; nothing here knows how a window shows things.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/DataInterface.h"
#include "platform/DataSet.h"
#include "platform/DateTime.h"
#include "platform/Field.h"

namespace reports {

class TReport;

// A colour as plain red, green and blue values.
struct TColor {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  friend constexpr bool operator==(TColor, TColor) = default;
};

// The named colours of the reports.
inline constexpr TColor clBlack{0, 0, 0};
inline constexpr TColor clRed{255, 0, 0};
inline constexpr TColor clGreen{0, 128, 0};
inline constexpr TColor clBlue{0, 0, 255};
inline constexpr TColor clAqua{0, 255, 255};
inline constexpr TColor clMoneyGreen{192, 220, 192};
// The background of tool tips in the classic desktop palette; the value columns use it.
inline constexpr TColor clInfoBk{255, 255, 225};

// Title data of a finished report: its period and the names it was restricted to.
struct TReportInfo {
  platform::TDateTime DateFrom = 0;  // first day, at the time of day the report had (00:00:01.001)
  platform::TDateTime DateTo = 0;    // last day (23:59:59.059)
  std::string FirmName;              // "" = none
  std::string DepartmentName;        // "" = all departments
};

// The look of one grid column.
struct TReportColumnVisualInfo {
  TColor Color;      // background of the column's cells
  TColor FontColor;  // font colour of the column's cells
  std::string FieldName;
  int32_t Width = 0;  // pixels
};
// The looks a report hands its window, one per column; the window takes the list over.
using TReportColumnVisualInfoList = std::vector<TReportColumnVisualInfo>;

// The same look as a constant record; the kinds keep arrays of them.
struct RReportColumnVisualInfo {
  TColor Color;
  TColor FontColor;
  std::string_view FieldName;
  int32_t Width = 0;
};

// One result column as a constant record; the kinds keep arrays of them.
struct RTableInfo {
  int32_t Size = 0;  // the length of a string column, 0 for other types
  platform::TFieldType DataType = platform::ftUnknown;
  std::string_view FieldName;  // upper case in the kinds' tables
  TColor Color;                // equal to the look's Color; not used when the table is built
  platform::TAlignment Alignment = platform::taLeftJustify;
  bool Visible = true;
  std::string_view DisplayLabel;
};

// A kind's cell-colour rule, called by the grid for every cell it draws. The field's dataset stands
// on the drawn row, so the rule may read other fields of that row. The rule may change fontColor
// and leaves background alone. It is a plain function: it keeps working after the report object
// that set it is gone.
using TGetCellColor = void (*)(const platform::TField& field, TColor& fontColor, TColor& background,
                               bool highlight);

// The result grid of a report window, as far as the engine touches it.
class IReportGrid {
 public:
  virtual ~IReportGrid() = default;
  // The cell-colour rule of the report's kind; nullptr for none.
  virtual void SetOnGetCellParams(TGetCellColor handler) = 0;
};

// A report window. The engine calls, in this order: SetDataSet, SetReport, GetGrid, then
// AddEmployee once per processed employee, and DataComplete once at the end of every run that made
// the window, whether it finished, was stopped or failed. The window owns itself (the application
// frees it), and it keeps the result table alive after the report object is gone.
class IDataInterface {
 public:
  virtual ~IDataInterface() = default;

  // The result table last given to SetDataSet.
  virtual std::shared_ptr<platform::TDataSet> GetDataSet() const = 0;
  virtual void SetDataSet(std::shared_ptr<platform::TDataSet> dataSet) = 0;
  // A new copy of the title data taken from the report in SetReport.
  virtual TReportInfo GetReportInfo() const = 0;
  // Takes the period, the names, the caption (GetCaption) and the hidden columns from the report,
  // and applies the looks. The window keeps no reference to the report.
  virtual void SetReport(const TReport& report, TReportColumnVisualInfoList visualInfo) = 0;
  virtual void DataComplete() = 0;
  virtual void AddEmployee(std::shared_ptr<model::TEmployee> employee) = 0;
  virtual IReportGrid& GetGrid() = 0;
};

}  // namespace reports
