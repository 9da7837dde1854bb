#include "AtomicWrite.h"

#include "ProgramText.h"
#include "SaveFile.h"

bool AtomicWrite(const QString &path, const QByteArray &bytes, QString *error)
{
    QString why;
    if (saveFileAtomically(path, bytes, &why))
        return true;
    if (error)
        *error = ProgramText(ProgramTextId::CannotWriteFile, path, why);
    return false;
}
