#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The maker's update service as the program sees it: where it is asked, how its
// answer reads and where the update archive lies. Widget-free.

// Where the service is and how the program introduces itself. The defaults are kept
// scrambled in the program; QUINDRO_UPDATE_SERVICE points the program at another
// service (its base address: the query goes to base + "version", the archives lie
// under base + "download/"; "off" switches the check off) and QUINDRO_UPDATE_USER_AGENT
// replaces the user-agent text.
struct UpdateSettings
{
    QUrl queryAddress;
    QUrl downloadBase; // ends with "/"
    QString userAgent;
    // False when the check is switched off; the addresses are then empty.
    bool enabled = true;

    static UpdateSettings defaults();
    // The defaults with the environment's settings applied; false, with the reason,
    // when a setting is not an http or https address.
    static bool fromEnvironment(UpdateSettings *settings, QString *error);
};

// What the service answered: the newest version offered to the running program
// ("major.minor.release") and the decision number, its major number: 1 an update
// within the running major version, more than 1 a newer major version, 0 nothing new.
struct UpdateAnswer
{
    QString versionText;
    int n = 0;
};

namespace UpdateService {

// The largest answer accepted; anything longer is not an answer of the service.
constexpr qint64 kMaxAnswerBytes = 4096;

// The query address with the program's name and running version as parameters.
QUrl queryUrl(const UpdateSettings &settings, const QString &runningVersion);
// Reads the service's answer (format in README.md); false, with the reason, when it
// is not one.
bool parseAnswer(const QByteArray &body, UpdateAnswer *answer, QString *error);
// "SetupQuindro_Mac_" + version text + ".zip".
QString archiveName(const QString &versionText);
// The download base address, the running major version, "/" and the archive name.
QUrl downloadUrl(const UpdateSettings &settings, const QString &majorVersion, const QString &archiveName);

} // namespace UpdateService
