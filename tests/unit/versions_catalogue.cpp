// Version catalogue: order and merging of versions, the cursor, lookups, and the
// walks along required versions that tell the engine what to find and apply.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "common/VxError.h"
#include "support/VxSandbox.h"
#include "validator/uVxValidatorMaster.h"
#include "versions/uVxVersionMaster.h"

namespace vx {
namespace {

::testing::Matcher<std::function<void()>> Raises(const std::string& message) {
  // Passes only when an EVxError is thrown and its whole message equals the given text, so any
  // change to a prefix, an accent or the final full stop fails the test.
  return ::testing::ThrowsMessage<EVxError>(::testing::StrEq(message));
}

// Maps a null result to "none" so that lookups which find nothing can be written as plain strings
// in the case tables.
std::string VersionOf(const TVxVersionNode* n) { return n ? n->Version : "none"; }

class Catalogue : public ::testing::Test {
 protected:
  // Every test starts with a master that already has a validator. CatalogueValidator shows that
  // adding a second node, and lookups, throw without one.
  Catalogue() {
    master.SetMyValidatorMaster(&validator);
    // The version of the running update program. The self-update checks compare each pack's
    // UpdateVersionRequired against it, and SelfUpdateCheckNeedsTheRunningVersion shows they throw
    // when it is unset.
    validator.SetVariable("SetupAppVersion", "2.0.0.0");
  }

  // A pack whose information is known, added by hand (no load-time checks).
  TVxVersionNode* Pack(const std::string& version, const std::string& required,
                       bool applied = false) {
    auto* n = new TVxVersionNode;
    n->Version = version;
    n->RequiresVersion = required;
    // Set by hand, so the node counts as a loaded pack without going through
    // LoadVersionInfoFromIniFile, whose rule that RequiresVersion be lower than Version never runs
    // here.
    n->Loaded = true;
    n->Applied = applied;
    n->Script = {"COPY=" + version};
    // If the version is already in the catalogue, the node is merged instead of inserted.
    // MergeAtTheTop shows the returned pointer is the node that then sits in the list.
    master.AddVersionNode(n);
    return n;
  }

  std::string InfoFile(const std::string& version, const std::string& required) {
    // A fresh temporary folder for each call, so several packs in one test never overwrite each
    // other's Info.ini.
    std::string path = vxtest::MakeTempDir("pack") + "Info.ini";
    // The release date and the one script line are there so the file passes the load checks.
    vxtest::WriteFile(path, "[Info]\nVersion=" + version + "\nRequiresVersion=" + required +
                                "\nReleaseDate=15/03/2024\n[Script]\nCOPY=a b\n");
    return path;
  }

  // Versions from First along Next; also checks that Prior mirrors Next.
  std::string Order() {
    std::string out;
    const TVxVersionNode* prior = nullptr;
    // Walks from index 0 along Next and checks each Prior against the node just left, so an insert
    // or merge that breaks a back link fails here. The result is the versions joined by single
    // spaces.
    for (TVxVersionNode* n = master.GetNode(0); n != nullptr; prior = n, n = n->Next) {
      EXPECT_EQ(n->Prior, prior) << n->Version;
      out += (out.empty() ? "" : " ") + n->Version;
    }
    return out;
  }

  TVxValidatorMaster validator;
  // Declared after validator, so it is built after it and destroyed before it, and never outlives
  // the validator it points to.
  TVxVersionMaster master;
};

// ---- order, merging and lookups ----

TEST(CatalogueOrder, HighestVersionFirstAndEqualVersionsMerged) {
  struct Case {
    std::vector<std::string> added;
    std::string order;
  } cases[] = {
      {{"05.10", "05.30", "05.20"}, "05.30 05.20 05.10"},
      {{"5.1", "05.01", "5.10"}, "05.10 05.01"},
      {{"1.0", "10.0", "2.5", "2.50"}, "10.00 02.50 02.05 01.00"},
      {{"05.20", "05.20", "05.20"}, "05.20"},
  };
  // Each case uses its own master and validator, so the nodes of one case cannot merge with those
  // of another.
  for (const auto& c : cases) {
    TVxValidatorMaster validator;
    TVxVersionMaster master;
    master.SetMyValidatorMaster(&validator);
    // Pending versions are stored in normalized form, with the minor part padded on the left. For
    // example "2.5" becomes "02.05" and "2.50" becomes "02.50", which stay distinct, while "5.1"
    // and "05.01" are the same version and merge.
    for (const auto& v : c.added) EXPECT_TRUE(master.AddPendingVersion(v, false));
    std::string order;
    for (int i = 0; i < master.Count(); ++i) order += (i ? " " : "") + master.GetNode(i)->Version;
    EXPECT_EQ(order, c.order);
    // Asking for the index equal to Count() gives null rather than throwing.
    EXPECT_EQ(master.GetNode(master.Count()), nullptr);
  }
}

TEST_F(Catalogue, RefusesBadAdditionsAndLeavesTheListAsItWas) {
  // Never given a validator, so its only use is the case that needs one.
  TVxVersionMaster noValidator;
  struct Case {
    const char* name;
    std::function<void()> add;
    std::string message;
  } cases[] = {
      {"invalid pending", [&] { master.AddPendingVersion("abc", false); },
       "AddPendingVersion: El nodo de versión que se intenta añadir no es válido (abc)."},
      {"pending without validator", [&] { noValidator.AddPendingVersion("05.10", false); },
       "AddPendingVersion: ValidatorMaster no disponible."},
      {"no node", [&] { master.AddVersionNode(nullptr); },
       "AddVersionNode: El nodo de versión a añadir no es correcto."},
      {"node without a valid version", [&] { master.AddVersionNode(new TVxVersionNode); },
       "AddVersionNode: El nodo de versión a añadir no es correcto."},
  };
  master.AddPendingVersion("05.30", false);
  // The true flag marks the installed version. Every refused case must leave this two-node list,
  // with its links, exactly as it was.
  master.AddPendingVersion("05.10", true);
  for (const auto& c : cases) {
    EXPECT_THAT(c.add, Raises(c.message)) << c.name;
    EXPECT_EQ(Order(), "05.30 05.10") << c.name;
  }
}

TEST(CatalogueValidator, NeededFromTheSecondNodeAndForLookups) {
  TVxVersionMaster master;
  // On an empty catalogue there is nothing to compare, so the lookup returns null instead of
  // throwing.
  EXPECT_EQ(master.GetVersionNode("05.10"), nullptr);  // empty: nothing to compare
  auto* first = new TVxVersionNode;
  first->Version = "05.10";
  // The first node needs no comparison, so it goes in without a validator. The second must be
  // ordered against it, so it throws and the count stays at one.
  EXPECT_TRUE(master.AddVersionNode(first));
  auto* second = new TVxVersionNode;
  second->Version = "05.20";
  EXPECT_THAT([&] { master.AddVersionNode(second); },
              Raises("AddVersionNode: ValidatorMaster no disponible."));
  EXPECT_EQ(master.Count(), 1);
  EXPECT_THAT([&] { master.GetVersionNode("05.10"); },
              Raises("GetVersionNode: ValidatorMaster no disponible."));
  EXPECT_THAT([&] { master.IsCompleteUpdate(); },
              Raises("IsCompleteUpdate: ValidatorMaster no disponible."));
}

TEST_F(Catalogue, GetVersionNodeFindsOnlyVersionsPresent) {
  for (auto v : {"05.30", "05.20", "05.10"}) master.AddPendingVersion(v, false);
  struct Case {
    const char* asked;
    const char* found;
  } cases[] = {{"05.20", "05.20"}, {"5.20", "05.20"}, {"5.3", "none"},   {"05.30", "05.30"},
               {"05.10", "05.10"}, {"05.15", "none"}, {"07.00", "none"}, {"01.00", "none"},
               {"abc", "none"},    {"", "none"}};
  // The version asked for is normalized before the search, so "5.20" finds 05.20 while "5.3" means
  // 05.03 and finds nothing. Only exact matches count: 05.15, which falls between present
  // versions, is not found. Unreadable or empty text gives null rather than throwing.
  for (const auto& c : cases)
    EXPECT_EQ(VersionOf(master.GetVersionNode(c.asked)), c.found) << c.asked;
}

// One merge scenario. cur sets up the node already in the catalogue, node sets up the one added
// with the same version, and check inspects what the list keeps.
struct MergeCase {
  const char* name;
  std::function<void(TVxVersionNode&)> cur;   // the node already in the catalogue
  std::function<void(TVxVersionNode&)> node;  // the node added with the same version
  std::function<void(const TVxVersionNode&)> check;
};

TEST_F(Catalogue, MergeKeepsTheNewNodeAndTakesOverWhatItLacks) {
  // Fills every FTP field of the current node, with FtpTls false, which is the opposite of a bare
  // node's default.
  auto ftp = [](TVxVersionNode& n) {
    n.FtpHost = "ftp.cur.test";
    n.FtpUser = "user";
    n.FtpPassword = "secret";
    n.FtpPort = 2121;
    n.FtpTls = false;
    n.FtpDir = "/packs/";
  };
  auto none = [](TVxVersionNode&) {};
  // The last four cases cover the RequiresVersion rule. The current node's RequiresVersion is
  // taken only when the new node has none and it is lower than the version being merged (05.00
  // under 05.10). An equal or higher one is dropped, leaving it empty, and the new node's own
  // value is always kept.
  const MergeCase cases[] = {
      {"LoadedOntoInstalled", [](TVxVersionNode& c) { c.Loaded = c.Applied = true; },
       [](TVxVersionNode& n) { n.Loaded = true; },
       [](const TVxVersionNode& n) {
         // Loaded and Applied survive when either node had them.
         EXPECT_TRUE(n.Loaded);
         EXPECT_TRUE(n.Applied);
       }},
      {"BareOntoLoadedKeepsFlagsButNotExtracted",
       [](TVxVersionNode& c) { c.Loaded = c.NewUpdateDLL = c.Extracted = true; }, none,
       [](const TVxVersionNode& n) {
         // Loaded and NewUpdateDLL are taken from the current node but Extracted is not. Applied
         // stays false because neither node had it.
         EXPECT_TRUE(n.Loaded);
         EXPECT_FALSE(n.Applied);
         EXPECT_TRUE(n.NewUpdateDLL);
         EXPECT_FALSE(n.Extracted);
       }},
      {"FtpInfoCopiedWhenTheNodeHasNone", ftp, none,
       [](const TVxVersionNode& n) {
         // A node with no host has no FTP info, so all six FTP fields come from the current node,
         // FtpTls false included.
         EXPECT_EQ(n.FtpHost, "ftp.cur.test");
         EXPECT_EQ(n.FtpUser, "user");
         EXPECT_EQ(n.FtpPassword, "secret");
         EXPECT_EQ(n.FtpPort, 2121);
         EXPECT_FALSE(n.FtpTls);
         EXPECT_EQ(n.FtpDir, "/packs/");
       }},
      {"FtpInfoOfTheNodeKeptWhole", ftp, [](TVxVersionNode& n) { n.FtpHost = "ftp.new.test"; },
       [](const TVxVersionNode& n) {
         // The new node has a host, so its FTP block is kept whole. User, port and TLS stay at
         // their defaults instead of being mixed with the current node's.
         EXPECT_EQ(n.FtpHost, "ftp.new.test");
         EXPECT_EQ(n.FtpUser, "");
         EXPECT_EQ(n.FtpPort, 0);
         EXPECT_TRUE(n.FtpTls);
       }},
      {"BlankFieldsCopiedOthersKept",
       [](TVxVersionNode& c) {
         c.PackFileName = "AB0510.zip";
         c.PackFolder = "/cur/";
         c.TempFolder = "/tmp/cur/";
         c.UpdateVersionRequired = "1.0";
         c.ReleaseDate = "01/01/2024";
         c.AutoUpdateCommand = "cur.sh";
         c.AppCode = "AB";
         c.ResultText = "cur";
       },
       [](TVxVersionNode& n) {
         n.PackFileName = "XY0510.zip";
         // Whitespace-only counts as blank, so this field still takes "/cur/".
         n.PackFolder = "   ";
         n.ReleaseDate = "02/02/2024";
       },
       [](const TVxVersionNode& n) {
         // Non-blank fields of the new node are kept, and each blank one takes the current node's
         // value.
         EXPECT_EQ(n.PackFileName, "XY0510.zip");
         EXPECT_EQ(n.PackFolder, "/cur/");
         EXPECT_EQ(n.TempFolder, "/tmp/cur/");
         EXPECT_EQ(n.UpdateVersionRequired, "1.0");
         EXPECT_EQ(n.ReleaseDate, "02/02/2024");
         EXPECT_EQ(n.AutoUpdateCommand, "cur.sh");
         EXPECT_EQ(n.AppCode, "AB");
         EXPECT_EQ(n.ResultText, "cur");
       }},
      {"ScriptTakenOver",
       [](TVxVersionNode& c) {
         // The script is taken over only when the new node's script is empty.
         c.Script = {"COPY=a b", "REBOOT"};
       },
       none,
       [](const TVxVersionNode& n) {
         EXPECT_EQ(n.Script, (std::vector<std::string>{"COPY=a b", "REBOOT"}));
       }},
      {"OwnScriptKept", [](TVxVersionNode& c) { c.Script = {"COPY=a b"}; },
       [](TVxVersionNode& n) { n.Script = {"DELETE=c"}; },
       [](const TVxVersionNode& n) { EXPECT_EQ(n.Script, std::vector<std::string>{"DELETE=c"}); }},
      {"LowerRequiresVersionKept", [](TVxVersionNode& c) { c.RequiresVersion = "05.00"; }, none,
       [](const TVxVersionNode& n) { EXPECT_EQ(n.RequiresVersion, "05.00"); }},
      {"EqualRequiresVersionDropped", [](TVxVersionNode& c) { c.RequiresVersion = "05.10"; }, none,
       [](const TVxVersionNode& n) { EXPECT_EQ(n.RequiresVersion, ""); }},
      {"HigherRequiresVersionDropped", [](TVxVersionNode& c) { c.RequiresVersion = "05.20"; }, none,
       [](const TVxVersionNode& n) { EXPECT_EQ(n.RequiresVersion, ""); }},
      {"OwnRequiresVersionKept", [](TVxVersionNode& c) { c.RequiresVersion = "05.00"; },
       [](TVxVersionNode& n) { n.RequiresVersion = "05.05"; },
       [](const TVxVersionNode& n) { EXPECT_EQ(n.RequiresVersion, "05.05"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TVxVersionMaster m;
    m.SetMyValidatorMaster(&validator);
    // The merged version sits between 06.00 and the installed 05.00, so both neighbours' links to
    // the replacing node can be checked.
    m.AddPendingVersion("06.00", false);
    m.AddPendingVersion("05.00", true);
    auto* cur = new TVxVersionNode;
    cur->Version = "05.10";
    c.cur(*cur);
    m.AddVersionNode(cur);
    auto* node = new TVxVersionNode;
    // Same version as cur, written differently, so merging compares normalized versions, not text.
    node->Version = "5.10";
    c.node(*node);
    m.AddVersionNode(node);
    // Still three nodes: the second add merged instead of inserting.
    ASSERT_EQ(m.Count(), 3);
    // The new node takes the current node's place in the list, rather than the current node
    // absorbing it.
    ASSERT_EQ(m.GetNode(1), node);
    EXPECT_EQ(node->Prior, m.GetNode(0));
    EXPECT_EQ(node->Next, m.GetNode(2));
    EXPECT_EQ(m.GetNode(0)->Next, node);
    EXPECT_EQ(m.GetNode(2)->Prior, node);
    // Merging leaves the node's own version text unnormalized.
    EXPECT_EQ(node->Version, "5.10");  // the node's own
    c.check(*node);
  }
}

TEST_F(Catalogue, MergeAtTheTopReplacesFirstAndMovesTheCursor) {
  master.AddPendingVersion("05.30", false);
  master.AddPendingVersion("05.10", true);
  ASSERT_EQ(VersionOf(master.GetFirstVersionNode()), "05.30");
  // Merges with the pending 05.30, which is First and which GetFirstVersionNode left as the
  // cursor.
  TVxVersionNode* pack = Pack("05.30", "05.10");
  EXPECT_EQ(master.GetNode(0), pack);
  EXPECT_EQ(Order(), "05.30 05.10");
  // The cursor sat on the replaced node. Next from it still gives the second node, so the cursor
  // was moved onto the replacement.
  EXPECT_EQ(master.GetNextVersionNode(), master.GetNode(1));
}

TEST_F(Catalogue, AddVersionFromIniFileAddsThePackAndTheVersionItRequires) {
  master.AddPendingVersion("05.30", false);
  master.AddPendingVersion("05.10", true);
  // The pack merges with the pending 05.30, and the version it requires, 05.20, is added as a
  // pending node that is not loaded.
  EXPECT_TRUE(master.AddVersionFromIniFile(InfoFile("5.30", "5.20")));
  EXPECT_EQ(Order(), "05.30 05.20 05.10");
  EXPECT_TRUE(master.GetNode(0)->Loaded);
  EXPECT_EQ(master.GetNode(0)->Script, std::vector<std::string>{"COPY=a b"});
  EXPECT_FALSE(master.GetNode(1)->Loaded);

  // The folder exists but Info.ini is never written in it.
  std::string missing = vxtest::MakeTempDir("none") + "Info.ini";
  EXPECT_THAT([&] { master.AddVersionFromIniFile(missing); },
              Raises("AddVersionFromIniFile: LoadVersionInfoFromIniFile: El archivo indicado " +
                     missing + " no existe."));
  // A pack whose RequiresVersion is not lower than its Version is refused. The list and the Loaded
  // flag of 05.20 stay as they were.
  EXPECT_THAT(
      [&] { master.AddVersionFromIniFile(InfoFile("5.20", "5.30")); },
      Raises("AddVersionFromIniFile: LoadVersionInfoFromIniFile: Valor RequiresVersion = \"5.30\" "
             "no es válido, debe ser menor que la versión 05.20."));
  EXPECT_EQ(Order(), "05.30 05.20 05.10");
  EXPECT_FALSE(master.GetNode(1)->Loaded);
}

TEST_F(Catalogue, CursorVisitsEveryNodeOnceThenStaysOnTheLast) {
  EXPECT_EQ(master.GetFirstVersionNode(), nullptr);
  EXPECT_EQ(master.GetLastVersionNode(), nullptr);
  EXPECT_EQ(master.GetNextVersionNode(), nullptr);
  // Added out of order, yet the cursor must visit them highest first.
  for (auto v : {"05.10", "05.40", "05.30", "05.20"}) master.AddPendingVersion(v, false);

  std::string visited = master.GetFirstVersionNode()->Version;
  while (TVxVersionNode* n = master.GetNextVersionNode()) visited += " " + n->Version;
  EXPECT_EQ(visited, "05.40 05.30 05.20 05.10");
  // Past the end, Next keeps giving null instead of wrapping, and Last still reports the lowest
  // node.
  EXPECT_EQ(master.GetNextVersionNode(), nullptr);
  EXPECT_EQ(VersionOf(master.GetLastVersionNode()), "05.10");
  EXPECT_EQ(master.GetNextVersionNode(), nullptr);

  TVxVersionMaster fresh;  // no cursor yet: the first call gives First
  fresh.SetMyValidatorMaster(&validator);
  fresh.AddPendingVersion("05.10", false);
  // Without a prior GetFirstVersionNode, the first Next gives the first node.
  EXPECT_EQ(VersionOf(fresh.GetNextVersionNode()), "05.10");
  EXPECT_EQ(fresh.GetNextVersionNode(), nullptr);
}

// ---- walks along required versions ----

TEST_F(Catalogue, ChainFromTargetDownToInstalledStepByStep) {
  master.AddPendingVersion("05.30", false);
  master.AddPendingVersion("05.10", true);
  EXPECT_FALSE(master.IsCompletePack());
  EXPECT_FALSE(master.IsCompleteUpdate());
  // The walk starts at the target, the highest node, and goes down along RequiresVersion. 05.30 is
  // the first node found that is not loaded.
  EXPECT_EQ(VersionOf(master.FindFirstNodeNotLoaded()), "05.30");
  // No loaded pack carries a self-update command, so none is needed.
  EXPECT_FALSE(master.IsAutoUpdateRequired());

  master.AddVersionFromIniFile(InfoFile("05.30", "05.20"));
  EXPECT_FALSE(master.IsCompletePack());
  // Loading 05.30 added the 05.20 it requires, which the walk now reaches unloaded.
  EXPECT_EQ(VersionOf(master.FindFirstNodeNotLoaded()), "05.20");

  master.AddVersionFromIniFile(InfoFile("05.20", "05.10"));
  EXPECT_EQ(Order(), "05.30 05.20 05.10");
  EXPECT_TRUE(master.GetNode(2)->Applied);  // the installed version survives the merge
  EXPECT_TRUE(master.GetNode(2)->Loaded);
  // Every node on the chain from 05.30 down through 05.20 to the installed 05.10 is loaded, so the
  // pack is complete. The update is not, because 05.30 and 05.20 are not applied yet.
  EXPECT_TRUE(master.IsCompletePack());
  EXPECT_EQ(master.FindFirstNodeNotLoaded(), nullptr);
  EXPECT_FALSE(master.IsCompleteUpdate());
  // With false, the walk gives the lowest unapplied node on the chain, the next one to apply. With
  // true, it gives the highest node that is applied.
  EXPECT_EQ(VersionOf(master.FindFirstNodeUpdateAplicado(false)), "05.20");
  EXPECT_EQ(VersionOf(master.FindFirstNodeUpdateAplicado(true)), "05.10");

  master.GetVersionNode("05.20")->Applied = true;
  // Once 05.20 is applied, the next to apply moves up to 05.30 and the last applied becomes 05.20.
  EXPECT_EQ(VersionOf(master.FindFirstNodeUpdateAplicado(false)), "05.30");
  EXPECT_EQ(VersionOf(master.FindFirstNodeUpdateAplicado(true)), "05.20");
  EXPECT_FALSE(master.IsCompleteUpdate());

  master.GetVersionNode("05.30")->Applied = true;
  // With every node on the chain applied, nothing is left to apply and the last applied node is
  // the target.
  EXPECT_TRUE(master.IsCompleteUpdate());
  EXPECT_EQ(master.FindFirstNodeUpdateAplicado(false), nullptr);
  EXPECT_EQ(VersionOf(master.FindFirstNodeUpdateAplicado(true)), "05.30");
}

TEST_F(Catalogue, TargetEqualToInstalledIsCompleteAtOnce) {
  master.AddPendingVersion("05.10", false);
  master.AddPendingVersion("5.10", true);
  // "5.10" merges with "05.10", so one node is both the target and the installed version, and
  // there is nothing to find or apply.
  EXPECT_EQ(master.Count(), 1);
  EXPECT_TRUE(master.IsCompleteUpdate());
  EXPECT_TRUE(master.IsCompletePack());
  EXPECT_FALSE(master.IsAutoUpdateRequired());
  EXPECT_EQ(master.FindFirstNodeNotLoaded(), nullptr);
  EXPECT_EQ(master.FindFirstNodeUpdateAplicado(false), nullptr);
}

TEST_F(Catalogue, EmptyCatalogue) {
  // An empty catalogue counts as complete in both senses, and every walk returns null without
  // throwing.
  EXPECT_TRUE(master.IsCompleteUpdate());
  EXPECT_TRUE(master.IsCompletePack());
  EXPECT_FALSE(master.IsAutoUpdateRequired());
  EXPECT_EQ(master.FindFirstNodeNotLoaded(), nullptr);
  EXPECT_EQ(master.FindFirstNodeUpdateAplicado(false), nullptr);
  EXPECT_EQ(master.FindFirstNodeUpdateAplicado(true), nullptr);
}

TEST_F(Catalogue, RequiredVersionMissingBreaksTheChain) {
  master.AddPendingVersion("05.30", false);
  master.AddPendingVersion("05.10", true);
  // Nothing in the catalogue has version 05.20, so the chain stops below 05.30.
  Pack("05.30", "05.20");  // 05.20 is not in the catalogue
  EXPECT_FALSE(master.IsCompletePack());
  EXPECT_FALSE(master.IsCompleteUpdate());
  // Null here does not mean complete, since IsCompletePack is false. The walk stops at the missing
  // link without reporting a node.
  EXPECT_EQ(master.FindFirstNodeNotLoaded(), nullptr);
  // 05.30 is still reported as the next to apply even though its required version is absent.
  EXPECT_EQ(VersionOf(master.FindFirstNodeUpdateAplicado(false)), "05.30");
}

// Nodes made by hand (or merged) can require a version that is not lower than
// their own; every walk must still return, treating the chain as broken.
TEST_F(Catalogue, ChainThatComesBackOnItselfIsBroken) {
  struct Node {
    const char* version;
    const char* required;
    bool applied;
  };
  struct Case {
    const char* name;
    std::vector<Node> nodes;
    // The version FindFirstNodeUpdateAplicado(false) must return, or "none".
    const char* toApply;
  } cases[] = {
      {"RequiresItself", {{"05.20", "05.20", false}, {"05.10", "", true}}, "05.20"},
      {"TwoNodesRequireEachOther",
       {{"05.30", "05.20", false}, {"05.20", "05.30", false}, {"05.10", "", true}},
       "05.20"},
      {"InstalledRequiresTheTarget",
       {{"05.30", "05.10", false}, {"05.10", "05.30", true}},
       "05.30"},
      {"AllAppliedInACircle", {{"05.30", "05.10", true}, {"05.10", "05.30", true}}, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TVxVersionMaster m;
    m.SetMyValidatorMaster(&validator);
    // Nodes are added directly, so the load-time rule that a pack requires a lower version never
    // runs, and circles can form.
    for (const auto& n : c.nodes) {
      auto* node = new TVxVersionNode;
      node->Version = n.version;
      node->RequiresVersion = n.required;
      node->Loaded = true;
      node->Applied = n.applied;
      m.AddVersionNode(node);
    }
    // Each walk must stop inside a circle. The chain counts as broken: neither complete, nothing
    // reported unloaded, and no self-update.
    EXPECT_FALSE(m.IsCompletePack());
    EXPECT_FALSE(m.IsCompleteUpdate());
    EXPECT_EQ(m.FindFirstNodeNotLoaded(), nullptr);
    EXPECT_EQ(VersionOf(m.FindFirstNodeUpdateAplicado(false)), c.toApply);
    EXPECT_FALSE(m.IsAutoUpdateRequired());
  }
}

TEST_F(Catalogue, NodeNotLoadedInsideACircleIsStillFound) {
  Pack("05.30", "05.20");
  auto* bare = new TVxVersionNode;
  bare->Version = "05.20";
  bare->RequiresVersion = "05.30";
  master.AddVersionNode(bare);
  // The walk meets the unloaded 05.20 before it comes back to 05.30, so that node is still
  // returned.
  EXPECT_EQ(master.FindFirstNodeNotLoaded(), bare);
}

// ---- self-update of the update program (running version 2.0.0.0) ----

TEST_F(Catalogue, SelfUpdateDecidedByTheHighestPackWithACommand) {
  // Only the highest loaded pack on the chain that has a command decides. The command is needed
  // when its UpdateVersionRequired is above the running 2.0.0.0. An equal or older version, a
  // chain whose lower node is not loaded, or a version that cannot be compared (such as "3.x") all
  // give "none" without throwing.
  struct Case {
    const char* name;
    const char* command30;
    const char* required30;
    const char* command20;
    const char* required20;
    bool loaded20;
    const char* node;  // node that needs the newer update program, or "none"
  } cases[] = {
      {"TargetNeedsNewer", "new.sh", "2.1", "", "", true, "05.30"},
      {"TargetNeedsTheRunningOne", "new.sh", "2.0.0.0", "", "", true, "none"},
      {"TargetNeedsOlder", "new.sh", "1.9.9", "", "", true, "none"},
      {"LowerPackNeedsNewer", "", "", "new.sh", "3.0", true, "05.20"},
      {"HigherCommandDecides", "new.sh", "1.0", "new.sh", "3.0", true, "none"},
      {"ChainNotKnownYet", "new.sh", "3.0", "", "", false, "none"},
      {"VersionNotComparable", "new.sh", "3.x", "", "", true, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TVxVersionMaster m;
    m.SetMyValidatorMaster(&validator);
    m.AddPendingVersion("05.10", true);
    for (auto [version, command, required, loaded] :
         {std::tuple{"05.30", c.command30, c.required30, true},
          std::tuple{"05.20", c.command20, c.required20, c.loaded20}}) {
      auto* n = new TVxVersionNode;
      n->Version = version;
      // Builds the chain 05.30, then 05.20, then the installed 05.10.
      n->RequiresVersion = version == std::string("05.30") ? "05.20" : "05.10";
      n->Loaded = loaded;
      n->AutoUpdateCommand = command;
      n->UpdateVersionRequired = required;
      m.AddVersionNode(n);
    }
    // Both calls must agree: a command is required exactly when a node is returned.
    EXPECT_EQ(m.IsAutoUpdateRequired(), std::string(c.node) != "none");
    EXPECT_EQ(VersionOf(m.FindAutoUpdateRequiredNode()), c.node);
  }
}

TEST_F(Catalogue, SelfUpdateCheckNeedsTheRunningVersion) {
  TVxValidatorMaster bare;
  // This validator has no SetupAppVersion, so there is no running version to compare with.
  master.SetMyValidatorMaster(&bare);
  master.AddPendingVersion("05.10", true);
  auto* n = Pack("05.20", "05.10");
  n->AutoUpdateCommand = "new.sh";
  n->UpdateVersionRequired = "3.0";
  using ::testing::StartsWith;
  using ::testing::ThrowsMessage;
  // Both checks throw. Only the method-name prefix of the message is pinned.
  EXPECT_THAT([&] { master.IsAutoUpdateRequired(); },
              ThrowsMessage<EVxError>(StartsWith("IsAutoUpdateRequired: ")));
  EXPECT_THAT([&] { master.FindAutoUpdateRequiredNode(); },
              ThrowsMessage<EVxError>(StartsWith("FindAutoUpdateRequiredNode: ")));
}

}  // namespace
}  // namespace vx
