#pragma once
// The network computer chooser of the options dialog: a small dialog that lists the computers
// announcing themselves on the local network (mDNS, through avahi-browse where it is installed)
// and lets the user pick one or type a name. The search runs in a child process and never holds
// up the window; without avahi the user types the name.
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QProcess;
class QPushButton;
class QTimer;

namespace app {

// How the chooser lists the network's computers: a program whose standard output follows
// avahi-browse's parsable form, and the time it is given before it is stopped.
struct THostBrowseCommand {
  QString Program;
  QStringList Arguments;
  int TimeoutMs = 0;
};
// The program's own command: avahi-browse over every service, resolved, ending once the cache is
// listed.
THostBrowseCommand DefaultHostBrowseCommand();
// Replaces the chooser's browse command and returns the previous one: tests give a stand-in;
// nothing in the program calls this.
THostBrowseCommand SetHostBrowseCommand(THostBrowseCommand command);

// A host found by the browser: its name and the address it resolved to.
struct TBrowsedHost {
  QString Name;
  QString Address;
};
// One line of avahi-browse's parsable output ("=;iface;protocol;service;type;domain;host;
// address;port;txt"); nullopt for lines that name no resolved host.
std::optional<TBrowsedHost> ParseBrowsedLine(const QByteArray& line);

class TServerChooserDialog : public QDialog {
  Q_OBJECT
 public:
  // Starts the search at once; `current` is the name shown to begin with.
  TServerChooserDialog(QWidget* parent, const QString& current);
  ~TServerChooserDialog() override;

  // The name typed or picked, without surrounding blanks.
  QString HostName() const;

  QListWidget* FoundList;
  QLabel* StatusLabel;
  QLineEdit* NameEdit;
  QPushButton* OkButton;
  QPushButton* CancelButton;

 private:
  void StartSearch();
  void ReadOutput();
  void SearchEnded(bool failed);
  void AddHost(const TBrowsedHost& host);

  QProcess* process_ = nullptr;
  QTimer* timeout_ = nullptr;
  QByteArray pending_;  // output after the last complete line
  bool searching_ = false;
};

// Runs the chooser modally: the confirmed name, or nullopt when the user cancelled.
std::optional<QString> ChooseServer(QWidget* parent, const QString& current);

}  // namespace app
