// Beast over Asio carries the requests: each worker runs its own io_context and keeps its own
// connection alive between requests. One deadline covers a whole request (connect, handshake,
// send, the whole answer), and the parser caps the answer's head as well as its body, so a
// peer that sends an endless head or trickles bytes costs neither memory nor more than the
// deadline. Destruction stops every worker's loop, so blocked requests end at once unheard.
#include "backend/client/HttpTransport.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

namespace backend {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;

struct Url {
  bool tls = false;
  std::string host, port;
  bool valid = false;
};

Url parseUrl(const std::string& url) {
  Url u;
  std::string rest;
  if (url.rfind("https://", 0) == 0) {
    u.tls = true;
    rest = url.substr(8);
  } else if (url.rfind("http://", 0) == 0) {
    rest = url.substr(7);
  } else {
    return u;
  }
  if (auto slash = rest.find('/'); slash != std::string::npos) rest.resize(slash);
  if (rest.empty()) return u;
  if (rest.front() == '[') {  // [v6]:port
    auto close = rest.find(']');
    if (close == std::string::npos) return u;
    u.host = rest.substr(1, close - 1);
    if (close + 1 < rest.size() && rest[close + 1] == ':') u.port = rest.substr(close + 2);
  } else if (auto colon = rest.rfind(':'); colon != std::string::npos) {
    u.host = rest.substr(0, colon);
    u.port = rest.substr(colon + 1);
  } else {
    u.host = rest;
  }
  if (u.port.empty()) u.port = u.tls ? "443" : "80";
  u.valid = !u.host.empty();
  return u;
}

bool isAddress(const std::string& host) {
  ErrorCode ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

}  // namespace

// One worker's loop and connection. Touched only by its worker, except stop().
struct Connection {
  asio::io_context ioc;
  std::optional<beast::tcp_stream> plain;
  std::optional<beast::ssl_stream<beast::tcp_stream>> secure;
  beast::flat_buffer buffer;
  // True only once the connection can carry a request: after the connect for HTTP, after the
  // handshake for HTTPS.
  bool open = false;

  beast::tcp_stream& tcpLayer() { return secure ? beast::get_lowest_layer(*secure) : *plain; }
  // May be called on a connection that was never opened. The buffer is emptied too: leftover bytes
  // of the old connection would be read as the start of the next answer.
  void close() {
    ErrorCode ec;
    if (secure) beast::get_lowest_layer(*secure).socket().close(ec);
    if (plain) plain->socket().close(ec);
    secure.reset();
    plain.reset();
    buffer.clear();
    open = false;
  }
};

struct HttpTransport::Shared {
  // url is built from options, so options must stay declared before it. A certificate load error
  // is not reported here; since verify_peer is on, a server whose chain cannot be verified fails
  // at the handshake.
  explicit Shared(Options o) : options(std::move(o)), url(parseUrl(options.baseUrl)), tls(ssl::context::tls_client) {
    tls.set_verify_mode(ssl::verify_peer);
    ErrorCode ec;
    if (!options.caCertPath.empty()) tls.load_verify_file(options.caCertPath, ec);
    else tls.set_default_verify_paths(ec);
  }

  const Options options;
  const Url url;
  ssl::context tls;
  std::vector<std::unique_ptr<Connection>> connections;  // one per worker
  std::mutex doneMutex;  // held while a reply is handed over, so closing waits for it
  bool closed = false;
  std::atomic<bool> stopping{false};

  TransportReply exchange(Connection& c, const TransportRequest& request);
  // One try on `c`; `sentNothing` tells whether it failed before any byte of the request left.
  TransportReply attempt(Connection& c, const TransportRequest& request, Clock::time_point deadline, bool& reusedAndLost);
};

// Runs on a worker. The deadline is fixed once and shared by both tries: if the first fails after
// 20 ms of 10000, the second has 9980 left. Time spent in the queue does not count. The second try
// starts on a closed connection, so it cannot ask for a third.
TransportReply HttpTransport::Shared::exchange(Connection& c, const TransportRequest& request) {
  if (!url.valid) {
    TransportReply r;
    r.failure = "invalid server address";
    return r;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(options.deadlineMs);
  bool reusedAndLost = false;
  TransportReply reply = attempt(c, request, deadline, reusedAndLost);
  // A kept-alive connection the server closed meanwhile fails at once: one fresh try.
  if (reusedAndLost && Clock::now() < deadline) reply = attempt(c, request, deadline, reusedAndLost);
  return reply;
}

TransportReply HttpTransport::Shared::attempt(Connection& c, const TransportRequest& request,
                                              Clock::time_point deadline, bool& reusedAndLost) {
  TransportReply reply;
  const bool reused = c.open;
  reusedAndLost = false;
  // run() leaves the loop stopped when its work is done, and the next run() would return at once
  // without this. It must come before the check of stopping: the other way round, a stop()
  // arriving between the two would be wiped out.
  c.ioc.restart();
  if (stopping) {
    reply.failure = "the transport is closing";
    return reply;
  }
  ErrorCode failure;
  const char* stage = "";
  // Keeps the first error and its stage; a later one would hide the cause.
  auto fail = [&](const ErrorCode& ec, const char* where) {
    if (!failure) {
      failure = ec;
      stage = where;
    }
  };

  if (!c.open) {
    c.close();
    if (url.tls) c.secure.emplace(c.ioc, tls);
    else c.plain.emplace(c.ioc);
    tcp::resolver resolver(c.ioc);
    auto& layer = c.tcpLayer();
    // With 3000 ms to connect and 10000 in all, a first try gets 3000 here; a retry with 1000 ms
    // left gets 1000.
    layer.expires_at(std::min(deadline, Clock::now() + std::chrono::milliseconds(options.connectTimeoutMs)));
    resolver.async_resolve(url.host, url.port, [&](const ErrorCode& ec, tcp::resolver::results_type results) {
      if (ec) return fail(ec, "resolve");
      layer.async_connect(results, [&](const ErrorCode& ec2, const tcp::endpoint&) {
        if (ec2) return fail(ec2, "connect");
        layer.socket().set_option(tcp::no_delay(true));
        if (!c.secure) {
          c.open = true;
          return;
        }
        // Server name indication takes host names only, so an address is not sent. The certificate
        // is checked against url.host in both cases.
        if (!isAddress(url.host)) SSL_set_tlsext_host_name(c.secure->native_handle(), url.host.c_str());
        c.secure->set_verify_callback(ssl::host_name_verification(url.host));
        layer.expires_at(deadline);
        c.secure->async_handshake(ssl::stream_base::client, [&](const ErrorCode& ec3) {
          if (ec3) return fail(ec3, "handshake");
          c.open = true;
        });
      });
    });
    c.ioc.run();
    if (failure) {
      // Only a resolve or connect error, such as a refused connection, sets connectFailed. A
      // timeout or a failed handshake does not.
      reply.connectFailed = std::string(stage) != "handshake" && failure != beast::error::timeout;
      reply.failure = failure == beast::error::timeout
                          ? "no complete answer within " + std::to_string(options.deadlineMs) + " ms"
                          : std::string(stage) + ": " + failure.message();
      c.close();
      return reply;
    }
    c.ioc.restart();
  }

  http::request<http::string_body> req{http::verb::post, "/api/v1/" + request.op, 11};
  req.set(http::field::host, url.host);
  req.set(http::field::content_type, "application/json");
  if (!request.ticket.empty()) req.set(http::field::authorization, "Bearer " + request.ticket);
  req.keep_alive(true);
  req.body() = request.body;
  req.prepare_payload();
  http::response_parser<http::string_body> parser;
  parser.header_limit(static_cast<std::uint32_t>(kMaxHeadBytes));
  parser.body_limit(options.maxAnswerBytes);
  bool anyAnswer = false;

  auto run = [&](auto& stream) {
    // Replaces the limit left by the connect or by the previous request on this connection, which
    // may have passed already.
    c.tcpLayer().expires_at(deadline);
    http::async_write(stream, req, [&](const ErrorCode& ec, std::size_t) {
      if (ec) return fail(ec, "send");
      // The same absolute time again, so a slow send shortens the wait for the answer.
      c.tcpLayer().expires_at(deadline);
      http::async_read(stream, c.buffer, parser, [&](const ErrorCode& ec2, std::size_t n) {
        anyAnswer = n > 0 || parser.got_some();
        if (ec2) fail(ec2, "answer");
      });
    });
    c.ioc.run();
  };
  if (c.secure) run(*c.secure);
  else run(*c.plain);

  if (failure) {
    c.close();
    if (failure == beast::error::timeout) {
      reply.failure = "no complete answer within " + std::to_string(options.deadlineMs) + " ms";
    } else if (failure == http::error::body_limit) {
      reply.failure = "the answer is larger than " + std::to_string(options.maxAnswerBytes) + " bytes";
    } else if (failure == http::error::header_limit) {
      reply.failure = "the answer's head is larger than " + std::to_string(kMaxHeadBytes) + " bytes";
    } else {
      // Set only when a connection kept from an earlier request brought back no byte of an answer;
      // exchange() then tries once more. Timeouts and exceeded limits take the branches above, so
      // they are not retried.
      reusedAndLost = reused && !anyAnswer;
      reply.failure = std::string(stage) + ": " + failure.message();
    }
    return reply;
  }
  auto res = parser.release();
  reply.reached = true;
  reply.status = static_cast<int>(res.result_int());
  reply.body = std::move(res.body());
  if (!res.keep_alive()) c.close();
  return reply;
}

// Creates at least one worker, also for a setting of 0 or less. The connections are in place
// before the queue exists, because jobs index the list by worker number without a lock.
HttpTransport::HttpTransport(Options options) : shared_(std::make_shared<Shared>(std::move(options))) {
  const std::size_t workers = static_cast<std::size_t>(std::max(1, shared_->options.workers));
  for (std::size_t i = 0; i < workers; ++i) shared_->connections.push_back(std::make_unique<Connection>());
  queue_ = std::make_unique<WorkQueue>(static_cast<int>(workers), std::chrono::milliseconds(shared_->options.quitWaitMs));
}

// closed is set first, so failures caused by the stop are not delivered. Taking doneMutex waits
// for a `done` that is running; the transport must therefore not be destroyed from inside `done`,
// which would block on its own lock.
HttpTransport::~HttpTransport() {
  {
    std::lock_guard lock(shared_->doneMutex);
    shared_->closed = true;  // from here no reply reaches the caller
  }
  shared_->stopping = true;
  for (auto& c : shared_->connections) c->ioc.stop();  // thread-safe; a request in flight ends now
  queue_.reset();
}

std::string HttpTransport::describe() const { return shared_->options.baseUrl; }

// The job holds its own reference to Shared, which thus outlives the transport if need be. A job
// still queued at closing skips the network. The lock is free during exchange(), so workers run
// side by side, but `done` calls come one at a time and a slow one holds up the other replies.
void HttpTransport::send(TransportRequest request, Done done) {
  queue_->push([shared = shared_, request = std::move(request), done = std::move(done)](int worker) {
    {
      std::lock_guard lock(shared->doneMutex);
      if (shared->closed) return;
    }
    TransportReply reply = shared->exchange(*shared->connections[static_cast<std::size_t>(worker)], request);
    std::lock_guard lock(shared->doneMutex);
    if (!shared->closed) done(std::move(reply));
  });
}

}  // namespace backend
