#include "SheetTexts.h"

#include <algorithm>

SheetTexts::SheetTexts(int rows, int columns)
{
    resize(rows, columns);
}

void SheetTexts::resize(int rows, int columns)
{
    rows = std::max(0, rows);
    columns = std::max(0, columns);
    if (rows == m_rows && columns == m_columns)
        return;
    std::vector<qsizetype> start(size_t(rows) * size_t(columns), 0);
    std::vector<quint32> length(start.size(), 0);
    const int keepRows = std::min(rows, m_rows);
    const int keepColumns = std::min(columns, m_columns);
    for (int r = 0; r < keepRows; ++r) {
        for (int c = 0; c < keepColumns; ++c) {
            start[size_t(r) * size_t(columns) + size_t(c)] = m_start[size_t(index(r, c))];
            length[size_t(r) * size_t(columns) + size_t(c)] = m_length[size_t(index(r, c))];
        }
    }
    m_rows = rows;
    m_columns = columns;
    m_start = std::move(start);
    m_length = std::move(length);
}

void SheetTexts::clear()
{
    m_rows = 0;
    m_columns = 0;
    m_chars.clear();
    m_start.clear();
    m_length.clear();
}

void SheetTexts::reserveCharacters(qsizetype count)
{
    m_chars.reserve(count);
}

QStringView SheetTexts::text(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return {};
    const qsizetype i = index(row, column);
    return QStringView(m_chars).mid(m_start[size_t(i)], m_length[size_t(i)]);
}

void SheetTexts::setText(int row, int column, QStringView text)
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return;
    const qsizetype i = index(row, column);
    if (text.isEmpty()) {
        m_start[size_t(i)] = 0;
        m_length[size_t(i)] = 0;
        return;
    }
    m_start[size_t(i)] = m_chars.size();
    m_length[size_t(i)] = quint32(std::min<qsizetype>(text.size(), 0xFFFFFFFF));
    m_chars.append(text);
}

void SheetTexts::compact()
{
    QString chars;
    qsizetype used = 0;
    for (quint32 len : m_length)
        used += len;
    chars.reserve(used);
    for (size_t i = 0; i < m_start.size(); ++i) {
        const qsizetype from = m_start[i];
        m_start[i] = chars.size();
        chars.append(QStringView(m_chars).mid(from, m_length[i]));
    }
    m_chars = std::move(chars);
}

qsizetype SheetTexts::memoryBytes() const
{
    return m_chars.capacity() * qsizetype(sizeof(QChar)) + qsizetype(m_start.capacity() * sizeof(qsizetype))
        + qsizetype(m_length.capacity() * sizeof(quint32));
}
