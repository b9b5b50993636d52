#pragma once
// Texts cross between the program's UTF-8 strings and Qt here. The string table writes line
// breaks as "\r\n"; Qt's widgets want "\n".
#include <QString>
#include <string>
#include <string_view>

namespace app {

inline QString ToQt(std::string_view text) {
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

inline std::string FromQt(const QString& text) { return text.toStdString(); }

}  // namespace app
