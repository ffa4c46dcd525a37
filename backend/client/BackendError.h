// The error record every failure callback of the backend client receives.
//
// `error` keeps the service's numbering (InvalidParams 1000, AccountNotFound 1001, ...,
// ServiceUnavailable 1123 when the server cannot be reached at all).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "server/ErrorCode.h"

namespace backend {

using BackendErrorCode = srv::ErrorCode;

struct BackendError {
  BackendErrorCode error = BackendErrorCode::UnknownError;
  int httpCode = 0;                                              // 0 when no answer came
  std::string errorMessage;
  std::map<std::string, std::vector<std::string>> errorDetails;  // field name -> messages

  std::string errorName() const;
  // One readable text with the code, its name, the HTTP code, the message and every detail.
  std::string GenerateErrorReport() const;
};

}  // namespace backend
