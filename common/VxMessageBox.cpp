// The message-box convention: type letters, codes strings, default and escape
// answers, and the mBox of the update program over the process's presenter.
#include "common/VxMessageBox.h"

#include <utility>

#include "common/VxError.h"
#include "common/VxText.h"

namespace vx {

namespace {

// Windows flag bits of the box.
constexpr unsigned kIconFlags[] = {0x00, 0x30, 0x40, 0x20, 0x10};  // by MBoxIcon
// Modality and window bits are ORed in by OptionFlags only when their codes appear, except
// set-foreground, which every box gets.
constexpr unsigned kFlagSystemModal = 0x1000;
constexpr unsigned kFlagTaskModal = 0x2000;
constexpr unsigned kFlagSetForeground = 0x10000;
constexpr unsigned kFlagTopmost = 0x40000;
// Each code Dd adds this step times (d - 1), so D1 adds no bit.
constexpr unsigned kDefaultButtonStep = 0x100;  // D2 = 256, D3 = 512, D4 = 768

// Several letters share one icon (V and A both give Exclamation), so only the caption word tells
// them apart.
struct TypeInfo {
  char letter;
  const char* word;
  MBoxIcon icon;
};
constexpr TypeInfo kTypes[] = {
    {'V', "Aviso", MBoxIcon::Exclamation},
    {'A', "Advertencia", MBoxIcon::Exclamation},
    {'I', "Información", MBoxIcon::Information},
    {'N', "Notificación", MBoxIcon::Information},
    {'P', "Pregunta", MBoxIcon::Question},
    {'S', "Stop", MBoxIcon::Stop},
    {'E', "Error", MBoxIcon::Stop},
    {'H', "Parada", MBoxIcon::Stop},
};

// The type must be a single letter once trimmed and is matched without case, so "p" finds
// Pregunta, while "" or "PR" find nothing and fall back to the unknown caption and no icon.
const TypeInfo* FindType(std::string_view type) {
  std::string t = UpperAscii(Trim(type));
  if (t.size() != 1) return nullptr;
  for (const TypeInfo& info : kTypes)
    if (info.letter == t[0]) return &info;
  return nullptr;
}

// Labels and answer letters of each button set, by its number.
struct ButtonInfo {
  const char* label;
  const char* answer;
};
// The array is indexed by the enum's number, so its rows must stay in the order OK, OKCancel,
// AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel, and set must be one of those six values.
const std::vector<ButtonInfo>& ButtonsOf(MBoxButtons set) {
  static const std::vector<ButtonInfo> kSets[] = {
      {{"Aceptar", "A"}},
      {{"Aceptar", "A"}, {"Cancelar", "C"}},
      {{"Anular", "B"}, {"Reintentar", "R"}, {"Ignorar", "I"}},
      {{"Sí", "S"}, {"No", "N"}, {"Cancelar", "C"}},
      {{"Sí", "S"}, {"No", "N"}},
      {{"Reintentar", "R"}, {"Cancelar", "C"}},
  };
  return kSets[static_cast<int>(set)];
}

std::string NormalCodes(std::string_view codes) { return UpperAscii(Trim(codes)); }

// A plain substring test: a code counts wherever it appears in the upper-cased codes, even inside
// a longer code.
bool Has(const std::string& codes, std::string_view code) {
  return codes.find(code) != std::string::npos;
}

// Index of the default button: the highest of D1..D4 given. A default beyond
// the buttons of the set falls back to the first button, so the default of a
// shown box and the answer of a silent one always agree.
int DefaultIndex(const std::string& codes, MBoxButtons set) {
  int index = 0;
  // Scans from D4 down to D2 and stops at the first one found, so "D2 D3" gives index 2; with no D
  // code the index stays 0.
  for (int d = 4; d >= 2 && index == 0; --d)
    if (Has(codes, "D" + std::to_string(d))) index = d - 1;
  // Example: codes "SN D3" give index 2, but YesNo has only two buttons, so the default falls back
  // to button 0 (Sí).
  return index < static_cast<int>(ButtonsOf(set).size()) ? index : 0;
}

unsigned OptionFlags(const std::string& codes) {
  unsigned flags = kFlagSetForeground;
  for (int d = 2; d <= 4; ++d)
    if (Has(codes, "D" + std::to_string(d))) flags |= kDefaultButtonStep * (d - 1);
  if (Has(codes, "SYSM")) flags |= kFlagSystemModal;
  if (Has(codes, "TSKM")) flags |= kFlagTaskModal;
  if (Has(codes, "TOP")) flags |= kFlagTopmost;
  return flags;  // D1, APPM and SETF add no bit of their own beyond the ones above
}

// The process-wide state mBox reads: only the presenter pointer is kept, not the presenter itself,
// and the observer is empty until one is set.
IMessagePresenter* g_presenter = nullptr;
MBoxObserver g_observer;

}  // namespace

std::string MBoxCaptionWord(std::string_view type) {
  const TypeInfo* info = FindType(type);
  return info ? info->word : "Tipo desconocido";
}

MBoxIcon MBoxIconOf(std::string_view type) {
  const TypeInfo* info = FindType(type);
  return info ? info->icon : MBoxIcon::None;
}

MBoxButtons MBoxButtonsOf(std::string_view codes) {
  // Longer codes first: "SNC" holds "SN" and "ACC" holds "AC".
  static constexpr std::pair<const char*, MBoxButtons> kOrder[] = {
      {"SNC", MBoxButtons::YesNoCancel}, {"SN", MBoxButtons::YesNo},
      {"RC", MBoxButtons::RetryCancel},  {"ACC", MBoxButtons::OKCancel},
      {"AC", MBoxButtons::OK},           {"ARI", MBoxButtons::AbortRetryIgnore},
  };
  std::string c = NormalCodes(codes);
  // The first row found anywhere in the codes wins; codes holding none of them, such as "D2"
  // alone, give a plain OK box.
  for (const auto& [code, set] : kOrder)
    if (Has(c, code)) return set;
  return MBoxButtons::OK;
}

MBoxSpec DecodeMBox(std::string_view text, std::string_view codes, std::string_view type,
                    std::string_view caption, std::string_view captionPrefix) {
  MBoxSpec box;
  std::string c = NormalCodes(codes);
  box.text = std::string(text);
  // An explicit caption replaces both prefix and word; otherwise prefix "Brevant - " and type "E"
  // give "Brevant - Error".
  box.caption =
      caption.empty() ? std::string(captionPrefix) + MBoxCaptionWord(type) : std::string(caption);
  box.icon = MBoxIconOf(type);
  box.buttons = MBoxButtonsOf(c);
  box.defaultButton = DefaultIndex(c, box.buttons);
  // Example: type "P" with codes "SN D2" gives 0x20 | 4 | 0x100 | 0x10000 = 0x10124, and
  // defaultButton 1 (No).
  box.flags =
      kIconFlags[static_cast<int>(box.icon)] | static_cast<unsigned>(box.buttons) | OptionFlags(c);
  return box;
}

std::vector<std::string> MBoxButtonLabels(MBoxButtons set) {
  std::vector<std::string> labels;
  for (const ButtonInfo& b : ButtonsOf(set)) labels.push_back(b.label);
  return labels;
}

std::string MBoxAnswerOf(MBoxButtons set, int index) {
  const auto& buttons = ButtonsOf(set);
  if (index < 0 || index >= static_cast<int>(buttons.size())) return "";
  return buttons[index].answer;
}

std::string MBoxDefaultAnswer(std::string_view codes) {
  std::string c = NormalCodes(codes);
  MBoxButtons set = MBoxButtonsOf(c);
  // Decodes the codes the same way DecodeMBox does, so a silent box answers what its default
  // button would: "SN D2" gives "N".
  return MBoxAnswerOf(set, DefaultIndex(c, set));
}

std::string MBoxEscapeAnswer(MBoxButtons set) {
  // Each letter is searched across the whole set before the next one is tried, so YesNoCancel
  // gives C, YesNo gives N, AbortRetryIgnore gives B, and OK falls through to A.
  for (const char* answer : {"C", "N", "B"})
    for (const ButtonInfo& b : ButtonsOf(set))
      if (std::string_view(b.answer) == answer) return answer;
  return "A";
}

void SetMessagePresenter(IMessagePresenter* presenter) { g_presenter = presenter; }
IMessagePresenter* GetMessagePresenter() { return g_presenter; }

MBoxObserver SetMessageBoxObserver(MBoxObserver observer) {
  // After the swap the parameter holds the previous observer, which is returned so the caller can
  // put it back.
  std::swap(g_observer, observer);
  return observer;
}

void mBox(void* owner, const std::string& text, const std::string& codes, std::string& answer,
          const std::string& caption, const std::string& type) {
  // answer is assigned only when the lambda returns; if decoding, the presenter or the observer
  // throws, Named raises it again as "mBox: ..." and answer keeps its old value.
  answer = Named("mBox", [&] {
    MBoxSpec box = DecodeMBox(text, codes, type, caption, kMBoxSetupPrefix);
    box.owner = owner;
    // Without a presenter the answer comes from the codes alone, matching box.defaultButton.
    std::string given = g_presenter ? g_presenter->Show(box) : MBoxDefaultAnswer(codes);
    // The observer is also told of an empty answer from a presenter that could not show the box.
    if (g_observer) g_observer(box, given);
    return given;
  });
}

std::string mBox(const std::string& text, const std::string& codes, const std::string& type,
                 const std::string& caption) {
  std::string answer;
  // Passes a null owner, and hands type and caption over in the order of the long form.
  mBox(nullptr, text, codes, answer, caption, type);
  return answer;
}

}  // namespace vx
