// Download of one update pack from the FTP server that the update site named,
// into the local download folder: resumes a partial file, shows progress with
// the transfer speed, and stops at once when the user cancels.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "transfer/uVxDownloadProgress.h"
#include "transfer/uVxTransferBase.h"

namespace vx {

class TVxCurl;
class TVxVersionNode;

inline constexpr const char* kMsgDownloaded = "Descargado.";
inline constexpr const char* kMsgDownloadCancelled = "Cancelado.";
inline constexpr const char* kMsgDownloadFailed = "Error al descargar la actualización.";

class TVxFTPMaster : public TVxTransferBase {
 public:
  TVxFTPMaster();
  ~TVxFTPMaster();

  // True when the pack arrived whole (the local file has the remote size).
  // restart discards a partial local file first; simpleMode only changes texts.
  // LastText holds the outcome.
  bool GetVersion(TVxVersionNode* node, bool restart, bool simpleMode);

 private:
  // Logs in, changes into the folder and asks the file's size; false (with
  // LastText set) when the server cannot be reached or refuses the login.
  bool Connect(const TVxVersionNode& node);
  // Where the download resumes: the size of the local file, after removing it
  // when a restart is asked or it is larger than the remote file.
  int64_t ResumePoint(const std::string& local, bool restart);
  // Receives the file into local from the resume point. A transfer that finds
  // the disk full removes what it wrote (noSpace_): a partial file is kept only
  // for resuming an interrupted transfer.
  bool Retrieve(const std::string& local);
  std::string ProgramText(const TVxVersionNode& node, bool simpleMode) const;
  void Log(const std::string& text) const;

  std::unique_ptr<TVxCurl> client_;
  std::string password_;  // of this download, kept out of every log line
  int64_t remoteSize_ = 0;
  int64_t position_ = 0;
  bool aborted_ = false;
  bool noSpace_ = false;
  TVxDownloadProgress progress_;
};

}  // namespace vx
