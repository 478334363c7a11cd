// Replies of the update site written into version nodes. Reading the replies
// is tested in common_serverreply.cpp.
#include <gtest/gtest.h>

#include "transfer/uVxUpdateReply.h"
#include "versions/uVxVersionMaster.h"

namespace vx {
namespace {

// With true, record.first becomes the node's Version. The FTP host, port, TLS flag, folder and
// file name, plus the given pack folder, are copied in.
TEST(TransferReply, WritesTheRecordIntoTheNode) {
  TVxFtpRecord record;
  record.first = "05.12";
  record.host = "ftp.example.com";
  record.user = "u";
  record.password = "p";
  record.port = 990;
  record.tls = true;
  record.dir = "pub/pack/";
  record.fileName = "a.zip";
  TVxVersionNode node;
  ApplyFtpRecord(record, true, "/dl/", node);
  EXPECT_EQ(node.Version, "05.12");
  EXPECT_EQ(node.FtpHost, "ftp.example.com");
  EXPECT_EQ(node.FtpPort, 990);
  EXPECT_TRUE(node.FtpTls);
  EXPECT_EQ(node.FtpDir, "pub/pack/");
  EXPECT_EQ(node.PackFileName, "a.zip");
  EXPECT_EQ(node.PackFolder, "/dl/");
  EXPECT_TRUE(node.HasFtpInfo());

  // With false, record.first goes to AppCode instead, and the node's own Version and PackFolder
  // stay.
  TVxVersionNode kept;
  kept.Version = "00.01";
  kept.PackFolder = "/mine/";
  record.first = "NM";
  ApplyFtpRecord(record, false, "/dl/", kept);
  EXPECT_EQ(kept.AppCode, "NM");
  EXPECT_EQ(kept.Version, "00.01");
  EXPECT_EQ(kept.PackFolder, "/mine/");
}

}  // namespace
}  // namespace vx
