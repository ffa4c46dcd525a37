/*
 * Stores callbacks under names and calls them only on collection, so each record holds current
 * values; an empty callback gives null.
 */
#include "app/StateDump.h"

namespace app {

void StateDump::addSection(const std::string& name, Section section) { sections_[name] = std::move(section); }

void StateDump::removeSection(const std::string& name) { sections_.erase(name); }

nlohmann::json StateDump::collect() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [name, section] : sections_) out[name] = section ? section() : nlohmann::json();
  return out;
}

}  // namespace app
