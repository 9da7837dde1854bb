// Feeds arbitrary text to the selection-string decoder, the tag normalisation
// and the read-back look-up. Aborts when ValidChars is not idempotent, when
// its result holds a character a tag may not hold, when its hash disagrees
// with the hash of its result, or when the indexed look-up and the plain row
// scan disagree.

#include "LinkTag.h"
#include "PlatformInteger.h"
#include "ReadBackLookup.h"
#include "RowScanReference.h"
#include "SelectionString.h"
#include "SheetTexts.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void Fail(const char *what, const QString &input)
{
    std::fprintf(stderr, "%s on input of %lld code units\n", what, qlonglong(input.size()));
    std::abort();
}

void CheckValidChars(const QString &s)
{
    const QString once = ValidChars(s);
    if (ValidChars(once) != once)
        Fail("ValidChars is not idempotent", s);
    for (const QChar c : once) {
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-' && c != u'.')
            Fail("ValidChars left a character a tag may not hold", s);
    }
    if (ValidCharsHash(s) != ValidCharsHash(once))
        Fail("ValidCharsHash differs from the hash of the normalised text", s);
}

void CheckSelection(const QString &s, int rows, int columns)
{
    const DecodedSelection d = DecodeCoord(s, rows, columns);
    if (d.failed() && d.kind != SelectionKind::None)
        Fail("a failed decode gave a kind", s);
    const SelectionTarget t = HighlightFor(d);
    if ((t.what == SelectionTarget::Nothing) != (d.kind == SelectionKind::None))
        Fail("highlight and kind disagree", s);
}

// A small workbook whose texts come partly from the input, so tags can hit.
struct Sheets
{
    SheetTexts first;
    SheetTexts second;

    explicit Sheets(const QString &s)
        : first(4, 3), second(3, 2)
    {
        const QString pieces[] = {u"Codice"_qs, u"Prezzo"_qs, u"A 12"_qs, s.left(6), s.mid(6, 5),
                                  u"12"_qs, QString(), s.right(4)};
        int n = 0;
        for (int r = 0; r < first.rowCount(); ++r)
            for (int c = 0; c < first.columnCount(); ++c)
                first.setText(r, c, pieces[n++ % 8]);
        for (int r = 0; r < second.rowCount(); ++r)
            for (int c = 0; c < second.columnCount(); ++c)
                second.setText(r, c, pieces[(n += 3) % 8]);
    }
};

void CheckLookUp(const QString &tag)
{
    const Sheets sheets(tag);
    const QList<ReadBackSheet> entries = {
        {1, 1, u"a.xlsx"_qs, u"Uno"_qs, &sheets.first},
        {2, 1, u"a.xlsx"_qs, u"Due"_qs, &sheets.second},
        {3, 2, u"b.xls"_qs, u"Tre"_qs, &sheets.first},
    };
    ReadBackLookup lookup;
    for (int i = 0; i < entries.size(); ++i)
        lookup.setSheet(i + 1, entries[i]);
    for (const UpdateMethod method : {UpdateMethod::FAFA, UpdateMethod::TFFA, UpdateMethod::TFTF}) {
        for (const bool show : {false, true}) {
            const ReadBackResult a = lookup.LookUpReadBackTag(2, 1, tag, show, method);
            const ReadBackResult b = RowScanLookUp(entries, 2, 1, tag, show, method);
            bool same = a.found == b.found && a.message == b.message
                        && a.reportNotFound == b.reportNotFound && a.matches.size() == b.matches.size();
            for (qsizetype i = 0; same && i < a.matches.size(); ++i) {
                same = a.matches[i].grid == b.matches[i].grid && a.matches[i].col == b.matches[i].col
                       && a.matches[i].row == b.matches[i].row
                       && a.matches[i].value == b.matches[i].value;
            }
            if (!same)
                Fail("indexed look-up and row scan disagree", tag);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    // The first byte picks the grid size for the lone c_/r_ forms and how the
    // rest is read: as UTF-8, or as raw UTF-16 code units (lone surrogates included).
    const int rows = data[0] & 0x3F;
    const bool raw = data[0] & 0x80;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    QString s;
    if (raw) {
        s.resize(qsizetype((size - 1) / 2));
        std::memcpy(s.data(), bytes, size_t(s.size()) * 2); // the bytes need not be aligned
    } else {
        s = QString::fromUtf8(bytes, qsizetype(size - 1));
    }

    CheckValidChars(s);
    CheckSelection(s, rows, rows / 2);
    ParsePlatformInteger(s);
    FoldTitle(s);
    CheckLookUp(s);
    return 0;
}
