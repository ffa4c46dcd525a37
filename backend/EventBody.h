// EventBody: the one key and value attached to an analytics event.
#pragma once

#include <string>
#include <utility>

class EventBody {
 public:
  EventBody(std::string key, std::string value) : key(std::move(key)), value(std::move(value)) {}

  // "\nkey : <key>\nvalue : <value>", the form log lines use.
  std::string BeautyString() const { return "\nkey : " + key + "\nvalue : " + value; }

  std::string key;
  std::string value;
};
