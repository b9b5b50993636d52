#pragma once
// The operator login: the user types a password, and the dialog looks for a password credential of
// the server's PMARK table whose stored code equals it and is valid today. The server only
// delivers the rows; the decision is made here.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/common/ProtocolSink.h"
#include "client/UQCommand.h"
#include "client/UQTable.h"
#include "model/DataInterface.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

class TDialogAuthorize : public QDialog {
  Q_OBJECT
 public:
  explicit TDialogAuthorize(QWidget* parent = nullptr);
  // Closes and frees the table; SecurityInfo belongs to whoever took it.
  ~TDialogAuthorize() override;

  // The command the credential query runs through; set before the dialog is shown.
  client::TQDBCommand* Command = nullptr;
  // The protocol a failing credential query is told to; set before the dialog is shown.
  IProtocolInterface* Protocol = nullptr;
  // The credential rows, read once when the dialog is first shown.
  std::unique_ptr<client::TQTable> Table;
  // The operator found by the last successful check.
  std::shared_ptr<model::TSecurityInfo> SecurityInfo;

  QLabel* IDPic;
  QLineEdit* PassWord;
  QPushButton* Authorize;
  QPushButton* Cancel;

  // Runs the credential query. Without a command it throws; a failing query leaves the table
  // without rows and says why in the protocol.
  void FormShow();
  // Looks for the first valid credential whose code is the password (exact, case-sensitive) and
  // fills SecurityInfo from it. An error on the way shows the unexpected-error box and gives false.
  bool CheckPassword(const std::string& password);
  // The code stored in a CODE blob (at most its first 20 bytes): byte 0 is the length L, bytes
  // 1..L the code in code page 1251, difference-coded when config has the bit 0x40. The result
  // is UTF-8; nullopt when L claims more bytes than the blob holds.
  static std::optional<std::string> DecodeCode(std::span<const uint8_t> code, int32_t config);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void PassWordChange();
  void AuthorizeClick();
  bool shown_ = false;
};

}  // namespace app
