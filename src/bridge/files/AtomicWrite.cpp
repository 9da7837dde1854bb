#include "AtomicWrite.h"

#include <QSaveFile>

bool AtomicWrite(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    const auto fail = [&] {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (file.write(bytes) != bytes.size()) {
        const bool r = fail();
        file.cancelWriting();
        return r;
    }
    if (!file.commit())
        return fail();
    return true;
}
