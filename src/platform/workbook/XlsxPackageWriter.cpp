#include "XlsxPackageWriter.h"

#include "CellReference.h"
#include "OoxmlText.h"
#include "ParallelDeflate.h"
#include "PrefetchReader.h"
#include "XlsxBackend.h"
#include "XlsxSheetWriter.h"
#include "XmlScanner.h"
#include "ZipPackage.h"

#include <charconv>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace wb {

namespace {

// Sheet parts from this size on are unpacked by a thread of their own while they
// are rewritten.
constexpr qint64 kPrefetchBytes = 4 * 1024 * 1024;

// Appends new <si> entries to a shared string table; indices start at the
// number of entries already there.
class SharedStringAppender
{
public:
    bool load(const QByteArray &part, Message *problem)
    {
        m_part = part;
        XmlScanner xml{std::string_view(part.constData(), size_t(part.size()))};
        int depth = 0;
        for (;;) {
            const XmlScanner::Token t = xml.next();
            if (t == XmlScanner::Eof)
                break;
            if (t == XmlScanner::Error) {
                *problem = xml.error();
                return false;
            }
            if (t == XmlScanner::Start) {
                if (depth == 0) {
                    m_rootStart = size_t(xml.offset());
                    m_rootTag = std::string(xml.rawTag());
                    m_rootSelfClosing = xml.selfClosing();
                    m_prefix = XlsxSheetWriter::prefixOf(xml.rawTag());
                    bool found = false;
                    const std::string_view count = xml.attribute("count", &found);
                    // The count is written back grown by the new references only
                    // when it is a number: anything else is left as the file has it.
                    qint64 value = 0;
                    const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), value);
                    if (found && ec == std::errc() && end == count.data() + count.size() && value >= 0
                        && value <= std::numeric_limits<qint32>::max())
                        m_count = value;
                } else if (depth == 1 && xml.name() == "si") {
                    ++m_existing;
                }
                ++depth;
            } else if (t == XmlScanner::End) {
                --depth;
                if (depth == 0)
                    m_rootEnd = size_t(xml.offset());
            }
        }
        if (m_rootTag.empty()) {
            *problem = Message(MessageId::SharedStringTableEmpty);
            return false;
        }
        return true;
    }
    qint64 indexOf(const QString &text)
    {
        auto it = m_added.find(text);
        if (it != m_added.end()) {
            ++m_references;
            return it->second;
        }
        const qint64 index = m_existing + qint64(m_order.size());
        m_added[text] = index;
        m_order.push_back(text);
        ++m_references;
        return index;
    }
    bool changed() const { return !m_order.empty(); }
    QByteArray result() const
    {
        std::string entries;
        for (const QString &t : m_order) {
            entries += "<" + m_prefix + "si><" + m_prefix + "t";
            if (OoxmlText::needsPreserve(t))
                entries += " xml:space=\"preserve\"";
            entries += ">";
            OoxmlText::appendXml(&entries, t);
            entries += "</" + m_prefix + "t></" + m_prefix + "si>";
        }
        std::string tag = m_rootTag;
        if (m_rootSelfClosing)
            tag.erase(tag.rfind('/'), 1);
        tag = XlsxSheetWriter::setAttribute(tag, "uniqueCount", std::to_string(m_existing + qint64(m_order.size())));
        if (m_count >= 0)
            tag = XlsxSheetWriter::setAttribute(tag, "count", std::to_string(m_count + m_references));
        const std::string_view in(m_part.constData(), size_t(m_part.size()));
        std::string out(in.substr(0, m_rootStart));
        out += tag;
        if (m_rootSelfClosing) {
            out += entries + "</" + m_prefix + "sst>";
            out.append(in.substr(m_rootStart + m_rootTag.size()));
        } else {
            const size_t bodyStart = m_rootStart + m_rootTag.size();
            out.append(in.substr(bodyStart, m_rootEnd - bodyStart));
            out += entries;
            out.append(in.substr(m_rootEnd));
        }
        return QByteArray(out.data(), qsizetype(out.size()));
    }

private:
    QByteArray m_part;
    size_t m_rootStart = 0;
    size_t m_rootEnd = 0;
    std::string m_rootTag;
    bool m_rootSelfClosing = false;
    std::string m_prefix;
    qint64 m_existing = 0;
    qint64 m_count = -1;
    qint64 m_references = 0;
    std::map<QString, qint64> m_added;
    std::vector<QString> m_order;
};

// Spans of the elements with this local name that match, at any depth.
template<class F>
bool elementSpans(const QByteArray &part, std::string_view name, F matches,
                  std::vector<std::pair<size_t, size_t>> *spans, Message *problem)
{
    XmlScanner xml{std::string_view(part.constData(), size_t(part.size()))};
    for (;;) {
        const XmlScanner::Token t = xml.next();
        if (t == XmlScanner::Eof)
            return true;
        if (t == XmlScanner::Error) {
            *problem = xml.error();
            return false;
        }
        if (t != XmlScanner::Start || xml.name() != name || !matches(xml))
            continue;
        const size_t b = size_t(xml.offset());
        size_t e = b + xml.rawTag().size();
        if (!xml.selfClosing()) {
            int depth = 1;
            while (depth > 0) {
                const XmlScanner::Token u = xml.next();
                if (u == XmlScanner::Start && !xml.selfClosing())
                    ++depth;
                else if (u == XmlScanner::End && !xml.selfClosing())
                    --depth;
                else if (u == XmlScanner::Eof || u == XmlScanner::Error) {
                    *problem = Message(MessageId::XmlEndsInElement);
                    return false;
                }
            }
            e = size_t(xml.offset()) + xml.rawTag().size();
        }
        spans->emplace_back(b, e);
    }
}

// Removes the elements of the given spans from part.
QByteArray cut(const QByteArray &part, const std::vector<std::pair<size_t, size_t>> &spans)
{
    QByteArray out;
    out.reserve(part.size());
    size_t at = 0;
    for (const auto &[b, e] : spans) {
        out.append(part.constData() + at, qsizetype(b - at));
        at = e;
    }
    out.append(part.constData() + at, qsizetype(size_t(part.size()) - at));
    return out;
}

// The calc chain without the given cells; sets *empty when nothing is left.
bool pruneCalcChain(const QByteArray &part, const std::set<std::pair<quint32, std::string>> &drop, QByteArray *out,
                    bool *empty, Message *problem)
{
    XmlScanner xml{std::string_view(part.constData(), size_t(part.size()))};
    const std::string_view in(part.constData(), size_t(part.size()));
    std::string result;
    size_t copied = 0;
    quint32 sheet = 0;
    int kept = 0;
    for (;;) {
        const XmlScanner::Token t = xml.next();
        if (t == XmlScanner::Eof)
            break;
        if (t == XmlScanner::Error) {
            *problem = xml.error();
            return false;
        }
        if (t != XmlScanner::Start || xml.name() != "c")
            continue;
        bool hasSheet = false;
        const std::string_view i = xml.attribute("i", &hasSheet);
        if (hasSheet)
            sheet = quint32(std::strtoul(std::string(i).c_str(), nullptr, 10));
        const std::string ref(xml.attribute("r"));
        const size_t at = size_t(xml.offset());
        const std::string_view tag = xml.rawTag();
        result.append(in.substr(copied, at - copied));
        copied = at + tag.size();
        if (drop.count({sheet, ref}))
            continue;
        ++kept;
        // Each kept entry names its sheet, since the entry that named it may be gone.
        result += hasSheet ? std::string(tag) : XlsxSheetWriter::setAttribute(tag, "i", std::to_string(sheet));
    }
    result.append(in.substr(copied));
    *out = QByteArray(result.data(), qsizetype(result.size()));
    *empty = kept == 0;
    return true;
}

// The workbook part asking the spreadsheet program to recalculate on load.
bool requestRecalculation(const QByteArray &part, QByteArray *out, Message *problem)
{
    XmlScanner xml{std::string_view(part.constData(), size_t(part.size()))};
    const std::string_view in(part.constData(), size_t(part.size()));
    static const std::set<std::string_view> after = {"oleSize", "customWorkbookViews", "pivotCaches",
                                                     "smartTagPr", "smartTagTypes", "webPublishing",
                                                     "fileRecoveryPr", "webPublishObjects", "extLst"};
    int depth = 0;
    std::string prefix;
    for (;;) {
        const XmlScanner::Token t = xml.next();
        if (t == XmlScanner::Eof)
            break;
        if (t == XmlScanner::Error) {
            *problem = xml.error();
            return false;
        }
        const size_t at = size_t(xml.offset());
        if (t == XmlScanner::Start) {
            if (depth == 0)
                prefix = XlsxSheetWriter::prefixOf(xml.rawTag());
            if (depth == 1 && xml.name() == "calcPr") {
                std::string tag = XlsxSheetWriter::setAttribute(xml.rawTag(), "fullCalcOnLoad", "1");
                std::string s(in.substr(0, at));
                s += tag;
                s.append(in.substr(at + xml.rawTag().size()));
                *out = QByteArray(s.data(), qsizetype(s.size()));
                return true;
            }
            if (depth == 1 && after.count(xml.name())) {
                std::string s(in.substr(0, at));
                s += "<" + prefix + "calcPr fullCalcOnLoad=\"1\"/>";
                s.append(in.substr(at));
                *out = QByteArray(s.data(), qsizetype(s.size()));
                return true;
            }
            ++depth;
        } else if (t == XmlScanner::End) {
            --depth;
            if (depth == 0) {
                std::string s(in.substr(0, at));
                s += "<" + prefix + "calcPr fullCalcOnLoad=\"1\"/>";
                s.append(in.substr(at));
                *out = QByteArray(s.data(), qsizetype(s.size()));
                return true;
            }
        }
    }
    *problem = Message(MessageId::WorkbookPartNoRoot);
    return false;
}

// The style table with the added cell styles appended to its cellXfs, which must
// hold the fileStyles styles read: the cells name the added ones by their place
// after those.
bool appendStyles(const QByteArray &part, quint32 fileStyles, const std::vector<AddedStyle> &added, QByteArray *out,
                  Message *problem)
{
    XmlScanner xml{std::string_view(part.constData(), size_t(part.size()))};
    const std::string_view in(part.constData(), size_t(part.size()));
    std::vector<std::pair<size_t, size_t>> xfs;
    size_t listStart = 0;
    std::string listTag;
    size_t listEnd = std::string::npos;
    int depth = 0;
    int listDepth = -1;
    size_t xfStart = 0;
    for (;;) {
        const XmlScanner::Token t = xml.next();
        if (t == XmlScanner::Eof)
            break;
        if (t == XmlScanner::Error) {
            *problem = xml.error();
            return false;
        }
        if (t == XmlScanner::Start) {
            if (listDepth < 0 && xml.name() == "cellXfs" && listEnd == std::string::npos) {
                listDepth = depth;
                listStart = size_t(xml.offset());
                listTag = std::string(xml.rawTag());
                if (xml.selfClosing()) {
                    listEnd = listStart; // handled below
                }
            } else if (listDepth >= 0 && depth == listDepth + 1 && xml.name() == "xf") {
                xfStart = size_t(xml.offset());
            }
            ++depth;
        } else if (t == XmlScanner::End) {
            --depth;
            if (listDepth >= 0 && depth == listDepth + 1 && xml.name() == "xf") {
                xfs.emplace_back(xfStart, size_t(xml.offset()) + xml.rawTag().size());
            } else if (listDepth >= 0 && depth == listDepth) {
                if (!xml.selfClosing())
                    listEnd = size_t(xml.offset());
                listDepth = -1;
            }
        }
    }
    if (listTag.empty() || listEnd == std::string::npos || listEnd == listStart) {
        *problem = Message(MessageId::StylesNoCellFormats);
        return false;
    }
    if (xfs.size() != fileStyles) {
        *problem = Message(MessageId::StylesNotAsRead, { qint64(xfs.size()), qint64(fileStyles) });
        return false;
    }
    const std::string prefix = XlsxSheetWriter::prefixOf(listTag);
    std::string extra;
    for (const AddedStyle &a : added) {
        std::string element;
        if (a.base < xfs.size()) {
            element = std::string(in.substr(xfs[a.base].first, xfs[a.base].second - xfs[a.base].first));
        } else {
            element = "<" + prefix + "xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
        }
        // The start tag ends at the first '>' outside quotes.
        size_t end = 0;
        char quote = 0;
        for (; end < element.size(); ++end) {
            if (quote) {
                if (element[end] == quote)
                    quote = 0;
            } else if (element[end] == '"' || element[end] == '\'') {
                quote = element[end];
            } else if (element[end] == '>') {
                break;
            }
        }
        std::string tag = element.substr(0, end + 1);
        tag = XlsxSheetWriter::setAttribute(tag, "numFmtId", std::to_string(a.numFmtId));
        tag = XlsxSheetWriter::setAttribute(tag, "applyNumberFormat", "1");
        extra += tag + element.substr(end + 1);
    }
    const std::string newListTag
        = XlsxSheetWriter::setAttribute(listTag, "count", std::to_string(xfs.size() + added.size()));
    std::string result(in.substr(0, listStart));
    result += newListTag;
    result.append(in.substr(listStart + listTag.size(), listEnd - listStart - listTag.size()));
    result += extra;
    result.append(in.substr(listEnd));
    *out = QByteArray(result.data(), qsizetype(result.size()));
    return true;
}

} // namespace

bool XlsxPackageWriter::write(const QByteArray &file, const WorkbookData &data, QByteArray *out, Error *error)
{
    ZipPackage zip;
    if (!zip.open(file, error))
        return false;
    XlsxBackend::Layout layout;
    if (!XlsxBackend::readLayout(zip, &layout, error))
        return false;
    if (layout.sheets.size() != data.sheets.size())
        return fail(error, ErrorCode::WriteFailed, MessageId::SheetsNoLongerMatch);

    auto damaged = [&](const QString &part, const Message &problem) {
        return fail(error, ErrorCode::WriteFailed, MessageId::PartCannotBeRewritten, { part, problem });
    };
    std::map<QString, QByteArray> replaced;
    std::map<QString, ZipPackage::Deflated> deflated;
    QStringList removed;
    Message problem;

    SharedStringAppender strings;
    const bool useShared = !layout.sharedStrings.isEmpty() && zip.has(layout.sharedStrings);
    // The table is read only when an edited cell puts a new text in it.
    bool textEdits = false;
    for (const SheetData &sheet : data.sheets) {
        for (const auto &[key, edit] : sheet.edits)
            textEdits = textEdits || (edit.kind == CellKind::String && !edit.formula);
    }
    if (useShared && textEdits) {
        QByteArray sst;
        if (!zip.read(layout.sharedStrings, &sst, error))
            return false;
        if (!strings.load(sst, &problem))
            return damaged(layout.sharedStrings, problem);
    }
    std::set<std::pair<quint32, std::string>> overwritten;
    bool anyEdit = false;
    for (size_t i = 0; i < data.sheets.size(); ++i) {
        const SheetData &sheet = data.sheets[i];
        if (sheet.edits.empty())
            continue;
        anyEdit = true;
        const QString &part = layout.sheets[i].part;
        if (part.isEmpty())
            return fail(error, ErrorCode::WriteFailed, MessageId::SheetCannotHoldCellsLower, { sheet.name });
        // The new part is compressed on several threads as it is written.
        auto deflater = std::make_unique<ParallelDeflate>();
        XlsxSheetWriter::Result result;
        auto index = [&](const QString &text) -> qint64 { return useShared ? strings.indexOf(text) : -1; };
        auto sink = [&deflater](const char *data, qsizetype size) { deflater->append(data, size); };
        // The part is rewritten in pieces as it is unpacked (a large one by a thread
        // of its own); where it cannot be, it is rewritten whole, from the start.
        const SharedStringAppender stringsBefore = strings;
        bool streamed = false;
        {
            XmlScanner::Reader reader = zip.reader(part, error);
            if (!reader)
                return false;
            if (zip.declaredSize(part) >= kPrefetchBytes)
                reader = PrefetchReader::wrap(std::move(reader));
            streamed = XlsxSheetWriter::rewriteStream(reader, sheet, index, sink, &result);
        }
        if (!streamed) {
            strings = stringsBefore;
            deflater = std::make_unique<ParallelDeflate>();
            result = {};
            QByteArray bytes;
            if (!zip.read(part, &bytes, error))
                return false;
            if (!XlsxSheetWriter::rewrite(bytes, sheet, index, sink, &result, &problem))
                return damaged(part, problem);
        }
        if (!deflater->finish())
            return fail(error, ErrorCode::WriteFailed, MessageId::PartCannotBeCompressed, { part });
        deflated[part] = ZipPackage::Deflated{deflater->compressed(), deflater->crc(), deflater->size()};
        for (const auto &[r, c] : result.overwrittenFormulas)
            overwritten.insert({layout.sheets[i].sheetId, CellReference::toString(r, c)});
    }
    if (!anyEdit) {
        *out = file;
        return true;
    }
    if (strings.changed())
        replaced[layout.sharedStrings] = strings.result();
    if (!data.addedStyles.empty() && !layout.styles.isEmpty() && zip.has(layout.styles)) {
        QByteArray styles;
        if (!zip.read(layout.styles, &styles, error))
            return false;
        QByteArray extended;
        if (!appendStyles(styles, data.fileStyleCount, data.addedStyles, &extended, &problem))
            return damaged(layout.styles, problem);
        replaced[layout.styles] = extended;
    }

    if (!overwritten.empty() && !layout.calcChain.isEmpty() && zip.has(layout.calcChain)) {
        QByteArray chain;
        if (!zip.read(layout.calcChain, &chain, error))
            return false;
        QByteArray pruned;
        bool empty = false;
        if (!pruneCalcChain(chain, overwritten, &pruned, &empty, &problem))
            return damaged(layout.calcChain, problem);
        if (!empty) {
            replaced[layout.calcChain] = pruned;
        } else {
            // An empty chain is not allowed: drop the part, its relationship and its content type.
            removed << layout.calcChain;
            QByteArray rels;
            if (!zip.read(layout.workbookRels, &rels, error))
                return false;
            std::vector<std::pair<size_t, size_t>> spans;
            const QString target = layout.calcChain;
            auto isChain = [](XmlScanner &xml) {
                const std::string_view type = xml.attribute("Type");
                return type.size() >= 9 && type.substr(type.size() - 9) == "calcChain";
            };
            if (!elementSpans(rels, "Relationship", isChain, &spans, &problem))
                return damaged(layout.workbookRels, problem);
            replaced[layout.workbookRels] = cut(rels, spans);
            QByteArray types;
            if (!zip.read(QStringLiteral("[Content_Types].xml"), &types, error))
                return false;
            spans.clear();
            auto isChainType = [&](XmlScanner &xml) {
                QString name;
                XmlScanner::decode(xml.attribute("PartName"), &name);
                return XlsxBackend::resolveTarget(QString(), name).compare(target, Qt::CaseInsensitive) == 0;
            };
            if (!elementSpans(types, "Override", isChainType, &spans, &problem))
                return damaged(QStringLiteral("[Content_Types].xml"), problem);
            replaced[QStringLiteral("[Content_Types].xml")] = cut(types, spans);
        }
    }

    // Values of formulas that depend on edited cells are stale: ask for a recalculation.
    QByteArray workbookPart;
    if (!zip.read(layout.workbook, &workbookPart, error))
        return false;
    QByteArray recalculating;
    if (!requestRecalculation(workbookPart, &recalculating, &problem))
        return damaged(layout.workbook, problem);
    replaced[layout.workbook] = recalculating;

    return ZipPackage::rewrite(file, replaced, deflated, removed, out, error);
}

} // namespace wb
