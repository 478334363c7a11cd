// The console front end: options, status lines, message boxes, question
// pages answered from the options, the end text and the restart entry.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/VxCliEnd.h"
#include "cli/VxCliOptions.h"
#include "cli/VxConsole.h"
#include "cli/VxConsoleForm.h"
#include "cli/VxConsolePresenter.h"
#include "engine/uVxProcessMaster.h"
#include "startup/uVxRunAtRestart.h"
#include "support/VxSandbox.h"
#include "validator/uVxValidatorMaster.h"

using namespace vx;

namespace {

// Recognised options leave params with the positional arguments in their order, and the code is
// upper-cased ("ab1" becomes "AB1").
TEST(CliOptionsTest, OptionsAreRemovedFromTheStartupParameters) {
  const TVxCliArgs a = ParseCliArgs({"setup-cli", "05.10", "--source=/packs", "--no-copy", "/cli",
                                     "--code=ab1", "--yes", "--start", "--allow-reboot", "X"});
  EXPECT_EQ(a.params, (std::vector<std::string>{"setup-cli", "05.10", "/cli", "X"}));
  EXPECT_EQ(a.options.source, "/packs");
  EXPECT_FALSE(a.options.copy);
  EXPECT_EQ(a.options.code, "AB1");
  EXPECT_TRUE(a.options.yes && a.options.start && a.options.allowReboot);
  EXPECT_TRUE(a.error.empty());

  struct Case {
    std::vector<std::string> argv;
    std::optional<std::string> source;
    bool copy;
    bool error;
  };
  // A Windows path loses its drive, and its backslashes become slashes; the later of --no-copy and
  // --copy wins; an empty --source, an unknown option and a value on a flag are errors.
  const std::vector<Case> cases = {
      {{"p", "--source=INTERNET"}, "[INTERNET]", true, false},
      {{"p", "--source=C:\\Paquetes\\"}, "/Paquetes/", true, false},
      {{"p", "--no-copy", "--copy"}, std::nullopt, true, false},
      {{"p", "--source="}, std::nullopt, true, true},
      {{"p", "--unknown"}, std::nullopt, true, true},
      {{"p", "--yes=1"}, std::nullopt, true, true},
  };
  for (const auto& c : cases) {
    const TVxCliArgs r = ParseCliArgs(c.argv);
    EXPECT_EQ(r.options.source, c.source) << c.argv[1];
    EXPECT_EQ(r.options.copy, c.copy) << c.argv[1];
    EXPECT_EQ(!r.error.empty(), c.error) << c.argv[1];
    // Every case, errors included, leaves only the program name in params.
    EXPECT_EQ(r.params, std::vector<std::string>{"p"});
  }
  // A relative folder is taken from the current folder.
  const TVxCliArgs rel = ParseCliArgs({"p", "--source=paquetes"});
  ASSERT_TRUE(rel.options.source);
  EXPECT_EQ(rel.options.source->front(), '/');
}

// Status lines starting with "@" are progress lines: on a terminal each one rewrites the current
// line, using "\r" and then clear-to-end "\x1b[K", and a newline ends them before the next plain
// line; on a pipe the second "Copiando" update is not written at all.
TEST(CliConsoleTest, StatusLinesOnTerminalsAndPipes) {
  std::istringstream in;
  std::ostringstream pipe, tty, err;
  TVxConsole onPipe(in, pipe, err, false, false);
  TVxConsole onTty(in, tty, err, false, true);
  for (TVxConsole* c : {&onPipe, &onTty}) {
    c->Status("Iniciando...");
    c->Status("@Copiando... (10 %)");
    c->Status("@Copiando... (20 %)");
    c->Status("@Descomprimiendo a.txt");
    // A CR inside a line becomes a newline, while a final CR adds no empty line.
    c->Line("fin\rde línea");
    c->Line("El servidor no responde.\r");  // a site's error text keeps its final CR
  }
  EXPECT_EQ(pipe.str(),
            "Iniciando...\nCopiando... (10 %)\nDescomprimiendo a.txt\nfin\nde línea\n"
            "El servidor no responde.\n");
  EXPECT_EQ(tty.str(),
            "Iniciando...\n\rCopiando... (10 %)\x1b[K\rCopiando... (20 %)\x1b[K\rDescomprimiendo "
            "a.txt\x1b[K\nfin\nde línea\nEl servidor no responde.\n");
}

// Without a terminal no input is read: an OK box answers "A" on standard output, and boxes
// offering Cancel, No or Abort answer that button ("C", "N", "B") on standard error; the caption
// is followed by ":" and the text's CRs become newlines.
TEST(CliConsoleTest, BoxesWithoutATerminal) {
  std::istringstream in;
  std::ostringstream out, err;
  TVxConsole console(in, out, err, false, false);
  TVxConsolePresenter presenter(console);
  struct Case {
    MBoxButtons buttons;
    std::string answer;
    bool onError;
  };
  const std::vector<Case> cases = {
      {MBoxButtons::OK, "A", false},
      {MBoxButtons::OKCancel, "C", true},
      {MBoxButtons::YesNo, "N", true},
      {MBoxButtons::YesNoCancel, "C", true},
      {MBoxButtons::AbortRetryIgnore, "B", true},
      {MBoxButtons::RetryCancel, "C", true},
  };
  for (const auto& c : cases) {
    out.str("");
    err.str("");
    MBoxSpec box;
    box.caption = "Programa de actualización - Error";
    box.text = "Uno\rDos";
    box.buttons = c.buttons;
    EXPECT_EQ(presenter.Show(box), c.answer);
    const std::string& shown = (c.onError ? err : out).str();
    EXPECT_EQ(shown.rfind("Programa de actualización - Error:\nUno\nDos\n", 0), 0u) << shown;
    EXPECT_TRUE((c.onError ? out : err).str().empty());
  }
}

TEST(CliConsoleTest, BoxesOnATerminal) {
  // The replies are, in order: "2" (second button), an empty line (default button), an answer that
  // fits no button, "si", and then end of input.
  std::istringstream in("2\n\nno vale\nsi\n");
  std::ostringstream out, err;
  TVxConsole console(in, out, err, true, true);
  TVxConsolePresenter presenter(console);
  MBoxSpec box;
  box.buttons = MBoxButtons::OKCancel;
  EXPECT_EQ(presenter.Show(box), "C");  // by number
  box.buttons = MBoxButtons::YesNo;
  box.defaultButton = 1;
  EXPECT_EQ(presenter.Show(box), "N");  // empty: the default button
  EXPECT_EQ(presenter.Show(box), "S");  // asked again until an answer fits
  EXPECT_EQ(presenter.Show(box), "N");  // end of input: the escape button
}

// EndText strips the final CRs of the message, trims the detail, and joins the two with exactly
// two CRs; runs of three or more CRs in the detail shrink to two, and an empty side gets no
// separator.
TEST(CliConsoleTest, EndTextAsTheEndPageComposesIt) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"Fin.", "  Detalle  ", "Fin.\r\rDetalle"},
      {"Fin.\r", "Detalle", "Fin.\r\rDetalle"},
      {"Fin.", "", "Fin."},
      {"", "Detalle", "Detalle"},
      {"Fin.\r\r\r\r", "x\r\r\ry", "Fin.\r\rx\r\ry"},
  };
  for (const auto& [msgFin, last, expected] : cases)
    EXPECT_EQ(TVxConsoleForm::EndText(msgFin, last), expected);
}

// An engine that records how the form ended its questions.
struct RigEngine : TVxProcessMaster {
  // Filled in call order, so the tests can compare the whole sequence.
  std::vector<std::string> endings;  // "option:--source", "nobody:<why>"
  void OptionNext(const std::string& option) override {
    endings.push_back("option:" + option);
    // Calls the base so that the engine still moves on.
    TVxProcessMaster::OptionNext(option);
  }
  // Only records the reason; the base is not called.
  void UserCannotAnswer(const std::string& why) override { endings.push_back("nobody:" + why); }
};

// A console form on an engine that is not running; pumping answers questions.
struct FormRig {
  std::istringstream in;
  std::ostringstream out, err;
  TVxConsole console{in, out, err, false, false};
  RigEngine engine;
  std::unique_ptr<TVxConsoleForm> form;
  // The form and the engine are wired both ways, and the variables set are the texts the pages
  // read.
  explicit FormRig(const TVxCliOptions& options) {
    form = std::make_unique<TVxConsoleForm>(console, options);
    engine.SetSetupFormComm(form.get());
    form->SetProcessMaster(&engine);
    engine.SetVariable("lblMsgPre", "¿De dónde?");
    engine.SetVariable("lblMsgFin", "Fin.");
    engine.SetVariable("LastText", "");
    engine.SetVariable("EMPRESA", "Brevant");
    engine.SetVariable("lblErrCod", "");
  }
  // Shows a page and pumps: "next:<answer>", "cancel" or "nobody".
  std::string Ask(int mode) {
    // Clears the earlier next and cancel flags, so each Ask sees only this pump.
    engine.UserNext(false);
    engine.UserCancel(false);
    // Only endings added by this pump decide whether "nobody" is returned.
    const size_t endings = engine.endings.size();
    engine.SetMode(mode);
    form->Pump(false);
    if (engine.IsCancelled()) return "cancel";
    if (engine.endings.size() > endings && engine.endings.back().rfind("nobody:", 0) == 0)
      return "nobody";
    std::string answer;
    engine.GetResponse(mode, answer);
    return "next:" + answer;
  }
};

// Without a terminal nobody can answer a page the options do not answer, or
// one that comes back after its answer: the engine hears that, never a cancel.
TEST(CliConsoleTest, QuestionsAnsweredFromTheOptionsOnceThenNobodyAnswers) {
  TVxCliOptions options;
  options.source = "/paquetes";
  options.code = "CLAVE";
  options.yes = true;
  FormRig rig(options);
  // With copying on (the default), the folder answer carries kCopyMarker in front.
  EXPECT_EQ(rig.Ask(pmQuestion), std::string("next:") + kCopyMarker + "/paquetes");
  EXPECT_EQ(rig.Ask(pmQuestion), "nobody");  // the same page came back
  EXPECT_EQ(rig.Ask(pmCode), "next:CLAVE");
  EXPECT_EQ(rig.Ask(pmCode), "nobody");
  EXPECT_EQ(rig.Ask(pmQuestionNoChoice), "next:");
  EXPECT_EQ(rig.Ask(pmQuestionNoChoice), "nobody");
  rig.engine.SetVariable("lblMsgPre", "¿Otro programa?");
  // A changed question text counts as a new page, so --yes answers it again.
  EXPECT_EQ(rig.Ask(pmQuestionNoChoice), "next:");  // another question
  // The options answered, not a person; a repeated page adds no advice.
  EXPECT_EQ(rig.engine.endings,
            (std::vector<std::string>{"option:--source", "nobody:", "option:--code",
                                      "nobody:", "option:--yes", "nobody:", "option:--yes"}));
  // The question and the answer given for it are echoed on standard output.
  EXPECT_NE(rig.out.str().find("¿De dónde?\nRespuesta: <COPY_TO_UPDATEPACKS>/paquetes\n"),
            std::string::npos)
      << rig.out.str();

  TVxCliOptions internet;
  internet.source = "[INTERNET]";
  FormRig rig2(internet);
  // The Internet source gets no copy marker.
  EXPECT_EQ(rig2.Ask(pmQuestion), "next:[INTERNET]");
  TVxCliOptions none;
  none.copy = false;
  FormRig rig3(none);
  EXPECT_EQ(rig3.Ask(pmQuestion), "nobody");
  EXPECT_EQ(rig3.Ask(pmCode), "nobody");
  EXPECT_EQ(rig3.Ask(pmQuestionNoChoice), "nobody");
  // Each says which option would have answered it.
  EXPECT_EQ(
      rig3.engine.endings,
      (std::vector<std::string>{
          "nobody:Sin terminal nadie puede responder a esta pregunta; indique "
          "--source=internet o --source=<carpeta>.",
          "nobody:Sin terminal nadie puede responder a esta pregunta; indique --code=<clave>.",
          "nobody:Sin terminal nadie puede responder a esta pregunta; indique --yes."}));
  TVxCliOptions noCopy;
  noCopy.source = "/p";
  noCopy.copy = false;
  FormRig rig4(noCopy);
  // With copying off, the folder is answered without the marker.
  EXPECT_EQ(rig4.Ask(pmQuestion), "next:/p");
}

TEST(CliConsoleTest, AnswersTypedOnATerminalAreAPersonsAnswers) {
  // "1" picks Internet, and the empty line that follows cancels.
  std::istringstream in("1\n\n");
  std::ostringstream out, err;
  TVxConsole terminal(in, out, err, true, true);
  TVxConsoleForm form(terminal, TVxCliOptions{});
  RigEngine engine;
  engine.SetSetupFormComm(&form);
  form.SetProcessMaster(&engine);
  for (const char* name :
       {"lblMsgPre", "chkInternetPre", "chkDiscoPre", "edtDiscoPre", "updatepath"})
    engine.SetVariable(name, "");
  auto ask = [&] {
    engine.UserNext(false);
    engine.UserCancel(false);
    engine.SetMode(pmQuestion);
    form.Pump(false);
    std::string answer;
    engine.GetResponse(pmQuestion, answer);
    return engine.IsCancelled() ? std::string("cancel") : "next:" + answer;
  };
  EXPECT_EQ(ask(), "next:[INTERNET]");  // 1: Internet
  EXPECT_EQ(ask(), "cancel");           // an empty reply is Cancel
  // A person's answers add no endings: OptionNext and UserCannotAnswer are not called.
  EXPECT_TRUE(engine.endings.empty());
}

TEST(CliConsoleTest, InterruptCancelsTheRun) {
  FormRig rig(TVxCliOptions{});
  // Pump(true) stands for an interrupt arriving during the run.
  rig.form->Pump(true);
  EXPECT_TRUE(rig.engine.IsCancelled());
}

TEST(CliOptionsTest, ShortHelpIsHelp) {
  EXPECT_TRUE(ParseCliArgs({"p", "-h"}).options.help);
  EXPECT_TRUE(ParseCliArgs({"p", "--help"}).options.help);
  const TVxCliArgs other = ParseCliArgs({"p", "-x"});
  EXPECT_FALSE(other.options.help);
  EXPECT_EQ(other.params, (std::vector<std::string>{"p", "-x"}));
}

TEST(CliEndTest, ExitCodes) {
  // A result of zero or more maps to exit code 0, -1 maps to 1, and -2 or lower maps to 2.
  const std::vector<std::pair<int, int>> cases = {{0, 0},  {4, 0},  {5, 0}, {8, 0},
                                                  {-1, 1}, {-2, 2}, {-7, 2}};
  for (const auto& [result, code] : cases) EXPECT_EQ(CliExitCode(result), code) << result;
}

TEST(CliEndTest, RunAtRestartEntryQuotesAndRemovesItself) {
  EXPECT_EQ(DesktopExecArg("a b"), "\"a b\"");
  // Quotes, "$", "`" and "\" get a doubled backslash, and "%" is doubled, as desktop-entry Exec
  // quoting needs.
  EXPECT_EQ(DesktopExecArg("x\"$`\\%"), "\"x\\\\\"\\\\$\\\\`\\\\\\\\%%\"");
  const std::string folder = vxtest::SandboxRoot() + "autostart/";
  // The entry runs sh -c, which first deletes its own .desktop file (passed as $0) and then execs
  // the command ($@), so the program starts only once; the command is split into separately quoted
  // arguments.
  ASSERT_TRUE(WriteRunAtRestart("NM", "\"/opt/mi prog/nominas\" -k x"));
  const std::string text = vxtest::ReadFile(folder + "NM.desktop");
  EXPECT_NE(text.find("Exec=sh -c \"rm -f -- \\\\\"\\\\$0\\\\\"; exec \\\\\"\\\\$@\\\\\"\" \"" +
                      folder + "NM.desktop\" \"/opt/mi prog/nominas\" \"-k\" \"x\"\n"),
            std::string::npos)
      << text;
  // A name that holds a path separator, and a blank command, are both refused.
  EXPECT_FALSE(WriteRunAtRestart("../NM", "prog"));
  EXPECT_FALSE(WriteRunAtRestart("NM", "  "));
}

}  // namespace
