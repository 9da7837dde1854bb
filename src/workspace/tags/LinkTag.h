#pragma once

#include <QString>
#include <QStringView>

class SheetTexts;

// Link tags: the text that ties a placed element in the layout document to its
// cell. Grid numbering throughout: columns and rows 0-based, row 0 holds the
// column titles. Every function here is pure and needs no widget.

// The project's tag method.
enum class TagMethod {
    None, // any other key: no tag
    CR,   // "_1_" title "_2_" unique-code title "_3_" unique-code value
    CREF, // the sheet name in front of the CR form
    CA,   // "_1_" column index "_2_" row index
    CAEF  // the sheet name in front of the CA form
};

// "CR", "CREF", "CA" or "CAEF", exactly (case-sensitive); anything else is None.
TagMethod TagMethodFromKey(QStringView key);

// Normalises a text for use in, or comparison with, a link tag. Per UTF-16 code
// unit: the blank U+0020 is dropped; letters (Lu, Ll, Lt, Lm, Lo) and decimal
// digits (Nd) are kept; "_", "-" and "." are kept; anything else (other white
// space, punctuation, symbols, each half of a surrogate pair) becomes ".-",
// four hexadecimal digits and "-.". Then "A".."Z" are lowered (other letters
// keep their case). The result holds only letters, digits, "_", "-" and ".",
// and ValidChars(ValidChars(s)) == ValidChars(s) for every s.
// "Città" -> "città", "ÉTÉ" -> "ÉtÉ", "/" -> ".-002f-.", U+00A0 -> ".-00a0-.".
QString ValidChars(QStringView s);
// Appends ValidChars(s) to out. ValidChars works code unit by code unit, so the
// normalised form of a text is the normalised forms of its pieces put together.
void AppendValidChars(QString &out, QStringView s);
// Whether ValidChars(s) equals normalised, without building it.
bool ValidCharsEquals(QStringView s, QStringView normalised);

// A 64-bit hash of ValidChars(s), computed without building that text: texts
// equal after ValidChars hash alike. For indexes; equal hashes still need the
// texts compared.
quint64 ValidCharsHash(QStringView s);
// The same hash taken from the normalised text itself:
// ValidCharsHash(s) == ValidCharsHashOfNormalised(ValidChars(s)).
quint64 ValidCharsHashOfNormalised(QStringView normalised);

// Repairs the commonest mis-decoded accents in column titles: U+00C2 -> "§",
// then U+00C3 U+00A0 -> "à", U+00C3 U+00A9 -> "è", U+00C3 U+00AC -> "ì",
// U+00C3 U+00B2 -> "ò", U+00C3 U+00B9 -> "ù", each pair over the whole text in
// this order.
QString FoldTitle(QStringView s);

// 1-based column number to spreadsheet letters (bijective base 26): 1 "A",
// 26 "Z", 27 "AA", 702 "ZZ", 703 "AAA"; 0 or less gives "".
QString ColumnIndexToColumnLetter(int n);

// Trims the code units up to and including U+0020 (blank and control
// characters) from both ends; U+00A0 and other Unicode spaces stay.
QString TrimControls(QStringView s);

// The grid column whose title (row 0 of grid) matches title, or -1.
// When the trimmed title reads as an integer (ParsePlatformInteger) that
// integer is returned as it is, whatever the grid holds (it may lie outside the
// grid). An empty trimmed title gives -1. Otherwise the first column whose
// title, through FoldTitle and ValidChars, equals the trimmed title through
// FoldTitle and ValidChars; so blanks and ASCII case do not matter.
int RP_FNC(QStringView title, const SheetTexts &grid);

// As RP_FNC, for the column parts of tags read back from the layout program:
// the integer and empty checks use the trimmed title, but the comparison uses
// the title untrimmed, so a leading tab (escaped by ValidChars) finds nothing.
int RP_FNC2(QStringView title, const SheetTexts &grid);

// The normalised form RP_FNC2 compares for a title that is neither empty nor
// an integer: ValidChars(FoldTitle(title)).
QString NormalisedTitle(QStringView title);

// The link tag of the cell (aCol, aRow) of grid by method. sheet is the sheet
// name (used by CREF and CAEF), uniqueCode the title of the unique-code column,
// uniqueCodeX its index (-1 when the sheet has none: the value part is then
// empty). The assembled text passes whole through ValidChars; None gives "".
//   CR,  title "Prezzo €", "Codice", value "A 12/B" -> "_1_prezzo.-20ac-._2_codice_3_a12.-002f-.b"
//   CAEF, sheet "Foglio 1", cell (0, 1)           -> "foglio1_1_0_2_1"
QString ReturnItemTag(const SheetTexts &grid, int aCol, int aRow, const QString &sheet,
                      const QString &uniqueCode, int uniqueCodeX, TagMethod method);
// The part of a "CR" or "CREF" tag that is the same for every row of column aCol:
// everything before the unique-code value, normalised. The tag of a row is this
// part followed by AppendValidChars of its unique-code value. "" for the other
// methods.
QString ItemTagColumnPart(const SheetTexts &grid, int aCol, const QString &sheet, const QString &uniqueCode,
                          TagMethod method);
// The longest link tag ReturnItemTag can make: a "CREF" tag of a sheet label, a
// column title, the unique-code column's title and a unique-code value, each at
// its longest, every code unit of them escaped by ValidChars (8 code units for
// one), and the three separators "_1_", "_2_", "_3_". A cell's displayed text,
// titles included, holds at most 32,767 characters; a sheet's name at most 31,
// as the spreadsheet programs that write the workbooks keep it.
constexpr qsizetype MaxSheetLabelLength = 31;
constexpr qsizetype MaxCellTextLength = 32767;
constexpr qsizetype MaxEscapedLength = 8; // ".-" + 4 hexadecimal digits + "-."
constexpr qsizetype MaxLinkTagLength = MaxEscapedLength * (MaxSheetLabelLength + 3 * MaxCellTextLength) + 3 * 3;
// Whether tag is longer than any link tag this program makes: it is none of its
// own, and nothing more needs to be read of it than its length.
inline bool IsLongerThanAnyLinkTag(QStringView tag)
{
    return tag.size() > MaxLinkTagLength;
}

// The same with the method given by its key ("CR", "CREF", "CA", "CAEF").
QString ReturnItemTag(const SheetTexts &grid, int aCol, int aRow, const QString &sheet,
                      const QString &uniqueCode, int uniqueCodeX, QStringView methodKey);
