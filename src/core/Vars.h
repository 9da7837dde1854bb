#pragma once

#include "ProjectRecord.h"

#include <QString>

#include <array>

// Program-wide state that is not kept in a form. Every form reads these directly.
namespace Vars {

extern QString PrgVersion;
extern QString PrgTitle;
extern QString PrgVersionText;

extern QString ProjectFileName;
extern ProjectRecord TheProject;
extern std::array<QString, MaxDB + 1> DBNames; // 1-based
extern int DBNamesCount;
extern bool ProjectModified;
extern bool DatabaseModified;

extern QString ExePath;
extern QString WorkPath;
extern QString ConfFileName;
extern QString HistoryFileName;
extern QString PositionFileName;
extern QString DownloadPath;

extern QString UILanguage;
extern QString ConfPrgVer;
extern QString ConfVocalMsg;
extern QString ConfDefaultCellWidth;

extern int ItemCount;
extern bool ShowTagNotFound;
extern QString StartFileName;
extern bool ProjectSelectOpen;

// Gives every global its start value, as at program start.
void InitVars();
// Empties the three preference copies and the 32 workbook names; nothing else.
void ResetVars();

} // namespace Vars

using namespace Vars;
