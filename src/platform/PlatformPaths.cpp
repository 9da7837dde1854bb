#include "PlatformPaths.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

namespace PlatformPaths {

namespace {
QString s_applicationsRoot;
}

QString homePath()
{
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(home));
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir)
        return QDir::cleanPath(QString::fromLocal8Bit(pw->pw_dir));
    return QDir::rootPath();
}

QString workFolder()
{
    return homePath() + QStringLiteral("/Library/Orvel/Quindro1/");
}

QString downloadsPath()
{
    return homePath() + QStringLiteral("/Downloads/");
}

QString applicationsRoot()
{
    if (!s_applicationsRoot.isEmpty())
        return s_applicationsRoot;
    const QByteArray env = qgetenv("QUINDRO_APPLICATIONS_ROOT");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral("/Applications");
}

void setApplicationsRoot(const QString &root)
{
    s_applicationsRoot = root;
}

} // namespace PlatformPaths
