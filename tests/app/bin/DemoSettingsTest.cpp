// The demo run's settings, as tools/demo makes them: the period of the demo's last whole month
// from wt-demodb, written with the server by wt-demosettings, is the period the panel shows.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "app/mainwindow/FormMainUnit.h"
#include "app/paramspanel/ParamsPanel.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WindowProbes.h"
#include "testserver/DemoDatabase.h"

namespace app {
namespace {

// A program run to its end.
struct TProgramRun {
  int exitCode = -1;
  QString out, err;
};

TProgramRun RunToEnd(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  TProgramRun run;
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
    return run;
  run.exitCode = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// Runs a program to its end; its standard output, or nothing when it failed.
std::optional<QString> RunProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return std::nullopt;
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

using DemoSettings = CleanSettingsTest;

TEST_F(DemoSettings, TheDemoStartsWithTheLastWholeMonthOfItsPassesOnThePanel) {
  QTemporaryDir dir;
  const QString db = dir.filePath(QStringLiteral("demo.db"));
  testserver::DemoOptions options;
  options.Employees = 3;
  options.Days = 61;
  options.From = platform::EncodeDate(2026, 1, 10);  // up to 11 March
  testserver::WriteDemoDatabase(db.toStdString(), options);

  const std::optional<QString> period =
      RunProgram(QStringLiteral(WT_DEMODB_PROGRAM), {QStringLiteral("--period"), db});
  ASSERT_TRUE(period.has_value());
  EXPECT_EQ(period->toStdString(), "2026-02-01 2026-02-28\n");
  const QStringList days = period->trimmed().split(QLatin1Char(' '));
  ASSERT_EQ(days.size(), 2);
  const QString config =
      QString::fromStdString(platform::SettingsStore::DefaultConfigRoot().string());
  ASSERT_TRUE(RunProgram(QStringLiteral(WT_DEMOSETTINGS_PROGRAM),
                         {"--config", config, "--server", "127.0.0.1:2001", "--from", days[0],
                          "--to", days[1]}));

  // The window as the demo starts it, but without connecting.
  platform::SettingsStore store(SettingsFile());
  ASSERT_EQ(store.Load(), platform::SettingsStore::LoadResult::Loaded);
  EXPECT_EQ(store.ReadNumber("Программа:АвтоСоединение"), 1);
  store.WriteBool("Программа:АвтоСоединение", false);
  ASSERT_TRUE(store.Save());
  TFormZentrixMain w;
  EXPECT_EQ(DateFrom(w.ParamsPanel())->date(), QDate(2026, 2, 1));
  EXPECT_EQ(DateOn(w.ParamsPanel())->date(), QDate(2026, 2, 28));
  EXPECT_EQ(w.ProgramParams().GetServerName(), "127.0.0.1:2001");
}

// The demo's settings tool leaves a settings file it cannot read as it is and says so, so that
// the program's own start keeps a damaged one aside and tells the user, as it would without the
// demo; the rest of the demo goes on.
TEST_F(DemoSettings, ASettingsFileTheToolCannotReadIsLeftForTheProgramToTellOf) {
  namespace fs = std::filesystem;
  const QString config =
      QString::fromStdString(platform::SettingsStore::DefaultConfigRoot().string());
  const QStringList arguments = {"--config", config, "--server", "127.0.0.1:2001"};
  const std::string damaged = "{\"values\": {\"Окно:Слева\": {\"kind\": \"number\", \"val";

  // A folder in the file's place, then a damaged file.
  fs::create_directories(SettingsFile());
  TProgramRun run = RunToEnd(QStringLiteral(WT_DEMOSETTINGS_PROGRAM), arguments);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("left as it is"))) << run.err.toStdString();
  EXPECT_TRUE(fs::is_directory(SettingsFile()));
  fs::remove(SettingsFile());

  // It says what the program does with it: it keeps it aside as it starts.
  const std::string copy = SettingsFile().string() + ".bad";
  std::ofstream(SettingsFile(), std::ios::binary) << damaged;
  run = RunToEnd(QStringLiteral(WT_DEMOSETTINGS_PROGRAM), arguments);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QString::fromStdString(SettingsFile().string())) &&
              run.err.contains(QStringLiteral("damaged")) &&
              run.err.contains(QStringLiteral("left as it is")))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QString::fromStdString("keeps it as " + copy + " when it starts")))
      << run.err.toStdString();
  EXPECT_FALSE(run.err.contains(QStringLiteral("when the settings are saved")))
      << run.err.toStdString();
  EXPECT_EQ(FileText(SettingsFile()), damaged);
  EXPECT_FALSE(fs::exists(copy));

  auto w = std::make_unique<TFormZentrixMain>();
  BoxRecorder boxes;
  w->show();
  ProcessPending();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, platform::Format(res::kSettingsDamaged,
                                                  {SettingsFile().string(), copy}));
  EXPECT_EQ(FileText(copy), damaged);
  EXPECT_FALSE(w->ProgramParams().GetAutoConnect()) << "nothing connects behind the box";
}

}  // namespace
}  // namespace app
