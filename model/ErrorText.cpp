/*
 * Rethrows a stored exception to read what(); a null pointer, a non-standard exception or an empty
 * message gives the unknown-error text.
 */
#include "model/ErrorText.h"

#include "resources/ModelStrings.h"

namespace model {

std::string ExceptionText(std::exception_ptr failure) {
  std::string text;
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  return text.empty() ? std::string(res::kUnknownException) : text;
}

}  // namespace model
