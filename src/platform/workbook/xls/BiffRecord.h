#pragma once

#include <QtGlobal>

#include <cstring>

// Record numbers of the BIFF8 workbook stream (and of the older BIFF versions
// the reader also reads) and little-endian field access.
namespace wb::xls::biff {

// Excel 2.x (BIFF2), 3.0, 4.0, 5.0/95 (BIFF5, also BIFF7) and 97-2003 (BIFF8).
enum class Version { Biff2, Biff3, Biff4, Biff5, Biff8 };

// Records that only BIFF2-BIFF4 streams hold, or that they number otherwise.
enum LegacyRecordId : quint16 {
    Dimensions2 = 0x0000,
    Blank2 = 0x0001,
    Integer2 = 0x0002,
    Number2 = 0x0003,
    Label2 = 0x0004,
    BoolErr2 = 0x0005,
    String2 = 0x0007,
    Bof2 = 0x0009,
    Format2 = 0x001E, // BIFF2 and BIFF3
    Xf2 = 0x0043,
    Ixfe2 = 0x0044, // the XF index of the next BIFF2 cell whose own is 63
    Formula3 = 0x0206,
    Bof3 = 0x0209,
    Xf3 = 0x0243,
    Formula4 = 0x0406,
    Bof4 = 0x0409,
    Xf4 = 0x0443,
};

// Substream type of the BOF of an Excel 4.0 workbook (several sheets in one file).
constexpr quint16 Workbook4 = 0x0100;

enum RecordId : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    FilePass = 0x002F,
    DateMode = 0x0022,
    Continue = 0x003C,
    Window1 = 0x003D,
    CodePage = 0x0042,
    ColInfo = 0x007D,
    WsBool = 0x0081,
    BoundSheet = 0x0085,
    UsrExcl = 0x0194,
    FileLock = 0x0195,
    RrdInfo = 0x0196,
    RrdHead = 0x0138,
    RecalcId = 0x01C1,
    MulRk = 0x00BD,
    MulBlank = 0x00BE,
    SxView = 0x00B0,
    SxPi = 0x00B6,
    SxEx = 0x00F1,
    RString = 0x00D6,
    DbCell = 0x00D7,
    MsoDrawingGroup = 0x00EB,
    Xf = 0x00E0,
    MergedCells = 0x00E5,
    InterfaceHdr = 0x00E1,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    ExtSst = 0x00FF,
    Dimensions = 0x0200,
    Blank = 0x0201,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Row = 0x0208,
    Index = 0x020B,
    Array = 0x0221,
    Table = 0x0236,
    Window2 = 0x023E,
    Rk = 0x027E,
    Format = 0x041E,
    ShrFmla = 0x04BC,
    HfPicture = 0x0866,
    Bof = 0x0809,
};

// Substream types of the BOF record.
enum BofType : quint16 { Globals = 0x0005, Worksheet = 0x0010, Chart = 0x0020, MacroSheet = 0x0040 };

constexpr quint16 Biff8Version = 0x0600;

// Whether id is the BOF record of some BIFF version.
inline bool isBof(quint16 id)
{
    return id == Bof || id == Bof2 || id == Bof3 || id == Bof4;
}
constexpr int MaxRecordData = 8224;
constexpr quint32 MaxRows = 65536;
constexpr quint32 MaxColumns = 256;
// Most cell formats (XF records) a workbook holds for Excel.
constexpr size_t MaxXfs = 4050;

inline quint16 u16(const uchar *p)
{
    return quint16(p[0] | (p[1] << 8));
}
inline quint32 u32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
inline double f64(const uchar *p)
{
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
inline void put16(uchar *p, quint32 v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
}
inline void put32(uchar *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uchar(v >> (8 * i));
}

// Records whose body stays in the clear in an RC4-protected stream.
inline bool isClearRecord(quint16 id)
{
    return id == Bof || id == FilePass || id == UsrExcl || id == FileLock || id == InterfaceHdr
        || id == RrdInfo || id == RrdHead;
}

} // namespace wb::xls::biff
