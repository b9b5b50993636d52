/*
 * Runs a host-browse command in a child process and reads its output line by line as it arrives.
 * Each resolved-service line becomes a row of the found list, with one row per host name and that
 * host's addresses gathered in the row's tooltip. A single-shot timer bounds the search; the
 * process finishing, failing to start or the timer ends it through SearchEnded, which sets the
 * status text once. Picking a row copies its name into the edit, and ChooseServer returns the
 * trimmed name when the dialog is accepted. The command lives in one function-local static that
 * SetHostBrowseCommand can swap.
 */
#include "app/dialogs/ServerChooser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "qttext/QtText.h"
#include "qttext/WindowTitle.h"
#include "resources/OptionsStrings.h"

namespace app {

using qttext::ToQt;

namespace {

constexpr int kBrowseTimeoutMs = 10000;
// avahi-browse's parsable line of a resolved service: the host is field 6, its address field 7.
constexpr int kResolvedFields = 10;
constexpr int kHostField = 6;
constexpr int kAddressField = 7;

// Built from DefaultHostBrowseCommand on first use, so every dialog reads the same command until
// SetHostBrowseCommand replaces it.
THostBrowseCommand& Command() {
  static THostBrowseCommand command = DefaultHostBrowseCommand();
  return command;
}

// avahi writes special characters of names as "\DDD" (a decimal byte) or "\c".
QByteArray Unescape(const QByteArray& text) {
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A backslash that ends the text is kept as it is.
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const auto digit = [&](qsizetype k) {
      return k < text.size() && text[k] >= '0' && text[k] <= '9';
    };
    if (digit(i + 1) && digit(i + 2) && digit(i + 3)) {
      const int value = (text[i + 1] - '0') * 100 + (text[i + 2] - '0') * 10 + (text[i + 3] - '0');
      // For example "My\032Box" gives "My Box". A value above 255 is not decoded and falls through
      // to the next step.
      if (value <= 255) {
        out += static_cast<char>(value);
        i += 3;
        continue;
      }
    }
    // Any other escape drops the backslash and keeps the next byte literally, so "\." becomes "."
    // and "\\" a single backslash; an undecoded "\300" becomes "300".
    out += text[++i];
  }
  return out;
}

}  // namespace

THostBrowseCommand DefaultHostBrowseCommand() {
  return {QStringLiteral("avahi-browse"),
          {QStringLiteral("--all"), QStringLiteral("--resolve"), QStringLiteral("--terminate"),
           QStringLiteral("--parsable"), QStringLiteral("--no-db-lookup")},
          kBrowseTimeoutMs};
}

THostBrowseCommand SetHostBrowseCommand(THostBrowseCommand command) {
  THostBrowseCommand previous = std::move(Command());
  Command() = std::move(command);
  return previous;
}

std::optional<TBrowsedHost> ParseBrowsedLine(const QByteArray& line) {
  // Only resolved services ("=") name their host; "+" and "-" lines name services alone.
  if (!line.startsWith('=')) return std::nullopt;
  // trimmed drops the line end before splitting. A resolved line gives ten fields (the txt field
  // may be empty), so fewer means a line that was cut short.
  const QList<QByteArray> fields = line.trimmed().split(';');
  if (fields.size() < kResolvedFields) return std::nullopt;
  QString name = QString::fromUtf8(Unescape(fields[kHostField])).trimmed();
  // The trailing dot of a fully qualified name is dropped, so "box.local." is listed as
  // "box.local".
  if (name.endsWith(QLatin1Char('.'))) name.chop(1);
  if (name.isEmpty()) return std::nullopt;
  return TBrowsedHost{name, QString::fromUtf8(Unescape(fields[kAddressField])).trimmed()};
}

TServerChooserDialog::TServerChooserDialog(QWidget* parent, const QString& current)
    : QDialog(parent) {
  setWindowTitle(ToQt(res::kServerChooserCaption));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  resize(360, 320);
  qttext::FitToTitle(*this);

  auto* foundLabel = new QLabel(ToQt(res::kServerChooserFound), this);
  FoundList = new QListWidget(this);
  // Hosts appear by name, whatever order the browser reports them in.
  FoundList->setSortingEnabled(true);
  foundLabel->setBuddy(FoundList);
  StatusLabel = new QLabel(this);
  StatusLabel->setWordWrap(true);
  auto* nameLabel = new QLabel(ToQt(res::kServerChooserName), this);
  NameEdit = new QLineEdit(current.trimmed(), this);
  nameLabel->setBuddy(NameEdit);

  auto* buttons = new QDialogButtonBox(this);
  OkButton = buttons->addButton(ToQt(res::kButtonOk), QDialogButtonBox::AcceptRole);
  CancelButton = buttons->addButton(ToQt(res::kButtonCancel), QDialogButtonBox::RejectRole);
  OkButton->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(foundLabel);
  layout->addWidget(FoundList, 1);
  layout->addWidget(StatusLabel);
  layout->addWidget(nameLabel);
  layout->addWidget(NameEdit);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (!HostName().isEmpty()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(NameEdit, &QLineEdit::textChanged, this,
          [this] { OkButton->setEnabled(!HostName().isEmpty()); });
  // Selecting a row fills the edit, which through textChanged also enables OK.
  connect(FoundList, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> picked = FoundList->selectedItems();
    if (!picked.isEmpty()) NameEdit->setText(picked.first()->text());
  });
  // Double-click or Enter on a row accepts at once with that name.
  connect(FoundList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    NameEdit->setText(item->text());
    accept();
  });
  // The initial name may be empty, so OK starts disabled until a name is typed or picked.
  OkButton->setEnabled(!HostName().isEmpty());
  NameEdit->setFocus();

  // This runs last because SearchEnded, which is called at once when there is no command, writes
  // to StatusLabel and reads FoundList.
  StartSearch();
}

TServerChooserDialog::~TServerChooserDialog() {
  if (process_) {
    // Its signals must not reach a half-destroyed dialog.
    process_->disconnect(this);
    if (process_->state() != QProcess::NotRunning) {
      process_->kill();
      // Waits at most one second; the QProcess is a child of the dialog and is deleted with it.
      process_->waitForFinished(1000);
    }
  }
}

QString TServerChooserDialog::HostName() const { return NameEdit->text().trimmed(); }

void TServerChooserDialog::StartSearch() {
  const THostBrowseCommand& command = Command();
  // An empty program means no browsing at all: the status at once reports the search unavailable,
  // and the user types the name.
  if (command.Program.isEmpty()) {
    SearchEnded(true);
    return;
  }
  process_ = new QProcess(this);
  process_->setProcessChannelMode(QProcess::SeparateChannels);
  process_->setStandardInputFile(QProcess::nullDevice());
  // Its complaints (no daemon, no network) are of no use to the user here.
  process_->setStandardErrorFile(QProcess::nullDevice());
  connect(process_, &QProcess::readyReadStandardOutput, this, &TServerChooserDialog::ReadOutput);
  connect(process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
    ReadOutput();
    // A crash counts as failure. A non-zero exit counts only when nothing was found, so hosts
    // listed before an error still show without the unavailable message. ReadOutput first takes
    // any output not yet read.
    SearchEnded(status != QProcess::NormalExit || (exitCode != 0 && FoundList->count() == 0));
  });
  connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    // A failed start emits no finished signal, so this is the only end of such a search; other
    // errors are left to finished.
    if (error == QProcess::FailedToStart) SearchEnded(true);
  });
  timeout_ = new QTimer(this);
  timeout_->setSingleShot(true);
  connect(timeout_, &QTimer::timeout, this, [this] {
    // What was found so far stays; the search stops.
    process_->disconnect(this);
    process_->kill();
    ReadOutput();
    SearchEnded(false);
  });
  searching_ = true;
  StatusLabel->setText(ToQt(res::kServerChooserSearching));
  timeout_->start(command.TimeoutMs);
  process_->start(command.Program, command.Arguments);
}

void TServerChooserDialog::ReadOutput() {
  if (!process_) return;
  // Output arrives in arbitrary chunks; a line cut at the end of a chunk waits in pending_ until
  // its newline arrives.
  pending_ += process_->readAllStandardOutput();
  qsizetype end;
  while ((end = pending_.indexOf('\n')) >= 0) {
    const QByteArray line = pending_.left(end);
    pending_.remove(0, end + 1);
    if (const auto host = ParseBrowsedLine(line)) AddHost(*host);
  }
}

void TServerChooserDialog::SearchEnded(bool failed) {
  // With process_ null (no command to run) this check lets the call through.
  if (!searching_ && process_) return;  // already ended (an error and then the finish)
  searching_ = false;
  if (timeout_) timeout_->stop();
  // The status names a failure only when nothing was found; any found host clears it.
  if (failed && FoundList->count() == 0)
    StatusLabel->setText(ToQt(res::kServerChooserUnavailable));
  else if (FoundList->count() == 0)
    StatusLabel->setText(ToQt(res::kServerChooserNoneFound));
  else
    StatusLabel->clear();
}

void TServerChooserDialog::AddHost(const TBrowsedHost& host) {
  // MatchFixedString compares whole names without regard to case. A host that announces several
  // services, or that is reported once per interface and protocol, therefore keeps a single row.
  const QList<QListWidgetItem*> same = FoundList->findItems(host.Name, Qt::MatchFixedString);
  QListWidgetItem* item = same.isEmpty() ? nullptr : same.first();
  if (!item) {
    item = new QListWidgetItem(host.Name);
    FoundList->addItem(item);
  }
  // Every address the host answered on, as its tip.
  if (!host.Address.isEmpty()) {
    // The tooltip holds one address per line: a host seen on two addresses ends with two lines,
    // and a repeated address adds none.
    QStringList addresses = item->toolTip().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!addresses.contains(host.Address)) {
      addresses << host.Address;
      item->setToolTip(addresses.join(QLatin1Char('\n')));
    }
  }
}

std::optional<QString> ChooseServer(QWidget* parent, const QString& current) {
  TServerChooserDialog chooser(parent, current);
  // Cancel, Escape or closing the window gives nullopt; the dialog accepts only with a non-empty
  // name.
  if (chooser.exec() != QDialog::Accepted) return std::nullopt;
  return chooser.HostName();
}

}  // namespace app
