/*
 * Renders a backend error as text, with the full report building on the bare code name.
 */
#include "backend/client/BackendError.h"

namespace backend {

std::string BackendError::errorName() const { return std::string(srv::errorCodeName(error)); }

std::string BackendError::GenerateErrorReport() const {
  std::string report = errorName() + " (" + std::to_string(static_cast<int>(error)) + "), HTTP " +
                       std::to_string(httpCode) + ": " + errorMessage;
  // Fields come out in key order, one line per message; a field without messages adds nothing.
  for (const auto& [field, messages] : errorDetails)
    for (const auto& m : messages) report += "\n" + field + ": " + m;
  return report;
}

}  // namespace backend
