#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running copy of the program per user. Every copy of one user works in the same
// work folder, whose exchange files with the layout program have fixed names: two
// copies at work would overwrite what the other sends. The copy that starts first
// holds a lock file in the work folder for as long as it runs; a later start hands
// its project file, or a request to come to the front, to that copy and ends (as on
// macOS, where a program runs once and a second start brings it forward).
class ProgramInstance
{
public:
    enum class Start {
        First, // no other copy runs: this one holds the work folder
        HandedOver, // the copy that runs took the file or the request
        NoAnswer, // a copy runs but did not answer
    };

    explicit ProgramInstance(const QString &workFolder);
    ~ProgramInstance();
    ProgramInstance(const ProgramInstance &) = delete;
    ProgramInstance &operator=(const ProgramInstance &) = delete;

    // Starts this copy with fileName (a project file the start names, or empty). A
    // copy that is starting itself may take a moment to listen: it is asked again
    // for up to waitMs. A work folder that cannot be made or locked is not this
    // unit's to report: the copy runs, and the program says what is wrong with it.
    Start start(const QString &fileName, int waitMs = 10000);

    // The lock file in the work folder.
    QString lockPath() const;
    // The copy that holds the lock, as its lock file names it: "process 123 on host"
    // in the interface's language, or the lock file's path when that cannot be read.
    QString holder() const;

private:
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
};
