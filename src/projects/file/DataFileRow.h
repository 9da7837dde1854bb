#pragma once

#include <QList>
#include <QString>

#include <array>

// Columns of one row of the project's data-file list: one sheet of one workbook.
enum DataFileColumn : int {
    dfcFileName = 0, // workbook file name without its folder
    dfcSheet = 1, // sheet name
    dfcMainField = 2, // title of the unique-code column
    dfcRaggField = 3, // title of the grouping column, may be empty
    dfcImageFields = 4, // titles of the image columns joined by ",", may be empty
    dfcFullPath = 5, // full path of the workbook
    DataFileColumnCount = 6,
};

using DataFileRow = std::array<QString, DataFileColumnCount>;
using DataFileRows = QList<DataFileRow>;
