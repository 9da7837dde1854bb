#include "SendCheck.h"

#include "ProgramText.h"
#include "SheetTexts.h"

#include <QFileInfo>
#include <QStringList>

SendCheck::Picture SendCheck::CheckPicture(const QString &value, const QString &path)
{
    if (value.trimmed().isEmpty() || path.isEmpty())
        return Picture::NoName;
    const QFileInfo info(path);
    if (!info.exists())
        return Picture::NotFound;
    if (!info.isFile() || !info.isReadable())
        return Picture::NotReadable;
    return Picture::Ready;
}

QString SendCheck::CellName(const SheetTexts &texts, int col, int row)
{
    return ProgramText(ProgramTextId::ItemCell, texts.textString(0, col),
                       ColumnIndexToColumnLetter(col + 1) + QString::number(row + 1));
}

SendCheck::SendCheck(const SheetTexts &texts, TagMethod method, int codeColumn, int firstRow)
    : m_texts(texts)
    , m_method(method)
    , m_codeColumn(codeColumn)
    , m_firstRow(firstRow)
{
}

const CodeTagIndex &SendCheck::index()
{
    if (!m_index)
        m_index.emplace(m_texts, m_codeColumn, m_firstRow);
    return *m_index;
}

std::optional<QString> SendCheck::tagRefusal(int col, int row)
{
    if (m_method != TagMethod::CR && m_method != TagMethod::CREF)
        return std::nullopt;
    switch (index().classify(row)) {
    case CodeTagIndex::RowTag::Unique:
        return std::nullopt;
    case CodeTagIndex::RowTag::NoCode:
        return ProgramText(ProgramTextId::ItemRowWithoutCode, CellName(m_texts, col, row));
    case CodeTagIndex::RowTag::Shared: {
        const int other = index().otherRow(row);
        return ProgramText(ProgramTextId::ItemRowSharesTag, CellName(m_texts, col, row),
                           m_texts.textString(row, m_codeColumn), other + 1, m_texts.textString(other, m_codeColumn));
    }
    }
    return std::nullopt;
}

std::optional<QString> SendCheck::pictureRefusal(int col, int row, const QString &path) const
{
    const QString value = m_texts.textString(row, col);
    switch (CheckPicture(value, path)) {
    case Picture::Ready:
        return std::nullopt;
    case Picture::NoName:
        return ProgramText(ProgramTextId::ItemNoPicture, CellName(m_texts, col, row));
    case Picture::NotFound:
        return ProgramText(ProgramTextId::ItemPictureNotFound, CellName(m_texts, col, row), path);
    case Picture::NotReadable:
        return ProgramText(ProgramTextId::ItemPictureNotReadable, CellName(m_texts, col, row), path);
    }
    return std::nullopt;
}

std::optional<QString> SendCheck::readBackRefusal(int col, int row, const QString &sheetName)
{
    switch (index().classify(row)) {
    case CodeTagIndex::RowTag::Unique:
        return std::nullopt;
    case CodeTagIndex::RowTag::NoCode:
        return ProgramText(ProgramTextId::ReadBackTagWithoutCode, CellName(m_texts, col, row), sheetName);
    case CodeTagIndex::RowTag::Shared: {
        QStringList rows;
        for (int r : index().rowsLike(row))
            rows << QString::number(r + 1);
        return ProgramText(ProgramTextId::ReadBackSharedTag, CellName(m_texts, col, row), sheetName,
                           rows.join(QStringLiteral(", ")));
    }
    }
    return std::nullopt;
}
