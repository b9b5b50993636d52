/*
 * Asks for the operator's password and checks it against the credential rows that a query over the
 * caller's command returns. The query runs once, on the first show, into Table. Each click of the
 * login button walks those rows in CheckPassword and decodes each stored code with DecodeCode. On
 * the first valid match it fills SecurityInfo and the dialog is accepted. Command and Protocol
 * must be set before the dialog is shown, and the caller reads SecurityInfo after an accepted
 * exec.
 */
#include "app/connect/DialogAuthorizeUnit.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/common/Images.h"
#include "app/common/MessageBox.h"
#include "model/ErrorText.h"
#include "platform/Cp1251.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "qttext/WindowTitle.h"
#include "resources/AppStrings.h"
#include "resources/ServerDatabase.h"

namespace app {

using qttext::FromQt;
using qttext::ToQt;

namespace serverdb = res::serverdb;

TDialogAuthorize::TDialogAuthorize(QWidget* parent) : QDialog(parent) {
  setWindowTitle(ToQt(res::kAuthorizeCaption));
  qttext::FitToTitle(*this);
  // A fixed frame with a title and no system buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::MSWindowsFixedSizeDialogHint);

  IDPic = new QLabel(this);
  IDPic->setPixmap(ResourceBitmap("authorize"));
  auto* label = new QLabel(ToQt(res::kAuthorizePasswordLabel), this);
  PassWord = new QLineEdit(this);
  PassWord->setEchoMode(QLineEdit::Password);
  PassWord->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
  PassWord->setMinimumWidth(180);
  label->setBuddy(PassWord);

  Authorize = new QPushButton(ToQt(res::kAuthorizeOk), this);
  Authorize->setDefault(true);
  // Disabled until the field holds text (PassWordChange), so a click never checks an empty
  // password.
  Authorize->setEnabled(false);
  Cancel = new QPushButton(ToQt(res::kAuthorizeCancel), this);

  auto* fields = new QVBoxLayout;
  fields->addWidget(label);
  fields->addWidget(PassWord);
  fields->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(IDPic, 0, Qt::AlignTop);
  top->addSpacing(8);
  top->addLayout(fields, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Authorize);
  buttons->addWidget(Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(PassWord, &QLineEdit::textChanged, this, &TDialogAuthorize::PassWordChange);
  connect(Authorize, &QPushButton::clicked, this, &TDialogAuthorize::AuthorizeClick);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Table is null when the dialog was never shown, because only FormShow creates it.
TDialogAuthorize::~TDialogAuthorize() {
  if (Table) Table->Close();
  Table.reset();
}

void TDialogAuthorize::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Showing the dialog again keeps the rows of the first query, because only the first show runs
  // FormShow.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TDialogAuthorize::FormShow() {
  Table = std::make_unique<client::TQTable>();
  // A fresh SecurityInfo on each run; since it is shared, anyone still holding the one before
  // keeps their own object.
  SecurityInfo = std::make_shared<model::TSecurityInfo>();
  // The query needs a command; without one the throw leaves showEvent.
  if (!Command) throw std::logic_error(std::string(res::kNoCommand));
  Table->SetQDBCommand(Command);
  Table->SetSQL(res::kSqlCredentials);
  try {
    // On failure Table stays inactive, and CheckPassword then gives false for every password.
    client::OpenQuery(*Table);
  } catch (...) {
    // No password can match now; without this line nobody would learn why.
    if (Protocol)
      Protocol->AddMessage(
          mkError, platform::Format(res::kCredentialsFailed, {model::CurrentExceptionText()}));
  }
}

void TDialogAuthorize::PassWordChange() { Authorize->setEnabled(!PassWord->text().isEmpty()); }

void TDialogAuthorize::AuthorizeClick() {
  // A wrong password leaves the dialog open, without a word, ready for the next try: the text
  // stays selected in the field, so typing replaces it.
  if (CheckPassword(FromQt(PassWord->text()))) {
    // After exec returns accepted, the caller reads the matched operator from SecurityInfo.
    accept();
    return;
  }
  PassWord->setFocus(Qt::OtherFocusReason);
  PassWord->selectAll();
}

std::optional<std::string> TDialogAuthorize::DecodeCode(std::span<const uint8_t> code,
                                                        int32_t config) {
  // An empty blob has not even the length byte.
  if (code.empty()) return std::nullopt;
  const size_t length = code[0];
  // The length byte counts only the code bytes, so the blob needs L + 1 bytes and must stay within
  // the credential maximum. For example, {3, 10, 15} claims three bytes but holds two, so it gives
  // nullopt.
  if (length + 1 > code.size() || length + 1 > serverdb::kPmarkCodeMaxBytes) return std::nullopt;
  std::string bytes(length, '\0');
  const bool difference = (config & serverdb::kPmarkDifferenceCoding) != 0;
  // With difference coding each byte is its difference from the byte before, wrapping modulo 256,
  // and the first is taken from the length byte. So {3, 10, 15, 20} decodes to 7, 5, 5; without
  // the bit it gives 10, 15, 20.
  for (size_t i = 1; i <= length; ++i)
    bytes[i - 1] = static_cast<char>(difference ? static_cast<uint8_t>(code[i] - code[i - 1])
                                                : code[i]);
  return platform::Cp1251ToUtf8(bytes);
}

bool TDialogAuthorize::CheckPassword(const std::string& password) {
  try {
    // If the query failed there are no rows, so every password fails.
    if (!Table || !Table->Active()) return false;
    const platform::TDateTime today = platform::DateOf(platform::Today());
    client::TQTable& t = *Table;
    platform::TField& code = t.FieldByName("CODE");
    platform::TField& config = t.FieldByName("CONFIG");
    platform::TField& start = t.FieldByName("START");
    platform::TField& finish = t.FieldByName("FINISH");
    for (t.First(); !t.Eof(); t.Next()) {
      // Zeroed and sized to the credential maximum, so a longer blob is cut to its first bytes,
      // and DecodeCode checks the length against only what was read.
      uint8_t buffer[serverdb::kPmarkCodeMaxBytes] = {};
      size_t read = 0;
      {
        auto stream = t.CreateBlobStream(code, platform::bmRead);
        read = stream->Read(buffer, sizeof buffer);
      }
      // An empty date reads as 30.12.1899: no FINISH is never valid, no START always started.
      if (today > platform::DateOf(finish.AsDateTime()) ||
          today < platform::DateOf(start.AsDateTime()))
        continue;
      // CONFIG carries both the coding bit read by DecodeCode and the rights bit read below.
      const int32_t flags = config.AsInteger();
      const std::optional<std::string> stored = DecodeCode({buffer, read}, flags);
      if (!stored || *stored != password) continue;
      // Replaced only on a match; a failed try leaves the operator of the last success in place.
      SecurityInfo = std::make_shared<model::TSecurityInfo>();
      // Without the full-rights bit the operator is restricted.
      SecurityInfo->Restricted = (flags & serverdb::kPmarkFullRights) == 0;
      SecurityInfo->OwnerID = t.FieldByName("OWNER").AsInteger();
      SecurityInfo->FIO = t.FieldByName("FIO").AsString();
      SecurityInfo->Company = t.FieldByName("COMPANY").AsString();
      return true;
    }
    return false;
  } catch (...) {
    ShowUnexpectedErrorBox(this, std::string(res::kOperationCheckPassword),
                           std::string(res::kAuthorizeDialogName), model::CurrentExceptionText());
    return false;
  }
}

}  // namespace app
