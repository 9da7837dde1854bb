#include "Language.h"

std::array<QString, UITextCount> UIText;

// Placeholder loaders: the text tables are filled in by the language work.
void LoadLanguageIT() {}
void LoadLanguageEN() {}
void LoadLanguageFR() {}
void LoadLanguageSP() {}
void LoadLanguageDE() {}
void LoadLanguagePR() {}
void LoadLanguageGR() {}
void LoadLanguageRU() {}

void LoadLanguage(const QString &code)
{
    if (code == QLatin1String("IT"))
        LoadLanguageIT();
    else if (code == QLatin1String("EN"))
        LoadLanguageEN();
    else if (code == QLatin1String("FR"))
        LoadLanguageFR();
    else if (code == QLatin1String("SP"))
        LoadLanguageSP();
    else if (code == QLatin1String("DE"))
        LoadLanguageDE();
    else if (code == QLatin1String("PR"))
        LoadLanguagePR();
    else if (code == QLatin1String("GR"))
        LoadLanguageGR();
    else if (code == QLatin1String("RU"))
        LoadLanguageRU();
    else
        LoadLanguageEN();
}
