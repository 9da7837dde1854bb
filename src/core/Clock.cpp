#include "Clock.h"

#include <QThread>

#include <algorithm>

namespace Clock {

namespace {
int s_scale = 1;
}

void setScale(int scale)
{
    s_scale = std::max(1, scale);
}

int scale()
{
    return s_scale;
}

int scaled(int ms)
{
    if (ms <= 0)
        return 0;
    return std::max(1, ms / s_scale);
}

void sleep(quint32 ms)
{
    const int real = scaled(static_cast<int>(std::min<quint32>(ms, 0x7FFFFFFF)));
    if (real > 0)
        QThread::msleep(static_cast<unsigned long>(real));
}

} // namespace Clock
