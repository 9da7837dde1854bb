#include "XlsxSheetWriter.h"

#include "CellReference.h"
#include "FormulaShifter.h"
#include "LargePageAllocator.h"
#include "OoxmlText.h"
#include "Utf8Text.h"
#include "XlsxSheetParser.h"
#include "XmlScanner.h"

#include <charconv>
#include <cstring>
#include <map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wb {

namespace {

struct EditedCell
{
    int row;
    int col;
    const CellEdit *edit;
    quint32 style;
};

std::string numberText(double v)
{
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc())
        return "0";
    std::string s(buf, end);
    for (char &c : s) {
        if (c == 'e')
            c = 'E';
    }
    return s;
}

bool parseIndex(std::string_view raw, int limit, int *value)
{
    if (raw.empty())
        return false;
    qint64 v = 0;
    for (char c : raw) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        if (v > limit)
            return false;
    }
    *value = int(v);
    return true;
}

// Where the end tag of the row whose content starts at `from` begins, looking at
// each markup start once; npos when the row does not end, or when markup that may
// hide its end or start another row (a comment, CDATA, a processing instruction,
// a row start tag) comes first.
size_t plainRowEnd(std::string_view text, size_t from, std::string_view prefix)
{
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    // What the markup starting at p means for the row: 1 its end, -1 markup that
    // stops the search, 0 neither.
    auto markup = [&](const char *p) {
        if (end - p < 2)
            return -1;
        const char next = p[1];
        if (next == '!' || next == '?')
            return -1;
        const char *name = p + (next == '/' ? 2 : 1);
        if (size_t(end - name) >= prefix.size() + 3 && std::memcmp(name, prefix.data(), prefix.size()) == 0
            && std::memcmp(name + prefix.size(), "row", 3) == 0) {
            if (next != '/')
                return -1;
            const char *close = name + prefix.size() + 3;
            if (close < end && *close == '>')
                return 1;
        }
        return 0;
    };
    const char *p = begin + from;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a row's markup starts every few bytes, too often
    // for a search call per markup start to pay.
    const __m128i open = _mm_set1_epi8('<');
    for (; end - p >= 16; p += 16) {
        unsigned starts = unsigned(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), open)));
        for (; starts; starts &= starts - 1) {
            const char *at = p + __builtin_ctz(starts);
            const int what = markup(at);
            if (what > 0)
                return size_t(at - begin);
            if (what < 0)
                return std::string_view::npos;
        }
    }
#endif
    for (;;) {
        p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
        if (!p)
            return std::string_view::npos;
        const int what = markup(p);
        if (what > 0)
            return size_t(p - begin);
        if (what < 0)
            return std::string_view::npos;
        ++p;
    }
}

// Attribute spans of a start tag: [nameStart, valueEnd + 1) for attribute name.
bool findAttribute(std::string_view tag, std::string_view name, size_t *begin, size_t *end)
{
    size_t i = 1;
    while (i < tag.size() && tag[i] != ' ' && tag[i] != '\t' && tag[i] != '\n' && tag[i] != '\r' && tag[i] != '>'
           && tag[i] != '/')
        ++i;
    while (i < tag.size()) {
        const size_t wsStart = i;
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r'))
            ++i;
        const size_t nameStart = i;
        while (i < tag.size() && tag[i] != '=' && tag[i] != ' ' && tag[i] != '>' && tag[i] != '/')
            ++i;
        const std::string_view attr = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && tag[i] != '"' && tag[i] != '\'' && tag[i] != '>')
            ++i;
        if (i >= tag.size() || tag[i] == '>')
            return false;
        const char quote = tag[i];
        const size_t close = tag.find(quote, i + 1);
        if (close == std::string_view::npos)
            return false;
        i = close + 1;
        if (attr == name) {
            *begin = wsStart;
            *end = i;
            return true;
        }
    }
    return false;
}

} // namespace

std::string XlsxSheetWriter::prefixOf(std::string_view tag)
{
    size_t i = tag.size() > 1 && tag[1] == '/' ? 2 : 1;
    const size_t start = i;
    while (i < tag.size() && tag[i] != ':' && tag[i] != ' ' && tag[i] != '>' && tag[i] != '/' && tag[i] != '\n'
           && tag[i] != '\t' && tag[i] != '\r')
        ++i;
    if (i < tag.size() && tag[i] == ':')
        return std::string(tag.substr(start, i - start + 1));
    return {};
}

std::string XlsxSheetWriter::removeAttribute(std::string_view tag, std::string_view name)
{
    size_t b, e;
    if (!findAttribute(tag, name, &b, &e))
        return std::string(tag);
    std::string out(tag.substr(0, b));
    out.append(tag.substr(e));
    return out;
}

std::string XlsxSheetWriter::setAttribute(std::string_view tag, std::string_view name, std::string_view value)
{
    std::string out = removeAttribute(tag, name);
    // Insert right after the element name.
    size_t i = 1;
    while (i < out.size() && out[i] != ' ' && out[i] != '\t' && out[i] != '\n' && out[i] != '\r' && out[i] != '>'
           && out[i] != '/')
        ++i;
    std::string attr = " ";
    attr.append(name);
    attr.append("=\"");
    attr.append(value);
    attr.append("\"");
    out.insert(i, attr);
    return out;
}

bool XlsxSheetWriter::rewrite(const QByteArray &part, const SheetData &sheet,
                              const std::function<qint64(const QString &)> &stringIndex, QByteArray *outBytes,
                              Result *result, Message *problem)
{
    // Written straight into the result: a copy of a large part costs as much as
    // writing it, most of it in first touches of fresh memory.
    QByteArray bytes;
    bytes.reserve(qsizetype(part.size() + qsizetype(sheet.edits.size()) * 64 + 64));
    LargePageAllocator<char>::advise(bytes.data(), size_t(bytes.capacity()));
    auto sink = [&bytes](const char *data, qsizetype size) { bytes.append(data, size); };
    if (!rewrite(part, sheet, stringIndex, sink, result, problem))
        return false;
    *outBytes = std::move(bytes);
    return true;
}

namespace {

struct Master
{
    QString text;
    int row;
    int col;
    std::string ref;
};

// What the rewrite of a part carries from one of its pieces to the next.
struct RewriteState
{
    std::vector<EditedCell> edits; // ordered by (row, col)
    size_t nextEdit = 0;
    std::string prefix; // of the cell table's elements
    bool inSheetData = false;
    bool sheetDataDone = false;
    int row = 0;
    int col = 0;
    bool inRow = false;
    // Shared formula groups whose first cell was overwritten, by group index.
    std::map<std::string, Master> pendingMasters;
};

bool refuseOutOfOrder(const SheetData &sheet, Message *problem)
{
    *problem = Message(MessageId::XlsxCellsOutOfOrder, { sheet.name });
    return false;
}

// The start of a rewrite: the edits, in order.
bool prepare(RewriteState &state, const SheetData &sheet, Message *problem)
{
    // Edits go in between the part's own cells, by position: the part must hold
    // them in order, as the reader found.
    if (!sheet.edits.empty() && !sheet.inFileOrder)
        return refuseOutOfOrder(sheet, problem);
    state.edits.reserve(sheet.edits.size());
    // sheet.edits is ordered by (row, col) through its key.
    for (const auto &[key, edit] : sheet.edits) {
        const int row = int(key >> 16);
        const int col = int(key & 0xFFFF);
        const Cell *c = sheet.find(row, col);
        state.edits.push_back({row, col, &edit, c ? quint32(c->style) : 0u});
    }
    return true;
}

// Rewrites the stretch `in` of a part, the whole part or one of its pieces of
// whole rows (last: the piece that ends the part), going on from state.
bool rewritePiece(RewriteState &state, std::string_view in, bool last, const SheetData &sheet,
                  const std::function<qint64(const QString &)> &stringIndex, const XlsxSheetWriter::Sink &sink,
                  XlsxSheetWriter::Result *result, Message *problem)
{
    auto outOfOrder = [&] { return refuseOutOfOrder(sheet, problem); };
    const std::vector<EditedCell> &edits = state.edits;
    size_t &nextEdit = state.nextEdit;
    std::string &prefix = state.prefix;
    bool &inSheetData = state.inSheetData;
    bool &sheetDataDone = state.sheetDataDone;
    int &row = state.row;
    int &col = state.col;
    bool &inRow = state.inRow;
    std::map<std::string, Master> &pendingMasters = state.pendingMasters;
    using Sink = XlsxSheetWriter::Sink;
    struct Out
    {
        const Sink &to;
        Out &operator+=(std::string_view s)
        {
            to(s.data(), qsizetype(s.size()));
            return *this;
        }
        void append(std::string_view s) { *this += s; }
    } out{sink};
    size_t copied = 0;
    auto copyTo = [&](size_t upto) {
        if (upto > copied) {
            out.append(in.substr(copied, upto - copied));
            copied = upto;
        }
    };

    auto cellXml = [&](const EditedCell &e) {
        const CellEdit &edit = *e.edit;
        const std::string ref = CellReference::toString(e.row, e.col);
        std::string x = "<" + prefix + "c r=\"" + ref + "\"";
        if (e.style != 0)
            x += " s=\"" + std::to_string(e.style) + "\"";
        if (edit.formula) {
            x += "><" + prefix + "f>";
            OoxmlText::appendXml(&x, edit.text);
            x += "</" + prefix + "f></" + prefix + "c>";
            return x;
        }
        switch (edit.kind) {
        case CellKind::Blank:
            if (e.style == 0)
                return std::string();
            x += "/>";
            return x;
        case CellKind::Number:
            x += "><" + prefix + "v>" + numberText(edit.number) + "</" + prefix + "v></" + prefix + "c>";
            return x;
        case CellKind::Boolean:
            x += " t=\"b\"><" + prefix + "v>" + (edit.number != 0 ? "1" : "0") + "</" + prefix + "v></" + prefix + "c>";
            return x;
        case CellKind::Error:
            x += " t=\"e\"><" + prefix + "v>";
            OoxmlText::appendXml(&x, edit.text);
            x += "</" + prefix + "v></" + prefix + "c>";
            return x;
        case CellKind::String: {
            const qint64 idx = stringIndex(edit.text);
            if (idx >= 0) {
                x += " t=\"s\"><" + prefix + "v>" + std::to_string(idx) + "</" + prefix + "v></" + prefix + "c>";
            } else {
                x += " t=\"inlineStr\"><" + prefix + "is><" + prefix + "t";
                if (OoxmlText::needsPreserve(edit.text))
                    x += " xml:space=\"preserve\"";
                x += ">";
                OoxmlText::appendXml(&x, edit.text);
                x += "</" + prefix + "t></" + prefix + "is></" + prefix + "c>";
            }
            return x;
        }
        }
        return std::string();
    };
    // New rows for the edits before row `before` (0: all that are left).
    auto writeRowsBefore = [&](int before) {
        while (nextEdit < edits.size() && (before == 0 || edits[nextEdit].row < before)) {
            const int row = edits[nextEdit].row;
            std::string cells;
            while (nextEdit < edits.size() && edits[nextEdit].row == row)
                cells += cellXml(edits[nextEdit++]);
            if (!cells.empty())
                out += "<" + prefix + "row r=\"" + std::to_string(row) + "\">" + cells + "</" + prefix + "row>";
        }
    };
    auto writeCellsOfRow = [&](int row, int beforeCol) {
        while (nextEdit < edits.size() && edits[nextEdit].row == row
               && (beforeCol == 0 || edits[nextEdit].col < beforeCol))
            out += cellXml(edits[nextEdit++]);
    };

    XmlScanner xml{in};
    int minRow = 0, minCol = 0, maxRow = 0, maxCol = 0;
    for (const EditedCell &e : edits) {
        if (!minRow || e.row < minRow)
            minRow = e.row;
        if (!minCol || e.col < minCol)
            minCol = e.col;
        maxRow = std::max(maxRow, e.row);
        maxCol = std::max(maxCol, e.col);
    }

    for (;;) {
        const XmlScanner::Token tok = xml.next();
        if (tok == XmlScanner::Eof)
            break;
        if (tok == XmlScanner::Error) {
            *problem = xml.error();
            return false;
        }
        const size_t at = size_t(xml.offset());
        const std::string_view tag = xml.rawTag();
        if (tok == XmlScanner::Start && !inSheetData) {
            if (xml.name() == "dimension" && !edits.empty()) {
                // Widen the used range the part announces to take in the edits.
                int r1 = minRow, c1 = minCol, r2 = maxRow, c2 = maxCol;
                std::string ref(xml.attribute("ref"));
                const size_t colon = ref.find(':');
                int ar, ac, br, bc;
                if (CellReference::parse(ref.substr(0, colon), &ar, &ac) == CellReference::Ok) {
                    if (colon == std::string::npos) {
                        br = ar;
                        bc = ac;
                    } else if (CellReference::parse(std::string_view(ref).substr(colon + 1), &br, &bc)
                               != CellReference::Ok) {
                        br = ar;
                        bc = ac;
                    }
                    r1 = std::min(r1, ar);
                    c1 = std::min(c1, ac);
                    r2 = std::max(r2, br);
                    c2 = std::max(c2, bc);
                }
                const std::string newRef = (r1 == r2 && c1 == c2)
                    ? CellReference::toString(r1, c1)
                    : CellReference::toString(r1, c1) + ":" + CellReference::toString(r2, c2);
                copyTo(at);
                out += XlsxSheetWriter::setAttribute(tag, "ref", newRef);
                copied = at + tag.size();
            } else if (xml.name() == "sheetData" && !sheetDataDone) {
                prefix = XlsxSheetWriter::prefixOf(tag);
                if (xml.selfClosing()) {
                    xml.next(); // its End
                    copyTo(at);
                    out += "<" + prefix + "sheetData>";
                    writeRowsBefore(0);
                    out += "</" + prefix + "sheetData>";
                    copied = at + tag.size();
                    sheetDataDone = true;
                } else {
                    inSheetData = true;
                }
            }
            continue;
        }
        if (!inSheetData)
            continue;
        if (tok == XmlScanner::Start && xml.name() == "row") {
            bool hasRef = false;
            const std::string_view r = xml.attribute("r", &hasRef);
            int number = row + 1;
            if (hasRef && !parseIndex(r, kMaxRows, &number)) {
                *problem = Message(MessageId::RowNumberMalformed);
                return false;
            }
            if (!hasRef && !xml.selfClosing()) {
                // The reader takes the row of a row without a number from its first
                // cell's reference, when that has one.
                XmlScanner ahead{in.substr(at + tag.size())};
                for (XmlScanner::Token t = ahead.next(); t == XmlScanner::Start || t == XmlScanner::Text; t = ahead.next()) {
                    if (t == XmlScanner::Start && ahead.name() == "c") {
                        int rr, cc;
                        bool named = false;
                        const std::string_view ref = ahead.attribute("r", &named);
                        if (named && CellReference::parse(ref, &rr, &cc) == CellReference::Ok)
                            number = rr;
                        break;
                    }
                }
            }
            if (number <= row)
                return outOfOrder();
            row = number;
            col = 0;
            copyTo(at);
            writeRowsBefore(row);
            const bool editsHere = nextEdit < edits.size() && edits[nextEdit].row == row;
            std::string newTag(tag);
            if (!hasRef)
                newTag = XlsxSheetWriter::setAttribute(newTag, "r", std::to_string(row));
            if (editsHere)
                newTag = XlsxSheetWriter::removeAttribute(newTag, "spans");
            if (xml.selfClosing()) {
                xml.next(); // its End
                if (editsHere) {
                    newTag.erase(newTag.size() - 2, 1); // "/>" -> ">"
                    out += newTag;
                    writeCellsOfRow(row, 0);
                    out += "</" + XlsxSheetWriter::prefixOf(tag) + "row>";
                } else {
                    out += newTag;
                }
                copied = at + tag.size();
            } else {
                out += newTag;
                copied = at + tag.size();
                inRow = true;
                // A row that takes no edit, with no shared formula waiting for a new
                // first cell, is copied as it is: the scan goes on at its end tag,
                // unless markup that may hide one (a comment, CDATA) lies between.
                if (!editsHere && pendingMasters.empty()) {
                    const size_t end = plainRowEnd(in, copied, XlsxSheetWriter::prefixOf(tag));
                    if (end != std::string_view::npos)
                        xml.skipTo(qint64(end));
                }
            }
            continue;
        }
        if (tok == XmlScanner::Start && xml.name() == "c" && inRow) {
            bool hasRef = false;
            const std::string_view r = xml.attribute("r", &hasRef);
            int number = col + 1;
            if (hasRef) {
                int rr;
                if (CellReference::parse(r, &rr, &number) != CellReference::Ok) {
                    *problem = Message(MessageId::CellRefMalformed);
                    return false;
                }
                if (rr != row)
                    return outOfOrder();
            }
            if (number <= col)
                return outOfOrder();
            col = number;
            copyTo(at);
            writeCellsOfRow(row, col);
            if (nextEdit < edits.size() && edits[nextEdit].row == row && edits[nextEdit].col == col) {
                // Replace the cell: skip to the end of its element.
                size_t end = at + tag.size();
                bool hadFormula = false;
                std::string sharedIndex;
                std::string sharedRef;
                std::string formulaText;
                if (!xml.selfClosing()) {
                    bool inF = false;
                    for (;;) {
                        const XmlScanner::Token t = xml.next();
                        if (t == XmlScanner::Error || t == XmlScanner::Eof) {
                            *problem = t == XmlScanner::Error ? xml.error() : Message(MessageId::XmlEndsInCell);
                            return false;
                        }
                        if (t == XmlScanner::Start && xml.name() == "f") {
                            hadFormula = true;
                            if (xml.attribute("t") == "shared") {
                                sharedIndex = std::string(xml.attribute("si"));
                                sharedRef = std::string(xml.attribute("ref"));
                            }
                            inF = !xml.selfClosing();
                        } else if (t == XmlScanner::Text && inF) {
                            formulaText.append(xml.text());
                        } else if (t == XmlScanner::End && xml.name() == "f") {
                            inF = false;
                        } else if (t == XmlScanner::End && xml.name() == "c") {
                            end = size_t(xml.offset()) + xml.rawTag().size();
                            break;
                        }
                    }
                } else {
                    xml.next(); // its End
                }
                if (hadFormula)
                    result->overwrittenFormulas.emplace_back(row, col);
                out += cellXml(edits[nextEdit++]);
                copied = end;
                if (!sharedRef.empty() && !formulaText.empty()) {
                    // The overwritten cell held the text of a shared formula: the next cell
                    // of the group takes it over, so the others keep their formulas.
                    std::string decoded;
                    if (!XmlScanner::decodeUtf8(formulaText, &decoded)) {
                        *problem = Message(MessageId::FormulaMalformedReference);
                        return false;
                    }
                    pendingMasters[sharedIndex] = {Utf8Text(decoded), row, col, sharedRef};
                }
            } else if (!hasRef) {
                out += XlsxSheetWriter::setAttribute(tag, "r", CellReference::toString(row, col));
                copied = at + tag.size();
            }
            continue;
        }
        if (tok == XmlScanner::Start && xml.name() == "f" && inRow && !pendingMasters.empty()
            && xml.attribute("t") == "shared") {
            auto master = pendingMasters.find(std::string(xml.attribute("si")));
            if (master != pendingMasters.end()) {
                const Master &m = master->second;
                // This cell becomes the group's first: its formula is the old first's
                // shifted by the distance between them; the range starts at this cell,
                // or at its row where later rows of the range reach further left.
                std::string range = m.ref;
                const size_t colon = range.find(':');
                int r1, c1, r2, c2;
                if (colon != std::string::npos
                    && CellReference::parse(std::string_view(range).substr(0, colon), &r1, &c1) == CellReference::Ok
                    && CellReference::parse(std::string_view(range).substr(colon + 1), &r2, &c2) == CellReference::Ok)
                    range = CellReference::toString(row, row >= r2 ? col : std::min(c1, col)) + ":"
                        + CellReference::toString(r2, c2);
                else
                    range = CellReference::toString(row, col);
                std::string fTag = XlsxSheetWriter::removeAttribute(tag, "ref");
                if (xml.selfClosing())
                    fTag.erase(fTag.size() - 2, 1);
                fTag = XlsxSheetWriter::setAttribute(fTag, "ref", range);
                copyTo(at);
                out += fTag;
                std::string formula;
                OoxmlText::appendXml(&formula, FormulaShifter::shift(m.text, row - m.row, col - m.col));
                out += formula;
                out += "</" + XlsxSheetWriter::prefixOf(tag) + "f>";
                size_t end = at + tag.size();
                if (!xml.selfClosing()) {
                    for (;;) {
                        const XmlScanner::Token t = xml.next();
                        if (t == XmlScanner::Error || t == XmlScanner::Eof) {
                            *problem = Message(MessageId::XmlEndsInFormula);
                            return false;
                        }
                        if (t == XmlScanner::End && xml.name() == "f") {
                            end = size_t(xml.offset()) + xml.rawTag().size();
                            break;
                        }
                    }
                } else {
                    xml.next(); // its End
                }
                copied = end;
                pendingMasters.erase(master);
            }
            continue;
        }
        if (tok == XmlScanner::End && xml.name() == "row" && inRow) {
            inRow = false;
            copyTo(at);
            writeCellsOfRow(row, 0);
            continue;
        }
        if (tok == XmlScanner::End && xml.name() == "sheetData") {
            copyTo(at);
            writeRowsBefore(0);
            inSheetData = false;
            sheetDataDone = true;
            continue;
        }
    }
    copyTo(in.size());
    if (!last) {
        // The next piece must start between two rows of the cell table.
        if (inSheetData && !inRow)
            return true;
        *problem = Message(MessageId::PartNotCutBetweenRows);
        return false;
    }
    if (nextEdit < edits.size()) {
        *problem = Message(MessageId::SheetNoCellTable);
        return false;
    }
    return true;
}

} // namespace

bool XlsxSheetWriter::rewrite(const QByteArray &part, const SheetData &sheet,
                              const std::function<qint64(const QString &)> &stringIndex, const Sink &sink,
                              Result *result, Message *problem)
{
    RewriteState state;
    return prepare(state, sheet, problem)
        && rewritePiece(state, std::string_view(part.constData(), size_t(part.size())), true, sheet, stringIndex,
                        sink, result, problem);
}

bool XlsxSheetWriter::rewriteStream(const std::function<qint64(char *, qint64)> &reader, const SheetData &sheet,
                                    const std::function<qint64(const QString &)> &stringIndex, const Sink &sink,
                                    Result *result)
{
    constexpr qsizetype kPiece = 1 << 20; // bytes of XML a piece holds, at the least
    constexpr qint64 kRead = 256 * 1024;
    RewriteState state;
    Message problem;
    if (!prepare(state, sheet, &problem))
        return false;
    std::string pending;
    pending.reserve(size_t(kPiece + kRead));
    // No row start in pending before this, but for one whose name was cut at its
    // end: a row longer than a piece (one long text) is gathered whole, each
    // stretch searched once, and never read a second time.
    size_t searched = 0;
    for (;;) {
        // Unpacked straight into the piece being gathered.
        const qint64 n = XlsxSheetParser::readOnto(pending, reader, kRead);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (qsizetype(pending.size()) < kPiece)
            continue;
        const size_t from = searched > 256 ? searched - 256 : 0;
        const qsizetype found = XlsxSheetParser::lastRowStart(std::string_view(pending).substr(from));
        const qsizetype cut = found < 0 ? -1 : qsizetype(from) + found;
        if (cut <= 0) {
            searched = pending.size();
            continue;
        }
        if (!rewritePiece(state, std::string_view(pending.data(), size_t(cut)), false, sheet, stringIndex, sink,
                          result, &problem))
            return false;
        pending.erase(0, size_t(cut));
        searched = 0;
    }
    return rewritePiece(state, pending, true, sheet, stringIndex, sink, result, &problem);
}

} // namespace wb
