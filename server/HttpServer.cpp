#include "server/HttpServer.h"

#include <thread>

#include <httplib.h>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>

namespace srv {
namespace {

int localPortOf(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return -1;
  if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
  if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
  return -1;
}

// The library lets a connection that waits idle for its next request hold up shutdown for the
// whole keep-alive time. Once the listening socket is closed no connection begins a new wait,
// so ending the read side of every connection accepted on `port` lets each waiting one see the
// end of its stream and close at once. The sockets stay the library's: they are not closed here.
void endReadsOfConnectionsOn(int port) {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == dirfd(dir)) continue;
    int type = 0;
    socklen_t typeLen = sizeof type;
    if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &typeLen) != 0 || type != SOCK_STREAM) continue;
    if (localPortOf(static_cast<int>(fd)) != port) continue;
    sockaddr_storage peer{};
    socklen_t peerLen = sizeof peer;
    if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) continue;
    shutdown(static_cast<int>(fd), SHUT_RD);
  }
  closedir(dir);
}

}  // namespace

HttpServer::HttpServer(Api& api, Options options) : api_(api), options_(std::move(options)) {}

HttpServer::~HttpServer() { stop(); }

Result<int> HttpServer::bind() {
  if (!options_.certPath.empty() || !options_.keyPath.empty()) {
    auto tls = std::make_unique<httplib::SSLServer>(options_.certPath.c_str(), options_.keyPath.c_str());
    if (!tls->is_valid()) return Error::of(ErrorCode::InvalidParams, "cannot load the TLS certificate or key");
    server_ = std::move(tls);
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  int threads = options_.threads;
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };  // the library owns it
  server_->set_payload_max_length(api_.settings().maxBodyBytes);
  server_->set_read_timeout(options_.readTimeoutSeconds, 0);
  server_->set_write_timeout(options_.readTimeoutSeconds, 0);
  server_->set_keep_alive_timeout(options_.keepAliveSeconds);
  server_->set_keep_alive_max_count(1000);
  server_->set_tcp_nodelay(true);  // small JSON answers: do not wait for delayed ACKs

  server_->Get("/health", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  server_->Post(R"(/api/v1/([a-z/\-]+))", [this](const httplib::Request& req, httplib::Response& res) {
    ApiRequest call;
    call.op = req.matches[1];
    call.body = req.body;
    call.peer = req.remote_addr;
    std::string auth = req.get_header_value("Authorization");
    if (auth.rfind("Bearer ", 0) == 0) call.ticket = auth.substr(7);
    ApiReply reply = api_.handle(call);
    res.status = reply.status;
    res.set_content(reply.body, "application/json");
  });
  // Answers the library gives by itself (too large, no such path) still carry our JSON error.
  server_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    ErrorCode code = res.status == 413 ? ErrorCode::RequestTooLarge
                     : res.status == 404 ? ErrorCode::UnknownOperation
                                         : ErrorCode::InvalidParams;
    res.set_content(errorReply(Error::of(code, "HTTP " + std::to_string(res.status))).body, "application/json");
  });
  int port = options_.port == 0 ? server_->bind_to_any_port(options_.host)
                                : (server_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
  if (port <= 0) return Error::of(ErrorCode::ServiceUnavailable, "cannot listen on " + options_.host);
  port_ = port;
  return port;
}

void HttpServer::run() {
  inRun_ = true;
  if (!stopRequested_) server_->listen_after_bind();
  inRun_ = false;
}

void HttpServer::stop() {
  if (!server_) return;
  stopRequested_ = true;
  // A stop that lands while run() is past its check but the listen loop has not begun would be
  // lost (the library ignores stop() until it runs): wait for the loop, then end it.
  while (inRun_ && !server_->is_running()) std::this_thread::yield();
  server_->stop();
  if (port_ > 0) endReadsOfConnectionsOn(port_);
}

}  // namespace srv
