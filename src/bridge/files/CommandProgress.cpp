#include "CommandProgress.h"

#include "LogFile.h"
#include "ProgramText.h"

#include <algorithm>

namespace CommandProgress {

int reportedDone(const QString &logPath, int total)
{
    return std::clamp(CountLogItemsInFile(logPath), 0, std::max(0, total));
}

QString awaitingTagsText()
{
    return ProgramText(ProgramTextId::CommandAwaitingTags);
}

QString stoppedText(bool whileReadingTags, int done, int total)
{
    if (whileReadingTags)
        return ProgramText(ProgramTextId::CommandStoppedReading);
    return ProgramText(ProgramTextId::CommandStopped, done, total);
}

} // namespace CommandProgress
