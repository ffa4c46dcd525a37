// cpp-httplib carries the requests; it has no whole-request deadline, so a watchdog thread
// shuts a worker's socket down when its request overruns, and the answer is read through a
// receiver that stops at the size limit.
#include "backend/client/HttpTransport.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace backend {
namespace {
using Clock = std::chrono::steady_clock;
}

struct HttpTransport::Shared {
  struct Slot {
    std::optional<Clock::time_point> deadline;  // set while the worker's request runs
    bool overran = false;
  };
  explicit Shared(Options o) : options(std::move(o)) {}

  const Options options;
  std::vector<std::unique_ptr<httplib::Client>> clients;  // one per worker; stop() is thread-safe
  std::mutex mutex;
  std::condition_variable wake;  // a new deadline, or closing
  std::vector<Slot> slots;
  bool closing = false;
  bool watchdogDone = false;
  std::condition_variable watchdogExited;
  std::mutex doneMutex;  // held while a reply is handed over, so closing waits for it
  bool closed = false;
};

HttpTransport::HttpTransport(Options options) : shared_(std::make_shared<Shared>(std::move(options))) {
  const auto& o = shared_->options;
  const std::size_t workers = static_cast<std::size_t>(std::max(1, o.workers));
  for (std::size_t i = 0; i < workers; ++i) {
    auto cli = std::make_unique<httplib::Client>(o.baseUrl);
    cli->set_keep_alive(true);
    cli->set_tcp_nodelay(true);
    cli->set_connection_timeout(std::chrono::milliseconds(o.connectTimeoutMs));
    cli->set_read_timeout(std::chrono::milliseconds(o.deadlineMs));
    cli->set_write_timeout(std::chrono::milliseconds(o.deadlineMs));
    if (!o.caCertPath.empty()) cli->set_ca_cert_path(o.caCertPath.c_str());
    cli->enable_server_certificate_verification(true);
    shared_->clients.push_back(std::move(cli));
  }
  shared_->slots.resize(workers);
  watchdog_ = std::thread([shared = shared_] { watch(shared); });
  queue_ = std::make_unique<WorkQueue>(static_cast<int>(workers), std::chrono::milliseconds(o.quitWaitMs));
}

HttpTransport::~HttpTransport() {
  {
    std::lock_guard lock(shared_->doneMutex);
    shared_->closed = true;  // from here no reply reaches the caller
  }
  {
    std::lock_guard lock(shared_->mutex);
    shared_->closing = true;
  }
  shared_->wake.notify_all();  // the watchdog cuts every socket, then leaves
  queue_.reset();
  std::unique_lock lock(shared_->mutex);
  bool out = shared_->watchdogExited.wait_for(lock, std::chrono::milliseconds(200), [&] { return shared_->watchdogDone; });
  lock.unlock();
  out ? watchdog_.join() : watchdog_.detach();
}

std::string HttpTransport::describe() const { return shared_->options.baseUrl; }

void HttpTransport::watch(const std::shared_ptr<Shared>& shared) {
  std::unique_lock lock(shared->mutex);
  while (!shared->closing) {
    std::optional<Clock::time_point> next;
    std::vector<httplib::Client*> cut;
    const auto now = Clock::now();
    for (std::size_t i = 0; i < shared->slots.size(); ++i) {
      auto& slot = shared->slots[i];
      if (!slot.deadline || slot.overran) continue;
      if (*slot.deadline <= now) {
        slot.overran = true;
        cut.push_back(shared->clients[i].get());
      } else if (!next || *slot.deadline < *next) {
        next = slot.deadline;
      }
    }
    if (!cut.empty()) {
      // stop() can wait for a connect in progress; never hold the lock the workers need.
      lock.unlock();
      for (auto* cli : cut) cli->stop();
      lock.lock();
      continue;
    }
    if (next) shared->wake.wait_until(lock, *next);
    else shared->wake.wait(lock);
  }
  lock.unlock();
  for (auto& cli : shared->clients) cli->stop();
  lock.lock();
  shared->watchdogDone = true;
  shared->watchdogExited.notify_all();
}

void HttpTransport::send(TransportRequest request, Done done) {
  queue_->push([shared = shared_, request = std::move(request), done = std::move(done)](int worker) {
    const auto& o = shared->options;
    auto& cli = *shared->clients[static_cast<std::size_t>(worker)];
    auto& slot = shared->slots[static_cast<std::size_t>(worker)];
    TransportReply reply;
    if (!cli.is_valid()) {
      reply.failure = "invalid server address";
    } else {
      httplib::Request req;
      req.method = "POST";
      req.path = "/api/v1/" + request.op;
      req.body = request.body;
      req.headers.emplace("Content-Type", "application/json");
      if (!request.ticket.empty()) req.headers.emplace("Authorization", "Bearer " + request.ticket);
      std::string answer;
      bool tooLarge = false;
      req.response_handler = [&](const httplib::Response& res) {
        tooLarge = res.has_header("Content-Length") &&
                   res.get_header_value<std::uint64_t>("Content-Length") > o.maxAnswerBytes;
        return !tooLarge;
      };
      req.content_receiver = [&](const char* data, std::size_t size, std::uint64_t, std::uint64_t) {
        tooLarge = answer.size() + size > o.maxAnswerBytes;
        if (!tooLarge) answer.append(data, size);
        return !tooLarge;
      };
      {
        std::lock_guard lock(shared->mutex);
        slot.deadline = Clock::now() + std::chrono::milliseconds(o.deadlineMs);
        slot.overran = false;
      }
      shared->wake.notify_all();
      auto res = cli.send(req);
      bool overran = false;
      {
        std::lock_guard lock(shared->mutex);
        overran = slot.overran;
        slot.deadline.reset();
      }
      if (res && !tooLarge) {  // complete, even if the watchdog fired just after
        reply.reached = true;
        reply.status = res->status;
        reply.body = std::move(answer);
      } else if (overran) {
        reply.failure = "no complete answer within " + std::to_string(o.deadlineMs) + " ms";
      } else if (tooLarge) {
        reply.failure = "the answer is larger than " + std::to_string(o.maxAnswerBytes) + " bytes";
      } else {
        reply.failure = httplib::to_string(res.error());
        reply.connectFailed = res.error() == httplib::Error::Connection;
      }
    }
    std::lock_guard lock(shared->doneMutex);
    if (!shared->closed) done(std::move(reply));
  });
}

}  // namespace backend
