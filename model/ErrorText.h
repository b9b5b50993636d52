#pragma once
// A failure's text as the program shows it: the exception's own message, or "Неизвестная ошибка"
// for one that carries none.
#include <exception>
#include <string>

namespace model {

std::string ExceptionText(std::exception_ptr failure);
// Of the exception being handled: call it inside a catch block.
inline std::string CurrentExceptionText() { return ExceptionText(std::current_exception()); }

}  // namespace model
