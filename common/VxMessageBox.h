// The message-box convention of both deliverables: a type letter picks caption
// word and icon, a codes string picks the button set, default button and
// options, and the answer comes back as one letter. A presenter (Qt box,
// console) shows the decoded box; without one, or when silent, the answer is
// the one the default button gives.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class MBoxIcon { None, Exclamation, Information, Question, Stop };

// Windows button sets, by their numbers.
enum class MBoxButtons {
  OK = 0,
  OKCancel = 1,
  AbortRetryIgnore = 2,
  YesNoCancel = 3,
  YesNo = 4,
  RetryCancel = 5
};

struct MBoxSpec {
  std::string caption;  // final caption
  std::string text;     // message; a '\r' is a line break
  MBoxIcon icon = MBoxIcon::None;
  MBoxButtons buttons = MBoxButtons::OK;
  int defaultButton = 0;  // 0-based index of the default button
  unsigned flags = 0;     // Windows flag bits: icon | set | default | modality | SETF | TOP
  void* owner = nullptr;
};

// Caption prefixes of the two deliverables.
inline constexpr std::string_view kMBoxSetupPrefix = "Programa de actualización - ";
inline constexpr std::string_view kMBoxHostkitPrefix = "Brevant - ";

// Caption word of a type letter ("Aviso", ..., "Tipo desconocido").
std::string MBoxCaptionWord(std::string_view type);
MBoxIcon MBoxIconOf(std::string_view type);
MBoxButtons MBoxButtonsOf(std::string_view codes);
// Decodes the whole box. captionPrefix is "Programa de actualización - " in
// setup and "Brevant - " in hostkit; a non-empty caption is used as it is.
MBoxSpec DecodeMBox(std::string_view text, std::string_view codes, std::string_view type,
                    std::string_view caption, std::string_view captionPrefix);

// Labels of the buttons of a set, in order ("Sí", "No", "Cancelar"...).
std::vector<std::string> MBoxButtonLabels(MBoxButtons set);
// Answer letter of the i-th button of a set ("A", "C", "B", "R", "I", "S", "N"); empty out of
// range.
std::string MBoxAnswerOf(MBoxButtons set, int index);
// The answer the default button gives (silent boxes).
std::string MBoxDefaultAnswer(std::string_view codes);
// The answer of the escape button: Cancel, else No, else Abort, else OK.
std::string MBoxEscapeAnswer(MBoxButtons set);

// Shows decoded boxes. Returns the answer letter, or "" when it could not be shown.
class IMessagePresenter {
 public:
  virtual ~IMessagePresenter() = default;
  virtual std::string Show(const MBoxSpec& box) = 0;
};

// The presenter of this process (none: every box answers with its default button).
void SetMessagePresenter(IMessagePresenter* presenter);
IMessagePresenter* GetMessagePresenter();

// Told of every box mBox has shown, with its answer letter (the run log
// records them). Returns the observer it replaces.
using MBoxObserver = std::function<void(const MBoxSpec& box, const std::string& answer)>;
MBoxObserver SetMessageBoxObserver(MBoxObserver observer);

// mBox of setup: decodes and shows through the presenter; answer letter in 'answer'.
// Errors are raised as "mBox: " + message.
void mBox(void* owner, const std::string& text, const std::string& codes, std::string& answer,
          const std::string& caption = "", const std::string& type = "I");
// Convenience: returns the answer letter.
std::string mBox(const std::string& text, const std::string& codes, const std::string& type,
                 const std::string& caption = "");

}  // namespace vx
