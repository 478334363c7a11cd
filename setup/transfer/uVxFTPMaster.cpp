// FTP and implicit FTPS download of update packs, with resume and cancel.
#include "transfer/uVxFTPMaster.h"

#include "common/VxCurl.h"
#include "common/VxError.h"
#include "common/VxPaths.h"
#include "common/VxText.h"
#include "common/VxUserTexts.h"
#include "platform/VxFileHelpers.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"
#include "versions/uVxVersionMaster.h"

namespace vx {

namespace {

// This value is passed to curl as the limit, in seconds, on waiting for each server response.
constexpr long kResponseTimeoutSeconds = 60;
// Receive buffer of a download: large blocks mean fewer writes and callbacks.
constexpr long kDownloadBufferBytes = 512 * 1024;

// The URL path of a remote file: folder (sent as given, "/" separated) and
// name, percent-encoded so that no character changes what curl asks for. An
// absolute folder keeps its leading "/" as "%2F".
std::string RemotePath(const std::string& dir, const std::string& name) {
  std::string d = ReplaceAll(dir, "\\", "/");
  if (!d.empty() && d.back() != '/') d += '/';
  std::string path = "/";
  if (!d.empty() && d.front() == '/') {
    path += "%2F";
    d.erase(0, 1);
  }
  return path + UrlEscape(d, "/") + UrlEscape(name);
}

bool PlainFileName(const std::string& name) {
  // Separators and ":" are refused, as are "." and "..", so the name cannot point outside the pack
  // folder once it is appended to it.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace

TVxFTPMaster::TVxFTPMaster() = default;
TVxFTPMaster::~TVxFTPMaster() = default;

void TVxFTPMaster::Log(const std::string& text) const {
  // An empty password is not masked, since there would be nothing to replace.
  WriteLog(password_.empty() ? text : ReplaceAll(text, password_, "****"));
}

std::string TVxFTPMaster::ProgramText(const TVxVersionNode& node, bool simpleMode) const {
  return simpleMode ? Validator().GetVariable(node.AppCode + "Name", true) : node.Version;
}

bool TVxFTPMaster::Connect(const TVxVersionNode& node) {
  // Each connection gets a fresh curl handle, and GetVersion frees it on every way out.
  client_ = std::make_unique<TVxCurl>();
  CURL* h = client_->Handle();
  const std::string url = BuildUrl(node.FtpTls ? "ftps" : "ftp", Trim(node.FtpHost), node.FtpPort,
                                   RemotePath(node.FtpDir, node.PackFileName));
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_USERNAME, node.FtpUser.c_str());
  curl_easy_setopt(h, CURLOPT_PASSWORD, node.FtpPassword.c_str());
  curl_easy_setopt(h, CURLOPT_USE_SSL, node.FtpTls ? CURLUSESSL_ALL : CURLUSESSL_NONE);
  curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, CURLFTPMETHOD_SINGLECWD);
  curl_easy_setopt(h, CURLOPT_FTP_RESPONSE_TIMEOUT, kResponseTimeoutSeconds);
  // Once set, aborted_ stays true, so the hook keeps asking curl to abort and GetVersion can tell
  // a cancel from a failure.
  client_->SetProgressHook([this](int64_t) {
    if (IsCancelled()) aborted_ = true;
    ProcessMessages();
    return aborted_;
  });
  // Log in, change into the folder and ask the size, without any transfer.
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  const CURLcode rc = client_->Perform();
  if (rc != CURLE_OK) Log("TVxFTPMaster: " + client_->ErrorDetail(rc));
  // The two Raise cases leave through the exception, so they need no break. Other errors give
  // false with a LastText that the caller shows.
  switch (rc) {
    case CURLE_OK:
      break;
    case CURLE_ABORTED_BY_CALLBACK:
      return false;
    case CURLE_REMOTE_ACCESS_DENIED:
      Raise("No se ha podido cambiar al subdirectorio indicado.");
    case CURLE_REMOTE_FILE_NOT_FOUND:
      Raise("La actualización a descargar no se encuentra en el servidor.");
    default:
      SetLastText("No se pudo conectar al servidor.");
      return false;
  }
  curl_off_t size = -1;
  curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
  // curl reports -1 when the server gave no size; without a size, neither resume nor the final
  // size check could work.
  if (size < 0) Raise("La actualización a descargar no se encuentra en el servidor.");
  remoteSize_ = size;
  return true;
}

int64_t TVxFTPMaster::ResumePoint(const std::string& local, bool restart) {
  FileAttrs attrs;
  const int64_t size = GetFileSize(local, &attrs, true);
  // GetFileSize returning -1 is treated as a file in use, and -2 as no file, which starts from
  // zero without deleting anything.
  if (size == -1)
    Raise(
        "La actualización que se pretendia terminar de descargar ya esta siendo utilizada "
        "actualmente.");
  if (size == -2) return 0;
  // A local file no larger than the remote one is resumed unless a restart was asked: 400 local
  // bytes against 1000 remote ones resume at 400.
  if (!restart && size <= remoteSize_) return size;
  // A restart, or a local file larger than the remote one: start again from
  // nothing. Resuming from a wrong offset would build a corrupt pack.
  if (Validator().Eliminar(local) < 0) {
    Log("TVxFTPMaster: no se pudo eliminar la descarga parcial " + local);
    Raise(kMsgDownloadFailed);
  }
  return 0;
}

bool TVxFTPMaster::Retrieve(const std::string& local) {
  EnsureFolder(ExtractFilePath(local));
  // Append mode keeps the bytes already present, so the file grows from position_, which curl is
  // told to skip.
  std::unique_ptr<IVxFile> file = Platform().Open(local, OpenMode::Append);
  if (!file) {
    Log("TVxFTPMaster: no se pudo escribir " + local);
    return false;
  }
  CURL* h = client_->Handle();
  curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kDownloadBufferBytes);
  curl_easy_setopt(h, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(position_));
  // A write that stores fewer bytes than it received returns false from the sink.
  client_->SetSink([&file](const char* data, size_t n) {
    return file->Write(data, static_cast<int64_t>(n)) == static_cast<int64_t>(n);
  });
  int64_t seen = 0;
  // received counts the bytes of this transfer only; seen keeps the last count so progress_ gets
  // the difference. For example, counts of 300 and then 800 add 300 and then 500.
  client_->SetProgressHook([this, &seen](int64_t received) {
    if (IsCancelled()) aborted_ = true;
    if (received > seen) {
      const std::string line = progress_.Add(received - seen, Platform().TickCount());
      seen = received;
      if (!line.empty()) {
        SetProgress(progress_.Shown());
        ShowStatus(line);
      }
    }
    ProcessMessages();
    return aborted_;
  });
  const CURLcode rc = client_->Perform();
  // The file is closed before its NoSpace state is checked and before any removal.
  const bool written = file->Close();
  if (rc != CURLE_OK) Log("TVxFTPMaster: " + client_->ErrorDetail(rc));
  if (file->NoSpace()) {
    // Resuming would only fill the disk again: what was written goes.
    noSpace_ = true;
    // The handle is released before the file is removed.
    file.reset();
    if (Validator().Eliminar(local) < 0)
      Log("TVxFTPMaster: no se pudo eliminar la descarga parcial " + local);
    return false;
  }
  if (rc != CURLE_OK || !written) return false;
  // A transfer that ends short of the remote size is no download.
  const int64_t got = GetFileSize(local, nullptr, false);
  if (got != remoteSize_) {
    Log("TVxFTPMaster: descargados " + std::to_string(got) + " de " + std::to_string(remoteSize_) +
        " bytes de " + local);
    return false;
  }
  return true;
}

bool TVxFTPMaster::GetVersion(TVxVersionNode* node, bool restart, bool simpleMode) {
  Validator();  // required: raises "ValidatorMaster no disponible."
  if (!node) Raise("VersionNode no disponible.");
  // The password is kept so that Log can mask it in every line this download writes.
  password_ = node->FtpPassword;
  struct FreeClient {  // closes the connection whatever happens
    std::unique_ptr<TVxCurl>& c;
    ~FreeClient() { c.reset(); }
  } freeClient{client_};
  try {
    if (Trim(node->FtpHost).empty()) Raise("Servidor FTP no indicado.");
    if (node->FtpPort == 0) Raise("Puerto FTP no indicado.");
    if (Trim(node->FtpUser).empty()) Raise("Usuairo FTP no indicado.");
    if (Trim(node->FtpPassword).empty()) Raise("Password FTP no indicada.");
    if (node->PackFileName.empty()) Raise("Fichero a descargar no indicado.");
    // The name becomes a local path: only a plain file name is accepted.
    if (!PlainFileName(node->PackFileName))
      Raise("El nombre del fichero a descargar no es válido (" + node->PackFileName + ").");
    SetLastText("TVxFTPMaster.GetVersion");
    if (comm_) {
      if (IsCancelled()) return false;
      comm_->ShowAction(simpleMode
                            ? "Descargando actualización de " + ProgramText(*node, true) + "..."
                            : "Descargando actualización " + node->Version + "...",
                        akDownload);
      comm_->SetMode(pmProgress);
    }
    // State from a previous call must not leak into this one.
    remoteSize_ = 0;
    position_ = 0;
    aborted_ = false;
    noSpace_ = false;
    ShowStatus("Conectando con el servidor de actualizaciones...");
    if (!Connect(*node)) {
      // A cancel sets no new LastText, so nothing stale is shown in that case.
      if (!aborted_) ShowStatus(Validator().GetVariable(kVarLastText));
      return false;
    }
    ShowStatus("Conectado.");
    if (IsCancelled()) return false;
    // PackFolder is used as given apart from trimming, so it must end with a separator.
    const std::string local = Trim(node->PackFolder) + node->PackFileName;
    position_ = ResumePoint(local, restart);
    progress_.Start(remoteSize_, position_);
    SetProgress(progress_.Shown());
    ShowStatus(progress_.StartText());
    const bool done = Retrieve(local);
    // NoSpace is checked before cancel, so a full disk is reported even if the user also
    // cancelled.
    if (done)
      SetLastText(kMsgDownloaded);
    else if (noSpace_)
      SetLastText(
          NoSpaceText("para descargar la actualización en \"" + ExtractFilePath(local) + "\""));
    else
      SetLastText(IsCancelled() ? kMsgDownloadCancelled : kMsgDownloadFailed);
    ShowStatus(Validator().GetVariable(kVarLastText));
    return done;
  } catch (...) {
    const std::string message = ErrorText(std::current_exception());
    SetLastText(message);
    ShowStatus("Error mientras se descargaba la actualización " + ProgramText(*node, simpleMode));
    ShowStatus(message);
    return false;
  }
}

}  // namespace vx
