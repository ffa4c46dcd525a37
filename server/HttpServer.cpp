/*
 * Accepts HTTP and HTTPS connections and answers health, metrics, API and static file requests.
 * One thread runs the acceptors and admits or refuses each socket; an admitted one becomes a
 * Connection on one of several single-threaded loops, which reads a request, routes it, writes the
 * answer and waits for the next. Work that may block goes to one of two thread pools and its
 * answer is posted back to the connection's loop. The registry of connections and the per-address
 * counts are shared between threads under one mutex. bind() has to succeed before run(), which
 * blocks until stop() is called and the open connections have drained or run out of time.
 */
#include "server/HttpServer.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "server/ServerLog.h"
#include "server/WebRoot.h"

namespace srv {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCodeT = boost::system::error_code;

// A request head beyond this is answered with 431 and the connection is closed.
constexpr std::size_t kHeaderLimit = 16 * 1024;
constexpr int kLingerMs = 1'000;           // after the last answer, how long the peer may take to close
constexpr int kAcceptRetryMs = 50;         // after an accept failure (out of descriptors)

// What a connection sends back, built off the I/O threads by a worker.
struct Answer {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  // Zero sends no Retry-After header.
  int retryAfterSeconds = 0;
  std::string op = "unknown";  // metrics label and log field
  std::string accountId;
  bool close = false;
  HeaderList headers;
  bool cors = true;      // add the CORS headers for the request's origin (a preflight has its own)
  bool headOnly = false; // HEAD: the headers of the body, without it
};

Answer jsonAnswer(ApiReply r, std::string op) {
  Answer a;
  a.status = r.status;
  a.body = std::move(r.body);
  a.retryAfterSeconds = r.retryAfterSeconds;
  a.accountId = std::move(r.accountId);
  a.op = std::move(op);
  return a;
}

// A retryAfterSeconds of 0 keeps whatever errorReply chose. The op is "unknown" here; a caller
// that knows the operation sets it afterwards, as the time-out in runOnWorker does.
Answer errorAnswer(ErrorCode code, std::string message, int retryAfterSeconds = 0) {
  ApiReply r = errorReply(Error::of(code, std::move(message)));
  if (retryAfterSeconds > 0) r.retryAfterSeconds = retryAfterSeconds;
  return jsonAnswer(std::move(r), "unknown");
}

Answer textAnswer(int status, std::string body, std::string op) {
  Answer a;
  a.status = status;
  a.contentType = "text/plain; charset=utf-8";
  a.body = std::move(body);
  a.op = std::move(op);
  return a;
}

// An IPv4 client on an IPv6 socket shows up as a mapped address; it is turned back into plain IPv4
// so that the per-address count and the proxy check see one spelling. If the peer is already gone
// the result is empty, and such sockets share one count.
std::string addressText(const tcp::socket& s) {
  ErrorCodeT ec;
  auto ep = s.remote_endpoint(ec);
  if (ec) return "";
  auto a = ep.address();
  if (a.is_v6() && a.to_v6().is_v4_mapped()) a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
  return a.to_string();
}

// Lets the registry hold plain and TLS connections, which are different template instances, under
// one type.
class ConnectionBase {
 public:
  virtual ~ConnectionBase() = default;
  // The server is stopping: close if waiting between requests, else after the answer.
  virtual void drain() = 0;
};

}  // namespace

class HttpServer::Impl {
 public:
  Impl(Api& api, Options options) : api_(api), o_(std::move(options)) {
    // hardware_concurrency() may return 0 when the count is unknown. Without a configured number,
    // 2 cores give 4 loops and 16 cores give 16.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (o_.threads <= 0) o_.threads = static_cast<int>(std::max(4u, cores));
    for (int i = 0; i < o_.threads; ++i) loops_.push_back(std::make_unique<asio::io_context>());
  }

  Result<int> bind();
  void run();
  // May be called from any thread, also before run(). The flag is set under the mutex run() waits
  // with, so the wake-up cannot fall between its check and its wait.
  void stop() {
    {
      std::lock_guard lock(stopMutex_);
      stopRequested_ = true;
    }
    stopCv_.notify_all();
  }
  int metricsPort() const { return metricsPort_; }

  // Connection bookkeeping (any thread).
  void forget(ConnectionBase* c, const std::string& address, bool refused);

  Api& api_;
  Options o_;
  Metrics metrics_;
  std::atomic<bool> stopping_{false};

  // Registry; declared before the I/O context, whose destruction may still release connections.
  std::mutex registryMutex_;
  // Weak pointers, so the registry does not keep a connection alive; its pending handlers do. The
  // raw pointer is the key because the destructor, which removes the entry, can no longer obtain a
  // shared one.
  std::unordered_map<ConnectionBase*, std::weak_ptr<ConnectionBase>> connections_;
  // Admitted connections only; refused ones are counted in refusing_ instead.
  std::unordered_map<std::string, int> perAddress_;
  // Connections in connections_ that exist only to be sent a 503. They are subtracted from the
  // total, so answering refusals does not use up places for players.
  int refusing_ = 0;
  std::condition_variable drainedCv_;

  // One loop a thread, each carrying its share of the connections: a loop shared by every
  // thread woke another thread for nearly every completion it queued. Declared before ioc_: an
  // accept still pending there at the end holds a socket of a loop.
  std::vector<std::unique_ptr<asio::io_context>> loops_;
  unsigned nextLoop_ = 0;  // the acceptor loop's alone
  asio::io_context ioc_;  // the acceptors, their retry timer, maintenance and the drain
  // Set only when a certificate or key is configured, and then used for both listeners.
  std::optional<ssl::context> tls_;
  tcp::acceptor acceptor_{ioc_};
  tcp::acceptor metricsAcceptor_{ioc_};
  asio::steady_timer acceptRetry_{ioc_};
  // Requests that may write, and those that only read: writes held up by a stalled database
  // cannot take every thread from the reads that caches answer.
  std::unique_ptr<asio::thread_pool> workers_;
  std::unique_ptr<asio::thread_pool> readers_;
  std::atomic<int> inFlight_{0};
  int port_ = 0;
  // Stays -1 when no separate metrics listener is opened.
  int metricsPort_ = -1;
  // Shared, so a static file task on a worker holds its own reference.
  std::shared_ptr<const WebRoot> web_;
  std::string refusal_;  // the whole 503 answer refuseAtOnce() sends

  std::mutex stopMutex_;
  std::condition_variable stopCv_;
  bool stopRequested_ = false;

 private:
  Status listen(tcp::acceptor& acceptor, const std::string& host, int port, int& bound);
  void accept(tcp::acceptor& acceptor, bool metricsOnly);
  void admit(tcp::socket socket, bool metricsOnly);
  // Past the refusals being answered in turn: the 503 in one non-blocking write, then the
  // socket closes; no state is kept, so a flood cannot hold descriptors this way.
  void refuseAtOnce(tcp::socket& socket);
  template <class Stream>
  void launch(Stream stream, std::string address, bool refused, bool metricsOnly);
};

namespace {

// One client connection, kept alive by the `self` each pending handler holds: when no operation is
// left, it is destroyed. After start() its members are used on the one thread of its loop, so they
// need no lock; a worker only runs the work and posts the answer back. At most one read or write
// is pending at a time, and each handler starts the next step or closes.
template <class Stream>
class Connection final : public ConnectionBase, public std::enable_shared_from_this<Connection<Stream>> {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  Connection(HttpServer::Impl& server, Stream stream, std::string address, bool refused, bool metricsOnly)
      : server_(server), stream_(std::move(stream)), address_(std::move(address)), refused_(refused),
        metricsOnly_(metricsOnly) {
    server_.metrics_.connectionOpened();
  }
  // Runs on whichever thread drops the last reference. It gives back the place in the registry, so
  // forget() must be passed the same address and refused flag that admit() counted.
  ~Connection() override {
    server_.metrics_.connectionClosed();
    server_.forget(this, address_, refused_);
  }

  // Separate from the constructor because shared_from_this() works only once a shared_ptr owns the
  // object.
  void start() {
    // The first request's head deadline runs from the connection (TLS handshake included).
    tcp().expires_after(std::chrono::milliseconds(refused_ ? kLingerMs : server_.o_.headTimeoutMs));
    if constexpr (kTls) {
      stream_.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](ErrorCodeT ec) {
        if (ec) return self->closeNow();
        self->begin();
      });
    } else {
      begin();
    }
  }

  void drain() override {
    // Called from the acceptor thread, while state_ belongs to the connection's loop, hence the
    // post. In any state but Idle nothing is done here: respond() and waitForRequest() see
    // stopping_ and close once the answer is out.
    asio::post(tcp().get_executor(), [self = this->shared_from_this()] {
      if (self->state_ == State::Idle) self->closeNow();
    });
  }

 private:
  enum class State { Opening, Idle, Reading, Busy, Writing, Closing };

  beast::tcp_stream& tcp() { return beast::get_lowest_layer(stream_); }

  void begin() {
    // A refused connection gets its 503 without its request being read.
    if (refused_) {
      respond(errorAnswer(ErrorCode::ServiceUnavailable, "The game server is at capacity; try again shortly",
                          server_.o_.retryAfterSeconds),
              true);
      return;
    }
    readHead();
  }

  // Between requests: wait (idle time-out) for the next request's first bytes.
  void waitForRequest() {
    // run() sets stopping_ before it posts the drains. So either the flag is seen here, or state_
    // is already Idle when the posted drain runs and closes the connection; no idle connection is
    // missed.
    if (server_.stopping_) return finish();
    if (buffer_.size() > 0) {  // pipelined: already here
      tcp().expires_after(std::chrono::milliseconds(server_.o_.headTimeoutMs));
      return readHead();
    }
    state_ = State::Idle;
    tcp().expires_after(std::chrono::milliseconds(server_.o_.idleTimeoutMs));
    // Reading the first bytes separately lets two deadlines apply: the idle one until something
    // arrives, then the head deadline for the rest. The bytes stay in buffer_, where the parser
    // picks them up.
    stream_.async_read_some(buffer_.prepare(4096), [self = this->shared_from_this()](ErrorCodeT ec, std::size_t n) {
      self->buffer_.commit(n);
      if (ec) return self->closeNow();
      self->tcp().expires_after(std::chrono::milliseconds(self->server_.o_.headTimeoutMs));
      self->readHead();
    });
  }

  void readHead() {
    state_ = State::Reading;
    // Cleared so that an answer to a malformed head does not carry CORS headers for the previous
    // request's origin.
    origin_.clear();
    // A parser handles a single message, so each request needs a new one. buffer_ is kept, as it
    // may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(server_.api_.settings().maxBodyBytes);
    http::async_read_header(stream_, buffer_, *parser_, [self = this->shared_from_this()](ErrorCodeT ec, std::size_t) {
      self->onHead(ec);
    });
  }

  void onHead(ErrorCodeT ec) {
    if (ec) return onReadError(ec);
    auto& req = parser_->get();
    // A request without a body is complete with its head and needs no second read or body
    // deadline.
    if (parser_->is_done()) return onRequest({});
    tcp().expires_after(std::chrono::milliseconds(server_.o_.bodyTimeoutMs));
    // Such a client holds its body back until told to go on, so the interim line has to be written
    // before the body is read.
    if (beast::iequals(req[http::field::expect], "100-continue")) {
      // Static because the buffer must outlive the asynchronous write.
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(stream_, asio::buffer(kContinue), [self = this->shared_from_this()](ErrorCodeT ec, std::size_t) {
        if (ec) return self->closeNow();
        self->readBody();
      });
      return;
    }
    readBody();
  }

  void readBody() {
    http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](ErrorCodeT ec, std::size_t) {
      self->onRequest(ec);
    });
  }

  // Limits get their own answers. Other parser errors share one error category, which is how a
  // malformed request is told from time-outs and socket errors; end_of_stream and partial_message
  // belong to it too, but mean that the peer left, so they are excluded.
  void onReadError(ErrorCodeT ec) {
    if (ec == http::error::body_limit) {
      return respond(jsonAnswer(errorReply(Error::of(ErrorCode::RequestTooLarge,
                                                     "The request body is larger than " +
                                                         std::to_string(server_.api_.settings().maxBodyBytes) +
                                                         " bytes")),
                                "unknown"),
                     true);
    }
    if (ec == http::error::header_limit) return respond(textAnswer(431, "request head too large", "unknown"), true);
    // A deadline passed, the peer went away or sent something that is not HTTP: nothing to answer
    // for the first two; a bad request is told so.
    bool protocol = ec.category() == http::make_error_code(http::error::bad_target).category() &&
                    ec != http::error::end_of_stream &&
                    ec != http::error::partial_message;
    if (protocol && state_ == State::Reading) return respond(errorAnswer(ErrorCode::InvalidParams, "Malformed HTTP request"), true);
    closeNow();
  }

  // Routes one complete request; the order of the checks matters. Connections of the metrics port
  // can reach only OPTIONS, the health paths and /metrics, since the API and static branches test
  // metricsOnly_. Anything unmatched falls through to the "No such path" answer.
  void onRequest(ErrorCodeT ec) {
    if (ec) return onReadError(ec);
    // No socket deadline applies while the request is handled; runOnWorker limits the wait for a
    // worker with its own timer, and respond() sets the write deadline.
    tcp().expires_never();
    received_ = Clock::now();
    auto& req = parser_->get();
    // Set afresh for each request. From here on it is only ever raised to true, so a later step
    // cannot undo the client's wish to close.
    closeAfter_ = !req.keep_alive();
    std::string_view target(req.target().data(), req.target().size());
    // Routing ignores the query: "/health?x=1" matches "/health". Without a '?' find() gives npos
    // and substr keeps the whole target.
    target = target.substr(0, target.find('?'));
    bool get = req.method() == http::verb::get;
    // With a metrics port configured, /metrics on the main port is not special and falls through
    // to the branches below. Without one, the main port serves it against the token.
    const bool metricsHere = metricsOnly_ || server_.o_.metricsPort < 0;
    origin_ = std::string(req[http::field::origin]);
    if (req.method() == http::verb::options) {
      auto method = req[http::field::access_control_request_method];
      Answer a;
      a.status = 204;
      a.contentType.clear();
      a.op = "options";
      if (!origin_.empty() && !method.empty()) {
        auto p = server_.o_.cors.preflight(origin_, std::string_view(method.data(), method.size()));
        a.status = p.status;
        a.headers = std::move(p.headers);
        a.cors = false;
        a.op = "preflight";
      } else {
        a.headers = {{"Allow", "GET, HEAD, POST, OPTIONS"}};
      }
      return respond(std::move(a));
    }
    if (get && (target == "/health" || target == "/health/live")) return respond(textAnswer(200, "ok\n", "health"));
    if (get && target == "/health/ready") {
      // Runs on a worker rather than on the loop, where a slow check would hold up every other
      // connection of that loop.
      return runOnWorker(
          [&server = server_] {
            Status st = server.api_.ready();
            std::string note = st ? server.api_.readyNote() : "";
            Answer a = textAnswer(st ? 200 : 503,
                                  st ? "ready\n" + (note.empty() ? "" : note + "\n") : "not ready: " + st.error().message + "\n",
                                  "ready");
            if (!st) a.retryAfterSeconds = server.o_.retryAfterSeconds;
            return a;
          },
          "ready");
    }
    if (get && target == "/metrics" && metricsHere) {  // counters only: answered here, whatever storage does
      if (!metricsOnly_ && !metricsAllowed(req[http::field::authorization]))
        return respond(server_.o_.metricsToken.empty()
                           ? errorAnswer(ErrorCode::UnknownOperation,
                                         "/metrics is served on the metrics port, or here with its token")
                           : errorAnswer(ErrorCode::NotAuthenticated, "/metrics needs its bearer token"));
      return respond(textAnswer(200, server_.metrics_.render(server_.api_.metricsSnapshot()), "metrics"));
    }
    constexpr std::string_view kApi = "/api/v1/";
    if (!metricsOnly_ && req.method() == http::verb::post && target.substr(0, kApi.size()) == kApi) {
      if (!peerStillThere()) return closeNow();  // gone before we began: do not run it
      ApiRequest call;
      call.op = std::string(target.substr(kApi.size()));
      call.body = std::move(req.body());
      auto forwarded = req["X-Forwarded-For"];
      call.peer = server_.o_.trustedProxies.clientAddress(address_, std::string_view(forwarded.data(), forwarded.size()));
      auto auth = req[http::field::authorization];
      // "Bearer " is 7 characters, so a longer value is needed for a ticket. Another scheme or an
      // empty ticket leaves call.ticket as it was built.
      if (auth.size() > 7 && auth.substr(0, 7) == "Bearer ") call.ticket = std::string(auth.substr(7));
      // Names the API does not know share one label, so clients cannot create new metrics series
      // by inventing names. call.op keeps the name as sent.
      std::string op = server_.api_.knowsOperation(call.op) ? call.op : "unknown";
      // The last arguments use `op`, not call.op: `call` is moved into the closure, and the order
      // in which arguments are evaluated is not fixed.
      return runOnWorker(
          [&server = server_, call = std::move(call), op]() mutable {
            return jsonAnswer(server.api_.handle(call), std::move(op));
          },
          op, server_.api_.onlyReads(op));
    }
    bool head = req.method() == http::verb::head;
    if ((get || head) && server_.web_ && !metricsOnly_) {
      // Copied because the header views point into the parser, while the work runs later on
      // another thread.
      std::string whole(req.target()), encodings(req[http::field::accept_encoding]), tags(req[http::field::if_none_match]);
      return runOnWorker(
          [web = server_.web_, whole = std::move(whole), encodings = std::move(encodings), tags = std::move(tags), head] {
            WebRoot::Reply r = web->serve({whole, encodings, tags});
            Answer a;
            a.status = r.status;
            a.contentType = std::move(r.contentType);
            a.body = std::move(r.body);
            a.headers = std::move(r.headers);
            a.headOnly = head;
            a.op = "static";
            return a;
          },
          "static");
    }
    // Only the first 64 characters of the path are echoed, which keeps the answer short for a very
    // long target.
    respond(errorAnswer(ErrorCode::UnknownOperation, "No such path: " + std::string(target.substr(0, 64))));
  }

  // Whether an Authorization header value carries the metrics token (compared in constant time).
  bool metricsAllowed(beast::string_view authorization) const {
    const std::string& token = server_.o_.metricsToken;
    if (token.empty()) return false;
    const std::string expected = "Bearer " + token;
    // The loop indexes both strings by the expected length, so the lengths must match first. After
    // that every byte is visited and the differences are collected in `diff`, with no early exit.
    if (authorization.size() != expected.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
      diff |= static_cast<unsigned char>(authorization[i] ^ expected[i]);
    return diff == 0;
  }

  // Whether the client is still connected. A client that only half-closed (it sent its request
  // and shut its side) still reads the answer, which closes the connection.
  bool peerStillThere() {
    char byte;
    // MSG_PEEK leaves the byte for the next real read and MSG_DONTWAIT keeps the loop from
    // blocking. 1 means more input is waiting, 0 that the peer shut its side, and EAGAIN that it
    // is connected but silent.
    ssize_t n = ::recv(tcp().socket().native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0) closeAfter_ = true;
    return n >= 0 || errno == EAGAIN || errno == EWOULDBLOCK;
  }

  // Runs `work` on the pool; answers 503 when no worker takes it within the wait time-out (the
  // work is then never run).
  template <class Work>
  void runOnWorker(Work work, std::string op, bool reads = true) {
    state_ = State::Busy;
    ++server_.inFlight_;
    enum : int { kQueued, kStarted, kAbandoned };
    // Decides the race between the timer and the worker: whichever moves it away from kQueued
    // first goes on, the other returns. With a wait of 5,000 ms, work begun at 4,900 ms sets
    // kStarted; the timer at 5,000 ms then finds that and does nothing, so slow work still sends
    // its own answer. The winner alone lowers inFlight_ and responds, so each request gets one
    // answer.
    auto claim = std::make_shared<std::atomic<int>>(kQueued);
    auto timer = std::make_shared<asio::steady_timer>(tcp().get_executor(),
                                                      std::chrono::milliseconds(server_.o_.waitTimeoutMs));
    timer->async_wait([self = this->shared_from_this(), claim, op = std::move(op)](ErrorCodeT ec) {
      int expected = kQueued;
      // `ec` is set when the timer was cancelled because the answer is ready.
      if (ec || !claim->compare_exchange_strong(expected, kAbandoned)) return;
      --self->server_.inFlight_;
      self->server_.metrics_.waitTimedOut();
      Answer a = errorAnswer(ErrorCode::StorageBusy, "The game server is busy; try again shortly",
                             self->server_.o_.retryAfterSeconds);
      a.op = op;
      self->respond(std::move(a));
    });
    // The connection's loop keeps running until stop(), so the answer always finds it.
    asio::post(reads ? *server_.readers_ : *server_.workers_, [self = this->shared_from_this(), claim, timer, work = std::move(work)]() mutable {
      int expected = kQueued;
      // Given up by the timer while queued: the client already has its 503, so the work must not
      // run.
      if (!claim->compare_exchange_strong(expected, kStarted)) return;
      Answer answer = work();
      // Fetched before the post, whose closure moves `self` away.
      auto executor = self->tcp().get_executor();
      asio::post(executor, [self = std::move(self), timer = std::move(timer), answer = std::move(answer)]() mutable {
        // Cancelled on the connection's loop, since a timer must not be used from two threads at
        // once.
        timer->cancel();
        --self->server_.inFlight_;
        self->respond(std::move(answer));
      });
    });
  }

  // Every answer that a Connection sends goes through here. It settles whether the connection
  // closes, records metrics, builds the response and starts the write; the write's handler then
  // closes or waits for the next request.
  void respond(Answer answer, bool close = false) {
    if (close || answer.close || server_.stopping_) closeAfter_ = true;
    // Counted from received_, so the time a client takes to upload is not included. Only answers
    // that come through runOnWorker, which sets Busy, keep this figure: 0.0123 s is logged as 12.3
    // ms.
    double seconds = std::chrono::duration<double>(Clock::now() - received_).count();
    if (state_ == State::Reading || state_ == State::Opening) seconds = 0;  // refused before a whole request
    // Refused connections were already counted by reason in admit().
    if (!refused_) {
      server_.metrics_.request(answer.op, answer.status, seconds);
      if (server_.o_.logRequests) {
        char ms[32];
        std::snprintf(ms, sizeof ms, "%.1f", seconds * 1000);
        serverLog(LogLevel::Info, "request",
                  {{"op", answer.op},
                   {"status", std::to_string(answer.status)},
                   {"ms", ms},
                   {"account", answer.accountId.empty() ? "-" : answer.accountId}});
      }
    }
    response_.emplace(static_cast<http::status>(answer.status), 11);
    if (!answer.contentType.empty()) response_->set(http::field::content_type, answer.contentType);
    if (answer.retryAfterSeconds > 0) response_->set(http::field::retry_after, std::to_string(answer.retryAfterSeconds));
    // insert() adds a line even if the name is already there, so a header that occurs twice in the
    // list is sent twice.
    for (auto& [name, value] : answer.headers) response_->insert(name, value);
    if (answer.cors)
      for (auto& [name, value] : server_.o_.cors.answerHeaders(origin_)) response_->insert(name, value);
    response_->body() = std::move(answer.body);
    response_->keep_alive(!closeAfter_);
    response_->prepare_payload();
    // Taken before a HEAD answer empties the body, because Content-Length must still state the
    // full size. The write deadline uses it too: 3,200,000 bytes add 200,000 ms.
    const std::size_t bodySize = response_->body().size();
    if (answer.headOnly) {
      response_->body().clear();
      response_->content_length(bodySize);
    }
    state_ = State::Writing;
    // A large file gets longer, at 16 KB/s at least, so a phone on a slow network still loads it.
    tcp().expires_after(std::chrono::milliseconds(server_.o_.writeTimeoutMs + static_cast<std::int64_t>(bodySize / 16)));
    http::async_write(stream_, *response_, [self = this->shared_from_this()](ErrorCodeT ec, std::size_t) {
      // The response has to live in the object until the write is done, as the write refers to it;
      // it is released here.
      self->response_.reset();
      if (ec) return self->closeNow();
      if (self->closeAfter_) return self->finish();
      self->waitForRequest();
    });
  }

  // A graceful end: say so (TLS close_notify / TCP FIN), then give the peer a moment to read the
  // last answer and close, so unread input does not turn our close into a reset that loses it.
  void finish() {
    state_ = State::Closing;
    // Set once for the whole ending and not renewed by the discarding reads, so a peer that keeps
    // sending is still cut off after kLingerMs.
    tcp().expires_after(std::chrono::milliseconds(kLingerMs));
    if constexpr (kTls) {
      stream_.async_shutdown([self = this->shared_from_this()](ErrorCodeT) { self->closeNow(); });
    } else {
      ErrorCodeT ec;
      tcp().socket().shutdown(tcp::socket::shutdown_send, ec);
      discardUntilClosed();
    }
  }

  // Reads and drops input until the peer closes or the linger deadline passes; either arrives as
  // an error and ends the loop.
  void discardUntilClosed() {
    stream_.async_read_some(asio::buffer(scratch_), [self = this->shared_from_this()](ErrorCodeT ec, std::size_t) {
      if (ec) return self->closeNow();
      self->discardUntilClosed();
    });
  }

  // Closing makes any pending operation finish with an error, and its handler may call this again,
  // which does no harm. As nothing new is started, the last reference then goes and the destructor
  // runs. The shutdown error is ignored because the peer may be gone already.
  void closeNow() {
    state_ = State::Closing;
    ErrorCodeT ec;
    tcp().socket().shutdown(tcp::socket::shutdown_both, ec);
    tcp().close();
  }

  HttpServer::Impl& server_;
  Stream stream_;
  std::string address_;
  bool refused_;
  bool metricsOnly_;
  State state_ = State::Opening;
  bool closeAfter_ = false;
  std::string origin_;  // the request's Origin header
  // Outlives the single request: bytes read past the end of one are the beginning of the next.
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::string_body>> response_;
  Clock::time_point received_ = Clock::now();
  // A member because the asynchronous read fills it after the function that started it has
  // returned.
  char scratch_[512];
};

}  // namespace

// Uses only the first address the host resolves to. Each step runs only if those before it
// succeeded, so `ec` holds the first failure; a port in use gets a message of its own.
Status HttpServer::Impl::listen(tcp::acceptor& acceptor, const std::string& host, int port, int& bound) {
  ErrorCodeT ec;
  tcp::resolver resolver(ioc_);
  auto endpoints = resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec || endpoints.empty()) return Error::of(ErrorCode::InvalidParams, "cannot resolve the host " + host);
  tcp::endpoint endpoint = endpoints.begin()->endpoint();
  std::string where = host + ":" + std::to_string(port);
  acceptor.open(endpoint.protocol(), ec);
  // SO_REUSEADDR only lets a restarted server bind past connections in TIME_WAIT; unlike
  // SO_REUSEPORT it never lets two servers listen on one port.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (ec == asio::error::address_in_use)
    return Error::of(ErrorCode::ServiceUnavailable, "port " + std::to_string(port) + " on " + host + " is already in use");
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return Error::of(ErrorCode::ServiceUnavailable, "cannot listen on " + where + ": " + ec.message());
  // Asked from the socket, so a configured port of 0 reports the port the system picked.
  bound = acceptor.local_endpoint().port();
  return okStatus();
}

// Loads the certificate and the web root before opening a port, so a bad configuration fails
// without ever accepting a client.
Result<int> HttpServer::Impl::bind() {
  // Either path alone is enough to enter here, so a certificate without a key is an error rather
  // than a silent fall back to plain HTTP.
  if (!o_.certPath.empty() || !o_.keyPath.empty()) {
    tls_.emplace(ssl::context::tls_server);
    ErrorCodeT ec;
    tls_->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                      ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    tls_->use_certificate_chain_file(o_.certPath, ec);
    if (!ec) tls_->use_private_key_file(o_.keyPath, ssl::context::pem, ec);
    if (ec) return Error::of(ErrorCode::InvalidParams, "cannot load the TLS certificate " + o_.certPath + " or key " + o_.keyPath);
  }
  if (!o_.webRoot.empty()) {
    auto web = WebRoot::open(o_.webRoot);
    if (!web) return web.error();
    web_ = std::move(web.value());
  }
  std::string body = errorReply(Error::of(ErrorCode::ServiceUnavailable, "The game server is at capacity; try again shortly")).body;
  refusal_ = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nRetry-After: " +
             std::to_string(o_.retryAfterSeconds) + "\r\nConnection: close\r\nContent-Length: " +
             std::to_string(body.size()) + "\r\n\r\n" + body;
  if (Status st = listen(acceptor_, o_.host, o_.port, port_); !st) return st.error();
  if (o_.metricsPort >= 0) {
    if (Status st = listen(metricsAcceptor_, o_.host, o_.metricsPort, metricsPort_); !st) return st.error();
  }
  return port_;
}

// Keeps one accept pending for each listener. The loop is chosen in turn before the client
// arrives, because the new socket is bound to that loop's executor: with 4 loops the order is 0,
// 1, 2, 3, 0, shared by both listeners.
void HttpServer::Impl::accept(tcp::acceptor& acceptor, bool metricsOnly) {
  asio::io_context& loop = *loops_[nextLoop_++ % loops_.size()];
  acceptor.async_accept(loop.get_executor(), [this, &acceptor, metricsOnly](ErrorCodeT ec, tcp::socket socket) {
    if (!acceptor.is_open() || stopping_) return;
    if (ec) {
      // Typically out of descriptors: pause instead of spinning on the failing accept.
      acceptRetry_.expires_after(std::chrono::milliseconds(kAcceptRetryMs));
      // Both listeners use this timer. If one sets it while the other waits, the other's handler
      // runs early with an error code, which is ignored on purpose: it simply accepts again, so
      // neither listener stops. After a shutdown the accept fails and its handler returns on the
      // closed acceptor.
      acceptRetry_.async_wait([this, &acceptor, metricsOnly](ErrorCodeT) { accept(acceptor, metricsOnly); });
      return;
    }
    admit(std::move(socket), metricsOnly);
    accept(acceptor, metricsOnly);
  });
}

// Runs on the acceptor thread alone, so two sockets cannot both pass the limits for the same last
// place.
void HttpServer::Impl::admit(tcp::socket socket, bool metricsOnly) {
  std::string address = addressText(socket);
  ErrorCodeT ec;
  socket.set_option(tcp::no_delay(true), ec);  // small JSON answers: do not wait for delayed ACKs
  bool refused = false;
  {
    std::lock_guard lock(registryMutex_);
    const char* reason = nullptr;
    // With a limit of 100, 105 registered connections of which 5 are being refused count as 100,
    // so the next one is refused. The per-address limit skips trusted proxies, behind which many
    // clients share one address.
    if (static_cast<int>(connections_.size()) - refusing_ >= o_.maxConnections) reason = "total";
    else if (perAddress_[address] >= o_.maxConnectionsPerAddress && !o_.trustedProxies.trusts(address))
      reason = "per_address";
    if (reason) {
      metrics_.refused(reason);
      // No count has been raised yet on this path, so nothing has to be undone; the socket closes
      // when the caller's parameter is destroyed.
      if (refusing_ >= o_.maxRefusing) return refuseAtOnce(socket);
      refused = true;
      ++refusing_;
    } else {
      // Taken back by forget() when the connection is destroyed.
      ++perAddress_[address];
    }
  }
  if (tls_) launch(beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *tls_), address, refused, metricsOnly);
  else launch(beast::tcp_stream(std::move(socket)), address, refused, metricsOnly);
}

void HttpServer::Impl::refuseAtOnce(tcp::socket& socket) {
  if (tls_) return;
  const std::string& answer = refusal_;  // a TLS client needs a handshake first: closing is all that is cheap
  const int fd = socket.native_handle();
  // Read what the client sent already, so that closing does not reset the connection (which
  // could discard the answer before the client reads it).
  char scratch[4096];
  // At most 4 reads of 4,096 bytes, 16,384 in all, so a client that keeps sending cannot hold up
  // the acceptor thread.
  for (int i = 0; i < 4 && ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT) > 0; ++i) {
  }
  (void)::send(fd, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);
}

template <class Stream>
void HttpServer::Impl::launch(Stream stream, std::string address, bool refused, bool metricsOnly) {
  auto c = std::make_shared<Connection<Stream>>(*this, std::move(stream), std::move(address), refused, metricsOnly);
  {
    std::lock_guard lock(registryMutex_);
    // Registered before start(), so that the entry exists by the time the connection can end and
    // call forget().
    connections_[c.get()] = c;
  }
  c->start();
}

// An address whose count reaches 0 is removed, so the map does not grow with every address ever
// seen.
void HttpServer::Impl::forget(ConnectionBase* c, const std::string& address, bool refused) {
  std::lock_guard lock(registryMutex_);
  connections_.erase(c);
  if (refused) {
    --refusing_;
  } else if (auto it = perAddress_.find(address); it != perAddress_.end() && --it->second <= 0) {
    perAddress_.erase(it);
  }
  if (connections_.empty()) drainedCv_.notify_all();
}

// Starts the pools and threads, then uses the calling thread for periodic work until stop(). The
// shutdown order matters: stop accepting, let connections finish, stop the loops, and join the
// pools last.
void HttpServer::Impl::run() {
  // A quarter of the workers, but at least one, only read: 16 gives 4 readers and 12 others. Each
  // pool needs a thread, so a setting of 1 still starts two.
  const int readers = std::max(1, o_.workers / 4);
  workers_ = std::make_unique<asio::thread_pool>(std::max(1, o_.workers - readers));
  readers_ = std::make_unique<asio::thread_pool>(readers);
  // Without the guards, run() on a loop that has no connection yet would return at once, and
  // sockets given to it later would never be served.
  auto guard = asio::make_work_guard(ioc_);
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> loopGuards;
  for (auto& loop : loops_) loopGuards.push_back(asio::make_work_guard(*loop));
  {
    std::lock_guard lock(stopMutex_);
    // stop() may have come first; then nothing is accepted and the code goes straight on to the
    // shutdown.
    if (!stopRequested_) {
      asio::post(ioc_, [this] {
        accept(acceptor_, false);
        if (metricsAcceptor_.is_open()) accept(metricsAcceptor_, true);
      });
    }
  }
  std::vector<std::thread> threads;
  threads.emplace_back([this] { ioc_.run(); });
  for (auto& loop : loops_) threads.emplace_back([&loop] { loop->run(); });

  {
    std::unique_lock lock(stopMutex_);
    auto nextMaintenance = std::chrono::steady_clock::now() + std::chrono::milliseconds(o_.maintenanceMs);
    // Wakes at the shorter of the two intervals, but never below 1 ms. Polling every 1,000 ms with
    // maintenance every 60,000 ms runs maintenance at about every 60th wake-up.
    const auto poll = std::chrono::milliseconds(std::max<std::int64_t>(1, std::min(o_.revocationPollMs, o_.maintenanceMs)));
    asio::post(*workers_, [this] { api_.watchRevocations(); });  // the starting point
    while (!stopRequested_) {
      if (stopCv_.wait_for(lock, poll, [&] { return stopRequested_; })) break;
      // Posted rather than called, so that a slow call cannot keep this thread from noticing
      // stop().
      asio::post(*workers_, [this] { api_.watchRevocations(); });
      if (std::chrono::steady_clock::now() >= nextMaintenance) {
        // Advanced by a fixed step, not from the current time, so small delays do not add up.
        nextMaintenance += std::chrono::milliseconds(o_.maintenanceMs);
        asio::post(*workers_, [this] { api_.maintenance(); });
      }
    }
  }

  stopping_ = true;
  // The acceptors and the timer belong to the ioc_ thread, so they are closed there. admit() runs
  // on that thread too, so no connection can be registered while this list is made.
  asio::post(ioc_, [this] {
    ErrorCodeT ec;
    acceptor_.close(ec);
    metricsAcceptor_.close(ec);
    acceptRetry_.cancel();
    // Declared outside the lock: if one of these is the last reference, its destructor calls
    // forget(), which takes registryMutex_ and would deadlock if it were still held.
    std::vector<std::shared_ptr<ConnectionBase>> open;
    {
      std::lock_guard lock(registryMutex_);
      for (auto& [_, weak] : connections_)
        if (auto c = weak.lock()) open.push_back(std::move(c));
    }
    for (auto& c : open) c->drain();
  });
  {
    std::unique_lock lock(registryMutex_);
    // Waits until the last connection is forgotten, but no longer than drainMs; what is still open
    // then is cut off.
    drainedCv_.wait_for(lock, std::chrono::milliseconds(o_.drainMs), [&] { return connections_.empty(); });
  }
  guard.reset();
  loopGuards.clear();
  // stop() makes the loops return even with operations pending, so the joins below do not wait for
  // slow clients.
  ioc_.stop();
  for (auto& loop : loops_) loop->stop();
  for (auto& t : threads) t.join();
  for (auto* pool : {workers_.get(), readers_.get()}) {
    // Drops work that has not begun, and join() waits for what is running. A worker finishing now
    // may still post its answer: the loop object exists until Impl is destroyed, but the answer is
    // no longer sent.
    pool->stop();
    pool->join();
  }
}

HttpServer::HttpServer(Api& api, Options options) : impl_(std::make_unique<Impl>(api, std::move(options))) {}

// Defined here because destroying the unique_ptr needs the complete Impl type.
HttpServer::~HttpServer() = default;

Result<int> HttpServer::bind() { return impl_->bind(); }
int HttpServer::metricsPort() const { return impl_->metricsPort(); }
void HttpServer::run() { impl_->run(); }
void HttpServer::stop() { impl_->stop(); }

}  // namespace srv
