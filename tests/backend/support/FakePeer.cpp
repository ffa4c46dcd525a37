/*
 * Accepts loopback connections on one thread and runs the caller's serve function for each on a
 * thread of its own; the static helpers read requests and write answers as raw bytes. The accept
 * loop records sockets and threads that the destructor later shuts down and joins. Sockets are
 * closed only after those joins, so no descriptor number is reused while a thread may still hold
 * it.
 */
#include "tests/backend/support/FakePeer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace testsupport {

FakePeer::FakePeer(Serve serve) : serve_(std::move(serve)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back below.
  addr.sin_port = 0;
  ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listenFd_, 64);
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, because the loop needs the listening socket.
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

FakePeer::~FakePeer() {
  stopping_ = true;
  ::shutdown(listenFd_, SHUT_RDWR);
  // Once this thread has ended no connection can be added, so the loops below see complete lists.
  acceptThread_.join();
  ::close(listenFd_);
  {
    std::lock_guard lock(mutex_);
    // Wakes serve functions blocked in recv or send; otherwise the joins could hang.
    for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : connections_) t.join();
  for (int fd : fds_) ::close(fd);
}

void FakePeer::acceptLoop() {
  for (;;) {
    int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0 || stopping_) {
      if (fd >= 0) ::close(fd);
      return;
    }
    std::lock_guard lock(mutex_);
    fds_.push_back(fd);
    connections_.emplace_back([this, fd] {
      serve_(*this, fd);
      ::shutdown(fd, SHUT_RDWR);
    });
  }
}

bool FakePeer::readRequest(int fd, HttpExchange& out) {
  std::string data;
  char buf[4096];
  std::size_t headEnd;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    data.append(buf, static_cast<std::size_t>(n));
  }
  out.head = data.substr(0, headEnd + 4);
  auto sp1 = out.head.find(' '), sp2 = out.head.find(' ', sp1 + 1);
  out.path = out.head.substr(sp1 + 1, sp2 - sp1 - 1);
  std::size_t length = 0;
  // Only these two spellings are recognised; without either, the body is just what arrived along
  // with the head.
  for (const char* name : {"Content-Length: ", "content-length: "})
    if (auto at = out.head.find(name); at != std::string::npos) length = std::stoul(out.head.substr(at + std::strlen(name)));
  // One recv may deliver the head and part of the body together, so the surplus is kept.
  out.body = data.substr(headEnd + 4);
  while (out.body.size() < length) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    out.body.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

bool FakePeer::writeAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed connection
    // return an error instead of raising SIGPIPE, which would end the test process.
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string FakePeer::answer(int status, const std::string& body, const std::string& type) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string FakePeer::forward(int port, const HttpExchange& request) {
  httplib::Client upstream("127.0.0.1", port);
  httplib::Headers headers;
  if (auto at = request.head.find("Authorization: "); at != std::string::npos) {
    // 15 is the length of "Authorization: ", so only the value is passed on.
    auto end = request.head.find("\r\n", at);
    headers.emplace("Authorization", request.head.substr(at + 15, end - at - 15));
  }
  auto res = upstream.Post(request.path.c_str(), headers, request.body, "application/json");
  return res ? answer(res->status, res->body) : std::string();
}

}  // namespace testsupport
