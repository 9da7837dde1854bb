#include "XlsxSheetParser.h"

#include "CellReference.h"
#include "OoxmlText.h"
#include "XmlScanner.h"

#include <QDate>

#include <charconv>

namespace wb {

namespace {
bool parseUInt(std::string_view raw, quint64 limit, quint64 *value)
{
    if (raw.empty())
        return false;
    quint64 v = 0;
    for (char c : raw) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + quint64(c - '0');
        if (v > limit)
            return false;
    }
    *value = v;
    return true;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\r' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}
} // namespace

bool XlsxSheetParser::parseNumber(std::string_view raw, double *value)
{
    raw = trimmed(raw);
    if (!raw.empty() && raw.front() == '+')
        raw.remove_prefix(1);
    if (raw.empty())
        return false;
    const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), *value);
    return ec == std::errc() && end == raw.data() + raw.size();
}

bool XlsxSheetParser::parseIsoDate(std::string_view raw, bool date1904, double *serial)
{
    QString s = QString::fromLatin1(raw.data(), qsizetype(raw.size())).trimmed();
    const QDate date = QDate::fromString(s.left(10), Qt::ISODate);
    double days = 0;
    if (date.isValid()) {
        const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
        days = double(base.daysTo(date));
        // The 1900 system counts a 29 February 1900 that never was.
        if (!date1904 && date < QDate(1900, 3, 1))
            days -= 1;
    }
    qsizetype t = s.indexOf(u'T');
    if (!date.isValid()) {
        // A time alone ("10:30:00") is a time of day 0.
        if (t > 0 || !s.contains(u':'))
            return false;
        s = u'T' + s;
        t = 0;
    }
    if (t >= 0) {
        QString timePart = s.mid(t + 1);
        if (timePart.endsWith(u'Z'))
            timePart.chop(1);
        const QTime time = QTime::fromString(timePart, Qt::ISODateWithMs);
        if (!time.isValid())
            return false;
        days += time.msecsSinceStartOfDay() / 86400000.0;
    }
    *serial = days;
    return true;
}

bool XlsxSheetParser::readRichText(XmlScanner &xml, QString *text, QString *problem)
{
    text->clear();
    int depth = 1;
    int phonetic = 0; // inside <rPh> or <phoneticPr>
    bool inT = false;
    std::string bytes;
    for (;;) {
        switch (xml.next()) {
        case XmlScanner::Start:
            ++depth;
            if (xml.name() == "rPh")
                ++phonetic;
            else if (xml.name() == "t" && phonetic == 0)
                inT = true;
            break;
        case XmlScanner::End:
            --depth;
            if (xml.name() == "rPh" && phonetic > 0)
                --phonetic;
            else if (xml.name() == "t")
                inT = false;
            if (depth == 0) {
                *text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
                OoxmlText::unescape(text);
                return true;
            }
            break;
        case XmlScanner::Text:
            if (inT) {
                if (xml.isCData())
                    bytes.append(xml.text());
                else if (!XmlScanner::decodeUtf8(xml.text(), &bytes)) {
                    *problem = QStringLiteral("a malformed character reference in a text");
                    return false;
                }
            }
            break;
        case XmlScanner::Eof:
            *problem = QStringLiteral("the XML ends inside a text");
            return false;
        case XmlScanner::Error:
            *problem = xml.errorString();
            return false;
        }
    }
}

QString XlsxSheetParser::tooManyCells(const QString &where, qint64 maxCells)
{
    if (maxCells < kMaxSheetCells)
        return QStringLiteral("the file is too large: with sheet \"%1\" its sheets hold more than %L2 cells, "
                              "more than this program holds")
            .arg(where)
            .arg(kMaxWorkbookCells);
    return QStringLiteral("the file is too large: sheet \"%1\" holds more than %L2 cells, more than this program shows")
        .arg(where)
        .arg(maxCells);
}

bool XlsxSheetParser::parse(XmlScanner &xml, quint32 sharedStrings, const QString &where, bool date1904,
                            std::vector<QString> &texts, quint32 firstText, qint64 maxCells, SheetData &sheet,
                            Error *error)
{
    auto addText = [&](const QString &text) {
        texts.push_back(text);
        return quint32(firstText + texts.size() - 1);
    };
    auto damaged = [&](const QString &what) {
        return fail(error, ErrorCode::Damaged,
                    QStringLiteral("the file is damaged: sheet \"%1\", byte %2: %3").arg(where).arg(xml.offset()).arg(what));
    };
    bool inSheetData = false;
    int row = 0;
    int col = 0;
    std::string_view type;
    std::string typeBuf;
    enum { None, InV, InF } inValue = None;
    std::string value;
    Cell cell;
    bool inCell = false;
    bool haveValue = false;
    bool haveInline = false;
    QString inlineText;

    for (;;) {
        const XmlScanner::Token tok = xml.next();
        if (tok == XmlScanner::Eof)
            break;
        if (tok == XmlScanner::Error)
            return damaged(xml.errorString());
        const std::string_view name = xml.name();
        if (tok == XmlScanner::Start) {
            if (!inSheetData) {
                if (name == "sheetData")
                    inSheetData = true;
                continue;
            }
            if (name == "c") {
                ++col;
                cell = Cell();
                typeBuf.clear();
                bool ok = true;
                int refRow = 0;
                int refCol = 0;
                bool hasRef = false;
                CellReference::Result refResult = CellReference::Ok;
                xml.forEachAttribute([&](std::string_view attr, std::string_view v) {
                    if (attr == "r") {
                        hasRef = true;
                        refResult = CellReference::parse(v, &refRow, &refCol);
                    } else if (attr == "s") {
                        quint64 s;
                        if (v.empty()) // written by some producers for "no style"
                            cell.style = 0;
                        else if (parseUInt(v, 0xFFFFFFFFu, &s))
                            cell.style = quint32(s);
                        else
                            ok = false;
                    } else if (attr == "t") {
                        typeBuf.assign(v);
                    }
                });
                if (!ok)
                    return damaged(QStringLiteral("a cell has a malformed style index"));
                if (hasRef) {
                    if (refResult == CellReference::OutOfRange)
                        return damaged(QStringLiteral("a cell reference lies beyond the sheet's limits"));
                    if (refResult != CellReference::Ok)
                        return damaged(QStringLiteral("a cell reference is malformed"));
                    col = refCol;
                    if (row == 0)
                        row = refRow;
                    row = refRow;
                }
                if (row == 0)
                    row = 1;
                if (col > kMaxColumns || row > kMaxRows)
                    return damaged(QStringLiteral("a cell lies beyond the sheet's limits"));
                cell.row = quint32(row);
                cell.col = quint16(col);
                type = typeBuf;
                inCell = true;
                haveValue = false;
                haveInline = false;
                value.clear();
                inlineText.clear();
            } else if (name == "v" && inCell) {
                inValue = InV;
                value.clear();
            } else if (name == "f" && inCell) {
                cell.flags |= CellHasFormula;
                inValue = InF;
            } else if (name == "is" && inCell) {
                QString problem;
                if (!readRichText(xml, &inlineText, &problem))
                    return damaged(problem);
                haveInline = true;
            } else if (name == "row") {
                bool found = false;
                const std::string_view r = xml.attribute("r", &found);
                if (found) {
                    quint64 v;
                    if (!parseUInt(r, quint64(kMaxRows) + 1, &v) || v == 0)
                        return damaged(QStringLiteral("a row number is malformed"));
                    if (v > quint64(kMaxRows))
                        return damaged(QStringLiteral("a row lies beyond the sheet's limits"));
                    row = int(v);
                } else {
                    ++row;
                    if (row > kMaxRows)
                        return damaged(QStringLiteral("a row lies beyond the sheet's limits"));
                }
                col = 0;
            }
        } else if (tok == XmlScanner::Text) {
            if (inValue == InV) {
                if (xml.isCData())
                    value.append(xml.text());
                else if (!XmlScanner::decodeUtf8(xml.text(), &value))
                    return damaged(QStringLiteral("a malformed character reference in a value"));
                haveValue = true;
            }
        } else { // End
            if (name == "v" || name == "f") {
                inValue = None;
            } else if (name == "c" && inCell) {
                inCell = false;
                if (haveInline && (type == "inlineStr" || !haveValue)) {
                    cell.kind = CellKind::String;
                    cell.string = addText(inlineText);
                } else if (!haveValue) {
                    cell.kind = CellKind::Blank;
                } else if (type.empty() || type == "n") {
                    if (!parseNumber(value, &cell.number))
                        return damaged(QStringLiteral("cell %1 holds \"%2\", which is not a number")
                                           .arg(QString::fromStdString(CellReference::toString(row, col)),
                                                QString::fromUtf8(value.data(), qsizetype(std::min<size_t>(value.size(), 40)))));
                    cell.kind = CellKind::Number;
                } else if (type == "s") {
                    quint64 idx;
                    if (!parseUInt(trimmed(value), 0xFFFFFFFFu, &idx) || idx >= sharedStrings)
                        return damaged(QStringLiteral("cell %1 refers to shared string %2, but the table holds %3")
                                           .arg(QString::fromStdString(CellReference::toString(row, col)),
                                                QString::fromUtf8(value.data(), qsizetype(std::min<size_t>(value.size(), 20))))
                                           .arg(sharedStrings));
                    cell.kind = CellKind::String;
                    cell.string = quint32(idx);
                } else if (type == "str" || type == "inlineStr") {
                    QString s = QString::fromUtf8(value.data(), qsizetype(value.size()));
                    OoxmlText::unescape(&s);
                    cell.kind = CellKind::String;
                    cell.string = addText(s);
                } else if (type == "b") {
                    cell.kind = CellKind::Boolean;
                    const std::string_view v = trimmed(value);
                    cell.number = (v == "1" || v == "true") ? 1 : 0;
                } else if (type == "e") {
                    cell.kind = CellKind::Error;
                    cell.string = addText(QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed());
                } else if (type == "d") {
                    if (!parseIsoDate(value, date1904, &cell.number))
                        return damaged(QStringLiteral("a date cell holds a malformed date"));
                    cell.kind = CellKind::Number;
                } else {
                    return damaged(QStringLiteral("a cell has the unknown type \"%1\"")
                                       .arg(QString::fromUtf8(type.data(), qsizetype(std::min<size_t>(type.size(), 20)))));
                }
                if (qint64(sheet.cells.size()) >= maxCells)
                    return fail(error, ErrorCode::TooLarge, tooManyCells(where, maxCells));
                sheet.cells.push_back(cell);
            } else if (name == "sheetData") {
                inSheetData = false;
            }
        }
    }
    sheet.normalize();
    return true;
}

} // namespace wb
