#pragma once
// Texts cross between the program's UTF-8 strings and Qt here. The string table writes line
// breaks as "\r\n"; Qt's widgets want "\n".
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace qttext {

inline QString ToQt(std::string_view text) {
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

inline std::string FromQt(const QString& text) { return text.toStdString(); }

// The name filters of a file dialog from the string table's form "description|pattern|...": the
// descriptions, which name their patterns in brackets.
inline QStringList FileDialogFilters(std::string_view filter) {
  const QStringList parts = ToQt(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i < parts.size(); i += 2) filters << parts.at(i);
  return filters;
}

}  // namespace qttext
