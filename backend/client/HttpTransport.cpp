#include "backend/client/HttpTransport.h"

#include <httplib.h>

namespace backend {

HttpTransport::HttpTransport(Options options) : options_(std::move(options)) {
  clients_.resize(static_cast<std::size_t>(std::max(1, options_.workers)));
  queue_ = std::make_unique<WorkQueue>(static_cast<int>(clients_.size()));
}

HttpTransport::~HttpTransport() { queue_.reset(); }

httplib::Client& HttpTransport::client(int worker) {
  auto& slot = clients_[static_cast<std::size_t>(worker)];
  if (!slot) {
    slot = std::make_unique<httplib::Client>(options_.baseUrl);
    slot->set_keep_alive(true);
    slot->set_tcp_nodelay(true);
    slot->set_connection_timeout(std::chrono::milliseconds(options_.connectTimeoutMs));
    slot->set_read_timeout(std::chrono::milliseconds(options_.readTimeoutMs));
    slot->set_write_timeout(std::chrono::milliseconds(options_.readTimeoutMs));
    if (!options_.caCertPath.empty()) slot->set_ca_cert_path(options_.caCertPath.c_str());
    slot->enable_server_certificate_verification(true);
  }
  return *slot;
}

void HttpTransport::send(TransportRequest request, Done done) {
  queue_->push([this, request = std::move(request), done = std::move(done)](int worker) {
    TransportReply reply;
    httplib::Client& cli = client(worker);
    if (!cli.is_valid()) {
      reply.failure = "invalid server address";
      done(std::move(reply));
      return;
    }
    httplib::Headers headers;
    if (!request.ticket.empty()) headers.emplace("Authorization", "Bearer " + request.ticket);
    auto res = cli.Post(("/api/v1/" + request.op).c_str(), headers, request.body, "application/json");
    if (!res) {
      reply.failure = httplib::to_string(res.error());
    } else {
      reply.reached = true;
      reply.status = res->status;
      reply.body = std::move(res->body);
    }
    done(std::move(reply));
  });
}

}  // namespace backend
