#pragma once

#include "WorkbookMessage.h"

#include <QByteArray>

namespace wb {

// A look at the directory of an OLE compound file before the compound-file
// library walks it. That library follows the directory's sibling and child links
// by recursion, one stack frame per link, and sorts each storage's children into
// a list one insertion at a time: a directory of tens of thousands of entries in
// one chain overflows the stack, and a large one takes minutes. This check walks
// the directory sectors and the entry tree without recursion and refuses more
// entries or a deeper tree than any workbook has (a real one holds a few dozen
// entries; a workbook with many embedded objects a few hundred).
class CompoundFileCheck
{
public:
    static constexpr int kMaxEntries = 4096; // directory slots, used or not
    static constexpr int kMaxDepth = 512;    // links followed from the root to any entry

    // True when file (starting with the compound-file signature) has a directory
    // the library may walk; otherwise false with *problem saying why, in words
    // that follow "the file is damaged: ".
    static bool check(const QByteArray &file, Message *problem);
};

} // namespace wb
