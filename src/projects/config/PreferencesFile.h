#pragma once

#include "PreferenceColours.h"

#include <QString>
#include <QStringList>

// What "Conf.cfg" holds: 23 lines of a key, ":" and a value.
struct Preferences
{
    QString version; // PRG_VER
    QString vocalMessages; // PRG_VOCALMSG, "1" or "0"
    QString language; // PRG_ACTIVELANGUAGE, upper-cased when written and read
    QString defaultCellWidth; // PRG_DFCELLWIDTH, as typed
    PreferenceColourSet colours = PreferenceColours::defaults();
    bool selectionBold = PreferenceColours::BoldDefault;
    bool toolsPanelOpen = false;
    bool showTag = false;
    bool showNewProjectTips = true;
    bool showUpdateTips = true;
    bool checkNewVersion = true;

    friend bool operator==(const Preferences &, const Preferences &) = default;
};

// The preferences file "Conf.cfg", written as a line-list file (UTF-8 with byte-order
// mark, LF after every line, replaced atomically).
//
// Reading applies the lines in order on top of the values it is given: keys compare
// exactly (letter case counts), any other key and an empty line are passed over, a
// key that comes twice takes effect twice, a missing key leaves its value as it was.
// A Boolean is true exactly when its value is "1". A colour value that is no colour
// text is refused: that line is passed over, its colour keeps the value it had, the
// rest of the file still applies, and the line is named in the problems. So is a
// language that is none of the interface's eight codes (IsInterfaceLanguage, after
// upper-casing): the language becomes the one a first run takes from the system's
// preferred language systemLanguage (FirstRunLanguage), or keeps the value it had
// when systemLanguage is empty.
class PreferencesFile
{
public:
    // The refused lines named one by one; any more are counted in one last problem.
    static constexpr qsizetype MaxProblems = 10;

    static QStringList lines(const Preferences &preferences);

    static void parse(const QStringList &lines, const QString &path, Preferences &preferences,
        QStringList *problems = nullptr, QStringView systemLanguage = {});
    // False when the file cannot be read (*error says why; nothing is applied).
    static bool read(const QString &path, Preferences &preferences, QStringList *problems = nullptr,
        QString *error = nullptr, QStringView systemLanguage = {});
};

// The interface language of a first run, from the system's first preferred language
// ("it", "it-IT", "it_CH", "en-US", ...): "IT" for Italian, "EN" for every other
// language, the two the preferences offer. Stored as it is, it is the language the
// interface shows and the one the preferences tick.
QString FirstRunLanguage(QStringView systemLanguage);

// Upper-cases the ASCII letters of a text and leaves every other character as it is.
QString AsciiUpper(QStringView text);
