#include "NumberFormatCache.h"

namespace wb {

const NumberFormat &NumberFormatCache::get(const QString &code)
{
    if (m_last && m_last->code() == code)
        return *m_last;
    auto it = m_formats.find(code);
    if (it == m_formats.end())
        it = m_formats.emplace(code, std::make_unique<NumberFormat>(code, m_conventions)).first;
    m_last = it->second.get();
    return *m_last;
}

void NumberFormatCache::clear()
{
    m_formats.clear();
    m_last = nullptr;
}

} // namespace wb
