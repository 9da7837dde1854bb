#pragma once

#include "DataFileRow.h"
#include "ProjectRecord.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What a project file is written from: the values of the project form.
struct ProjectFileContent
{
    QString Name;
    QString Description;
    QString InddVersion;
    bool UseImagePath = false;
    QString ImagePath;
    QString Tag; // tag-method key, may be empty
    QString Method; // update-method key, may be empty
    DataFileRows DataRows;
    QStringList InddFiles;
};

// What reading a project file hands to the project form besides the project record.
// A value that the file does not set is left empty (std::nullopt) and the form keeps
// what it shows.
struct ProjectFormValues
{
    std::optional<QString> ImagePath;
    std::optional<bool> UseImagePath;
    // The tag and update keys: set when the file holds the key at all; the value is
    // the last key of the method table that was read, or empty when none was known.
    std::optional<QString> Tag;
    std::optional<QString> Method;
    std::optional<int> InddFileCount;
    std::array<std::optional<QString>, MaxInddFiles + 1> InddFileNames {}; // 1-based
};
