// The STATE registry: owners provide typed sections while they live; the record comes out in
// name order, read live, with bad UTF-8 replaced rather than failing.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/StateRegistry.h"
#include "core/StateValue.h"

namespace {

// The section appears under kName, and the member defaults serve as its absent form when it is
// declared without one.
struct Counter {
  static constexpr const char* kName = "counter";
  int count = 0;
  std::string label;
};
void to_json(nlohmann::json& out, const Counter& c) { out = {{"count", c.count}, {"label", c.label}}; }

struct Alpha {
  static constexpr const char* kName = "alpha";
  bool on = false;
};
// A section need not be an object: this one is written as a bare boolean.
void to_json(nlohmann::json& out, const Alpha& a) { out = a.on; }

// An owner holding its section's registration, as a component does.
struct CounterOwner {
  int count = 0;
  // Declared after count, so it is destroyed first and the section is withdrawn while the value
  // its provider reads still exists.
  state::Registration registration;
  CounterOwner(state::Registry& registry, int start) : count(start) {
    // The provider captures this, so an owner must stay at one address while registered; the tests
    // keep it on the stack or behind a unique_ptr.
    registration = registry.provide([this] { return Counter{count, "live"}; });
  }
};

TEST(StateRegistryTest, SectionsComeOutInNameOrderReadLive) {
  state::Registry registry;
  CounterOwner owner(registry, 1);
  auto alpha = registry.provide([] { return Alpha{true}; });
  EXPECT_EQ(registry.line(), R"({"alpha":true,"counter":{"count":1,"label":"live"}})");
  // No new registration is needed, because the provider runs again at each collection.
  owner.count = 5;
  EXPECT_EQ(registry.collect()["counter"]["count"], 5);
}

TEST(StateRegistryTest, ALaterProviderReplacesAndTheEarlierTakesNothingAway) {
  state::Registry registry;
  auto first = std::make_unique<CounterOwner>(registry, 1);
  auto second = std::make_unique<CounterOwner>(registry, 2);
  // Providing the same name again deactivates the earlier registration, which is why destroying
  // its owner below cannot remove the newer section.
  EXPECT_FALSE(first->registration.active());
  EXPECT_TRUE(second->registration.active());
  first.reset();  // the old scene's owner goes after the new one came
  EXPECT_EQ(registry.collect()["counter"]["count"], 2);
  second.reset();
  EXPECT_FALSE(registry.has("counter"));
  EXPECT_EQ(registry.line(), "{}");
}

TEST(StateRegistryTest, OwnerGoneLeavesADeclaredSectionInItsAbsentForm) {
  state::Registry registry;
  // With no absent form given, a default Counter is used, hence count 0 and an empty label; Alpha
  // is given null instead.
  registry.declare<Counter>();
  registry.declare<Alpha>(nullptr);
  EXPECT_EQ(registry.line(), R"({"alpha":null,"counter":{"count":0,"label":""}})");
  {
    CounterOwner owner(registry, 3);
    EXPECT_TRUE(registry.provided("counter"));
    EXPECT_EQ(registry.collect()["counter"]["count"], 3);
  }
  EXPECT_FALSE(registry.provided("counter"));
  // has() stays true for a declared name without an owner, while provided() is true only during an
  // owner's life.
  EXPECT_TRUE(registry.has("counter"));
  EXPECT_EQ(registry.line(), R"({"alpha":null,"counter":{"count":0,"label":""}})");
  CounterOwner again(registry, 4);  // the next scene's owner
  EXPECT_EQ(registry.collect()["counter"]["count"], 4);
}

TEST(StateRegistryTest, AnOwnerWithNothingToShowGivesTheAbsentForm) {
  state::Registry registry;
  // The empty object given here replaces the default Counter as the absent form, so an empty
  // optional yields {} and not zeros.
  registry.declare<Counter>(nlohmann::json::object());
  bool showing = false;
  auto counter = registry.provide([&]() -> std::optional<Counter> {
    if (!showing) return std::nullopt;
    return Counter{7, "shown"};
  });
  auto alpha = registry.provide([]() { return std::optional<Alpha>(); });  // undeclared: null
  EXPECT_EQ(registry.line(), R"({"alpha":null,"counter":{}})");
  showing = true;
  EXPECT_EQ(registry.line(), R"({"alpha":null,"counter":{"count":7,"label":"shown"}})");
}

TEST(StateRegistryTest, ValueSectionsHoldOneValue) {
  state::Registry registry;
  std::optional<std::string> scene;
  auto time = registry.provide([] { return state::Value<"time", double>{1.5}; });
  // The optional sits inside the value here, so an empty one is written as null under "scene".
  auto name = registry.provide([&] { return state::Value<"scene", std::optional<std::string>>{scene}; });
  EXPECT_EQ(registry.line(), R"({"scene":null,"time":1.5})");
  scene = "GameScene";
  EXPECT_EQ(registry.line(), R"({"scene":"GameScene","time":1.5})");
}

TEST(StateRegistryTest, RegistrationsMoveAndOutliveTheRegistry) {
  // Declared outside the block so that it outlives the registry.
  state::Registration kept;
  {
    state::Registry registry;
    auto made = registry.provide([] { return Alpha{true}; });
    kept = std::move(made);
    EXPECT_FALSE(made.active());
    made.reset();  // moved from: removes nothing
    EXPECT_TRUE(kept.active());
    EXPECT_EQ(registry.line(), R"({"alpha":true})");
    // Assigning over a registration gives up what it held.
    kept = registry.provide([] { return Counter{}; });
    // The assignment adds counter and withdraws alpha, as the old registration is released when it
    // is overwritten.
    EXPECT_FALSE(registry.has("alpha"));
    EXPECT_TRUE(registry.has("counter"));
  }
  EXPECT_FALSE(kept.active());
  kept.reset();  // its registry is gone: nothing to do, no crash
}

TEST(StateRegistryTest, InvalidUtf8IsReplacedNotFatal) {
  state::Registry registry;
  // The bytes ff and fe can never occur in UTF-8, and c3 opens a two-byte sequence that never
  // ends, so three replacement characters (ef bf bd) follow "ok".
  auto r = registry.provide([] { return Counter{1, std::string("ok\xff\xfe") + "\xc3"}; });
  EXPECT_EQ(registry.line(), "{\"counter\":{\"count\":1,\"label\":\"ok\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"}}");
}

}  // namespace
