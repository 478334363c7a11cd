// RAII layer over libcurl shared by every transfer (update-site queries, FTP download).
#include "common/VxCurl.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "common/VxError.h"

namespace vx {

namespace {

// Time-outs: a server that does not answer a connection in this time, or a
// transfer that moves less than one byte per second for this long, fails.
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStallSeconds = 120;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The system's certificate bundle followed by the extra authority of VX_CA_FILE,
// so that a company authority is trusted in addition to the usual ones. Empty
// when no extra authority is configured (curl's defaults then apply).
std::string TrustedAuthorities(CURL* h) {
  const char* extra = std::getenv(kCaFileEnv);
  if (!extra || !*extra) return std::string();
  const std::string added = ReadWholeFile(extra);
  if (added.empty())
    Raise(std::string("No se puede leer la autoridad de certificación ") + extra + ".");
  std::string bundle;
  char* system = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_CAINFO, &system) == CURLE_OK && system)
    bundle = ReadWholeFile(system);
  if (!bundle.empty() && bundle.back() != '\n') bundle += '\n';
  return bundle + added;
}

bool ValidHost(const std::string& host) {
  if (host.empty() || host.size() > 255) return false;
  if (host.front() == '[') {  // IPv6 literal
    if (host.size() < 3 || host.back() != ']') return false;
    for (size_t i = 1; i + 1 < host.size(); ++i) {
      const char c = host[i];
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    return true;
  }
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_')
      return false;
  return true;
}

}  // namespace

TVxCurl::TVxCurl() {
  GlobalInit();
  h_ = curl_easy_init();
  if (!h_) Raise("No se pudo iniciar el cliente de red.");
  curl_easy_setopt(h_, CURLOPT_ERRORBUFFER, error_);
  curl_easy_setopt(h_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h_, CURLOPT_PROXY, "");  // never the environment's proxy
  curl_easy_setopt(h_, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(h_, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h_, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(h_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h_, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h_, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
  curl_easy_setopt(h_, CURLOPT_REDIR_PROTOCOLS_STR, "");
  curl_easy_setopt(h_, CURLOPT_FOLLOWLOCATION, 0L);
  std::string cas;
  try {
    cas = TrustedAuthorities(h_);
  } catch (...) {
    curl_easy_cleanup(h_);
    throw;
  }
  if (!cas.empty()) {
    curl_blob blob{const_cast<char*>(cas.data()), cas.size(), CURL_BLOB_COPY};
    curl_easy_setopt(h_, CURLOPT_CAINFO_BLOB, &blob);
  }
  curl_easy_setopt(h_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h_, CURLOPT_XFERINFOFUNCTION, &TVxCurl::OnProgress);
  curl_easy_setopt(h_, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, &TVxCurl::OnWrite);
  curl_easy_setopt(h_, CURLOPT_WRITEDATA, this);
}

TVxCurl::~TVxCurl() { curl_easy_cleanup(h_); }

void TVxCurl::SetProxy(const std::string& proxy) {
  curl_easy_setopt(h_, CURLOPT_PROXY, proxy.c_str());
}

CURLcode TVxCurl::Perform() {
  aborted_ = false;
  error_[0] = '\0';
  return curl_easy_perform(h_);
}

std::string TVxCurl::ErrorDetail(CURLcode code) const {
  return error_[0] ? std::string(error_) : std::string(curl_easy_strerror(code));
}

int TVxCurl::OnProgress(void* self, curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t) {
  auto* c = static_cast<TVxCurl*>(self);
  if (c->aborted_) return 1;
  if (c->progress_ && c->progress_(static_cast<int64_t>(dlNow))) c->aborted_ = true;
  return c->aborted_ ? 1 : 0;
}

size_t TVxCurl::OnWrite(char* data, size_t size, size_t count, void* self) {
  auto* c = static_cast<TVxCurl*>(self);
  const size_t n = size * count;
  if (c->sink_ && !c->sink_(data, n)) return 0;  // fails the transfer (write error)
  return n;
}

std::string UrlEscape(const std::string& bytes, const std::string& keep) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
        keep.find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string BuildUrl(const std::string& scheme, const std::string& host, int port,
                     const std::string& path, const std::string& query) {
  if (!ValidHost(host)) Raise("El nombre del servidor " + host + " no es válido.");
  if (port < 0 || port > 65535) Raise("El puerto " + std::to_string(port) + " no es válido.");
  std::string url = scheme + "://" + host;
  if (port > 0) url += ":" + std::to_string(port);
  url += path.empty() ? "/" : path;
  if (!query.empty()) url += "?" + query;
  // Parse it back: what curl reads must be exactly what we meant.
  CURLU* u = curl_url();
  const CURLUcode rc = curl_url_set(u, CURLUPART_URL, url.c_str(), 0);
  curl_url_cleanup(u);
  if (rc != CURLUE_OK) Raise("La dirección " + scheme + "://" + host + " no es válida.");
  return url;
}

}  // namespace vx
