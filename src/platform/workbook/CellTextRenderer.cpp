#include "CellTextRenderer.h"

#include "NumberFormat.h"
#include "SheetTexts.h"
#include "TaskThreads.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>

namespace wb {

namespace {
// Formats past the workbook's codes: the system's short date, and with the time.
constexpr quint32 kSystemFormats = 2;
} // namespace

CellTextRenderer::CellTextRenderer(const WorkbookData &data, const DisplayConventions &conventions)
    : m_data(data), m_conventions(conventions),
      m_englishErrors(conventions.errorWords == DisplayConventions::enUS().errorWords),
      m_formats(data.formatCodes.size() + 1 + kSystemFormats), m_state(data.formatCodes.size() + 1 + kSystemFormats, 0)
{
}

QString CellTextRenderer::errorText(const QString &stored) const
{
    return m_englishErrors ? stored : m_conventions.errorWord(stored);
}

CellTextRenderer::~CellTextRenderer() = default;

QString CellTextRenderer::builtinFormatCode(int id)
{
    return NumberFormat::builtinCode(id);
}

const NumberFormat *CellTextRenderer::formatOf(quint32 style)
{
    const quint32 index = formatIndexOf(style);
    const quint32 none = quint32(m_data.formatCodes.size());
    if (index == none)
        return nullptr;
    if (m_state[index] == 0) {
        if (index > none) {
            const int id = index == none + 1 ? 14 : 22;
            m_formats[index] = std::make_unique<NumberFormat>(NumberFormat::builtinCode(id, m_conventions), m_conventions);
            m_state[index] = 2;
        } else if (const QString &code = m_data.formatCodes[index];
                   code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            m_state[index] = 1;
        } else {
            m_formats[index] = std::make_unique<NumberFormat>(code, m_conventions);
            m_state[index] = 2;
        }
    }
    return m_formats[index].get();
}

quint32 CellTextRenderer::formatIndexOf(quint32 style) const
{
    const quint32 none = quint32(m_data.formatCodes.size());
    if (const int system = m_data.systemFormatOfStyle(style))
        return none + (system == 14 ? 1 : 2);
    if (style >= m_data.styleFormat.size())
        return none;
    return std::min(m_data.styleFormat[style], none);
}

namespace {
// Texts from this length on are shared between the cells that show them.
constexpr qsizetype kShareFrom = 32;

// The cells that last showed a long text, by what made it: a number or a string
// of the store, and the format it went through. A fixed table (a slot per hash,
// the latest cell wins), so that a sheet of distinct texts costs no more than a
// lookup per long text, and a sheet repeating a long text holds it once.
class RepeatedTexts
{
public:
    enum Kind : quint32 { Number, String, FormattedString };

    explicit RepeatedTexts(size_t formats) : m_long(formats + 1, 0) {}

    // Whether the format (an index of formatOf) has made a long text yet: only
    // then are its numbers looked up.
    bool longFormat(quint32 format) const { return m_long[format] != 0; }
    // The cell (row, column) that showed the text of key, or false.
    bool find(Kind kind, quint64 key, quint32 format, int *row, int *column) const
    {
        if (m_slots.empty())
            return false;
        const Slot &s = m_slots[slot(kind, key, format)];
        if (s.row < 0 || s.key != key || s.format != format || s.kind != kind)
            return false;
        *row = s.row;
        *column = s.column;
        return true;
    }
    void put(Kind kind, quint64 key, quint32 format, int row, int column)
    {
        m_long[format] = 1;
        if (m_slots.empty())
            m_slots.resize(kSlots); // only a sheet that shows a long text pays for the table
        m_slots[slot(kind, key, format)] = {key, format, kind, row, column};
    }

private:
    static constexpr size_t kSlots = 4096;
    struct Slot
    {
        quint64 key = 0;
        quint32 format = 0;
        quint32 kind = 0;
        int row = -1;
        int column = 0;
    };
    static size_t slot(Kind kind, quint64 key, quint32 format)
    {
        quint64 h = (key ^ (quint64(format) << 40) ^ (quint64(kind) << 60)) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 52) % kSlots;
    }
    std::vector<quint8> m_long;
    std::vector<Slot> m_slots;
};

quint64 bitsOf(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
} // namespace

QString CellTextRenderer::text(const Cell &cell)
{
    switch (cell.kind) {
    case CellKind::Blank:
        return {};
    case CellKind::Number: {
        const NumberFormat *f = formatOf(cell.style);
        return f ? f->format(cell.number, m_data.date1904) : formatGeneral(cell.number, m_conventions);
    }
    case CellKind::Boolean:
        return booleanText(cell.number).toString();
    case CellKind::String: {
        if (cell.string >= m_data.strings.size())
            return {};
        const QString &s = m_data.strings[cell.string];
        // A formula's text result goes through the cell's format like any text.
        const NumberFormat *f = formatOf(cell.style);
        return f ? f->formatText(s) : s;
    }
    case CellKind::Error:
        return cell.string < m_data.strings.size() ? errorText(m_data.strings[cell.string]) : QString();
    }
    return {};
}

template<class Sink>
void CellTextRenderer::render(const Cell *begin, const Cell *end, Sink &out)
{
    // Numbers are written into one reused buffer and copied straight into out:
    // no string is allocated for a cell.
    TextBuffer buffer;
    const bool date1904 = m_data.date1904;
    const quint32 raw = quint32(m_data.formatCodes.size()); // a text shown as it is
    RepeatedTexts repeated(m_data.formatCodes.size() + kSystemFormats);
    // Sets the text of a cell, and remembers it when it is long.
    auto set = [&](int row, int col, QStringView text, RepeatedTexts::Kind kind, quint64 key, quint32 format) {
        out.setText(row, col, text);
        if (text.size() >= kShareFrom)
            repeated.put(kind, key, format, row, col);
    };
    // Whether the cell now shows the text an earlier cell showed for the same key.
    auto repeat = [&](int row, int col, RepeatedTexts::Kind kind, quint64 key, quint32 format) {
        int fromRow = 0;
        int fromCol = 0;
        return repeated.find(kind, key, format, &fromRow, &fromCol) && out.copyText(row, col, fromRow, fromCol);
    };
    for (const Cell *c = begin; c != end; ++c) {
        // Texts past the budget are refused: nothing more to do.
        if (((c - begin) & 4095) == 0 && out.full())
            return;
        const int row = int(c->row) - 1;
        const int col = int(c->col) - 1;
        switch (c->kind) {
        case CellKind::Blank:
            break;
        case CellKind::Number: {
            const auto [f, format] = styleFormat(c->style);
            if (!f) {
                out.setText(row, col, formatGeneral(c->number, buffer, m_conventions));
                break;
            }
            const quint64 bits = bitsOf(c->number);
            if (repeated.longFormat(format) && repeat(row, col, RepeatedTexts::Number, bits, format))
                break;
            set(row, col, f->format(c->number, date1904, buffer), RepeatedTexts::Number, bits, format);
            break;
        }
        case CellKind::String: {
            if (c->string >= m_data.strings.size())
                break;
            const QString &s = m_data.strings[c->string];
            const auto [f, format] = styleFormat(c->style);
            if (!f) {
                if (s.size() >= kShareFrom && repeat(row, col, RepeatedTexts::String, c->string, raw))
                    break;
                set(row, col, s, RepeatedTexts::String, c->string, raw);
                break;
            }
            if ((s.size() >= kShareFrom || repeated.longFormat(format))
                && repeat(row, col, RepeatedTexts::FormattedString, c->string, format))
                break;
            set(row, col, text(*c), RepeatedTexts::FormattedString, c->string, format);
            break;
        }
        case CellKind::Error:
            if (c->string < m_data.strings.size()) {
                const QString &s = m_data.strings[c->string];
                if (s.size() >= kShareFrom && repeat(row, col, RepeatedTexts::String, c->string, raw))
                    break;
                set(row, col, m_englishErrors ? s : errorText(s), RepeatedTexts::String, c->string, raw);
            }
            break;
        case CellKind::Boolean:
            out.setText(row, col, booleanText(c->number));
            break;
        }
    }
}

namespace {
// One number in this many is rendered to estimate the room numbers take.
constexpr quint64 kSampleShift = 5;

bool sampled(size_t cell)
{
    // Fibonacci hashing spreads the samples evenly over the columns of any width.
    return ((quint64(cell) * 0x9E3779B97F4A7C15ull) >> (64 - kSampleShift)) == 0;
}
} // namespace

qsizetype CellTextRenderer::roomFor(const Cell *cells, const Cell *begin, const Cell *end)
{
    // Texts shown as they are count exactly, a long one once while render() would
    // share it; numbers by a sample of them, with a margin of a few standard
    // deviations of the estimate: a guess too small only sends the last texts of
    // the run aside, one too large leaves room the join moves texts over.
    TextBuffer buffer;
    const bool date1904 = m_data.date1904;
    const quint32 raw = quint32(m_data.formatCodes.size());
    RepeatedTexts repeated(m_data.formatCodes.size() + kSystemFormats);
    const qsizetype booleanRoom = std::max(m_conventions.trueWord.size(), m_conventions.falseWord.size());
    qsizetype exact = 0;
    double samples = 0;
    double sum = 0;
    double squares = 0;
    for (const Cell *c = begin; c != end; ++c) {
        switch (c->kind) {
        case CellKind::Blank:
            break;
        case CellKind::Number:
            if (sampled(size_t(c - cells))) {
                const NumberFormat *f = styleFormat(c->style).format;
                const double size = double(f ? f->format(c->number, date1904, buffer).size()
                                             : formatGeneral(c->number, buffer, m_conventions).size());
                samples += 1;
                sum += size;
                squares += size * size;
            }
            break;
        case CellKind::Boolean:
            exact += booleanRoom;
            break;
        case CellKind::String:
        case CellKind::Error: {
            if (c->string >= m_data.strings.size())
                break;
            const qsizetype size = c->kind == CellKind::Error && !m_englishErrors
                ? errorText(m_data.strings[c->string]).size()
                : m_data.strings[c->string].size();
            if (c->kind == CellKind::String && styleFormat(c->style).format) {
                exact += size + 16; // through a format's text section
                break;
            }
            if (size >= kShareFrom) {
                int row = 0;
                int col = 0;
                if (repeated.find(RepeatedTexts::String, c->string, raw, &row, &col))
                    break;
                repeated.put(RepeatedTexts::String, c->string, raw, int(c->row) - 1, int(c->col) - 1);
            }
            exact += size;
            break;
        }
        }
    }
    if (samples == 0)
        return exact + 64;
    const double scale = double(quint64(1) << kSampleShift);
    const double mean = sum / samples;
    const double variance = std::max(0.0, squares / samples - mean * mean);
    const double estimate = sum * scale;
    const double deviation = scale * std::sqrt(samples * variance);
    return exact + qsizetype(estimate * 1.005 + 4 * deviation) + 64;
}

void CellTextRenderer::fill(const SheetData &sheet, SheetTexts &out)
{
    out.clear();
    // Cells edits made or removed are joined to the read ones in a copy (a pass
    // the whole sheet's texts cost anyway).
    std::vector<Cell> joined;
    if (!sheet.settled()) {
        joined.reserve(sheet.cellCount());
        sheet.forEachCell([&](const Cell &c) { joined.push_back(c); });
    }
    const Cell *cells = sheet.settled() ? sheet.cells.data() : joined.data();
    const size_t count = sheet.settled() ? sheet.cells.size() : joined.size();
    constexpr size_t kCellsPerThread = 10000;
    const size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8,
                                             std::max<size_t>(1, count / kCellsPerThread)});
    if (threads <= 1) {
        out.resize(sheet.lastRow(), sheet.lastColumn());
        out.reserveCharacters(qsizetype(count) * 12);
        render(cells, cells + count, out);
        return;
    }
    // Every format is parsed before the threads start, so that they only read the
    // renderer. Each thread takes a run of the sorted cells: their texts lie in one
    // run of the sheet apart from the others'.
    m_styles.resize(m_data.styleFormat.size());
    for (quint32 style = 0; style < m_data.styleFormat.size(); ++style)
        m_styles[style] = {formatOf(style), formatIndexOf(style)};
    const int columns = sheet.lastColumn();
    std::vector<const Cell *> bounds(threads + 1);
    std::vector<qsizetype> firsts(threads);
    for (size_t t = 0; t <= threads; ++t)
        bounds[t] = cells + count * t / threads;
    for (size_t t = 1; t < threads; ++t)
        firsts[t] = qsizetype(bounds[t]->row - 1) * columns + (bounds[t]->col - 1);
    // Each thread writes into a region of the sheet's one buffer sized by its
    // own count, and first writes its own cells' entries: the memory a large
    // sheet's texts take is first touched on all threads at once.
    std::vector<qsizetype> room(threads, 0);
    runOnThreads(threads, [&](size_t t) { room[t] = roomFor(cells, bounds[t], bounds[t + 1]); });
    std::vector<SheetTexts::Part> parts = out.fillParts(sheet.lastRow(), columns, firsts, room);
    try {
        runOnThreads(threads, [&](size_t t) { render(bounds[t], bounds[t + 1], parts[t]); });
    } catch (...) {
        parts.clear();
        out.clear();
        throw;
    }
    out.join(parts);
}

} // namespace wb
