// memory-backend --web-root / --cors-origin against a real process on loopback, spoken to over
// raw sockets so every request goes out byte for byte as written (no client normalises a path).
#include <gtest/gtest.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TestPostgres.h"

namespace {

namespace fs = std::filesystem;

// A status of 0 means that no usable answer came: the connection failed or the reply had no
// complete head. Tests therefore fail on their status check instead of needing a separate error
// path.
struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names; repeated ones joined by ", "
  std::string body;
  // An absent header reads as "", which is how the tests below check that a header was not sent.
  // The name must be given in lower case, since that is how the map is keyed.
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

// One request on its own connection; the server closes after answering.
Reply request(int port, const std::string& method, const std::string& target,
              const std::map<std::string, std::string>& headers = {}, const std::string& body = "") {
  Reply r;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return r;
  }
  // Connection: close is what ends the read loop below: the reply is read until the stream ends,
  // not by its Content-Length. The target goes in unescaped, so a test can send dot segments or
  // broken percent escapes.
  std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  for (const auto& [k, v] : headers) text += k + ": " + v + "\r\n";
  if (!body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  text += "\r\n" + body;
  // With MSG_NOSIGNAL a server that has already hung up causes an error return here; otherwise
  // SIGPIPE would kill the whole test process.
  send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  std::string got;
  char buf[65536];
  for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  close(fd);

  auto headEnd = got.find("\r\n\r\n");
  // Twelve characters are the least that hold a status: in "HTTP/1.1 404 Not Found" the code is
  // the three characters from offset 9.
  if (headEnd == std::string::npos || got.size() < 12) return r;
  r.status = std::stoi(got.substr(9, 3));
  // Headers start after the status line. The last header's line break is the first half of the
  // blank-line marker at headEnd, so the search for a line end in the loop finds one for each
  // header.
  std::size_t pos = got.find("\r\n") + 2;
  while (pos < headEnd) {
    std::size_t end = got.find("\r\n", pos);
    std::string line = got.substr(pos, end - pos);
    auto colon = line.find(':');
    std::string name = line.substr(0, colon), value = line.substr(colon + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!value.empty() && value[0] == ' ') value.erase(0, 1);
    // Two Vary lines, say "Origin" and "Accept-Encoding", become "Origin, Accept-Encoding", so a
    // test can search one string however the server splits them.
    auto& slot = r.headers[name];
    slot = slot.empty() ? value : slot + ", " + value;
    pos = end + 2;
  }
  // The body is kept as it came over the wire: neither chunked framing nor gzip is undone here, so
  // compressed replies go through gunzip.
  r.body = got.substr(headEnd + 4);
  return r;
}

// Returns a marker text instead of failing, so a comparison with the expected content fails and
// shows why. Adding 16 to the window bits makes zlib accept the gzip wrapper only, not a bare zlib
// stream.
std::string gunzip(const std::string& gz) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return "<not gzip>";
  std::string out;
  char buf[65536];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  z.avail_in = static_cast<uInt>(gz.size());
  int rc = Z_OK;
  // Each pass gets an empty output buffer, so content larger than buf comes out in pieces.
  // Truncated input ends the loop too: inflate then reports a code other than Z_OK once it can
  // make no progress.
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  }
  inflateEnd(&z);
  // Z_STREAM_END comes only after the gzip trailer's checksum and length have matched, so a cut or
  // damaged stream gives the marker, not partial text.
  return rc == Z_STREAM_END ? out : "<not gzip>";
}

// deflateBound gives the largest size the result can have, so a single deflate call with Z_FINISH
// completes; the string is then cut to the bytes really written.
std::string gzipOf(const std::string& plain) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(plain.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Replaces the content of a file that already exists, which lets a test change a page while the
// server is running.
void write(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// A built page: the files the browser build makes, a secret beside (not inside) the root, and
// symbolic links pointing out of and within it.
class WebRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::makeTempDir("memory-web-");
    root_ = fs::path(dir_) / "site";
    page_ = "<!doctype html><title>Memory</title>" + std::string(600, ' ') + "<canvas></canvas>";
    write(root_ / "index.html", page_);
    write(root_ / "memory.js", "var Module = {};" + std::string(500, ';'));
    // The explicit length 8 is needed because the WebAssembly header starts with a zero byte:
    // built from the bare literal, the string would be empty. The file is 8 + 4000 = 4008 bytes.
    write(root_ / "memory.wasm", std::string("\0asm\1\0\0\0", 8) + std::string(4000, '\0'));
    write(root_ / "memory.data", std::string(3000, 'd'));
    write(root_ / "manifest.webmanifest", R"({"name":"Memory","display":"standalone"})");
    write(root_ / "sw.js", "self.addEventListener('fetch', () => {});");
    write(root_ / "config.json", "{}");
    write(root_ / "icons/icon.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    // The filler would compress very well, so when this file goes out plain the reason is its type
    // and not its size or content.
    write(root_ / "icons/icon-192.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(2000, 'p'));
    write(root_ / "style.css", "body{margin:0}");
    write(root_ / "memory.0123abcd.js", "// hashed");
    // Has the same name as a route, to show which of the two answers.
    write(root_ / "health", "a file, not the health check");
    // This file and secret.txt both contain "SECRET", the word that the refusal test looks for in
    // reply bodies.
    write(root_ / ".env", "SECRET=inside");
    write(fs::path(dir_) / "secret.txt", "TOP-SECRET");
    fs::create_symlink(fs::path(dir_) / "secret.txt", root_ / "leak.txt");
    // Points at the folder that holds the root, so /up/secret.txt names the outside file without
    // any dot segments.
    fs::create_symlink(fs::path(dir_), root_ / "up");
    fs::create_symlink(root_ / "style.css", root_ / "alias.css");
    db_ = "sqlite:" + dir_ + "/backend.sqlite";
  }
  // The server is stopped before its web root and database are deleted. remove_all deletes
  // symbolic links without following them, so the "up" link back to this folder causes no loop.
  void TearDown() override {
    server_.reset();
    fs::remove_all(dir_);
  }

  // Called by the tests and not by SetUp, so that each can choose its origins and add files before
  // the server starts. The option is repeated once for each origin.
  void start(const std::vector<std::string>& cors = {}) {
    std::vector<std::string> args = {"--web-root", root_.string()};
    for (const auto& o : cors) args.insert(args.end(), {"--cors-origin", o});
    server_ = std::make_unique<testsupport::ServerProcess>(db_, args);
    ASSERT_TRUE(server_->started());
  }
  int port() const { return server_->port(); }

  std::string dir_, db_, page_;
  fs::path root_;
  std::unique_ptr<testsupport::ServerProcess> server_;
};

TEST_F(WebRootTest, FilesGoOutWithTheirTypesCachingAndIsolationHeaders) {
  start();
  struct Case {
    std::string path, type, cacheControl;
  };
  // Only the last name carries a hash, so its content can be cached for a year: 365 * 86'400 =
  // 31'536'000 seconds. The other names stay the same from build to build, and no-cache makes the
  // browser revalidate them before use. The query there must not affect which file is found.
  const Case cases[] = {
      {"/", "text/html; charset=utf-8", "no-cache"},
      {"/index.html", "text/html; charset=utf-8", "no-cache"},
      {"/memory.js", "text/javascript; charset=utf-8", "no-cache"},
      {"/memory.wasm", "application/wasm", "no-cache"},
      {"/memory.data", "application/octet-stream", "no-cache"},
      {"/manifest.webmanifest", "application/manifest+json", "no-cache"},
      {"/sw.js", "text/javascript; charset=utf-8", "no-cache"},
      {"/config.json", "application/json", "no-cache"},
      {"/icons/icon.svg", "image/svg+xml", "no-cache"},
      {"/icons/icon-192.png", "image/png", "no-cache"},
      {"/style.css", "text/css; charset=utf-8", "no-cache"},
      {"/alias.css", "text/css; charset=utf-8", "no-cache"},  // a link that stays inside
      {"/memory.0123abcd.js?v=2", "text/javascript; charset=utf-8", "public, max-age=31536000, immutable"},
  };
  for (const auto& c : cases) {
    Reply r = request(port(), "GET", c.path);
    EXPECT_EQ(r.status, 200) << c.path;
    EXPECT_EQ(r.header("content-type"), c.type) << c.path;
    EXPECT_EQ(r.header("cache-control"), c.cacheControl) << c.path;
    // This header and the embedder policy below together make a page cross-origin isolated, which
    // browsers demand before they offer SharedArrayBuffer.
    EXPECT_EQ(r.header("cross-origin-opener-policy"), "same-origin") << c.path;
    EXPECT_EQ(r.header("cross-origin-embedder-policy"), "require-corp") << c.path;
    EXPECT_EQ(r.header("cross-origin-resource-policy"), "same-origin") << c.path;
    EXPECT_FALSE(r.header("etag").empty()) << c.path;
  }
  EXPECT_EQ(request(port(), "GET", "/").body, page_);
  Reply head = request(port(), "HEAD", "/index.html");
  EXPECT_EQ(head.status, 200);
  // HEAD announces the length that a GET would send, while the body stays empty.
  EXPECT_EQ(head.header("content-length"), std::to_string(page_.size()));
  EXPECT_TRUE(head.body.empty());
}

TEST_F(WebRootTest, AnUnchangedFileIsAnswered304AndAChangedOneAnew) {
  start();
  Reply first = request(port(), "GET", "/sw.js");
  std::string tag = first.header("etag");
  ASSERT_FALSE(tag.empty());
  Reply again = request(port(), "GET", "/sw.js", {{"If-None-Match", tag}});
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());
  EXPECT_EQ(again.header("etag"), tag);
  // The isolation headers must be on the 304 as well, not just on full answers.
  EXPECT_EQ(again.header("cross-origin-embedder-policy"), "require-corp");
  // If-None-Match may list several tags, and a weak mark (W/) does not prevent a match: the second
  // entry here is enough for a 304.
  EXPECT_EQ(request(port(), "GET", "/sw.js", {{"If-None-Match", "\"other\", W/" + tag}}).status, 304);
  EXPECT_EQ(request(port(), "GET", "/sw.js", {{"If-None-Match", "\"other\""}}).status, 200);

  // A new version of the worker: the old tag no longer matches.
  write(root_ / "sw.js", "self.addEventListener('install', () => {}); // v2");
  // Moves the modification time clearly forward, because the rewrite follows so closely that a
  // coarse file clock might not show it.
  fs::last_write_time(root_ / "sw.js", fs::last_write_time(root_ / "sw.js") + std::chrono::seconds(2));
  Reply changed = request(port(), "GET", "/sw.js", {{"If-None-Match", tag}});
  EXPECT_EQ(changed.status, 200);
  EXPECT_NE(changed.header("etag"), tag);
  EXPECT_NE(changed.body.find("v2"), std::string::npos);
}

TEST_F(WebRootTest, CompressesForClientsThatAcceptGzip) {
  // The sibling's text differs on purpose from memory.data, so the reply shows whether the server
  // sent this file or compressed the original itself.
  write(root_ / "memory.data.gz", gzipOf("PRECOMPRESSED " + std::string(3000, 'd')));
  start();
  const std::map<std::string, std::string> gzip = {{"Accept-Encoding", "gzip, deflate, br"}};

  Reply wasm = request(port(), "GET", "/memory.wasm", gzip);
  EXPECT_EQ(wasm.header("content-encoding"), "gzip");
  EXPECT_EQ(wasm.header("content-type"), "application/wasm");
  EXPECT_LT(wasm.body.size(), 1000u);
  EXPECT_EQ(gunzip(wasm.body), std::string("\0asm\1\0\0\0", 8) + std::string(4000, '\0'));
  // Vary keeps a shared cache from handing the gzip form to a client that did not ask for it.
  EXPECT_NE(wasm.header("vary").find("Accept-Encoding"), std::string::npos);
  // The compressed form has a validator of its own, and revalidates too.
  Reply plain = request(port(), "GET", "/memory.wasm");
  EXPECT_EQ(plain.header("content-encoding"), "");
  EXPECT_EQ(plain.body.size(), 4008u);
  // With one tag for both forms, a client holding the gzip bytes could get a 304 that was meant
  // for the plain ones.
  EXPECT_NE(plain.header("etag"), wasm.header("etag"));
  EXPECT_EQ(request(port(), "GET", "/memory.wasm", {{"Accept-Encoding", "gzip"}, {"If-None-Match", wasm.header("etag")}}).status, 304);

  // A precompressed sibling is sent as it is.
  Reply data = request(port(), "GET", "/memory.data", gzip);
  EXPECT_EQ(data.header("content-encoding"), "gzip");
  EXPECT_EQ(data.header("content-type"), "application/octet-stream");
  EXPECT_EQ(gunzip(data.body).substr(0, 13), "PRECOMPRESSED");

  // Refused with q=0, not offered, already compressed (PNG) or tiny: sent plain.
  EXPECT_EQ(request(port(), "GET", "/memory.wasm", {{"Accept-Encoding", "gzip;q=0, identity"}}).header("content-encoding"), "");
  EXPECT_EQ(request(port(), "GET", "/icons/icon-192.png", gzip).header("content-encoding"), "");
  // The reply is compared with the 14 bytes of the file itself, so a compressed body would fail
  // here.
  EXPECT_EQ(request(port(), "GET", "/style.css", gzip).body, "body{margin:0}");
}

TEST_F(WebRootTest, NothingOutsideTheRootOrHiddenIsServed) {
  start();
  // These reach for a file by plain and encoded dot segments, an encoded slash (%2F) or backslash
  // (%5c), a link, a zero byte (%00) or an invalid escape (%zz). "/icons/%2e/../.env" resolves to
  // .env inside the root, which stays refused because it is hidden.
  const char* refused[] = {
      "/../secret.txt",
      "/%2e%2e/secret.txt",
      "/%2E%2E%2Fsecret.txt",
      "/icons/../../secret.txt",
      "/icons/%2e%2e/%2e%2e/secret.txt",
      "/..%5csecret.txt",
      "/leak.txt",  // a symbolic link to a file outside
      "/up/secret.txt",  // through a linked folder outside
      "/.env",
      "/icons/%2e/../.env",
      "/index.html%00.png",
      "/%zz",
      "/nothing-here.js",
      "/icons",  // a folder without an index
  };
  for (const char* target : refused) {
    Reply r = request(port(), "GET", target);
    // The answer is the same 404 whether the target exists or not, so it does not reveal what lies
    // outside the root.
    EXPECT_EQ(r.status, 404) << target;
    EXPECT_EQ(r.body.find("SECRET"), std::string::npos) << target;
  }
}

TEST_F(WebRootTest, TheApiAndHealthRoutesKeepPrecedence) {
  start();
  Reply health = request(port(), "GET", "/health");
  EXPECT_EQ(health.status, 200);
  // The root holds a file named health with other text, so this body proves that the route
  // answered.
  EXPECT_EQ(health.body, "ok\n");
  Reply login = request(port(), "POST", "/api/v1/login", {{"Content-Type", "application/json"}},
                        R"({"customId":"web-root-1","createAccount":true})");
  EXPECT_EQ(login.status, 200);
  EXPECT_NE(login.body.find("sessionTicket"), std::string::npos);
  EXPECT_EQ(request(port(), "POST", "/index.html").status, 404);  // files are GET and HEAD only
}

TEST_F(WebRootTest, OnlyAllowedOriginsGetCorsHeadersAndPreflights) {
  // The second origin is given with capitals but matched below in lower case, the form in which
  // browsers send a host.
  start({"http://other.test:8000", "https://PLAY.example.org"});
  auto preflight = [&](const std::string& origin, const std::string& method = "POST") {
    return request(port(), "OPTIONS", "/api/v1/login",
                   {{"Origin", origin},
                    {"Access-Control-Request-Method", method},
                    {"Access-Control-Request-Headers", "authorization, content-type"}});
  };
  for (const std::string origin : {"http://other.test:8000", "https://play.example.org"}) {
    Reply p = preflight(origin);
    EXPECT_EQ(p.status, 204) << origin;
    // The reply repeats the request's own origin, not the spelling given on the command line.
    EXPECT_EQ(p.header("access-control-allow-origin"), origin);
    EXPECT_NE(p.header("access-control-allow-methods").find("POST"), std::string::npos);
    EXPECT_NE(p.header("access-control-allow-headers").find("Authorization"), std::string::npos);
    EXPECT_NE(p.header("access-control-allow-headers").find("Content-Type"), std::string::npos);
    EXPECT_EQ(p.header("access-control-max-age"), "7200");
    // The answer depends on the Origin header, so a cache must not reuse it for another origin.
    EXPECT_NE(p.header("vary").find("Origin"), std::string::npos);
  }
  // Near misses: the allowed host without its port, another host on the allowed port, and "null",
  // which browsers send for pages with an opaque origin such as sandboxed frames.
  for (const std::string origin : {"http://other.test", "http://evil.test:8000", "null"}) {
    Reply p = preflight(origin);
    EXPECT_EQ(p.status, 403) << origin;
    EXPECT_EQ(p.header("access-control-allow-origin"), "") << origin;
  }
  // An allowed origin is not enough: the requested method is checked too.
  EXPECT_EQ(preflight("http://other.test:8000", "DELETE").status, 403);

  // The same customId is posted three times. The first login creates the account, and the second
  // still gets 200 although createAccount is set again.
  const std::string body = R"({"customId":"web-cors-1","createAccount":true})";
  Reply allowed = request(port(), "POST", "/api/v1/login",
                          {{"Origin", "http://other.test:8000"}, {"Content-Type", "application/json"}}, body);
  EXPECT_EQ(allowed.status, 200);
  EXPECT_EQ(allowed.header("access-control-allow-origin"), "http://other.test:8000");
  EXPECT_NE(allowed.header("vary").find("Origin"), std::string::npos);
  Reply other = request(port(), "POST", "/api/v1/login",
                        {{"Origin", "http://evil.test"}, {"Content-Type", "application/json"}}, body);
  EXPECT_EQ(other.status, 200);  // answered, but the browser keeps it from the page
  EXPECT_EQ(other.header("access-control-allow-origin"), "");
  // A request without an Origin header, as from a native client, gets no CORS header.
  EXPECT_EQ(request(port(), "POST", "/api/v1/login", {{"Content-Type", "application/json"}}, body)
                .header("access-control-allow-origin"),
            "");
}

TEST_F(WebRootTest, AnyOriginWhenStarIsGiven) {
  start({"*"});
  Reply p = request(port(), "OPTIONS", "/api/v1/login",
                    {{"Origin", "https://anywhere.test"}, {"Access-Control-Request-Method", "POST"}});
  EXPECT_EQ(p.status, 204);
  // Even with "*" the server names the asking origin instead of answering with a literal star.
  EXPECT_EQ(p.header("access-control-allow-origin"), "https://anywhere.test");
}

// Runs the program with options it must reject: exit code 1 and a message on its error output that
// says what is wrong. An origin is a scheme, a host and an optional port, so both a missing scheme
// and a trailing path are refused.
TEST(WebRootOptionsTest, BadFoldersAndOriginsStopTheStartWithOneLine) {
  std::string dir = testsupport::makeTempDir("memory-web-opts-");
  const std::string db = "sqlite:" + dir + "/b.sqlite";
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"--web-root", dir + "/missing"}, "is not a folder"},
      {{"--cors-origin", "other.test"}, "not an origin"},
      {{"--cors-origin", "https://other.test/path"}, "not an origin"},
  };
  for (const auto& c : cases) {
    // Port 0 lets the system pick a free port, so a clash with another process cannot be the cause
    // of the failure.
    std::vector<std::string> args = {"--db", db, "--port", "0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto run = testsupport::runBackend(args);
    EXPECT_EQ(run.exitCode, 1) << c.args.back();
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  auto help = testsupport::runBackend({"--help"});
  EXPECT_NE(help.out.find("--web-root DIR"), std::string::npos);
  EXPECT_NE(help.out.find("--cors-origin ORIGIN"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
