/*
 * Translates error codes into the names and HTTP statuses sent to clients, through two stateless
 * switches. The name switch spells out each code, while the status switch lists those that need a
 * particular status and lets the rest fall to 400.
 */
#include "server/ErrorCode.h"

namespace srv {

std::string_view errorCodeName(ErrorCode code) {
  // There is no default here, so a compiler that warns about unhandled enumerators can point out a
  // new code that has no name yet.
  switch (code) {
    case ErrorCode::Success: return "Success";
    case ErrorCode::UnknownError: return "UnknownError";
    case ErrorCode::InvalidParams: return "InvalidParams";
    case ErrorCode::AccountNotFound: return "AccountNotFound";
    case ErrorCode::AccountBanned: return "AccountBanned";
    case ErrorCode::InvalidUsernameOrPassword: return "InvalidUsernameOrPassword";
    case ErrorCode::InvalidUsername: return "InvalidUsername";
    case ErrorCode::ServiceUnavailable: return "ServiceUnavailable";
    case ErrorCode::NotAuthenticated: return "NotAuthenticated";
    case ErrorCode::SessionExpired: return "SessionExpired";
    case ErrorCode::InsufficientFunds: return "InsufficientFunds";
    case ErrorCode::UnknownCurrency: return "UnknownCurrency";
    case ErrorCode::UnknownStatistic: return "UnknownStatistic";
    case ErrorCode::InvalidDisplayName: return "InvalidDisplayName";
    case ErrorCode::FriendAlreadyAdded: return "FriendAlreadyAdded";
    case ErrorCode::CannotAddSelfAsFriend: return "CannotAddSelfAsFriend";
    case ErrorCode::FriendNotFound: return "FriendNotFound";
    case ErrorCode::RequestTooLarge: return "RequestTooLarge";
    case ErrorCode::TooManyRequests: return "TooManyRequests";
    case ErrorCode::StorageBusy: return "StorageBusy";
    case ErrorCode::UserDataQuotaExceeded: return "UserDataQuotaExceeded";
    case ErrorCode::DiskSpaceLow: return "DiskSpaceLow";
    case ErrorCode::InternalError: return "InternalError";
    case ErrorCode::UnknownOperation: return "UnknownOperation";
    case ErrorCode::GameInvalid: return "GameInvalid";
    case ErrorCode::GameNotYours: return "GameNotYours";
    case ErrorCode::GameUsed: return "GameUsed";
    case ErrorCode::GameExpired: return "GameExpired";
    case ErrorCode::GameIllegal: return "GameIllegal";
    case ErrorCode::GameMismatch: return "GameMismatch";
    case ErrorCode::GameRequired: return "GameRequired";
    case ErrorCode::GameNotFound: return "GameNotFound";
    case ErrorCode::RewardRefused: return "RewardRefused";
    case ErrorCode::ItemUnknown: return "ItemUnknown";
    case ErrorCode::ItemOwned: return "ItemOwned";
    case ErrorCode::TransferCodeRefused: return "TransferCodeRefused";
    case ErrorCode::DeviceHasAccount: return "DeviceHasAccount";
  }
  // Reached only by a number cast to ErrorCode that matches no enumerator; without this return the
  // function would run off its end.
  return "UnknownError";
}

int httpStatusFor(ErrorCode code) {
  switch (code) {
    case ErrorCode::Success: return 200;
    case ErrorCode::NotAuthenticated:
    case ErrorCode::SessionExpired:
    // 401 covers callers whose identity is not established; a known caller who is turned away gets
    // 403 below.
    case ErrorCode::InvalidUsernameOrPassword: return 401;
    case ErrorCode::AccountBanned:
    case ErrorCode::GameNotYours:
    case ErrorCode::RewardRefused:
    case ErrorCode::TransferCodeRefused: return 403;
    case ErrorCode::AccountNotFound:
    case ErrorCode::FriendNotFound:
    case ErrorCode::GameNotFound:
    case ErrorCode::ItemUnknown:
    case ErrorCode::UnknownOperation: return 404;
    case ErrorCode::FriendAlreadyAdded:
    case ErrorCode::GameUsed:
    case ErrorCode::ItemOwned:
    case ErrorCode::DeviceHasAccount:
    // 409 marks a clash with what is already stored, such as an item owned, a game used or a
    // balance too small.
    case ErrorCode::InsufficientFunds: return 409;
    case ErrorCode::RequestTooLarge:
    case ErrorCode::UserDataQuotaExceeded: return 413;
    case ErrorCode::TooManyRequests: return 429;
    case ErrorCode::InternalError:
    case ErrorCode::UnknownError: return 500;
    case ErrorCode::StorageBusy:
    case ErrorCode::DiskSpaceLow:
    // 503 says the server cannot take the request for now, unlike the 500 above for internal
    // failures.
    case ErrorCode::ServiceUnavailable: return 503;
    // Codes such as InvalidParams, UnknownStatistic, GameIllegal and GameExpired end here. A new
    // code also becomes 400 without any compiler warning, so one that needs another status must be
    // added above.
    default: return 400;
  }
}

}  // namespace srv
