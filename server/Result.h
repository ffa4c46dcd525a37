// Expected failures as values: an Error (code, message, per-field details) or a T.
#pragma once

#include <cassert>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "server/ErrorCode.h"

namespace srv {

struct Error {
  ErrorCode code = ErrorCode::UnknownError;
  std::string message;
  std::map<std::string, std::vector<std::string>> details;  // field name -> messages

  static Error of(ErrorCode code, std::string message) { return Error{code, std::move(message), {}}; }
  // An InvalidParams error that names the offending field.
  static Error field(std::string name, std::string message) {
    Error e{ErrorCode::InvalidParams, message, {}};
    e.details[std::move(name)].push_back(std::move(message));
    return e;
  }
};

template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // REQUIRES: ok().
  T& value() { assert(ok()); return std::get<0>(v_); }
  const T& value() const { assert(ok()); return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  // REQUIRES: !ok().
  const Error& error() const { assert(!ok()); return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

struct Unit {};
using Status = Result<Unit>;
inline Status okStatus() { return Unit{}; }

}  // namespace srv
