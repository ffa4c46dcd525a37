#include "runtime/Scheduler.h"

#include <algorithm>

#include "runtime/Component.h"
#include "runtime/SceneObject.h"

namespace rt {
namespace {
// Frames of 1/60 s summed in double drift by far less than this; it keeps a 1 s wait from
// slipping a frame because 60 additions came out a hair short.
constexpr double kDueEpsilon = 1e-6;
}  // namespace

void Scheduler::start(Component& owner, std::string name, double now, float wait, Step step, PauseMode mode) {
  Entry e;
  e.mode = mode;
  e.seen = now;
  e.owner = Handle<Component>(&owner);
  e.ownerKey = &owner;
  e.name = std::move(name);
  e.due = now + std::max(0.0f, wait);
  e.step = std::move(step);
  (ticking_ ? started_ : entries_).push_back(std::move(e));
}

void Scheduler::stop(const Component& owner, const std::string& name) {
  for (auto* list : {&entries_, &started_})
    for (auto& e : *list)
      if (e.ownerKey == &owner && e.name == name) e.dead = true;
}

void Scheduler::stopAll(const Component& owner) {
  for (auto* list : {&entries_, &started_})
    for (auto& e : *list)
      if (e.ownerKey == &owner) e.dead = true;
}

bool Scheduler::has(const Component& owner, const std::string& name) const {
  for (const auto* list : {&entries_, &started_})
    for (const auto& e : *list)
      if (!e.dead && e.ownerKey == &owner && e.name == name && e.owner) return true;
  return false;
}

bool Scheduler::stops(const Entry& e) const {
  if (e.mode != PauseMode::Inherit) return e.mode == PauseMode::Pausable;
  return e.owner && e.owner->sceneObject().pausable();
}

void Scheduler::tick(double now, bool paused) {
  ticking_ = true;
  paused_ = paused;
  // Index loop: entries_ does not grow during the tick (new ones go to started_).
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.dead) continue;
    if (!e.owner) {
      e.dead = true;
      continue;
    }
    const double since = e.seen;
    e.seen = now;
    if (paused && stops(e)) {
      e.due += now - since;
      continue;
    }
    if (now + kDueEpsilon < e.due) continue;
    // The step may stop or start entries; take it out so it stays valid while it runs.
    Step step = std::move(e.step);
    std::optional<float> next = step ? step() : std::nullopt;
    Entry& after = entries_[i];  // same slot: entries_ did not reallocate
    if (after.dead || !next || !after.owner) {
      after.dead = true;
      continue;
    }
    after.step = std::move(step);
    // Due times chain from the previous due time; a wait of 0 means the next tick (each entry
    // runs at most once per tick).
    after.due = *next > 0 ? after.due + *next : now;
    after.polling = *next <= 0;
  }
  ticking_ = false;
  std::erase_if(entries_, [](const Entry& e) { return e.dead; });
  for (auto& e : started_)
    if (!e.dead) entries_.push_back(std::move(e));
  started_.clear();
}

std::size_t Scheduler::size() const {
  std::size_t n = 0;
  for (const auto* list : {&entries_, &started_})
    for (const auto& e : *list)
      if (!e.dead && e.owner) ++n;
  return n;
}

std::optional<double> Scheduler::nextDue() const {
  std::optional<double> due;
  for (const auto* list : {&entries_, &started_})
    for (const auto& e : *list)
      if (!e.dead && !e.polling && e.owner && !(paused_ && stops(e)) && (!due || e.due < *due)) due = e.due;
  return due;
}

}  // namespace rt
