#pragma once

#include "WorkbookMessage.h"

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

// One typed error: the kind callers act on, and the message with its values,
// told in the interface's language with text(). message holds the English text,
// for tools, logs and tests.
struct Error
{
    ErrorCode code = ErrorCode::None;
    Message what;
    QString message;

    QString text(ProgramTextLanguage language) const { return what.text(language); }
};

// Fills *error (when given) and returns false, for "return fail(...)".
inline bool fail(Error *error, ErrorCode code, const Message &what)
{
    if (error) {
        error->code = code;
        error->what = what;
        error->message = what.english();
    }
    return false;
}

inline bool fail(Error *error, ErrorCode code, MessageId id, std::initializer_list<MessageArg> args = {})
{
    return fail(error, code, Message(id, args));
}

} // namespace wb
