#pragma once

#include "LanguageCodes.h"

#include <QString>

#include <array>

// The interface texts of the active language, one slot per text, 0 to 429.
constexpr int UITextCount = 430;
extern std::array<QString, UITextCount> UIText;

// One loader per language; each writes only the slots it has.
void LoadLanguageIT();
void LoadLanguageEN();
void LoadLanguageFR();
void LoadLanguageSP();
void LoadLanguageDE();
void LoadLanguagePR();
void LoadLanguageGR();
void LoadLanguageRU();

// Runs the loader of code: exactly "IT", "EN", "FR", "SP", "DE", "PR", "GR" or "RU";
// any other code (other letter case, a region suffix, empty) loads English.
void LoadLanguage(const QString &code);
