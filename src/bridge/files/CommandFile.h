#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CommandLineStore;

// One item of a command: a grid cell, or a read-back link tag.
struct CommandItem
{
    int col = 0;   // column inside a rectangle selection, from 1; 0 outside one
    int row = 0;   // row inside a rectangle selection, from 1; 0 outside one
    QString type;  // "text" or "media"; empty for a tag-only item
    std::optional<QString> tag;
    std::optional<QString> value;
};

// A command as the tag script reads it back.
struct CommandData
{
    QString mode;      // the mode word: "insert", "update", "delete", ...
    QString fileName;  // the file-name line of the read modes, else empty
    QList<CommandItem> items;
};

// The command file "DataIn.xml" that tells the tag script what to do.
//
// The program builds the file as a list of lines (its ListCommand) and saves it in
// one go:
//
//     QStringList lines;
//     CommandFile::addHeader(lines, 0);          // insert
//     CommandFile::openItem(lines);
//     CommandFile::addType(lines, "text");
//     CommandFile::addTag(lines, tag);
//     CommandFile::addValue(lines, cellText);
//     CommandFile::closeItem(lines);
//     CommandFile::addFooter(lines);
//     CommandFile::save(WorkPath + BridgeFiles::dataInName(), lines, &error);
//
// Tags and values are XML-escaped, so any cell text reaches the layout program as
// itself. The file is UTF-8 with a byte-order mark, LF line ends.
class CommandFile
{
public:
    // Command modes of the program.
    enum Mode {
        Insert = 0,
        UpdateSelection = 1,
        DeleteSelection = 2,
        DeleteReadBack = 3,
        DeleteAllTags = 4,
        ReadAllTags = 5,
        ReadTagsFromSelection = 6,
        UpdateReadBack = 7,
        ShowReadBack = 8,
    };

    // The word written for a mode: "insert", "update", "delete", "deletealltags",
    // "readalltags", "readtagsfromselection"; mode 8 writes no file (empty word);
    // any mode outside 0 to 8 writes "insert".
    static QString modeWord(int mode);
    // True for the modes whose items come from the grid selection (0, 1, 2).
    static bool isSelectionMode(int mode);

    // Lines 1 to 3 of the file and, for modes 5 and 6, the file-name line.
    static void addHeader(QStringList &lines, int mode);
    static void addFooter(QStringList &lines);
    static void openItem(QStringList &lines);
    static void closeItem(QStringList &lines);
    // The column and row lines of an item of a rectangle selection (from 1).
    static void addRectangle(QStringList &lines, int col, int row);
    static void addType(QStringList &lines, const QString &type);
    // With a store, the line's text is kept there (see CommandLineStore).
    static void addTag(QStringList &lines, QStringView tag, CommandLineStore *store = nullptr);
    static void addValue(QStringList &lines, QStringView value, CommandLineStore *store = nullptr);
    // A whole item: rectangle lines when col and row are set, then the type (when
    // set), tag (when set) and value (when set) lines.
    static void addItem(QStringList &lines, const CommandItem &item);

    // Saves the lines atomically (UTF-8 + BOM, LF); false with *error on failure,
    // the earlier file then stays as it was.
    static bool save(const QString &path, const QStringList &lines, QString *error = nullptr);

    // Reads a command file; refuses a document type declaration, entities and
    // malformed XML, a missing or unknown mode word. *error says what and where.
    static bool read(const QString &path, CommandData *data, QString *error = nullptr);
    static bool parse(const QByteArray &bytes, CommandData *data, QString *error = nullptr);
};
