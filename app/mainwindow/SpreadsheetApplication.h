#pragma once
// What the desktop offers for the spreadsheet export: an application for spreadsheet (.xlsx)
// files, and one that opens spreadsheet templates (.xltx) as a new unnamed document.

namespace app {

bool IsSpreadsheetApplicationInstalled();
bool TakesSpreadsheetTemplates();

}  // namespace app
