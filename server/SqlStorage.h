// Storage written once in portable SQL over a pool of SqlConnections; SqliteStorage and
// PostgresStorage supply the connections and the few words where the dialects differ.
//
// The work is done by the types below, each over one SqlTransactor (transactions, retries and,
// where the database allows one writer, the write queue): SqlPlayers (accounts, sessions,
// currency, user data, statistics, friends, events), SqlGames (verified games, with
// SqlPlayProgress for the counters of play), SqlShop, SqlAccountRecords (transfer and a player's
// records) and SqlAdminQueries; StatisticBatcher numbers statistic changes by arrival. This type
// owns them, keeps the schema and the title's configuration, and answers the Storage interface.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "server/SqlAccountRecords.h"
#include "server/SqlAdminQueries.h"
#include "server/SqlGames.h"
#include "server/SqlPlayProgress.h"
#include "server/SqlPlayers.h"
#include "server/SqlShop.h"
#include "server/SqlTransactor.h"
#include "server/StatisticBatcher.h"
#include "server/Storage.h"

namespace srv {

class SqlStorage : public Storage {
 public:
  using Factory = SqlConnectionPool::Factory;
  SqlStorage(SqlDialect dialect, Factory factory, int maxConnections, StorageTimeouts timeouts = {});
  ~SqlStorage() override;

  // Applies the schema migrations not yet applied. Must succeed before any other call.
  Status open();
  // Numbers statistic changes in order of arrival instead of commit order, so that writers of
  // different instances do not queue through one counter row. For rank stores that need no
  // watermark (Redis); a no-op where writes are serial anyway (SQLite).
  Status numberChangesByArrival() { return statistics_.enable(); }

  Result<std::vector<StatisticDef>> statisticDefs() override;
  Status putStatisticDef(const StatisticDef& def) override;
  Result<std::vector<CurrencyDef>> currencyDefs() override;
  Status putCurrencyDef(const CurrencyDef& def) override;
  Status putTitleData(const std::string& key, const std::string& value) override;
  Result<std::map<std::string, std::string>> titleData(const std::vector<std::string>& keys) override;
  Result<std::int64_t> addNews(const std::string& title, const std::string& body, std::int64_t nowMs) override;
  Result<std::vector<NewsRow>> latestNews(int count) override;
  Result<std::optional<LoginRow>> login(const LoginRequestRow& req, const std::vector<CurrencyDef>& starting) override;
  Result<std::optional<SessionRow>> session(const std::string& ticketHash) override;
  Result<std::optional<AccountRow>> accountByPublicId(const std::string& accountId) override;
  Result<std::vector<AccountRow>> accountsByRowIds(const std::vector<std::int64_t>& rowIds) override;
  Status setDisplayName(std::int64_t rowId, const std::string& name) override;
  Status setBanned(std::int64_t rowId, bool banned, std::int64_t nowMs) override;
  Result<std::int64_t> latestRevocation() override;
  Status putTransferCode(std::int64_t rowId, const std::string& codeHash, std::int64_t nowMs,
                         std::int64_t expiresMs) override;
  Result<TransferClaimRow> claimTransferCode(const std::string& codeHash, const std::string& customIdHash,
                                             std::int64_t nowMs) override;
  Result<PlayerRecords> playerRecords(std::int64_t rowId) override;
  Result<PlayerRecords> deletePlayer(std::int64_t rowId) override;
  Result<CurrencyRow> changeCurrency(std::int64_t rowId, const CurrencyDef& currency, std::int64_t delta,
                                     const std::string& idempotencyKey, std::int64_t nowMs) override;
  Result<std::map<std::string, std::int64_t>> balances(std::int64_t rowId) override;
  Result<std::vector<std::string>> appliedCurrencyKeys(std::int64_t rowId, const std::vector<std::string>& keys) override;
  Status updateUserData(std::int64_t rowId, const std::map<std::string, std::string>& data, bool isPublic,
                        std::int64_t nowMs, int maxKeysPerPlayer, std::int64_t maxBytesPerPlayer = INT64_MAX,
                        bool mayGrow = true) override;
  Result<std::map<std::string, UserDataRow>> userData(std::int64_t rowId, const std::vector<std::string>& keys,
                                                      bool publicOnly) override;
  Result<std::vector<StatisticRow>> updateStatistics(std::int64_t rowId,
                                                     const std::vector<std::pair<StatisticDef, std::int64_t>>& updates,
                                                     std::vector<StatChange>& changes) override;
  Result<std::vector<StatisticRow>> statistics(std::int64_t rowId, const std::vector<std::string>& names) override;
  Result<std::vector<StatChange>> statChangesSince(std::int64_t seq, int limit) override;
  Result<std::int64_t> lastStatChange() override;
  Result<FriendChange> addFriend(std::int64_t rowId, std::int64_t friendRowId, std::int64_t nowMs) override;
  Result<FriendChange> removeFriend(std::int64_t rowId, std::int64_t friendRowId) override;
  Result<std::vector<std::int64_t>> friendRowIds(std::int64_t rowId) override;
  Status writeEvent(std::int64_t rowId, const std::string& name, const std::string& bodyJson,
                    std::int64_t nowMs) override;
  Result<std::int64_t> eventCount() override;
  Result<std::int64_t> playerEventsSince(std::int64_t rowId, std::int64_t sinceMs) override;
  Result<std::vector<AccountRow>> listAccounts(AccountOrder order, std::int64_t offset, int limit) override;
  Result<std::int64_t> accountCount() override;
  Result<std::vector<BoardRow>> boardRows(const std::string& statistic, std::int64_t offset, int limit) override;
  Result<std::optional<std::int64_t>> boardPosition(const std::string& statistic, std::int64_t rowId) override;
  Result<std::vector<std::int64_t>> playersWithStatistic(const std::string& statistic) override;
  Status ping() override;
  Result<std::string> gameSecret(const std::string& candidate) override;
  Status issueGames(const std::vector<GameRow>& games) override;
  Result<std::vector<GameRow>> openGames(std::int64_t rowId, const std::string& board, bool batch,
                                         const std::string& daily, std::int64_t nowMs, int limit) override;
  Result<std::optional<GameRow>> game(const std::string& gameId) override;
  Result<GameRecordRow> recordGame(const GameRecordRequest& req, std::vector<StatChange>& changes) override;
  Status recordGameRefusal(const GameRefusalRow& refusal) override;
  Result<std::vector<GameRow>> gamesOf(std::int64_t rowId, int limit) override;
  Result<std::vector<GameRefusalRow>> gameRefusals(std::int64_t rowId, int limit) override;
  Result<std::optional<GameRow>> bestGame(std::int64_t rowId, const std::string& board,
                                          const std::string& daily) override;
  Result<std::optional<std::int64_t>> xp(std::int64_t rowId) override;
  Result<CurrencyRow> payReward(std::int64_t rowId, const CurrencyDef& currency, const std::string& reason,
                                std::int64_t amount, const std::string& idempotencyKey, std::int64_t nowMs) override;
  Result<PurchaseRow> buyItem(std::int64_t rowId, const CurrencyDef& currency, const std::string& itemId,
                              std::int64_t price, const std::string& requestKey, std::int64_t nowMs) override;
  Result<std::vector<std::string>> inventory(std::int64_t rowId) override;
  Result<PlayProgress> playProgress(std::int64_t rowId) override;
  Result<std::vector<std::string>> paidRewards(std::int64_t rowId) override;
  Result<std::vector<GameRow>> playedGames(std::int64_t rowId, int limit) override;
  Result<std::int64_t> pruneExpired(std::int64_t nowMs, std::int64_t keysBeforeMs) override;
  StorageCounters counters() const override;
  std::string identity() const override { return identity_; }

  const SqlDialect& dialect() const { return db_.dialect(); }
  const StorageTimeouts& timeouts() const { return db_.timeouts(); }
  // With oneWriter: write transactions committed so far, and write operations not yet answered
  // (waiting for a transaction or in the one being written).
  std::int64_t writerCommits() const { return db_.writerCommits(); }
  std::size_t pendingWrites() const { return db_.pendingWrites(); }

 protected:
  // Holds off this process's write transactions while the lock is held (oneWriter only).
  std::unique_lock<std::mutex> pauseWrites() { return db_.pauseWrites(); }

 private:
  SqlTransactor db_;
  StatisticBatcher statistics_{db_};
  SqlPlayProgress play_{db_};
  SqlPlayers players_{db_, statistics_};
  SqlGames games_{db_, statistics_, play_};
  SqlShop shop_{db_};
  SqlAccountRecords accounts_{db_};
  SqlAdminQueries admin_{db_};
  std::string identity_;  // read (or made) by open()
};

}  // namespace srv
