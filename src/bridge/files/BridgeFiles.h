#pragma once

#include <QString>

// Names of the files exchanged with the layout program's tool scripts, all kept in
// the work folder (WorkPath, with its trailing "/").
namespace BridgeFiles {

inline QString dataInName() { return QStringLiteral("DataIn.xml"); }
inline QString tagConfigName() { return QStringLiteral("QVTag_const.xml"); }
inline QString tagRunScriptName() { return QStringLiteral("qv_run.scpt"); }
inline QString doneName() { return QStringLiteral("QVTag.done"); }
inline QString logName() { return QStringLiteral("log.txt"); }
inline QString tagListName() { return QStringLiteral("tags.txt"); }
inline QString toolsConfigName() { return QStringLiteral("QNTools_config.xml"); }
inline QString toolsRunScriptName() { return QStringLiteral("qn_run.scpt"); }

// The tool scripts shipped in the bundle and copied into the work folder.
inline QString tagScriptName() { return QStringLiteral("QVTag.jsxbin"); }
inline QString tagScriptLibraryName() { return QStringLiteral("QVTagScript.jsxbin"); }
inline QString toolsScriptName() { return QStringLiteral("QNTools.jsxbin"); }
inline QString toolsScriptLibraryName() { return QStringLiteral("QNToolsScript.jsxbin"); }

} // namespace BridgeFiles
