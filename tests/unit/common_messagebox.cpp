// Message-box convention: button sets and their precedence, type letters,
// flags, default and escape answers, and mBox over a presenter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/VxError.h"
#include "common/VxMessageBox.h"
#include "support/VxScriptedPresenter.h"

namespace vx {
namespace {

using B = MBoxButtons;

// Codes are matched as case-insensitive substrings anywhere in the string. Where several sets
// match, the rows pin this order: SNC beats SN ("ARISN" gives YesNo), RC beats ACC ("ACCRC"), ACC
// beats AC, and AC beats ARI ("ARIAC" gives OK). Letters that form none of these, such as
// "D2SYSMTOP", fall back to OK.
TEST(CommonMBox, ButtonSetPrecedence) {
  struct Case {
    std::string codes;
    B set;
  };
  const std::vector<Case> cases = {
      {"SNC", B::YesNoCancel},
      {"SN", B::YesNo},
      {"RC", B::RetryCancel},
      {"ACC", B::OKCancel},
      {"AC", B::OK},
      {"ARI", B::AbortRetryIgnore},
      {"", B::OK},
      {"XYZ", B::OK},
      {" snc ", B::YesNoCancel},
      {"snd2", B::YesNo},
      {"ARISN", B::YesNo},
      {"ACCRC", B::RetryCancel},
      {"ARIAC", B::OK},
      {"D2SYSMTOP", B::OK},
      {"ACCD2TSKM", B::OKCancel},
  };
  // Each row's codes are streamed on failure, so a broken precedence names the string that exposed
  // it.
  for (const Case& c : cases) EXPECT_EQ(MBoxButtonsOf(c.codes), c.set) << c.codes;
}

TEST(CommonMBox, TypeLetters) {
  struct Case {
    std::string type, word;
    MBoxIcon icon;
  };
  const std::vector<Case> cases = {
      {"V", "Aviso", MBoxIcon::Exclamation},
      {"A", "Advertencia", MBoxIcon::Exclamation},
      {"I", "Información", MBoxIcon::Information},
      {"N", "Notificación", MBoxIcon::Information},
      {"P", "Pregunta", MBoxIcon::Question},
      {"S", "Stop", MBoxIcon::Stop},
      {"E", "Error", MBoxIcon::Stop},
      {"H", "Parada", MBoxIcon::Stop},
      {" e ", "Error", MBoxIcon::Stop},
      {"p", "Pregunta", MBoxIcon::Question},
      {"X", "Tipo desconocido", MBoxIcon::None},
      {"", "Tipo desconocido", MBoxIcon::None},
      {"EE", "Tipo desconocido", MBoxIcon::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MBoxCaptionWord(c.type), c.word) << c.type;
    EXPECT_EQ(MBoxIconOf(c.type), c.icon) << c.type;
  }
}

TEST(CommonMBox, DecodeCaptionsAndDefaultButton) {
  // The caption is the prefix, " - " and the type word. D2 selects the second button, so
  // defaultButton is zero-based and is 1 here.
  MBoxSpec box = DecodeMBox("¿Cancelar?", "SND2", "P", "", kMBoxSetupPrefix);
  EXPECT_EQ(box.caption, "Programa de actualización - Pregunta");
  EXPECT_EQ(box.text, "¿Cancelar?");
  EXPECT_EQ(box.buttons, B::YesNo);
  EXPECT_EQ(box.defaultButton, 1);
  // defaultButton indexes the same label list the box shows, so index 1 of YesNo is "No".
  EXPECT_EQ(MBoxButtonLabels(box.buttons)[box.defaultButton], "No");

  MBoxSpec unknown = DecodeMBox("x", "AC", "Z", "", kMBoxSetupPrefix);
  EXPECT_EQ(unknown.caption, "Programa de actualización - Tipo desconocido");
  EXPECT_EQ(unknown.icon, MBoxIcon::None);
  // With no icon, none of the icon bits under the 0xF0 mask are set, so no icon value leaks into
  // the flags.
  EXPECT_EQ(unknown.flags & 0xF0u, 0u);

  // A non-empty title replaces the whole caption, so neither the prefix nor the type word appears.
  EXPECT_EQ(DecodeMBox("x", "", "E", "Mi título", kMBoxSetupPrefix).caption, "Mi título");
  EXPECT_EQ(DecodeMBox("x", "", "E", "", kMBoxHostkitPrefix).caption, "Brevant - Error");
}

// Each row adds up the same parts: icon (0x10 stop, 0x20 question, 0x30 exclamation, 0x40
// information), button set (OK 0 up to RetryCancel 5), default button (D2 256, D3 512, D4 768),
// SYSM 4096, TSKM 8192, TOP 262144, and 0x10000 in every row. For example "V" with "SNCD3SYSMTOP"
// gives 0x30+3+512+4096+0x10000+262144. D1, APPM and SETF add nothing.
TEST(CommonMBox, FlagValues) {
  struct Case {
    std::string type, codes;
    unsigned flags;
  };
  const std::vector<Case> cases = {
      {"P", "SN", 0x20 | 4 | 0x10000},
      {"E", "AC", 0x10 | 0 | 0x10000},
      {"I", "", 0x40 | 0x10000},
      {"X", "ARI D1 APPM SETF", 2 | 0x10000},
      {"V", "SNCD3SYSMTOP", 0x30 | 3 | 512 | 4096 | 0x10000 | 262144},
      {"N", "ACCD2TSKM", 0x40 | 1 | 256 | 8192 | 0x10000},
      {"A", "RCD4", 0x30 | 5 | 768 | 0x10000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecodeMBox("t", c.codes, c.type, "", kMBoxSetupPrefix).flags, c.flags) << c.codes;
}

// The answer a silent box gives: the one of its default button.
TEST(CommonMBox, DefaultAnswers) {
  struct Case {
    std::string codes, answer;
  };
  // A D-number past the last button falls back to the first button: "ARID4" answers B and "ACD2"
  // answers A. When both D2 and D3 appear, the third button wins. Unknown or empty codes mean a
  // single OK button, which answers "A".
  const std::vector<Case> cases = {
      {"ARI", "B"},   {"ARID2", "R"}, {"ARID3", "I"}, {"ARID2D3", "I"}, {"ARID4", "B"},
      {"ACC", "A"},   {"ACCD2", "C"}, {"ACCD3", "A"}, {"AC", "A"},      {"ACD2", "A"},
      {"RC", "R"},    {"RCD2", "C"},  {"RCD3", "R"},  {"SN", "S"},      {"SND2", "N"},
      {"SND3", "S"},  {"snd2", "N"},  {"SNC", "S"},   {"SNCD2", "N"},   {"SNCD3", "C"},
      {"SNCD1", "S"}, {"", "A"},      {"D2", "A"},    {"XYZ", "A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MBoxDefaultAnswer(c.codes), c.answer) << c.codes;
    // A shown box preselects the same button.
    MBoxSpec box = DecodeMBox("t", c.codes, "I", "", kMBoxSetupPrefix);
    // MBoxAnswerOf gives "" for an index outside the set. A match here therefore also shows that
    // DecodeMBox keeps defaultButton within the buttons of its set, for example 0 for "ARID4".
    EXPECT_EQ(MBoxAnswerOf(box.buttons, box.defaultButton), c.answer) << c.codes;
  }
}

// Labels and answer letters follow button order. The escape answer is Cancel when the set has it.
// Otherwise it is "N" for YesNo, "B" (Anular) for AbortRetryIgnore and "A" for OK.
TEST(CommonMBox, ButtonsAndEscapeAnswers) {
  struct Case {
    B set;
    std::vector<std::string> labels, answers;
    std::string escape;
  };
  const std::vector<Case> cases = {
      {B::OK, {"Aceptar"}, {"A"}, "A"},
      {B::OKCancel, {"Aceptar", "Cancelar"}, {"A", "C"}, "C"},
      {B::AbortRetryIgnore, {"Anular", "Reintentar", "Ignorar"}, {"B", "R", "I"}, "B"},
      {B::YesNoCancel, {"Sí", "No", "Cancelar"}, {"S", "N", "C"}, "C"},
      {B::YesNo, {"Sí", "No"}, {"S", "N"}, "N"},
      {B::RetryCancel, {"Reintentar", "Cancelar"}, {"R", "C"}, "C"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MBoxButtonLabels(c.set), c.labels);
    for (size_t i = 0; i < c.answers.size(); ++i)
      EXPECT_EQ(MBoxAnswerOf(c.set, static_cast<int>(i)), c.answers[i]);
    // Indexes below zero or at the button count give an empty answer instead of throwing.
    EXPECT_EQ(MBoxAnswerOf(c.set, -1), "");
    EXPECT_EQ(MBoxAnswerOf(c.set, static_cast<int>(c.answers.size())), "");
    EXPECT_EQ(MBoxEscapeAnswer(c.set), c.escape);
  }
}

class CommonMBoxPresenter : public ::testing::Test {
 protected:
  // The presenter tests assume the scripted presenter answers "S" unless a test changes otherwise.
  CommonMBoxPresenter() { presenter.otherwise = "S"; }
  // The presenter is global state, so it is reset after every test. Without this reset a later
  // test would find this fixture's presenter, which is destroyed with the fixture.
  void TearDown() override { SetMessagePresenter(nullptr); }
  vxtest::ScriptedPresenter presenter;
};

TEST_F(CommonMBoxPresenter, WithoutPresenterTheDefaultButtonAnswers) {
  // This assertion depends on earlier tests having cleared the presenter in TearDown.
  ASSERT_EQ(GetMessagePresenter(), nullptr);
  // With no presenter, mBox returns the default answer without showing anything: D2 of YesNo gives
  // "N".
  EXPECT_EQ(mBox("¿Cancelar la actualización?", "SND2", "P"), "N");
  EXPECT_EQ(mBox("Reintentar", "ARID3", "E"), "I");
  std::string answer = "x";
  // This overload writes its answer into the out-parameter and overwrites the "x" placeholder.
  mBox(nullptr, "Hecho", "AC", answer);
  EXPECT_EQ(answer, "A");
}

TEST_F(CommonMBoxPresenter, PresenterReceivesTheDecodedBox) {
  SetMessagePresenter(&presenter);
  int window = 0;
  std::string answer;
  // The arguments are owner, text, codes, answer, title and type. The type "v" is lower case and
  // still gives Aviso.
  mBox(&window, "Línea 1\rLínea 2", "SNCD2TOP", answer, "", "v");
  EXPECT_EQ(answer, "S");
  ASSERT_EQ(presenter.shown.size(), 1u);
  const MBoxSpec& box = presenter.shown[0];
  // The owner pointer reaches the presenter unchanged, and the CR inside the text is passed
  // through as written.
  EXPECT_EQ(box.owner, &window);
  EXPECT_EQ(box.caption, "Programa de actualización - Aviso");
  EXPECT_EQ(box.text, "Línea 1\rLínea 2");
  EXPECT_EQ(box.icon, MBoxIcon::Exclamation);
  EXPECT_EQ(box.buttons, B::YesNoCancel);
  EXPECT_EQ(box.defaultButton, 1);
  // 0x30 is exclamation, 3 is YesNoCancel, 256 comes from D2 and 0x40000 from TOP.
  EXPECT_EQ(box.flags, 0x30u | 3u | 256u | 0x10000u | 0x40000u);

  // The presenter's "S" is returned even for an OK box, so the answer is not checked against the
  // buttons.
  EXPECT_EQ(mBox("t", "AC", "I", "Título propio"), "S");
  EXPECT_EQ(presenter.shown.back().caption, "Título propio");
}

TEST_F(CommonMBoxPresenter, BoxNotShownGivesEmptyAnswer) {
  SetMessagePresenter(&presenter);
  presenter.otherwise = "";
  // An empty answer from a presenter is returned as is. It is not replaced by the default button's
  // answer.
  EXPECT_EQ(mBox("t", "SN", "P"), "");
}

TEST_F(CommonMBoxPresenter, PresenterFailureIsNamed) {
  SetMessagePresenter(&presenter);
  presenter.fail = true;
  std::string answer = "keep";
  try {
    mBox(nullptr, "t", "AC", answer);
    ADD_FAILURE() << "no error";
  } catch (const EVxError& e) {
    // The presenter's failure reaches the caller as an EVxError with this message.
    EXPECT_EQ(std::string(e.what()), "mBox: sin pantalla");
  }
  // On failure the out-parameter keeps its previous value.
  EXPECT_EQ(answer, "keep");
}

}  // namespace
}  // namespace vx
