#include "AtomicWrite.h"

#include "SaveFile.h"

bool AtomicWrite(const QString &path, const QByteArray &bytes, QString *error)
{
    QString why;
    if (saveFileAtomically(path, bytes, &why))
        return true;
    if (error)
        *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, why);
    return false;
}
