#pragma once

#include <QString>

#include <string>

namespace wb {

// Text inside Office Open XML: the "_xHHHH_" escapes of characters XML cannot hold,
// and XML escaping for what the writer puts into parts.
class OoxmlText
{
public:
    // Replaces each "_xHHHH_" by the character it stands for.
    static void unescape(QString *text);
    // Appends text as XML character data (or attribute value), escaping markup
    // characters and, as "_xHHHH_", characters XML 1.0 cannot hold.
    static void appendXml(std::string *out, const QString &text);
    // Whether text needs xml:space="preserve" to keep its spaces.
    static bool needsPreserve(const QString &text);
};

} // namespace wb
