#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to path through a temporary file in the same folder and a rename:
// a reader sees the old file or the whole new one, never half of it, and a failed
// write leaves the old file as it was. False with *error on failure.
bool AtomicWrite(const QString &path, const QByteArray &bytes, QString *error = nullptr);
