#include "CommandLineStore.h"

#include "BridgeText.h"
#include "LargePageAllocator.h"

#include <algorithm>

// Room for characters, left unwritten until lines are put in (no page is touched
// ahead of its use).
struct CommandLineStore::Block
{
    explicit Block(qsizetype size)
        : chars(LargePageAllocator<char16_t>().allocate(size_t(size)))
        , size(size)
    {
    }
    ~Block() { LargePageAllocator<char16_t>().deallocate(chars, size_t(size)); }
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;
    char16_t *chars;
    qsizetype size;
    qsizetype used = 0;
};

CommandLineStore::CommandLineStore() = default;
CommandLineStore::~CommandLineStore() = default;

QString CommandLineStore::line(QLatin1String open, QStringView text, QLatin1String close)
{
    // Most texts need no escape: they are written straight into the block; the
    // others are escaped in the scratch line first.
    const bool escape = BridgeText::needsXmlEscape(text);
    if (escape) {
        m_scratch.resize(0);
        BridgeText::appendXmlEscaped(m_scratch, text);
        text = m_scratch;
    }
    const qsizetype n = open.size() + text.size() + close.size();
    if (m_blocks.empty() || m_blocks.back()->used + n > m_blocks.back()->size) {
        // Two million characters a block (4 MB): large pages, and few of them.
        constexpr qsizetype blockChars = qsizetype(2) << 20;
        m_blocks.push_back(std::make_shared<Block>(std::max(blockChars, n)));
    }
    Block &block = *m_blocks.back();
    const auto latin1 = [](char c) { return char16_t(uchar(c)); };
    char16_t *const start = block.chars + block.used;
    char16_t *at = std::transform(open.begin(), open.end(), start, latin1);
    at = std::copy_n(text.utf16(), text.size(), at);
    std::transform(close.begin(), close.end(), at, latin1);
    block.used += n;
    return QString::fromRawData(reinterpret_cast<const QChar *>(start), n);
}

void CommandLineStore::clear()
{
    m_blocks.clear();
}

CommandLineStore::Hold CommandLineStore::hold() const
{
    return Hold(m_blocks.begin(), m_blocks.end());
}
