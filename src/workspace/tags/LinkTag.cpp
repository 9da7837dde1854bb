#include "LinkTag.h"

#include "PlatformInteger.h"
#include "SheetTexts.h"

#include <QChar>

#include <array>

namespace {

// What ValidChars does with an ASCII code unit.
enum class AsciiAction : unsigned char { Escape, Copy, Drop };

constexpr std::array<AsciiAction, 128> MakeAsciiActions()
{
    std::array<AsciiAction, 128> table{};
    for (auto &a : table)
        a = AsciiAction::Escape;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = AsciiAction::Copy;
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = AsciiAction::Copy;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = AsciiAction::Copy;
    table['_'] = AsciiAction::Copy;
    table['-'] = AsciiAction::Copy;
    table['.'] = AsciiAction::Copy;
    table[' '] = AsciiAction::Drop;
    return table;
}

constexpr std::array<AsciiAction, 128> AsciiActions = MakeAsciiActions();

bool IsTagLetterOrDigit(char16_t c)
{
    switch (QChar::category(char32_t(c))) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return false;
    }
}

// Feeds the normalised form of s, code unit by code unit, to sink (any
// callable taking a char16_t); ValidChars collects it, ValidCharsHash hashes it.
template<typename Sink>
void Normalise(QStringView s, Sink &&sink)
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    const auto escape = [&sink](char16_t c) {
        sink(u'.');
        sink(u'-');
        sink(digits[(c >> 12) & 0xF]);
        sink(digits[(c >> 8) & 0xF]);
        sink(digits[(c >> 4) & 0xF]);
        sink(digits[c & 0xF]);
        sink(u'-');
        sink(u'.');
    };
    for (const QChar qc : s) {
        const char16_t c = qc.unicode();
        if (c < 128) {
            switch (AsciiActions[c]) {
            case AsciiAction::Copy:
                sink(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
                break;
            case AsciiAction::Drop:
                break;
            case AsciiAction::Escape:
                escape(c);
                break;
            }
        } else if (IsTagLetterOrDigit(c)) {
            sink(c);
        } else {
            escape(c);
        }
    }
}

void ReplaceAll(QString &s, QStringView from, QChar to)
{
    if (s.contains(from))
        s.replace(from.toString(), QString(to));
}

int FindColumn(QStringView title, const SheetTexts &grid, bool trimForCompare)
{
    const QString trimmed = TrimControls(title);
    if (const auto number = ParsePlatformInteger(trimmed))
        return *number;
    if (trimmed.isEmpty())
        return -1;
    const QString wanted = NormalisedTitle(trimForCompare ? QStringView(trimmed) : title);
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (NormalisedTitle(grid.text(0, c)) == wanted)
            return c;
    }
    return -1;
}

} // namespace

TagMethod TagMethodFromKey(QStringView key)
{
    if (key == u"CR")
        return TagMethod::CR;
    if (key == u"CREF")
        return TagMethod::CREF;
    if (key == u"CA")
        return TagMethod::CA;
    if (key == u"CAEF")
        return TagMethod::CAEF;
    return TagMethod::None;
}

QString ValidChars(QStringView s)
{
    QString out;
    AppendValidChars(out, s);
    return out;
}

void AppendValidChars(QString &out, QStringView s)
{
    // The exact length first, so the text is written in place in one go.
    qsizetype length = 0;
    Normalise(s, [&length](char16_t) { ++length; });
    const qsizetype start = out.size();
    out.resize(start + length);
    char16_t *at = reinterpret_cast<char16_t *>(out.data()) + start;
    Normalise(s, [&at](char16_t c) { *at++ = c; });
}

bool ValidCharsEquals(QStringView s, QStringView normalised)
{
    qsizetype at = 0;
    bool same = true;
    Normalise(s, [&](char16_t c) {
        same = same && at < normalised.size() && normalised[at].unicode() == c;
        ++at;
    });
    return same && at == normalised.size();
}

// FNV-1a over the code units of the normalised text.
constexpr quint64 kHashStart = 14695981039346656037ull;
inline quint64 HashStep(quint64 hash, char16_t c)
{
    return (hash ^ c) * 1099511628211ull;
}

quint64 ValidCharsHash(QStringView s)
{
    quint64 hash = kHashStart;
    Normalise(s, [&hash](char16_t c) { hash = HashStep(hash, c); });
    return hash;
}

quint64 ValidCharsHashOfNormalised(QStringView normalised)
{
    quint64 hash = kHashStart;
    for (const QChar c : normalised)
        hash = HashStep(hash, c.unicode());
    return hash;
}

QString FoldTitle(QStringView s)
{
    QString out = s.toString();
    ReplaceAll(out, u"\u00C2", QChar(0x00A7));
    ReplaceAll(out, u"\u00C3\u00A0", QChar(0x00E0));
    ReplaceAll(out, u"\u00C3\u00A9", QChar(0x00E8));
    ReplaceAll(out, u"\u00C3\u00AC", QChar(0x00EC));
    ReplaceAll(out, u"\u00C3\u00B2", QChar(0x00F2));
    ReplaceAll(out, u"\u00C3\u00B9", QChar(0x00F9));
    return out;
}

QString ColumnIndexToColumnLetter(int n)
{
    QString letters;
    while (n > 0) {
        const int m = (n - 1) % 26;
        letters.prepend(QChar(u'A' + m));
        n = (n - m) / 26;
    }
    return letters;
}

QString TrimControls(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && s[end - 1].unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin).toString();
}

QString NormalisedTitle(QStringView title)
{
    return ValidChars(FoldTitle(title));
}

int RP_FNC(QStringView title, const SheetTexts &grid)
{
    return FindColumn(title, grid, true);
}

int RP_FNC2(QStringView title, const SheetTexts &grid)
{
    return FindColumn(title, grid, false);
}

QString ReturnItemTag(const SheetTexts &grid, int aCol, int aRow, const QString &sheet,
                      const QString &uniqueCode, int uniqueCodeX, TagMethod method)
{
    switch (method) {
    case TagMethod::CR:
    case TagMethod::CREF: {
        QString tag = ItemTagColumnPart(grid, aCol, sheet, uniqueCode, method);
        if (uniqueCodeX >= 0)
            AppendValidChars(tag, grid.text(aRow, uniqueCodeX));
        return tag;
    }
    case TagMethod::CA:
    case TagMethod::CAEF: {
        const QString label = method == TagMethod::CAEF ? sheet : QString();
        const QString tag = label + u"_1_" + QString::number(aCol) + u"_2_"
                            + QString::number(aRow);
        return ValidChars(tag);
    }
    case TagMethod::None:
        break;
    }
    return QString();
}

QString ItemTagColumnPart(const SheetTexts &grid, int aCol, const QString &sheet, const QString &uniqueCode,
                          TagMethod method)
{
    if (method != TagMethod::CR && method != TagMethod::CREF)
        return QString();
    const QString label = method == TagMethod::CREF ? sheet : QString();
    return ValidChars(QString(label + u"_1_" + grid.text(0, aCol) + u"_2_" + uniqueCode + u"_3_"));
}

QString ReturnItemTag(const SheetTexts &grid, int aCol, int aRow, const QString &sheet,
                      const QString &uniqueCode, int uniqueCodeX, QStringView methodKey)
{
    return ReturnItemTag(grid, aCol, aRow, sheet, uniqueCode, uniqueCodeX,
                         TagMethodFromKey(methodKey));
}
