#include "StandinLauncher.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return StandinLauncher::run(QCoreApplication::arguments().mid(1));
}
