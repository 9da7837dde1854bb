#include "Language.h"

#include "LanguageTable.h"
#include "ProgramText.h"

std::array<QString, UITextCount> UIText;

void ApplyLanguageTable(std::span<const LanguageEntry> table)
{
    for (const LanguageEntry &entry : table) {
        if (entry.slot < 0 || entry.slot >= UITextCount)
            continue;
        const QString literal = QString::fromUtf16(entry.text);
        switch (entry.kind) {
        case TextKind::Plain:
            UIText[entry.slot] = literal;
            break;
        case TextKind::Warning:
            UIText[entry.slot] = u"<br><br><b>" + UIText[WarningWordSlot] + u"</b>: " + literal;
            break;
        case TextKind::WarningWord:
            UIText[entry.slot] = UIText[WarningWordSlot] + literal;
            break;
        }
    }
    UIText[EditHintSlot] = UIText[EditHintSourceSlot];
}

// The program's own messages follow: Italian with the Italian texts, English with
// every other language (none of the others has them).
void LoadLanguageIT()
{
    ApplyLanguageTable(TextsIT);
    SetProgramTextLanguage(ProgramTextLanguage::Italian);
}

namespace {

void LoadOtherLanguage(std::span<const LanguageEntry> table)
{
    ApplyLanguageTable(table);
    SetProgramTextLanguage(ProgramTextLanguage::English);
}

} // namespace

// clang-format off
void LoadLanguageEN() { LoadOtherLanguage(TextsEN); }
void LoadLanguageFR() { LoadOtherLanguage(TextsFR); }
void LoadLanguageSP() { LoadOtherLanguage(TextsSP); }
void LoadLanguageDE() { LoadOtherLanguage(TextsDE); }
void LoadLanguagePR() { LoadOtherLanguage(TextsPR); }
void LoadLanguageGR() { LoadOtherLanguage(TextsGR); }
void LoadLanguageRU() { LoadOtherLanguage(TextsRU); }
// clang-format on

void LoadLanguage(const QString &code)
{
    struct Loader {
        const char16_t *code;
        void (*load)();
    };
    static constexpr Loader loaders[] = {
        {u"IT", LoadLanguageIT}, {u"EN", LoadLanguageEN}, {u"FR", LoadLanguageFR},
        {u"SP", LoadLanguageSP}, {u"DE", LoadLanguageDE}, {u"PR", LoadLanguagePR},
        {u"GR", LoadLanguageGR}, {u"RU", LoadLanguageRU},
    };
    for (const Loader &loader : loaders) {
        if (code == QStringView(loader.code)) {
            loader.load();
            return;
        }
    }
    LoadLanguageEN();
}

namespace {

// At program start, before any form exists: the language names, then the Italian texts.
[[maybe_unused]] const bool textsReady = [] {
    static constexpr const char16_t *names[] = {
        u"English", u"Italiano", u"Français", u"Español",
        u"Deutsch", u"Português", u"ελληνικά", u"русский",
    };
    for (int slot = LanguageNamesFirstSlot; slot <= LanguageNamesLastSlot; ++slot)
        UIText[slot] = QString::fromUtf16(names[slot - LanguageNamesFirstSlot]);
    LoadLanguageIT();
    return true;
}();

} // namespace
