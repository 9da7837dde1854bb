#pragma once

// Small projects for the GUI tests: the workbooks of tests/fixtures/workspace copied
// into a folder of the test's own, and ".zuz" files naming them.

#include "LineListFile.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

struct TestEntry
{
    QString file;
    QString sheet;
    QString mainField;
    QString raggField;
    QString imageField;
};

// Copies the fixture workbooks into dir; false when one is missing.
inline bool copyWorkspaceFixtures(const QString &dir)
{
    const QString source = QString::fromLocal8Bit(qgetenv("QUINDRO_SOURCE_DIR")) + QStringLiteral("/tests/fixtures/workspace/");
    for (const QString &name : QDir(source).entryList({QStringLiteral("*.xlsx"), QStringLiteral("*.xls")}, QDir::Files)) {
        if (!QFile::copy(source + name, dir + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

// Writes a project file naming entries, with the given tag and update methods, image
// folder and layout documents.
inline QString writeTestProject(const QString &path, const QList<TestEntry> &entries,
                                const QString &tag = QStringLiteral("CR"), const QString &method = QStringLiteral("FAFA"),
                                const QString &imagePath = QString(), const QStringList &documents = {})
{
    QStringList lines{QStringLiteral("ZUZ_VERSION:1"),
                      QStringLiteral("PRG_NAME:Quindro"),
                      QStringLiteral("PRG_VERSION:1"),
                      QStringLiteral("PRJ_FILE:") + path,
                      QStringLiteral("PRJ_NAME:Test"),
                      QStringLiteral("PRJ_DESCRIPTION:"),
                      QStringLiteral("PRJ_INDD_VERSION:2021"),
                      QStringLiteral("PRJ_USEIMAGEPATH:") + (imagePath.isEmpty() ? QStringLiteral("0") : QStringLiteral("1")),
                      QStringLiteral("PRJ_IMAGEPATH:") + imagePath,
                      QStringLiteral("PRJ_TAG:") + tag,
                      QStringLiteral("PRJ_METHOD:") + method,
                      QStringLiteral("PRJ_DB_COUNT:") + QString::number(entries.size())};
    for (int i = 0; i < entries.size(); ++i) {
        const QString n = QString::number(i + 1);
        lines << QStringLiteral("PRJ_DB_FILENAME_") + n + QLatin1Char(':') + entries[i].file
              << QStringLiteral("PRJ_DB_ACTIVESHEET_") + n + QLatin1Char(':') + entries[i].sheet
              << QStringLiteral("PRJ_DB_MAINFIELD_") + n + QLatin1Char(':') + entries[i].mainField
              << QStringLiteral("PRJ_DB_RAGGFIELD_") + n + QLatin1Char(':') + entries[i].raggField
              << QStringLiteral("PRJ_DB_IMAGEFIELD_") + n + QLatin1Char(':') + entries[i].imageField;
    }
    lines << QStringLiteral("PRJ_INDDFILE_COUNT:") + QString::number(documents.size());
    for (int i = 0; i < documents.size(); ++i)
        lines << QStringLiteral("PRJ_INDDFILE_FILENAME_") + QString::number(i + 1) + QLatin1Char(':') + documents[i];
    LineListFile::save(path, lines);
    return path;
}
