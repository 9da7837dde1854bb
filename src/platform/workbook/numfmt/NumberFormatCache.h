#pragma once

#include "NumberFormat.h"

#include <QHashFunctions>
#include <QString>

#include <memory>
#include <unordered_map>

namespace wb {

// Parsed number formats by code: a workbook uses a few codes for many cells, so
// each code is parsed once. References stay valid until clear() or the cache's
// end. Not for use by several threads at once (the formats it returns are).
// Every format writes in the conventions the cache was made with.
class NumberFormatCache
{
public:
    explicit NumberFormatCache(const DisplayConventions &conventions = DisplayConventions::enUS())
        : m_conventions(conventions)
    {
    }

    const NumberFormat &get(const QString &code);
    void clear();

private:
    struct Hash
    {
        size_t operator()(const QString &s) const { return qHash(s); }
    };
    DisplayConventions m_conventions;
    std::unordered_map<QString, std::unique_ptr<NumberFormat>, Hash> m_formats;
    const NumberFormat *m_last = nullptr;
};

} // namespace wb
