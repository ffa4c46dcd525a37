// The table of operations and the service's routing agree, and the service applies the table's
// rules: which operations need a ticket and which only read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "server/Api.h"
#include "server/Operations.h"
#include "server/ServerLog.h"
#include "server/SqliteStorage.h"
#include "tests/server/support/TestPostgres.h"

namespace {

TEST(OperationTableTest, TheServiceRoutesExactlyTheTableAndAppliesItsTicketAndReadRules) {
  srv::setServerLogEnabled(false);
  const std::string dir = testsupport::makeTempDir("memory-ops-");
  {
    srv::SqliteStorage storage(dir + "/ops.sqlite");
    ASSERT_TRUE(storage.open());
    srv::Api api(storage, srv::ServiceSettings{});
    ASSERT_TRUE(api.start());

    std::vector<std::string> table;
    for (const auto& o : srv::operations()) table.emplace_back(o.name);
    std::vector<std::string> routed = api.routes();
    std::sort(table.begin(), table.end());
    std::sort(routed.begin(), routed.end());
    EXPECT_EQ(routed, table);
    EXPECT_EQ(std::adjacent_find(table.begin(), table.end()), table.end()) << "a name twice in the table";

    for (const auto& o : srv::operations()) {
      const std::string name(o.name);
      EXPECT_EQ(srv::findOperation(name), &o);
      EXPECT_EQ(api.onlyReads(name), o.onlyReads) << name;
      srv::ApiReply r = api.handle({name, "{}", "", "p1"});
      const bool refusedForTicket = r.body.find("\"code\":1201") != std::string::npos;
      EXPECT_EQ(refusedForTicket, o.needsTicket) << name << ": " << r.body;
      // What the client keeps or keys, it sends in order through its lane; reads are neither.
      if (o.keptOffline || o.idempotencyKey) {
        EXPECT_TRUE(o.ordered) << name;
      }
      if (o.onlyReads) {
        EXPECT_FALSE(o.ordered || o.grows) << name;
      }
    }
    EXPECT_EQ(srv::findOperation("currency/steal"), nullptr);
    EXPECT_FALSE(api.knowsOperation("currency/steal"));
    EXPECT_TRUE(api.onlyReads("currency/steal")) << "an unknown operation reads nothing";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
