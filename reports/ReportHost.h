#pragma once
// What a report run asks of the desktop: message boxes, the busy cursor, processing pending window
// messages (so that the progress dialog repaints and its stop button works), and new report
// windows. The desktop implements it; tests fake it. The progress bar and the status label come
// through the domain (model::TDomain::CurrentProgressBar, CurrentStatusLabel).
#include <cstdint>
#include <string>

namespace reports {

class IDataInterface;

// The boxes a report shows.
enum class TMessageBoxKind : uint8_t {
  Error,         // an OK button and the error icon
  YesNoWarning,  // Yes and No, No the default button, the warning icon
};

enum class TMessageBoxAnswer : uint8_t { Ok, Yes, No };

enum class TCursor : uint8_t { crDefault, crHourGlass };

class IReportHost {
 public:
  virtual ~IReportHost() = default;

  // A modal message box; returns the button pressed.
  virtual TMessageBoxAnswer MessageBox(const std::string& text, const std::string& caption,
                                       TMessageBoxKind kind) = 0;
  // The cursor of the application's main window.
  virtual void SetCursor(TCursor cursor) = 0;
  // Handles the window messages waiting now; a stop request reaches the report through it.
  virtual void ProcessMessages() = 0;
  // A new report window owned by the application, so that it outlives the report object.
  virtual IDataInterface* CreateReportForm() = 0;
};

}  // namespace reports
