#pragma once

#include <QStringView>

#include <array>

// The codes of the eight interface languages, each with texts of its own: Italian,
// English, French, Spanish, German, Portuguese, Greek and Russian.
inline constexpr std::array<const char16_t *, 8> InterfaceLanguageCodes{
    u"IT", u"EN", u"FR", u"SP", u"DE", u"PR", u"GR", u"RU"};

// Whether code is exactly one of them (letter case and length count).
inline bool IsInterfaceLanguage(QStringView code)
{
    for (const char16_t *known : InterfaceLanguageCodes) {
        if (code == QStringView(known))
            return true;
    }
    return false;
}
