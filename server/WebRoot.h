// The files of a built web page under one folder, served at "/" (a folder's index.html) and the
// paths below it. Only regular files inside the folder are served: a path is percent-decoded
// once, ".." and hidden (".name") segments are refused, and the file's real path (symbolic links
// followed) must stay inside the folder; every refusal is a 404 that names nothing.
//
// Each answer carries its type, Cache-Control (files named NAME.HASH.EXT, HASH being 8 or more
// hex digits, are immutable for a year; everything else, the page, its service worker and
// manifest included, is "no-cache": revalidated each time), a strong ETag (If-None-Match gives
// 304), and the cross-origin isolation headers a threaded page needs (COOP same-origin, COEP
// require-corp, CORP same-origin). Compressible types go gzip-encoded to a client that accepts
// it: from a NAME.gz sibling when there is one, else compressed here once and kept in a bounded
// cache. Thread-safe: answers may be built on many threads at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/CorsOrigins.h"
#include "server/Result.h"

namespace srv {

class WebRoot {
 public:
  static constexpr std::size_t kCacheBytes = 64u << 20;  // gzip-compressed files kept in memory

  struct Request {
    std::string_view target;  // as sent, query included
    std::string_view acceptEncoding;
    std::string_view ifNoneMatch;
  };
  struct Reply {
    int status = 200;
    std::string contentType;
    std::string body;
    HeaderList headers;
  };

  // Fails when `dir` is not a readable folder.
  static Result<std::shared_ptr<WebRoot>> open(const std::string& dir);

  Reply serve(const Request& request) const;

  // The Content-Type for a file name, by its extension.
  static std::string contentTypeOf(const std::filesystem::path& file);

  explicit WebRoot(std::filesystem::path root) : root_(std::move(root)) {}

 private:
  struct Cached {
    std::string etag;  // of the plain file the entry was made from
    std::string gz;
    std::list<std::string>::iterator age;
  };

  std::filesystem::path root_;  // canonical
  mutable std::mutex cacheMutex_;
  mutable std::unordered_map<std::string, Cached> cache_;
  mutable std::list<std::string> ages_;  // most recently used first
  mutable std::size_t cacheBytes_ = 0;

  std::string gzipped(const std::string& key, const std::string& etag, const std::string& plain) const;
};

}  // namespace srv
