// The names of the variables the program itself defines and reads in the
// variable table. Pack scripts and captions use the same names between angle
// brackets ("<ServerDir>"), so the spelling is part of the pack format; the
// table matches names without regard to case. Per-program variables (a
// program code followed by "Name", "ServerDir", ...) are built where the
// program list is read.
#pragma once

namespace vx {

// ---- the updater itself (set at start-up) ----
inline constexpr char kVarSetupAppName[] = "SetupAppName";    // the updater's title
inline constexpr char kVarExeName[] = "ExeName";              // the updater's file name, no folder
inline constexpr char kVarExePath[] = "ExePath";              // the updater's folder, with "/"
inline constexpr char kVarUpdateExeFile[] = "UpdateExeFile";  // ExePath + ExeName
inline constexpr char kVarSetupAppVersion[] = "SetupAppVersion";  // the updater's file version
inline constexpr char kVarStartupParams[] = "StartupParams";      // every parameter, quoted
inline constexpr char kVarEmpresa[] = "EMPRESA";                  // company name (copy of appemp)
inline constexpr char kVarAplicacion[] = "APLICACION";            // program name (copy of appnom)

// ---- the start-up parameters of the normal mode ----
inline constexpr char kVarServerDir[] = "ServerDir";    // the program's server folder
inline constexpr char kVarClientDir[] = "ClientDir";    // the program's client folder
inline constexpr char kVarServerVer[] = "ServerVer";    // version installed on the server side
inline constexpr char kVarClientVer[] = "ClientVer";    // version installed on the client side
inline constexpr char kVarCodGar[] = "CodGar";          // the customer's warranty code
inline constexpr char kVarServerName[] = "ServerName";  // the database server's name
// Where packs come from: "[INTERNET]", "[ASKUSER]" or a folder.
inline constexpr char kVarConnection[] = "Connection";

// ---- the configuration (Info.ini) ----
inline constexpr char kVarAppCode[] = "appcode";        // the program's code at the update site
inline constexpr char kVarAppNom[] = "appnom";          // program name ("nombre")
inline constexpr char kVarAppEmp[] = "appemp";          // company name ("empresa")
inline constexpr char kVarAppDb[] = "appdb";            // the program's database file, or "[MSDE]"
inline constexpr char kVarExeFile[] = "exefile";        // the program's executable
inline constexpr char kVarSemFile[] = "semfile";        // the program's lock ("semaphore") file
inline constexpr char kVarIsGlobal[] = "IsGlobal";      // the lock file is held for the whole run
inline constexpr char kVarUpdatePath[] = "updatepath";  // where packs are kept
inline constexpr char kVarUpdateUndoPath[] = "updateundopath";  // backups of replaced files
inline constexpr char kVarUsePacks[] = "usepacks";              // keep a copy of downloaded packs
inline constexpr char kVarVerFile[] = "verfile";                // the installed version's file
inline constexpr char kVarVdfKey[] = "vdfkey";  // the DataFlex runtime's registry key
inline constexpr char kVarTablasServerDir[] = "TablasServerDir";  // DataFlex tables, server
inline constexpr char kVarTablasClientDir[] = "TablasClientDir";  // DataFlex tables, client
inline constexpr char kVarMsdeDataBase[] = "MSDEDataBase";        // database on a server, if any
inline constexpr char kVarWebPageUrl[] = "WEBPAGEURL";            // the link of the wizard's pages
inline constexpr char kVarWebPageName[] = "WEBPAGENAME";          // the link's text
// The program started when the updater closes.
inline constexpr char kVarCommandToRunOnExit[] = "CommandToRunOnExit";

// ---- the machine's folders (set when the table is created) ----
inline constexpr char kVarSystemDirectory[] = "SystemDirectory";
inline constexpr char kVarAllUsersAppDir[] = "AllUsersAppDir";          // data of all users
inline constexpr char kVarCurrentUserAppDir[] = "CurrentUserAppDir";    // data of this user
inline constexpr char kVarCurrentUserTempDir[] = "CurrentUserTempDir";  // this user's temp

// ---- the run ----
inline constexpr char kVarLastText[] = "LastText";  // the last message meant for the user
inline constexpr char kVarUpdateTempPath[] = "UpdateTempPath";  // where a pack is extracted

// ---- texts and answers of the wizard's panels ----
inline constexpr char kVarLblMsgPre[] = "lblMsgPre";            // message of the question panel
inline constexpr char kVarChkInternetPre[] = "chkInternetPre";  // answer: the update site
inline constexpr char kVarChkDiscoPre[] = "chkDiscoPre";        // answer: a drive or folder
inline constexpr char kVarEdtDiscoPre[] = "edtDiscoPre";        // the folder typed or chosen
inline constexpr char kVarLblMsgFin[] = "lblMsgFin";            // message of the end panel
inline constexpr char kVarLblErrCod[] = "lblErrCod";            // error under the code entry

}  // namespace vx
