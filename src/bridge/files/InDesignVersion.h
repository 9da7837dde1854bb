#pragma once

#include <QString>
#include <QStringList>

// The project's layout-program version keys ("CS6" ... "2021") and what each one
// addresses. Keys are compared exactly (case-sensitive).
namespace InDesignVersion {

// The nine keys in table order.
QStringList keys();
// The application the generated script addresses ("Adobe InDesign CC 2019");
// empty for an unknown key.
QString applicationName(const QString &key);
// The name shown in the status line, with its blanks (" CC 2019 "); empty for an
// unknown key.
QString statusName(const QString &key);
// The key whose application name is name; empty when none.
QString keyOfApplication(const QString &name);

} // namespace InDesignVersion
