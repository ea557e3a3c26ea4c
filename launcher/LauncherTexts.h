// The launcher's own texts and file names, as the player and the installation see them.
#pragma once

namespace LauncherText {
inline constexpr char kProduct[] = "Vorlane Dararo";  // caption of the launcher's boxes
inline constexpr char kFrameTitle[] = "Vorlane Dararo Brakkel";
inline constexpr char kInstanceName[] = "Brakkel";
inline constexpr char kAlreadyRunning[] = "Already Working Patch Program";
// The single-instance lock cannot be made at all (not another launcher): named, as a start failure is.
inline constexpr char kLockFailed[] = "Could NOT Open Lock File %s";
inline constexpr char kStaticFailed[] = "Could NOT Create WEB STATIC Control";
inline constexpr char kBrowserFailed[] = "Could NOT Create WEB BROWSER Control";
inline constexpr char kRenderFailed[] = "Could NOT Start Render";
inline constexpr char kServerIndexError[] = "Server Index Error";
// A program that does not start is named, so that the player knows which file to look for.
inline constexpr char kStartFailed[] = "Could NOT Start %s";
inline constexpr char kServerFileMissing[] = "DOES NOT EXIST SERVERFILE";
inline constexpr char kServerFileCaption[] = "ERROR";
inline constexpr char kStartGame[] = "Start game. ";
inline constexpr char kVideoSetup[] = "Video Setup";
inline constexpr char kNoticeFailed[] = "The notice page cannot be shown.";
}  // namespace LauncherText

inline constexpr char kClientProgram[] = "VorlaneDararo.exe";
inline constexpr char kClientArgument[] = "NOCHECK";
inline constexpr char kVideoSetupProgram[] = "Ulvasco.exe";
inline constexpr char kServerIndexFile[] = "si.tmp";
inline constexpr char kServerListFile[] = "Launcher/server.txt";
inline constexpr char kNoticePage[] = "notice.html";
