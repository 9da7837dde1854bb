#pragma once

#include <QString>

#include <array>

// One database entry of a project: one sheet of one workbook.
struct DBRecord
{
    QString DB_FileName;   // full path of the workbook
    QString DB_ActiveSheet; // sheet name
    QString DB_MainField;  // title of the unique-code column
    QString DB_RaggField;  // title of the grouping column, may be empty
    QString DB_ImageField; // titles of the image columns joined by ",", may be empty
    bool DB_Modified = false;
};

struct InddFileRecord
{
    QString InddFile_FileName;
};

constexpr int MaxDB = 32;
constexpr int MaxInddFiles = 32;

// The open project as it was last read from its file. The arrays are 1-based like
// the rest of the program: index 0 is never used.
struct ProjectRecord
{
    QString Project_FileName;
    QString Project_Name;
    QString Project_Description;
    QString Project_Indd_Version;
    QString Project_UseImagePath;
    QString Project_ImagePath;
    int DB_Count = 0;
    std::array<DBRecord, MaxDB + 1> DB{};
    int InddFile_Count = 0;
    std::array<InddFileRecord, MaxInddFiles + 1> InddFile{};
};
