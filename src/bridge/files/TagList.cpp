#include "TagList.h"

#include "AtomicWrite.h"
#include "LineListFile.h"
#include "ProgramText.h"

bool TagList::read(const QString &path, QStringList *tags, QString *error)
{
    QStringList lines;
    if (!LineListFile::load(path, lines, error))
        return false;
    if (tags)
        *tags = std::move(lines);
    return true;
}

bool TagList::write(const QString &path, const QStringList &tags, QString *error)
{
    QByteArray bytes;
    for (const QString &tag : tags) {
        bytes += tag.toUtf8();
        bytes += '\n';
    }
    return AtomicWrite(path, bytes, error);
}

QString TagList::missingText()
{
    return ProgramText(ProgramTextId::TagListMissing);
}
