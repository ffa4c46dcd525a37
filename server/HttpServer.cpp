#include "server/HttpServer.h"

#include <httplib.h>

namespace srv {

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
    std::string body = std::string("{\"error\":{\"code\":") + std::to_string(static_cast<int>(code)) +
                       ",\"name\":\"" + std::string(errorCodeName(code)) + "\",\"message\":\"HTTP " +
                       std::to_string(res.status) + "\",\"details\":{}}}";
    res.set_content(body, "application/json");
  });
  int port = options_.port == 0 ? server_->bind_to_any_port(options_.host)
                                : (server_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
  if (port <= 0) return Error::of(ErrorCode::ServiceUnavailable, "cannot listen on " + options_.host);
  return port;
}

void HttpServer::run() { server_->listen_after_bind(); }

void HttpServer::stop() {
  if (server_) server_->stop();
}

}  // namespace srv
