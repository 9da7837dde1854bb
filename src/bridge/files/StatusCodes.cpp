#include "StatusCodes.h"

#include "Language.h"

namespace StatusCodes {

QStringList all()
{
    return {noSelection(), noActiveDocument(), inputFileError(), tagNotPresent(),
            unexpectedTagType(), selectionNotTagged(), selectionNeedsMedia(),
            tableSelectionError(), removeNeedsOneObject(), imageNotFound(),
            imageNotInserted(), fontStyleNotFound(), charStyleError()};
}

int uiTextSlot(const QString &code)
{
    const int at = all().indexOf(code);
    return at < 0 ? -1 : 416 + at;
}

QString messageText(const QString &line)
{
    const int slot = uiTextSlot(line);
    return slot < 0 ? line : UIText[slot];
}

} // namespace StatusCodes
