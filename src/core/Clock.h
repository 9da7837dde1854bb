#pragma once

#include <QtGlobal>

// The one clock behind every delay and timer of the program. Tests speed it up so
// that no test waits for real seconds: with a scale of 100, a 3000 ms delay lasts
// 30 ms. The program itself always runs at scale 1.
namespace Clock {

void setScale(int scale);
int scale();
// A program duration in milliseconds as real milliseconds under the current scale.
int scaled(int ms);
// Blocks the calling thread for the scaled duration.
void sleep(quint32 ms);

} // namespace Clock
