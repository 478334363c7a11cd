// The numbers that the engine and every window agree on: which panel the
// window shows (SetMode, GetResponse) and which picture stands beside an
// action (ShowAction). Plain numbers, so that any window can take them; this
// header depends on nothing.
#pragma once

namespace vx {

// Panel modes of the window.
enum : int {
  pmNone = 0,              // no panel (before the run starts)
  pmProgress = 1,          // action, status line and progress bar
  pmQuestion = 2,          // where the packs come from: the update site or a folder
  pmEnd = 3,               // the final message
  pmCode = 4,              // the entry of the update code
  pmQuestionNoChoice = 5,  // the question panel with its message only
};

// Action kinds: the picture shown beside an action.
enum : int {
  akProcess = 0,     // a step of the run: checking, applying, undoing, versions, database
  akQuery = 1,       // a query to the update site
  akCopy = 2,        // copying files, with backups
  akExtract = 3,     // testing or extracting a pack
  akContinue = 4,    // goes on with the action shown: that one is not marked finished
  akDelete = 5,      // deleting files, backups or working folders
  akDownload = 6,    // downloading a pack
  akSearch = 7,      // looking for packs in a drive or folder
  akSpare = 8,       // a picture that no step uses
  akExecute = 9,     // running a program of the pack
  akNoPicture = 10,  // this kind and any above it show no picture
};

}  // namespace vx
