#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// The text of the lines of a long command (a whole column: hundreds of thousands
// of tag and value lines) in a few large blocks: one allocation per block instead
// of one per line, its pages taken in large steps. The lines it makes refer to its
// blocks (QString::fromRawData): the store, or a hold() taken on it, must outlive
// every copy of them.
class CommandLineStore
{
public:
    CommandLineStore();
    ~CommandLineStore();
    CommandLineStore(const CommandLineStore &) = delete;
    CommandLineStore &operator=(const CommandLineStore &) = delete;

    // open + text XML-escaped + close, kept in the store.
    QString line(QLatin1String open, QStringView text, QLatin1String close);
    // Lets go of every block (a hold keeps them meanwhile).
    void clear();
    // Keeps the blocks of the lines made so far alive as long as it lives, for a
    // copy of the lines that outlives the store or its next clear().
    using Hold = std::vector<std::shared_ptr<const void>>;
    Hold hold() const;

private:
    struct Block;
    std::vector<std::shared_ptr<Block>> m_blocks;
    QString m_scratch; // a text being escaped, reused
};
