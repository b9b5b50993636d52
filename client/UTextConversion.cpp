/*
 * Forwards the filter's number and Boolean reading to the variant parsers in platform, passing the
 * format settings through.
 */
#include "client/UTextConversion.h"

#include "platform/Variant.h"

namespace client {

bool TryTextToFloat(std::string_view text, double& value, const platform::FormatSettings& fs) {
  return platform::TryStrToFloat(text, value, fs);
}

bool TryTextToBool(std::string_view text, bool& value) { return platform::TryStrToBool(text, value); }

}  // namespace client
