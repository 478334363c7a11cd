// Small RAII layer over libcurl for the transfers of both deliverables: one easy
// handle with the options every transfer shares (certificate checks with an
// optional extra authority, no environment proxy, time-outs), a progress hook
// that can abort at once, and URL building that never lets outside text change
// the shape of a URL.
#pragma once
#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <string>

namespace vx {

// Environment variables that adjust every transfer.
inline constexpr const char* kCaFileEnv = "VX_CA_FILE";  // extra certificate authority (PEM)

class TVxCurl {
 public:
  TVxCurl();
  ~TVxCurl();
  TVxCurl(const TVxCurl&) = delete;
  TVxCurl& operator=(const TVxCurl&) = delete;

  CURL* Handle() const { return h_; }

  // Proxy to use ("" = none; environment proxies are never used).
  void SetProxy(const std::string& proxy);

  // Called between blocks of a transfer with the bytes received so far in this
  // transfer; returning true aborts the transfer at once.
  using ProgressHook = std::function<bool(int64_t received)>;
  void SetProgressHook(ProgressHook hook) { progress_ = std::move(hook); }

  // Receives the body in blocks; returning false fails the transfer.
  using Sink = std::function<bool(const char* data, size_t size)>;
  void SetSink(Sink sink) { sink_ = std::move(sink); }

  // Runs the transfer of the URL set on the handle.
  CURLcode Perform();
  // Whether the last Perform was stopped by the progress hook.
  bool Aborted() const { return aborted_; }
  // curl's own explanation of the last failure (no credentials: they never
  // travel in URLs).
  std::string ErrorDetail(CURLcode code) const;

 private:
  static int OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                        curl_off_t ulNow);
  static size_t OnWrite(char* data, size_t size, size_t count, void* self);

  CURL* h_ = nullptr;
  ProgressHook progress_;
  Sink sink_;
  bool aborted_ = false;
  char error_[CURL_ERROR_SIZE] = {};
};

// Percent-encodes every byte outside the unreserved set of RFC 3986
// (A-Z a-z 0-9 - . _ ~) and outside keep.
std::string UrlEscape(const std::string& bytes, const std::string& keep = "");

// scheme://host[:port]path[?query]. The host (a name, an IPv4 address or a
// bracketed IPv6 address) and the port are checked by curl's URL parser; path
// and query must already be encoded. Raises EVxError when they do not form a
// valid URL.
std::string BuildUrl(const std::string& scheme, const std::string& host, int port,
                     const std::string& path, const std::string& query = "");

}  // namespace vx
