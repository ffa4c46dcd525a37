// JSONHelper: plain records to compact JSON text and back.
//
// A record type opts in with JSONHELPER_FIELDS(Type, field...) next to its definition: members
// are written in that (declaration) order with their own names, and members missing from a text
// keep the record's defaults. Reading never throws: text that is not JSON, or whose members have
// the wrong JSON types, gives an empty optional. Main thread or any; no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// to_json/from_json for an ordered (declaration-order) JSON object, declared with `declSpec`.
#define JSONHELPER_FIELDS_WITH_(declSpec, Type, ...)                                                \
  declSpec void to_json(nlohmann::ordered_json& nlohmann_json_j, const Type& nlohmann_json_t) {   \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                      \
  }                                                                                               \
  declSpec void from_json(const nlohmann::ordered_json& nlohmann_json_j, Type& nlohmann_json_t) { \
    const Type nlohmann_json_default_obj;                                                         \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM_WITH_DEFAULT, __VA_ARGS__))       \
  }
// Next to the record's definition.
#define JSONHELPER_FIELDS(Type, ...) JSONHELPER_FIELDS_WITH_(inline, Type, __VA_ARGS__)

class JSONHelper {
 public:
  using Json = nlohmann::ordered_json;

  template <class T>
  static std::string SerializeJSON(const T& record) {
    Json j = record;
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
  }

  template <class T>
  static std::optional<T> DeSerializeJSON(std::string_view text) {
    return FromJSON<T>(Json::parse(text, nullptr, false));
  }

  // The same for text already parsed (without exceptions).
  template <class T>
  static std::optional<T> FromJSON(const Json& j) {
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    try {
      return j.get<T>();
    } catch (const Json::exception&) {
      return std::nullopt;  // a member of the wrong JSON type
    }
  }
};
