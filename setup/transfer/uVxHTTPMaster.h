// The update program's client of the company's update site: asks for the
// newest version (or where one version's pack lies) and for the pack list of
// an update code, and writes the FTP download information into version nodes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transfer/uVxTransferBase.h"
#include "transfer/uVxUpdateQuery.h"

namespace vx {

class TVxCurl;
class TVxVersionNode;
class TVxVersionMaster;

inline constexpr const char* kMsgQueryFailed = "Se produjo un error en la consulta al servidor.";

class TVxHTTPMaster : public TVxTransferBase {
 public:
  TVxHTTPMaster();
  ~TVxHTTPMaster();

  // 1 the node was filled; -1 no newer version; -2 cancelled; -3 failed
  // (LastText says why). A reply naming another version than the one asked
  // is a malformed reply.
  int GetVersion(TVxVersionNode* node, bool useTls);
  // 1 packs appended; -1 definite failure (server error code above 3, empty
  // list, too many records); -2 cancelled; -3 failure after which the user
  // may type the code again.
  int ValidateAndGetFileList(const std::string& code, TVxVersionMaster* catalogue, bool testMode,
                             bool useTls);

  // The largest reply body accepted (a longer one is a failed query).
  static constexpr int64_t kMaxReplyBytes = 32 * 1024 * 1024;

 private:
  // Shared frame of both queries: reports, sends, parses, handles failures.
  // makeParams runs inside the frame, so a missing variable fails the query.
  template <class MakeParams, class Parse>
  int RunQuery(const char* name, const std::string& action, const char* page, bool useTls,
               MakeParams makeParams, Parse parse);
  // True when the request was carried out (whatever its HTTP status).
  bool Request(const std::string& url, std::string& body);
  std::string SiteUrl(const char* page, const std::string& query, bool useTls) const;
  int ParseVersionReply(const std::string& body, TVxVersionNode& node);
  int ParsePackListReply(const std::string& body, TVxVersionMaster& catalogue);

  std::unique_ptr<TVxCurl> client_;
  bool aborted_ = false;
  int32_t progress_ = 0;
};

}  // namespace vx
