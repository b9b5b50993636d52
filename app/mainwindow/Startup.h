#pragma once
// The program's start-up: the application's title and pictures, the splash window (the about box
// with its progress bar) while the main window is created, then the main window, not yet shown.
#include <memory>

namespace app {

class TFormZentrixMain;

// Makes the compiled-in pictures and help pages available (once per process).
void InitResources();

// Makes Qt's own texts (file dialogs, standard buttons, edit menus) Russian, once per process.
void InstallQtTranslations();

// Runs the start-up sequence up to the message loop; the caller shows the window and runs the loop.
std::unique_ptr<TFormZentrixMain> StartProgram();

}  // namespace app
