#pragma once

#include <QString>

namespace wb {

// What went wrong while opening or saving a workbook.
enum class ErrorCode {
    None,
    NotFound,          // the file is not there or cannot be read
    NotAWorkbook,      // the content is not a spreadsheet workbook
    UnsupportedFormat, // a workbook, in a form this engine does not read
    WrongPassword,
    PasswordCancelled, // the user cancelled the password prompt
    Damaged,           // the file is a workbook but broken or hostile
    TooLarge,          // a part or a count beyond the engine's limits
    WriteFailed,       // saving failed; the file on disk is unchanged
    FormulaRefused     // a typed formula: the engine computes none, so it takes none
};

// One typed error with a message a user understands.
struct Error
{
    ErrorCode code = ErrorCode::None;
    QString message;
};

// Fills *error (when given) and returns false, for "return fail(...)".
inline bool fail(Error *error, ErrorCode code, const QString &message)
{
    if (error) {
        error->code = code;
        error->message = message;
    }
    return false;
}

} // namespace wb
