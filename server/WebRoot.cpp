/*
 * Turns a request target into a file below the root and builds the reply for it. serve asks
 * resolve for the real path, settles the encoding and the validator, answers 304 when the client
 * already holds that version, and reads or compresses the content last, so a successful
 * revalidation reads no file. The helpers keep no state between calls; the shared part is the gzip
 * cache, which gzipped touches under cacheMutex_. open supplies a canonical root, which resolve
 * needs because it compares real paths component by component.
 */
#include "server/WebRoot.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace srv {
namespace fs = std::filesystem;
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
  // above 0x7F give where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Setting bit 0x20 folds 'A'..'F' onto 'a'..'f', so one range test covers both cases. -1 marks a
// character that is no hex digit; decodePath and hashedName both test for it.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(c | 0x20);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Percent-decodes a path once; empty when malformed or when it would hold a NUL.
std::optional<std::string> decodePath(std::string_view p) {
  std::string out;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '%') {
      out.push_back(p[i]);
      continue;
    }
    // Two characters must follow the percent sign: in "/a%4" it stands at 2 and 2 + 2 reaches the
    // size 4, so the path is refused.
    if (i + 2 >= p.size()) return std::nullopt;
    int hi = hexValue(p[i + 1]), lo = hexValue(p[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "%2F" gives 2 * 16 + 15 = 47, a slash, which resolve then treats as a separator like any
    // other.
    char c = static_cast<char>(hi * 16 + lo);
    if (c == '\0') return std::nullopt;
    out.push_back(c);
    i += 2;
  }
  return out;
}

// The file a request path names below the root, or empty when it is refused or absent.
std::optional<fs::path> resolve(const fs::path& root, std::string_view target) {
  // The query is cut off before decoding, so an encoded "%3F" stays part of the file name instead
  // of starting a query.
  std::string_view path = target.substr(0, target.find_first_of("?#"));
  if (path.empty() || path[0] != '/') return std::nullopt;
  // Decoding comes before the split into segments, so "/a%2F..%2Fb" is seen as "/a/../b" and
  // refused. It happens once: "%252e" becomes the literal text "%2e", not a dot.
  auto decoded = decodePath(path);
  if (!decoded || decoded->find('\\') != std::string::npos) return std::nullopt;
  fs::path rel;
  std::size_t start = 1;
  // For "/" the loop sees one empty segment and leaves rel empty, which names the root itself.
  // Empty segments are dropped, so "//a" and "/a/" both name "a".
  while (start <= decoded->size()) {
    std::size_t end = decoded->find('/', start);
    if (end == std::string::npos) end = decoded->size();
    std::string_view seg(decoded->data() + start, end - start);
    if (seg == "..") return std::nullopt;
    if (!seg.empty() && seg[0] == '.') return std::nullopt;  // hidden files (and "." itself)
    if (!seg.empty()) rel /= std::string(seg);
    start = end + 1;
  }
  std::error_code ec;
  // canonical follows symbolic links and fails for a path that does not exist, so absent files
  // leave here.
  fs::path file = fs::canonical(root / rel, ec);
  if (ec) return std::nullopt;
  if (fs::is_directory(file, ec)) {
    file = fs::canonical(file / "index.html", ec);
    if (ec) return std::nullopt;
  }
  // Symbolic links are followed: the real path must still be inside the root.
  auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  // The comparison goes by whole components: with root /srv/web, the file /srv/web2/x differs at
  // "web2", where a plain text prefix would match. A file that runs out together with the root is
  // the root itself and is refused too.
  if (r != root.end() || f == file.end()) return std::nullopt;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

bool readFile(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  if (size < 0) return false;
  out.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(out.data(), static_cast<std::streamsize>(out.size()));
  // A file that shrank after its size was taken gives a short read and so false; an empty file
  // counts as read.
  return static_cast<bool>(in) || out.empty();
}

// A strong validator that changes with the file: its size and modification time.
std::string etagOf(const fs::path& file, const char* variant) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  auto time = fs::last_write_time(file, ec).time_since_epoch().count();
  char buf[64];
  // `variant` lands inside the closing quote, so encoded forms get a tag of their own: size 90
  // with variant "-gz" starts "5a- and ends -gz".
  std::snprintf(buf, sizeof buf, "\"%llx-%llx%s\"", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(time), variant);
  return buf;
}

// Whether an If-None-Match list names `etag` (weak comparison, as for GET).
bool matches(std::string_view list, std::string_view etag) {
  // Splitting at commas suits the tags made here, which hold hex digits, hyphens and a short
  // suffix but no comma.
  std::size_t pos = 0;
  while (pos < list.size()) {
    std::size_t end = list.find(',', pos);
    if (end == std::string_view::npos) end = list.size();
    std::string_view item = list.substr(pos, end - pos);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (item.substr(0, 2) == "W/") item.remove_prefix(2);
    if (item == "*" || item == etag) return true;
    pos = end + 1;
  }
  return false;
}

// Whether Accept-Encoding allows gzip: named (or "*") without q=0.
bool acceptsGzip(std::string_view header) {
  std::string h = lower(header);
  std::size_t pos = 0;
  while (pos < h.size()) {
    std::size_t end = h.find(',', pos);
    if (end == std::string::npos) end = h.size();
    std::string item = h.substr(pos, end - pos);
    // Removing the spaces first lets "gzip; q=0" be found as ";q=0".
    item.erase(std::remove(item.begin(), item.end(), ' '), item.end());
    std::string coding = item.substr(0, item.find(';'));
    if (coding == "gzip" || coding == "*") {
      auto q = item.find(";q=");
      if (q == std::string::npos) return true;
      // "gzip;q=0.5" reads as 0.5 and is accepted, "gzip;q=0" as 0 and is refused.
      return std::strtod(item.c_str() + q + 3, nullptr) > 0;
    }
    pos = end + 1;
  }
  return false;
}

bool compressible(const std::string& type) {
  // Types are compared by prefix, so a trailing "; charset=utf-8" does not matter. Unknown
  // extensions count as compressible too, as contentTypeOf calls them application/octet-stream.
  if (type.rfind("text/", 0) == 0) return true;
  for (const char* t : {"application/wasm", "application/json", "application/manifest+json",
                        "application/octet-stream", "image/svg+xml", "font/ttf"})
    if (type.rfind(t, 0) == 0) return true;
  return false;
}

// NAME.HASH.EXT with 8 or more hex digits: the name changes whenever the content does.
bool hashedName(const fs::path& file) {
  // For "app.1a2b3c4d.js" the stem is "app.1a2b3c4d" and the part after its last dot is the hash;
  // "lib.min.js" gives "min", which is too short. Digits alone also pass as hex.
  std::string stem = file.stem().string();
  auto dot = stem.rfind('.');
  if (dot == std::string::npos) return false;
  std::string hash = stem.substr(dot + 1);
  return hash.size() >= 8 && std::all_of(hash.begin(), hash.end(), [](char c) { return hexValue(c) >= 0; });
}

std::string gzip(const std::string& plain) {
  z_stream z{};
  // 15 + 16: a gzip wrapper rather than zlib's own.
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // deflateBound gives the largest size the output can take, so the single Z_FINISH call below can
  // complete without a loop.
  std::string out(deflateBound(&z, static_cast<uLong>(plain.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // An empty result means failure and nothing else: even empty input yields a gzip header and
  // trailer.
  return rc == Z_STREAM_END ? out : std::string();
}

WebRoot::Reply notFound() {
  WebRoot::Reply r;
  r.status = 404;
  r.contentType = "text/plain; charset=utf-8";
  r.body = "not found\n";
  return r;
}

}  // namespace

Result<std::shared_ptr<WebRoot>> WebRoot::open(const std::string& dir) {
  std::error_code ec;
  // root_ must be canonical, or the component comparison in resolve would refuse files reached
  // through a link in `dir`.
  fs::path root = fs::canonical(dir, ec);
  if (ec || !fs::is_directory(root, ec))
    return Error::of(ErrorCode::InvalidParams, "the web root " + dir + " is not a folder");
  return std::make_shared<WebRoot>(root);
}

std::string WebRoot::contentTypeOf(const fs::path& file) {
  static const std::unordered_map<std::string, std::string> kTypes = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".ttf", "font/ttf"},
      {".woff2", "font/woff2"},
      {".ogg", "audio/ogg"},
      {".wav", "audio/wav"},
      {".mp3", "audio/mpeg"},
      {".gz", "application/gzip"},
  };
  auto it = kTypes.find(lower(file.extension().string()));
  return it == kTypes.end() ? "application/octet-stream" : it->second;
}

// Returns the compressed form of `plain`, from the cache when the entry's tag still matches, else
// made anew. Under the lock, cache_ and ages_ hold the same keys and cacheBytes_ is the sum of the
// gz sizes; each change must update all three.
std::string WebRoot::gzipped(const std::string& key, const std::string& etag, const std::string& plain) const {
  {
    std::lock_guard lock(cacheMutex_);
    auto it = cache_.find(key);
    if (it != cache_.end() && it->second.etag == etag) {
      // splice moves the node without invalidating iterators, so the entry's `age` stays usable.
      ages_.splice(ages_.begin(), ages_, it->second.age);
      return it->second.gz;
    }
  }
  std::string gz = gzip(plain);  // outside the lock: a large file takes a while
  // A result above a quarter of the limit (16 MiB of 64) is returned but not kept, so one file
  // cannot push out most of the others. An empty one tells serve that zlib failed.
  if (gz.empty() || gz.size() > kCacheBytes / 4) return gz;
  std::lock_guard lock(cacheMutex_);
  // Looked up again because the lock was released: the entry may be outdated, or another thread
  // may have stored the same file meanwhile. Its bytes are taken off before the new ones are
  // counted.
  if (auto it = cache_.find(key); it != cache_.end()) {
    cacheBytes_ -= it->second.gz.size();
    ages_.erase(it->second.age);
    cache_.erase(it);
  }
  // With 60 MiB held and 10 MiB to add, the least recently used entries go until at most 54 MiB
  // remain.
  while (cacheBytes_ + gz.size() > kCacheBytes && !ages_.empty()) {
    auto oldest = cache_.find(ages_.back());
    cacheBytes_ -= oldest->second.gz.size();
    cache_.erase(oldest);
    ages_.pop_back();
  }
  ages_.push_front(key);
  cacheBytes_ += gz.size();
  cache_[key] = Cached{etag, gz, ages_.begin()};
  return gz;
}

WebRoot::Reply WebRoot::serve(const Request& request) const {
  auto file = resolve(root_, request.target);
  if (!file) return notFound();

  Reply r;
  r.contentType = contentTypeOf(*file);
  const bool mayCompress = compressible(r.contentType);
  const bool gzipWanted = mayCompress && acceptsGzip(request.acceptEncoding);
  // Taken before the content is read: should the file change in between, newer bytes go out under
  // the older tag, and the next revalidation fetches them again.
  std::string etag = etagOf(*file, "");

  // A precompressed sibling (as new as the file, in its folder), else compression here for
  // anything but the smallest files.
  std::error_code ec;
  std::optional<fs::path> sibling;
  if (gzipWanted) {
    // ".gz" is appended to the full name (app.js.gz). Comparing parent folders after canonical
    // rules out a sibling that links elsewhere.
    fs::path gz = fs::canonical(file->string() + ".gz", ec);
    if (!ec && fs::is_regular_file(gz, ec) && gz.parent_path() == file->parent_path() &&
        fs::last_write_time(gz, ec) >= fs::last_write_time(*file, ec))
      sibling = gz;
  }
  const bool compressHere = gzipWanted && !sibling && fs::file_size(*file, ec) >= 256;
  // Each encoding needs its own strong tag, since the bytes differ. Compressing here turns "5a-1f"
  // into "5a-1f-z": the closing quote is cut off and put back after the suffix.
  std::string servedEtag = sibling        ? etagOf(*sibling, "-gz")
                           : compressHere ? etag.substr(0, etag.size() - 1) + "-z\""
                                          : etag;

  // ETag must stay the first entry: the fallback for a failed compression replaces headers[0].
  r.headers = {{"ETag", servedEtag},
               {"Cache-Control", hashedName(*file) ? "public, max-age=31536000, immutable" : "no-cache"},
               {"X-Content-Type-Options", "nosniff"},
               {"Cross-Origin-Opener-Policy", "same-origin"},
               {"Cross-Origin-Embedder-Policy", "require-corp"},
               {"Cross-Origin-Resource-Policy", "same-origin"}};
  // Sent even when this reply is plain, so that a shared cache does not hand one client's encoding
  // to another that cannot read it.
  if (mayCompress) r.headers.emplace_back("Vary", "Accept-Encoding");

  if (!request.ifNoneMatch.empty() && matches(request.ifNoneMatch, servedEtag)) {
    r.status = 304;
    return r;
  }
  if (sibling) {
    if (!readFile(*sibling, r.body)) return notFound();
    r.headers.emplace_back("Content-Encoding", "gzip");
    return r;
  }
  if (!readFile(*file, r.body)) return notFound();
  if (compressHere) {
    // The cache is keyed by the real path and checked against the plain file's tag, so a changed
    // file replaces its old entry.
    std::string gz = gzipped(file->string(), etag, r.body);
    if (!gz.empty()) {
      r.body = std::move(gz);
      r.headers.emplace_back("Content-Encoding", "gzip");
    } else {
      r.headers[0].second = etag;  // zlib failed: the plain file, with its own validator
    }
  }
  return r;
}

}  // namespace srv
