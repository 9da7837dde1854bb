#include "TestSheets.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    failures += RunLinkTagTests(argc, argv);
    failures += RunSelectionStringTests(argc, argv);
    failures += RunReadBackLookupTests(argc, argv);
    failures += RunCoordinateDisplayTests(argc, argv);
    failures += RunCodeTagIndexTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
