#include "Vars.h"

namespace Vars {

QString PrgVersion;
QString PrgTitle;
QString PrgVersionText;
QString ProjectFileName;
ProjectRecord TheProject;
std::array<QString, MaxDB + 1> DBNames;
int DBNamesCount = 0;
bool ProjectModified = false;
bool DatabaseModified = false;
QString ExePath;
QString WorkPath;
QString ConfFileName;
QString HistoryFileName;
QString PositionFileName;
QString DownloadPath;
QString UILanguage;
QString ConfPrgVer;
QString ConfVocalMsg;
QString ConfDefaultCellWidth;
int ItemCount = 0;
bool ShowTagNotFound = true;
QString StartFileName;
bool ProjectSelectOpen = false;

void InitVars()
{
    PrgVersion = QString::number(1);
    PrgTitle = QStringLiteral("Quindro ") + PrgVersion;
    PrgVersionText = QStringLiteral("Quindro ") + PrgVersion + QStringLiteral(".") + QStringLiteral("1")
        + QStringLiteral(".") + QStringLiteral("0") + QStringLiteral(" - ") + QStringLiteral("64 bit");

    ProjectFileName.clear();
    ExePath.clear();
    WorkPath.clear();
    ConfFileName.clear();
    HistoryFileName.clear();
    PositionFileName.clear();
    DownloadPath.clear();
    ProjectModified = false;
    DatabaseModified = false;
    ShowTagNotFound = true;
    UILanguage = QStringLiteral("IT");
    for (QString &name : DBNames)
        name.clear();
    ProjectSelectOpen = false;
    StartFileName.clear();
    TheProject = ProjectRecord{};
    DBNamesCount = 0;
    ItemCount = 0;
    ConfPrgVer.clear();
    ConfVocalMsg.clear();
    ConfDefaultCellWidth.clear();
}

void ResetVars()
{
    ConfPrgVer.clear();
    ConfVocalMsg.clear();
    ConfDefaultCellWidth.clear();
    for (QString &name : DBNames)
        name.clear();
}

namespace {
// The unit's initialization: start values before any form exists.
struct Initializer
{
    Initializer() { InitVars(); }
} initializer;
} // namespace

} // namespace Vars
