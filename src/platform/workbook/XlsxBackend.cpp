#include "XlsxBackend.h"

#include "PrefetchReader.h"
#include "XlsxSharedStrings.h"
#include "XlsxSheetParser.h"
#include "Utf8Text.h"
#include "XlsxPackageWriter.h"
#include "XmlScanner.h"
#include "ZipPackage.h"

#include <QDir>

#include <algorithm>
#include <charconv>
#include <exception>
#include <iterator>
#include <map>
#include <optional>
#include <thread>

namespace wb {

namespace {

struct Relationship
{
    QString id;
    QString type; // last path segment of the type URI ("worksheet", "sharedStrings", ...)
    QString target;
    bool external = false;
};

QString str(std::string_view v)
{
    QString out;
    if (!XmlScanner::decode(v, &out))
        return Utf8Text(v);
    return out;
}

// What went wrong in a part: the unpacking's own message first, it is the precise one.
Message problemOf(const ZipPackage &zip, const XmlScanner &xml)
{
    return zip.readError().isEmpty() ? xml.error() : zip.readError();
}

bool damagedPart(Error *error, const QString &part, const XmlScanner &xml, const Message &what)
{
    return fail(error, ErrorCode::Damaged, fileDamaged(Message(MessageId::PartByteDamage, { part, xml.offset(), what })));
}

// Scans a whole small part, calling onStart for each start tag.
template<class F>
bool scanPart(ZipPackage &zip, const QString &part, Error *error, F onStart)
{
    XmlScanner::Reader reader = zip.reader(part, error);
    if (!reader)
        return false;
    XmlScanner xml(reader, 16 * 1024 * 1024);
    for (;;) {
        switch (xml.next()) {
        case XmlScanner::Start:
            if (!onStart(xml))
                return false;
            break;
        case XmlScanner::Eof:
            return true;
        case XmlScanner::Error:
            return damagedPart(error, part, xml, problemOf(zip, xml));
        default:
            break;
        }
    }
}

QString relsOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Hands each relationship of a relationships part to f, as it is read.
template<class F>
bool forEachRelationship(ZipPackage &zip, const QString &relsPart, const QString &sourcePart, Error *error, F f)
{
    return scanPart(zip, relsPart, error, [&](XmlScanner &xml) {
        if (xml.name() != "Relationship")
            return true;
        Relationship r;
        r.id = str(xml.attribute("Id"));
        const QString type = str(xml.attribute("Type"));
        r.type = type.mid(type.lastIndexOf(u'/') + 1);
        r.external = xml.attribute("TargetMode") == "External";
        r.target = r.external ? str(xml.attribute("Target"))
                              : XlsxBackend::resolveTarget(sourcePart, str(xml.attribute("Target")));
        f(std::move(r));
        return true;
    });
}

bool readRelationships(ZipPackage &zip, const QString &relsPart, const QString &sourcePart,
                       std::vector<Relationship> *rels, Error *error)
{
    return forEachRelationship(zip, relsPart, sourcePart, error,
                               [rels](Relationship r) { rels->push_back(std::move(r)); });
}

bool readStyles(ZipPackage &zip, const QString &part, WorkbookData &data, Error *error)
{
    std::map<int, QString> custom;
    std::vector<int> xfFormats;
    int depthInCellXfs = 0;
    bool inCellXfs = false;
    XmlScanner::Reader reader = zip.reader(part, error);
    if (!reader)
        return false;
    XmlScanner xml(reader, 16 * 1024 * 1024);
    for (bool done = false; !done;) {
        switch (xml.next()) {
        case XmlScanner::Start:
            if (xml.name() == "numFmt") {
                bool ok = false;
                const int id = str(xml.attribute("numFmtId")).toInt(&ok);
                if (ok)
                    custom[id] = str(xml.attribute("formatCode"));
            } else if (xml.name() == "cellXfs") {
                inCellXfs = true;
                depthInCellXfs = 0;
            } else if (inCellXfs) {
                if (depthInCellXfs == 0 && xml.name() == "xf") {
                    bool ok = false;
                    const int id = str(xml.attribute("numFmtId")).toInt(&ok);
                    xfFormats.push_back(ok ? id : 0);
                }
                ++depthInCellXfs;
            }
            break;
        case XmlScanner::End:
            if (inCellXfs) {
                if (depthInCellXfs == 0)
                    inCellXfs = false;
                else
                    --depthInCellXfs;
            }
            break;
        case XmlScanner::Eof:
            done = true;
            break;
        case XmlScanner::Error:
            return damagedPart(error, part, xml, problemOf(zip, xml));
        default:
            break;
        }
    }
    data.styleFormat.clear();
    data.styleFormat.reserve(xfFormats.size());
    data.fileStyleCount = quint32(xfFormats.size());
    std::map<int, quint32> byId;
    for (int id : xfFormats) {
        auto known = byId.find(id);
        if (known != byId.end()) {
            data.styleFormat.push_back(known->second);
            continue;
        }
        auto c = custom.find(id);
        QString code = c != custom.end() ? c->second : QString();
        const quint32 index = c != custom.end() && !code.isEmpty() ? data.addFormatCode(code) : data.addBuiltinFormat(id);
        byId[id] = index;
        data.styleFormat.push_back(index);
    }
    return true;
}

bool readSharedStrings(ZipPackage &zip, const QString &part, std::vector<QString> &strings, Error *error)
{
    XmlScanner::Reader reader = zip.reader(part, error);
    if (!reader)
        return false;
    XmlScanner xml(reader);
    xml.splitLongTexts();
    bool root = true;
    Message problem;
    if (!XlsxSharedStrings::read(xml, {}, root, zip.declaredSize(part), strings, &problem))
        return damagedPart(error, part, xml, zip.readError().isEmpty() ? problem : zip.readError());
    return true;
}

// The same, over several threads; a table that cannot be read in pieces is read
// whole, which words its fault.
bool readSharedStringsInPieces(ZipPackage &zip, const QString &part, std::vector<QString> &strings, Error *error)
{
    const size_t had = strings.size();
    {
        XmlScanner::Reader reader = zip.reader(part, error);
        if (!reader)
            return false;
        if (XlsxSharedStrings::readInPieces(reader, zip.declaredSize(part), strings))
            return true;
    }
    strings.resize(had);
    return readSharedStrings(zip, part, strings, error);
}

// Whether a message, or one told inside it, is id.
bool mentions(const Message &message, MessageId id)
{
    if (message.id() == id)
        return true;
    for (const MessageArg &arg : message.args()) {
        if (arg.message() && mentions(*arg.message(), id))
            return true;
    }
    return false;
}

// An OpenDocument spreadsheet names its kind in the package's first entry.
bool isOpenDocument(ZipPackage &zip)
{
    const QString part = QStringLiteral("mimetype");
    if (!zip.has(part) || zip.declaredSize(part) > 256)
        return false;
    QByteArray type;
    Error ignored;
    return zip.read(part, &type, &ignored)
        && type.trimmed() == QByteArrayLiteral("application/vnd.oasis.opendocument.spreadsheet");
}

// A count an attribute gives, 0 when it gives none; a count past the sheet's
// rows is as good as none.
int count(std::string_view text)
{
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && end == text.data() + text.size() && n > 0 && n <= kMaxRows ? n : 0;
}

// What the parts that sheets relate to as tables or pivot tables lock, each
// part read once in an open however many relationships (of however many
// sheets) name it. What is kept of a part is its locks, if it has any, and a
// few bytes of bookkeeping.
class StructureLocks
{
public:
    explicit StructureLocks(ZipPackage &zip) : m_zip(zip) {}

    // The cells of a sheet that its tables and pivot tables own, from the parts
    // its relationships name. A part that is missing or cannot be read locks
    // nothing: the sheet still opens, as it does in the spreadsheet programs;
    // relationships that cannot be read lock nothing at all.
    void read(const QString &sheetPart, SheetData &sheet)
    {
        const QString rels = relsOf(sheetPart);
        if (!m_zip.has(rels))
            return;
        ++m_sheet;
        const size_t had = sheet.locks.size();
        Error ignored;
        const bool read = forEachRelationship(m_zip, rels, sheetPart, &ignored, [&](const Relationship &r) {
            CellLockKind kind;
            if (r.type == QLatin1String("table"))
                kind = CellLockKind::TableHeader;
            else if (r.type == QLatin1String("pivotTable"))
                kind = CellLockKind::PivotTable;
            else
                return;
            const qint64 entry = r.external ? -1 : m_zip.entry(r.target);
            if (entry < 0)
                return;
            if (size_t(entry) >= m_parts.size())
                m_parts.resize(size_t(entry) + 1);
            Part &part = m_parts[size_t(entry)];
            if (part.takenBy == m_sheet)
                return; // this sheet has the part's locks already
            part.takenBy = m_sheet;
            if (part.first == kUnread)
                readLocks(r.target, &part);
            if (part.count > 0 && m_locks[size_t(part.first)].kind == kind)
                sheet.locks.insert(sheet.locks.end(), m_locks.begin() + part.first,
                                   m_locks.begin() + part.first + part.count);
        });
        if (!read)
            sheet.locks.resize(had);
    }

private:
    static constexpr qint32 kUnread = -1;

    struct Part
    {
        qint32 first = kUnread; // its first lock in m_locks, once read
        qint32 count = 0;
        quint32 takenBy = 0; // the last sheet that took the part's locks
    };

    // The locks a part holds, appended to m_locks: a table's header row (its
    // root is <table>), or a pivot table's body (the <location> in a
    // <pivotTableDefinition>) and its report filters above it, whose layout the
    // location and the definition give and whose number the page fields do. A
    // part of another kind is left at its root.
    void readLocks(const QString &partName, Part *part)
    {
        part->first = qint32(m_locks.size());
        Error ignored;
        XmlScanner::Reader reader = m_zip.reader(partName, &ignored);
        if (!reader)
            return;
        XmlScanner xml(reader, 16 * 1024 * 1024);
        bool root = true;
        bool pivot = false;
        bool overThenDown = false;
        bool located = false;
        CellArea body;
        int rows = 0;
        int columns = 0;
        int fields = 0;
        for (XmlScanner::Token token = xml.next(); token != XmlScanner::Eof && token != XmlScanner::Error;
             token = xml.next()) {
            if (token != XmlScanner::Start)
                continue;
            if (root) {
                root = false;
                pivot = xml.name() == "pivotTableDefinition";
                if (pivot) {
                    const std::string_view across = xml.attribute("pageOverThenDown");
                    overThenDown = across == "1" || across == "true";
                    continue;
                }
                CellArea area;
                bool counted = false;
                const std::string_view headers = xml.attribute("headerRowCount", &counted);
                if (xml.name() != "table" || !CellArea::parse(xml.attribute("ref"), &area)
                    || (counted && headers == "0"))
                    break;
                QString name = str(xml.attribute("displayName"));
                if (name.isEmpty())
                    name = str(xml.attribute("name"));
                area.lastRow = area.firstRow; // the header row
                m_locks.push_back(CellLock{CellLockKind::TableHeader, area, name});
                break;
            }
            if (xml.name() == "location" && !located) {
                located = CellArea::parse(xml.attribute("ref"), &body);
                rows = count(xml.attribute("rowPageCount"));
                columns = count(xml.attribute("colPageCount"));
                if (!located)
                    break;
            } else if (xml.name() == "pageField" && fields < kMaxRows) {
                ++fields;
            }
        }
        if (pivot && located) {
            m_locks.push_back(CellLock{CellLockKind::PivotTable, body, {}});
            addPivotFilterLocks(m_locks, body, fields, rows, columns, overThenDown);
        }
        part->count = qint32(m_locks.size()) - part->first;
    }

    ZipPackage &m_zip;
    std::vector<Part> m_parts; // by the package's entry
    std::vector<CellLock> m_locks;
    quint32 m_sheet = 0; // the sheet being read, from 1
};

// Tables from this size on are read by a second thread while the sheets are read.
constexpr qint64 kConcurrentSharedBytes = 256 * 1024;
// Sheet parts from this size on are unpacked ahead of their scanning.
constexpr qint64 kPrefetchBytes = 4 * 1024 * 1024;

} // namespace

QString XlsxBackend::resolveTarget(const QString &sourcePart, const QString &target)
{
    QString path = target;
    if (!path.startsWith(u'/')) {
        const qsizetype slash = sourcePart.lastIndexOf(u'/');
        path = u'/' + sourcePart.left(slash + 1) + path;
    }
    path = QDir::cleanPath(path);
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return path;
}

bool XlsxBackend::readLayout(ZipPackage &zip, Layout *layout, Error *error)
{
    std::vector<Relationship> rootRels;
    if (zip.has(QStringLiteral("_rels/.rels"))) {
        if (!readRelationships(zip, QStringLiteral("_rels/.rels"), QString(), &rootRels, error))
            return false;
    }
    for (const Relationship &r : rootRels) {
        if (r.type == QLatin1String("officeDocument") && !r.external) {
            layout->workbook = r.target;
            break;
        }
    }
    if (layout->workbook.isEmpty())
        layout->workbook = QStringLiteral("xl/workbook.xml");
    if (layout->workbook.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive)
        || (!zip.has(layout->workbook) && zip.has(QStringLiteral("xl/workbook.bin"))))
        return fail(error, ErrorCode::UnsupportedFormat, MessageId::FileUnnamed, { MessageId::IsXlsb });
    if (!zip.has(layout->workbook) && isOpenDocument(zip))
        return fail(error, ErrorCode::UnsupportedFormat, MessageId::FileUnnamed, { MessageId::IsOds });
    if (!zip.has(layout->workbook)) {
        if (zip.has(QStringLiteral("word/document.xml")) || zip.has(QStringLiteral("ppt/presentation.xml")))
            return fail(error, ErrorCode::NotAWorkbook, MessageId::FileUnnamed, { MessageId::IsOfficeNotWorkbook });
        return fail(error, ErrorCode::NotAWorkbook, MessageId::FileUnnamed, { MessageId::IsZipNotWorkbook });
    }
    layout->workbookRels = relsOf(layout->workbook);
    std::vector<Relationship> rels;
    if (zip.has(layout->workbookRels) && !readRelationships(zip, layout->workbookRels, layout->workbook, &rels, error))
        return false;
    std::map<QString, const Relationship *> byId;
    for (const Relationship &r : rels) {
        byId[r.id] = &r;
        if (r.external)
            continue;
        if (r.type == QLatin1String("sharedStrings"))
            layout->sharedStrings = r.target;
        else if (r.type == QLatin1String("styles"))
            layout->styles = r.target;
        else if (r.type == QLatin1String("calcChain"))
            layout->calcChain = r.target;
    }
    bool inViews = false;
    bool firstView = true;
    const bool ok = scanPart(zip, layout->workbook, error, [&](XmlScanner &xml) {
        const std::string_view n = xml.name();
        if (n == "sheet") {
            SheetPart s;
            s.name = str(xml.attribute("name"));
            s.sheetId = str(xml.attribute("sheetId")).toUInt();
            auto rel = byId.find(str(xml.attribute("id")));
            if (rel != byId.end() && rel->second->type == QLatin1String("worksheet") && !rel->second->external)
                s.part = rel->second->target;
            layout->sheets.push_back(s);
        } else if (n == "workbookPr") {
            // Only the element that carries the attribute decides: an extension's
            // element of the same name ("x15:workbookPr" in the extension list,
            // after the workbook's own) says nothing about the date system.
            bool found = false;
            const std::string_view v = xml.attribute("date1904", &found);
            if (found)
                layout->date1904 = v == "1" || v == "true";
        } else if (n == "bookViews") {
            inViews = true;
        } else if (n == "workbookView" && inViews && firstView) {
            firstView = false;
            layout->activeTab = str(xml.attribute("activeTab")).toInt();
        }
        return true;
    });
    if (!ok)
        return false;
    if (layout->sheets.empty())
        return fail(error, ErrorCode::Damaged, fileDamaged(MessageId::WorkbookListsNoSheet));
    if (layout->sheets.size() > 65535)
        return fail(error, ErrorCode::TooLarge, fileTooLarge(MessageId::WorkbookListsTooManySheets));
    // Each sheet has a part of its own; two naming one part would be read (and
    // saved) twice over.
    std::map<QString, const SheetPart *> owners;
    for (const SheetPart &sheet : layout->sheets) {
        if (sheet.part.isEmpty())
            continue;
        const auto [at, fresh] = owners.emplace(sheet.part.toLower(), &sheet);
        if (!fresh)
            return fail(error, ErrorCode::Damaged,
                        fileDamaged(Message(MessageId::SheetsShareAPart, { at->second->name, sheet.name, sheet.part })));
    }
    return true;
}

bool XlsxBackend::read(const QByteArray &file, const ReadContext &context, WorkbookData &data, Error *error)
{
    Q_UNUSED(context);
    bool retry = false;
    if (readParts(file, data, true, &retry, error))
        return true;
    if (!retry)
        return false;
    data.clear();
    return readParts(file, data, false, &retry, error);
}

bool XlsxBackend::readParts(const QByteArray &file, WorkbookData &data, bool concurrent, bool *retry, Error *error)
{
    *retry = false;
    ZipPackage zip;
    if (!zip.open(file, error))
        return false;
    Layout layout;
    if (!readLayout(zip, &layout, error))
        return false;
    data.date1904 = layout.date1904;
    data.fileActiveSheet = layout.activeTab + 1;
    if (!layout.styles.isEmpty() && zip.has(layout.styles) && !readStyles(zip, layout.styles, data, error))
        return false;
    const bool hasShared = !layout.sharedStrings.isEmpty() && zip.has(layout.sharedStrings);
    concurrent = concurrent && hasShared && zip.declaredSize(layout.sharedStrings) >= kConcurrentSharedBytes;

    // A large shared string table is read by a second thread, over its own view of
    // the package, while this one reads the sheets, which need not know its entry
    // count: they take the table's indices as they are, and give their own texts
    // indices from kDeferredTexts on. Once the table is read, the indices are
    // checked against its entries and the texts' moved on to follow them; a sheet
    // that refers past the table is read again, one part after the other, which
    // words the fault. No part is read twice to count the entries.
    constexpr quint32 kDeferredTexts = 0x7FFFFFFFu;
    std::vector<QString> table;
    Error tableError;
    bool tableOk = true;
    std::exception_ptr tableFailure;
    std::thread tableReader;
    struct Joiner
    {
        std::thread &t;
        ~Joiner()
        {
            if (t.joinable())
                t.join();
        }
    } joiner{tableReader};
    std::vector<QString> sheetTexts;
    quint32 shared = 0;
    if (concurrent) {
        // A table too large is refused here all the same, and counts against this
        // view's unpacking budget.
        if (!zip.reader(layout.sharedStrings, error))
            return false;
        shared = kDeferredTexts;
        tableReader = std::thread([&file, &layout, &table, &tableError, &tableOk, &tableFailure] {
            try {
                ZipPackage own;
                tableOk = own.open(file, &tableError) && readSharedStringsInPieces(own, layout.sharedStrings, table, &tableError);
            } catch (...) { // out of memory: thrown on once the thread is joined
                tableOk = false;
                tableFailure = std::current_exception();
            }
        });
    } else if (hasShared) {
        if (!readSharedStrings(zip, layout.sharedStrings, data.strings, error))
            return false;
        shared = quint32(data.strings.size());
    }
    // Where the sheets' own texts go, and the index the first of them takes.
    std::vector<QString> &texts = concurrent ? sheetTexts : data.strings;
    const quint32 firstText = concurrent ? shared : 0;

    data.sheets.resize(layout.sheets.size());
    StructureLocks structureLocks(zip);
    bool sheetsOk = true;
    Error sheetError;
    qint64 storedCells = 0;
    for (size_t i = 0; i < layout.sheets.size() && sheetsOk; ++i) {
        const SheetPart &part = layout.sheets[i];
        SheetData &sheet = data.sheets[i];
        sheet.name = part.name;
        sheet.holdsCells = !part.part.isEmpty(); // a chart, macro or dialog sheet has no worksheet part
        if (!sheet.holdsCells)
            continue;
        if (!zip.has(part.part)) {
            sheetsOk = fail(&sheetError, ErrorCode::Damaged,
                            fileDamaged(Message(MessageId::SheetPartMissing, { part.name })));
            break;
        }
        const qint64 maxCells = std::min(kMaxSheetCells, kMaxWorkbookCells - storedCells);
        // A large part is unpacked straight into pieces that other threads scan;
        // when the pieces cannot be scanned apart, it is scanned whole.
        if (zip.declaredSize(part.part) >= kPrefetchBytes) {
            XmlScanner::Reader reader = zip.reader(part.part, &sheetError);
            if (!reader) {
                sheetsOk = false;
                break;
            }
            const size_t textCount = texts.size();
            if (XlsxSheetParser::parseInPieces(reader, zip.declaredSize(part.part), shared, part.name,
                                               data.date1904, texts, firstText, maxCells, sheet)) {
                storedCells += qint64(sheet.cells.size());
                structureLocks.read(part.part, sheet);
                continue;
            }
            sheet.cells = {};
            sheet.locks.clear();
            texts.resize(textCount);
        }
        XmlScanner::Reader reader = zip.reader(part.part, &sheetError);
        if (!reader) {
            sheetsOk = false;
            break;
        }
        if (zip.declaredSize(part.part) >= kPrefetchBytes)
            reader = PrefetchReader::wrap(std::move(reader));
        // A cell takes 30 bytes of XML at the least; reserving once spares the copies
        // of a growing store. The size was checked against the limits by reader().
        sheet.cells.reserve(size_t(std::min(std::max<qint64>(0, zip.declaredSize(part.part)) / 30, maxCells)));
        XmlScanner xml(reader);
        xml.splitLongTexts();
        if (!XlsxSheetParser::parse(xml, shared, part.name, data.date1904, texts, firstText, maxCells, sheet,
                                    &sheetError)) {
            if (!zip.readError().isEmpty())
                fail(&sheetError, sheetError.code, fileDamaged(zip.readError()));
            sheetsOk = false;
        }
        storedCells += qint64(sheet.cells.size());
        if (sheetsOk)
            structureLocks.read(part.part, sheet);
    }
    if (concurrent) {
        tableReader.join();
        if (tableFailure)
            std::rethrow_exception(tableFailure);
        // The table comes before the sheets: its fault is the one to report.
        if (!tableOk) {
            if (error)
                *error = tableError;
            return false;
        }
        if (!sheetsOk && mentions(sheetError.what, MessageId::CellSharedStringOutOfRange)) {
            *retry = true; // the fault names the table's entry count
            return false;
        }
        const quint32 entries = quint32(table.size());
        if (sheetsOk) {
            for (SheetData &sheet : data.sheets) {
                for (Cell &c : sheet.cells) {
                    if (c.kind != CellKind::String && c.kind != CellKind::Error)
                        continue;
                    if (c.string >= kDeferredTexts) {
                        c.string = c.string - kDeferredTexts + entries;
                    } else if (c.string >= entries) {
                        *retry = true; // past the table: read again, which words it
                        return false;
                    }
                }
            }
        }
        data.strings = std::move(table);
        data.strings.insert(data.strings.end(), std::make_move_iterator(sheetTexts.begin()),
                            std::make_move_iterator(sheetTexts.end()));
    }
    if (!sheetsOk) {
        if (error)
            *error = sheetError;
        return false;
    }
    return true;
}

Message XlsxBackend::editRefusal(
    const WorkbookData &data, size_t sheet, int row, int col, const CellEdit *edit) const
{
    Q_UNUSED(row);
    Q_UNUSED(col);
    Q_UNUSED(edit);
    // Edits go in between the part's own cells, by position (XlsxSheetWriter).
    if (sheet < data.sheets.size() && !data.sheets[sheet].inFileOrder)
        return Message(MessageId::XlsxCellsOutOfOrder, { data.sheets[sheet].name });
    return {};
}

bool XlsxBackend::write(const QByteArray &file, const WorkbookData &data, QByteArray *out, Error *error)
{
    return XlsxPackageWriter::write(file, data, out, error);
}

} // namespace wb
