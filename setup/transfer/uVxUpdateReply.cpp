// Replies of the update site written into version nodes.
#include "transfer/uVxUpdateReply.h"

#include "common/VxText.h"
#include "versions/uVxVersionMaster.h"

namespace vx {

void ApplyFtpRecord(const TVxFtpRecord& r, bool firstIsVersion, const std::string& downloadFolder,
                    TVxVersionNode& node) {
  // firstIsVersion chooses which field the record's first value fills; the other field keeps its
  // earlier value.
  if (firstIsVersion)
    node.Version = r.first;
  else
    node.AppCode = r.first;
  node.FtpHost = r.host;
  node.FtpUser = r.user;
  node.FtpPassword = r.password;
  node.FtpPort = r.port;
  node.FtpTls = r.tls;
  node.FtpDir = r.dir;
  node.PackFileName = r.fileName;
  // A PackFolder that is already set is kept; only a blank one takes downloadFolder.
  if (Trim(node.PackFolder).empty()) node.PackFolder = downloadFolder;
}

}  // namespace vx
