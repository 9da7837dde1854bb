#pragma once

#include <QString>
#include <QStringList>

// The parameters the tag script reads back.
struct TagScriptSettings
{
    QString datainPath;  // the work folder without its trailing "/"
    QString tagListPath; // the full path of "tags.txt"
};

// The tag script's parameter file "QVTag_const.xml" (24 fixed lines; the work
// folder goes into datainPath, inlinePath and tagListPath, XML-escaped).
class TagScriptConfig
{
public:
    // The lines for the work folder (WorkPath, with its trailing "/").
    static QStringList lines(const QString &workPath);
    // Writes the lines atomically (UTF-8 + BOM, LF).
    static bool save(const QString &path, const QStringList &lines, QString *error = nullptr);

    // Reads the two paths back; refuses malformed XML, a document type
    // declaration, and a file without datainPath.
    static bool read(const QString &path, TagScriptSettings *settings, QString *error = nullptr);
};
