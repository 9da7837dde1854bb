#pragma once

#include <QtGlobal>

#include <cstring>

// Record numbers of the BIFF8 workbook stream and little-endian field access.
namespace wb::xls::biff {

enum RecordId : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    FilePass = 0x002F,
    DateMode = 0x0022,
    Continue = 0x003C,
    Window1 = 0x003D,
    CodePage = 0x0042,
    BoundSheet = 0x0085,
    UsrExcl = 0x0194,
    FileLock = 0x0195,
    RrdInfo = 0x0196,
    RrdHead = 0x0138,
    MulRk = 0x00BD,
    MulBlank = 0x00BE,
    RString = 0x00D6,
    DbCell = 0x00D7,
    Xf = 0x00E0,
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
    Bof = 0x0809,
};

// Substream types of the BOF record.
enum BofType : quint16 { Globals = 0x0005, Worksheet = 0x0010, Chart = 0x0020, MacroSheet = 0x0040 };

constexpr quint16 Biff8Version = 0x0600;
constexpr int MaxRecordData = 8224;
constexpr quint32 MaxRows = 65536;
constexpr quint32 MaxColumns = 256;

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
