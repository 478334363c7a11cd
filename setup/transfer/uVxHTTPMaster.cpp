// Update-site queries over HTTP or HTTPS.
#include "transfer/uVxHTTPMaster.h"

#include <climits>

#include "common/VxCurl.h"
#include "common/VxError.h"
#include "common/VxText.h"
#include "common/VxVersions.h"
#include "transfer/uVxTransferSettings.h"
#include "transfer/uVxUpdateReply.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"
#include "versions/uVxVersionMaster.h"

namespace vx {

namespace {

// The text names both places the host can come from.
constexpr const char* kMsgNoHost =
    "Servidor de actualizaciones no indicado (ajuste UpdateHost de brevant-settings.ini o "
    "variable VX_UPDATE_HOST).";

}  // namespace

TVxHTTPMaster::TVxHTTPMaster() = default;
TVxHTTPMaster::~TVxHTTPMaster() = default;

std::string TVxHTTPMaster::SiteUrl(const char* page, const std::string& query, bool useTls) const {
  // The host is read on each call, from the settings file beside the program or from the
  // environment; an empty value raises kMsgNoHost.
  const std::string setting =
      ReadTransferSetting(Validator().GetProgramPath(), kUpdateHostKey, kUpdateHostEnv);
  if (setting.empty()) Raise(kMsgNoHost);
  std::string host;
  int port = 0;
  SplitHostPort(setting, host, port);
  return BuildUrl(useTls ? "https" : "http", host, port, page, query);
}

// The result is true only when curl finished without error; the body is cleared first so a failure
// never leaves an earlier reply behind.
bool TVxHTTPMaster::Request(const std::string& url, std::string& body) {
  client_ = std::make_unique<TVxCurl>();
  // Each request gets a fresh handle with the proxy setting, and RunQuery frees it afterwards.
  client_->SetProxy(ReadTransferSetting(Validator().GetProgramPath(), kProxyKey, kProxyEnv));
  curl_easy_setopt(client_->Handle(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(client_->Handle(), CURLOPT_HTTPGET, 1L);
  body.clear();
  client_->SetSink([&body](const char* data, size_t n) {
    // A body that would exceed kMaxReplyBytes is refused at the first chunk that crosses the
    // limit, and that chunk is not kept.
    if (body.size() + n > static_cast<size_t>(kMaxReplyBytes)) return false;
    body.append(data, n);
    return true;
  });
  // Every event of the request: abort once when the user cancels, move the
  // progress display, let the window breathe.
  client_->SetProgressHook([this](int64_t) {
    bool abort = false;
    // aborted_ lets the hook ask for the abort only once per query; later events return false.
    if (IsCancelled() && !aborted_) aborted_ = abort = true;
    // Progress grows by 10 per event and stops at INT32_MAX rather than overflowing.
    progress_ = progress_ > INT32_MAX - 10 ? INT32_MAX : progress_ + 10;
    SetProgress(progress_);
    ProcessMessages();
    return abort;
  });
  const CURLcode rc = client_->Perform();
  if (rc != CURLE_OK) WriteLog("TVxHTTPMaster: " + client_->ErrorDetail(rc));
  return rc == CURLE_OK;
}

template <class MakeParams, class Parse>
int TVxHTTPMaster::RunQuery(const char* name, const std::string& action, const char* page,
                            bool useTls, MakeParams makeParams, Parse parse) {
  Validator();  // required: raises "ValidatorMaster no disponible."
  struct FreeClient {
    std::unique_ptr<TVxCurl>& c;
    ~FreeClient() { c.reset(); }
  } freeClient{client_};
  try {
    SetLastText(name);
    if (comm_) {
      comm_->ShowAction(action, akQuery);
      comm_->SetProgress(0);
      comm_->ShowStatus("Consultando...");
      comm_->SetMode(pmProgress);
    }
    aborted_ = false;
    progress_ = 0;
    // makeParams runs inside the try, so its Raise for a missing node or catalogue becomes -3.
    const std::string url = SiteUrl(page, BuildQuery(makeParams()), useTls);
    std::string body;
    const bool carried = Request(url, body);
    SetProgress(100);
    // The result is -3 when the request failed and whatever parse returns otherwise; it becomes -2
    // whenever the user cancelled, which overrides both.
    int result = -3;
    if (carried)
      result = parse(body);
    else
      SetLastText(kMsgQueryFailed);
    if (IsCancelled()) result = -2;
    ShowStatus(Validator().GetVariable(kVarLastText));
    return result;
  } catch (...) {
    const std::string message = ErrorText(std::current_exception());
    SetLastText(message);
    ShowStatus(kMsgQueryFailed);
    ShowStatus(message);
    return -3;
  }
}

int TVxHTTPMaster::GetVersion(TVxVersionNode* node, bool useTls) {
  // A node with no version asks for the newest one. A null node also gets the search text and then
  // fails in makeParams.
  const std::string asked = node ? Trim(node->Version) : std::string();
  const std::string action =
      asked.empty() ? std::string("Buscando versiones nuevas en Internet...")
                    : "Obteniendo información sobre la versión " + node->Version + "...";
  return RunQuery(
      "TVxHTTPMaster.GetVersion", action, kVersionPage, useTls,
      [&] {
        if (!node) Raise("VersionNode no disponible.");
        TVxValidatorMaster& v = Validator();
        return std::vector<TVxQueryParam>{{"APP", v.GetVariable(kVarAppCode)},
                                          {"COD", v.GetVariable(kVarCodGar)},
                                          {"VER", v.GetVariable(kVarServerVer)},
                                          {"UPD", asked.empty() ? kNewestVersion : asked}};
      },
      [&](const std::string& body) { return ParseVersionReply(body, *node); });
}

int TVxHTTPMaster::ValidateAndGetFileList(const std::string& code, TVxVersionMaster* catalogue,
                                          bool testMode, bool useTls) {
  return RunQuery(
      "TVxHTTPMaster.ValidateAndGetFileList", "Validando la clave de actualización...",
      kPackListPage, useTls,
      [&] {
        if (!catalogue) Raise("VersionMaster no disponible.");
        std::vector<TVxQueryParam> p{{"COD", code},
                                     {"VER", Validator().GetVariable(kVarSetupAppVersion)}};
        // In test mode the query carries TES with kTestMarker; otherwise only COD and VER are
        // sent.
        if (testMode) p.push_back({"TES", kTestMarker});
        return p;
      },
      [&](const std::string& body) { return ParsePackListReply(body, *catalogue); });
}

int TVxHTTPMaster::ParseVersionReply(const std::string& body, TVxVersionNode& node) {
  try {
    const TVxServerReply reply = ParseReplyEnvelope(body);
    if (reply.kind == "OK:") {
      // A payload holding kNoNewerVersion means nothing newer is available, which gives -1 rather
      // than an error.
      if (reply.payload.find(kNoNewerVersion) != std::string::npos) {
        SetLastText("No hay versiones nuevas disponibles.");
        return -1;
      }
      const TVxFtpRecord record = ReadFtpRecord(reply.payload, true);
      // The pack of another version than the one asked would break the
      // catalogue's order: such a reply is malformed.
      const std::string asked = Trim(node.Version);
      // Only when a version was asked must the reply name the same one; a newest-version query
      // accepts any version.
      if (!asked.empty() && !VersionIgual(asked, record.first)) Raise(kMsgReplyFormat);
      const bool needFolder = Trim(node.PackFolder).empty();
      // The update folder variable is passed only for a node without a PackFolder, and an empty
      // text otherwise.
      ApplyFtpRecord(record, true, needFolder ? Validator().GetVariable(kVarUpdatePath) : "", node);
      SetLastText("Información de la versión " + node.Version + " obtenida.");
      return 1;
    }
    if (reply.kind == "ER:") {
      SetLastText(ParseErrorPayload(reply.payload).message);
      return -3;
    }
    // Any other reply kind raises, and the catch turns it into -3 with the message as LastText.
    Raise(kMsgReplyFormat);
  } catch (const EVxError& e) {
    SetLastText(e.what());
    return -3;
  }
}

int TVxHTTPMaster::ParsePackListReply(const std::string& body, TVxVersionMaster& catalogue) {
  try {
    const TVxServerReply reply = ParseReplyEnvelope(body);
    if (reply.kind == "OK:") {
      bool overLimit = false;
      const std::vector<std::string> records = SplitPackList(reply.payload, overLimit);
      std::string folder;
      std::string previous;
      for (size_t i = 0; i < records.size(); ++i) {
        auto node = std::make_unique<TVxVersionNode>();
        // Nodes are numbered 1, 2, 3 and so on in reply order, and each requires the one before
        // it, so the list forms a chain that starts with an empty requirement.
        node->Version = PackListVersion(static_cast<int>(i + 1));
        node->RequiresVersion = previous;
        const TVxFtpRecord record = ReadFtpRecord(records[i], false);
        // The update folder is read once, at the first record.
        if (folder.empty()) folder = Validator().GetVariable(kVarUpdatePath);
        ApplyFtpRecord(record, false, folder, *node);
        previous = node->Version;
        // release hands the node to the catalogue; nodes already added stay there even if a later
        // record raises.
        catalogue.AddVersionNode(node.release());
      }
      // Over the limit, the records returned are still added, but the result is -1.
      if (overLimit) {
        SetLastText("Se ha superado el limite de nodos de Version.");
        return -1;
      }
      if (!records.empty()) {
        SetLastText("Información de descarga obtenida correctamente.");
        return 1;
      }
      SetLastText("La respuesta del servidor no contiene información de descarga.");
      return -1;
    }
    if (reply.kind == "ER:") {
      const TVxServerError error = ParseErrorPayload(reply.payload);
      SetLastText(error.message);
      // Server error codes above 3 give -1 and the others give -3: code 5 gives -1, code 2 gives
      // -3.
      return error.code > 3 ? -1 : -3;
    }
    Raise(kMsgReplyFormat);
  } catch (const EVxError& e) {
    SetLastText(e.what());
    return -3;
  }
}

}  // namespace vx
