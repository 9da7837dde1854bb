#pragma once

#include <QString>

#include <stdexcept>

// Raised when a group of the scrambled text is not a decimal number.
class ScrambleError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Turns a scrambled literal (three-digit decimal groups) back into text.
// Characters after the last complete group are ignored.
QString Descramble(qint32 key, const QString &text);
