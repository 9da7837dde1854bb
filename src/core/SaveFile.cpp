#include "SaveFile.h"

#include "MessageValue.h"
#include "ProgramText.h"
#include "ReadFile.h"
#include "SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

AccessCheck &accessCheck()
{
    static AccessCheck check;
    return check;
}

// The system's error of access(2) for path and mode, or 0.
int accessError(const QString &path, int mode)
{
    if (accessCheck())
        return accessCheck()(path, mode);
    return ::access(QFile::encodeName(path).constData(), mode) == 0 ? 0 : errno;
}

// The file a link at path names, as far as links go (a save replaces that file,
// in its own folder).
QFileInfo linkedFile(const QString &path)
{
    QFileInfo final(path);
    for (int hops = 0; final.isSymLink() && hops < 40; ++hops)
        final.setFile(final.symLinkTarget());
    return final;
}

// Whether a rename may replace the file named entry of folder: in a folder with
// the sticky bit only the owner of the file or of the folder (or root) may.
bool stickyForbids(const QString &folder, const QString &entry)
{
    struct stat dir;
    struct stat file;
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0 || !(dir.st_mode & S_ISVTX))
        return false;
    if (::lstat(QFile::encodeName(entry).constData(), &file) != 0)
        return false;
    const uid_t me = ::geteuid();
    return me != 0 && file.st_uid != me && dir.st_uid != me;
}

WriteObstacle folderObstacle(const QString &folder, const QString &entry)
{
    if (const int e = accessError(folder, W_OK | X_OK))
        return WriteObstacle{e, folder, true};
    if (stickyForbids(folder, entry))
        return WriteObstacle{EPERM, entry, false};
    return {};
}

// The middle of a temporary file's name: no other program names its files so.
constexpr char kMarker[] = ".quindro-tmp-";
// The letters that end a temporary file's name.
constexpr char kTail[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kTailLength = 6;

bool isTailLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The owner and permissions a new file takes from the file at model: its group
// where the system allows (a failure leaves the user's group: not an error), and
// with mode, its permission bits. False with the reason when the bits cannot be set.
bool takeOwnership(int fd, const QString &model, bool mode, QString *why)
{
    struct stat st;
    if (::stat(QFile::encodeName(model).constData(), &st) != 0) {
        if (!mode)
            return true; // a new file: nothing to keep
        *why = SystemErrorText(errno);
        return false;
    }
    struct stat mine;
    const bool otherGroup = ::fstat(fd, &mine) == 0 && mine.st_gid != st.st_gid;
    // Where the owner is no member of that group, the file keeps the user's own.
    const bool grouped = !otherGroup || ::fchown(fd, uid_t(-1), st.st_gid) == 0;
    Q_UNUSED(grouped)
    if (mode && ::fchmod(fd, st.st_mode & 0777) != 0) {
        *why = SystemErrorText(errno);
        return false;
    }
    return true;
}

// A new file in a folder, under a name made of the name of the file it is to
// replace, the marker and six random letters, which this program alone uses. A
// save killed before its rename leaves it behind; the next save of that file
// removes it. While it is being written it is locked, so that another copy of the
// program saving the same file at the same time leaves it alone. Removed when
// dropped unless it has taken the target's place.
class TempBeside
{
public:
    TempBeside(const QString &folder, const QString &target)
        : m_folder(folder)
        , m_target(target)
    { }
    ~TempBeside()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.isEmpty() && !m_renamed)
            ::unlink(m_path.constData());
    }
    TempBeside(const TempBeside &) = delete;
    TempBeside &operator=(const TempBeside &) = delete;

    // mode: the new file's permission bits before anyone may open it (the process's
    // file mode mask applies).
    bool create(mode_t mode, QString *why)
    {
        const QByteArray stem = QFile::encodeName(QDir(m_folder).filePath(m_target)) + kMarker;
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray path = stem;
            for (int i = 0; i < kTailLength; ++i)
                path += kTail[QRandomGenerator::global()->bounded(int(sizeof kTail - 1))];
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0) {
                m_fd = fd;
                m_path = path;
                ::flock(fd, LOCK_EX | LOCK_NB); // where the system has no locks: unlocked
                return true;
            }
            if (errno != EEXIST) {
                *why = SystemErrorText(errno);
                return false;
            }
        }
        *why = SystemErrorText(EEXIST);
        return false;
    }

    int handle() const { return m_fd; }

    // Puts the file in place of the file named final (in the same folder).
    bool renameOver(const QString &final, QString *why)
    {
        if (::rename(m_path.constData(), QFile::encodeName(final).constData()) != 0) {
            *why = SystemErrorText(errno);
            return false;
        }
        // The temporary name is gone: nothing is left to remove, and a file another
        // program makes under that name later is not this one.
        m_renamed = true;
        return true;
    }

private:
    QString m_folder;
    QString m_target;
    QByteArray m_path;
    int m_fd = -1;
    bool m_renamed = false;
};

// An exclusive lock on the file a save is about to replace, held from before the
// save's last look at it until it has been replaced: another save of that file
// that looks too waits meanwhile, and then sees the new file. The lock is taken on
// the file itself, which every program that may replace it can open for writing:
// no file is added beside it, nothing is left when a program is killed.
class ReplaceLock
{
public:
    ReplaceLock() = default;
    ~ReplaceLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    ReplaceLock(const ReplaceLock &) = delete;
    ReplaceLock &operator=(const ReplaceLock &) = delete;

    // False with the reason when the file cannot be locked. Other saves hold the
    // lock for a moment only: one held for longer is another program's.
    bool lock(const QByteArray &path, QString *why)
    {
        // Not blocking on a named pipe or a device that took the file's place.
        // One that cannot be opened (gone, or not a file any more) is not locked: the
        // last look tells what became of it.
        m_fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            return true;
        for (int attempt = 0;; ++attempt) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno == EINTR)
                continue;
            // A system without locks: the save goes on as it would without this one.
            if (errno != EWOULDBLOCK)
                return true;
            if (attempt >= kAttempts) {
                *why = ProgramText(ProgramTextId::FileBeingReplaced);
                return false;
            }
            ::usleep(kPauseUs);
        }
    }

private:
    static constexpr int kAttempts = 1000;
    static constexpr useconds_t kPauseUs = 10000; // 10 s in all
    int m_fd = -1;
};

// Writes every byte to fd; false with the system's reason.
bool writeAll(int fd, const QByteArray &bytes, QString *why)
{
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *why = n < 0 ? SystemErrorText(errno) : ProgramText(ProgramTextId::DataNotWritten);
            return false;
        }
        done += n;
    }
    return true;
}

// Whether entry is the name of a temporary file of this program beside the file
// named target (both as the file system spells them).
bool isStrandedSaveFile(const QByteArray &entry, const QByteArray &target)
{
    const qsizetype stem = target.size() + qsizetype(sizeof kMarker - 1);
    if (target.isEmpty() || entry.size() != stem + kTailLength || !entry.startsWith(target)
        || entry.mid(target.size(), qsizetype(sizeof kMarker - 1)) != kMarker)
        return false;
    for (qsizetype i = stem; i < entry.size(); ++i) {
        if (!isTailLetter(entry.at(i)))
            return false;
    }
    return true;
}

// Removes the temporary files a killed save of the file named target left in folder,
// those of the user whose id is owner alone.
void removeStranded(const QString &folder, const QString &target, uid_t owner)
{
    const QByteArray dirPath = QFile::encodeName(folder);
    const QByteArray name = QFile::encodeName(target);
    DIR *dir = ::opendir(dirPath.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    QList<QByteArray> stranded;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (isStrandedSaveFile(entryName, name))
            stranded.append(entryName);
    }
    for (const QByteArray &entry : stranded) {
        // Only a file: a link, a folder or anything else under such a name is not
        // this program's and stays.
        const int fd = ::openat(dirFd, entry.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened;
        struct stat named;
        // A file another copy of the program is writing right now is locked. In a
        // shared folder another user's file stays whatever its lock says: a lock does
        // not reach across machines on every network share, so it may be that user's
        // save under way.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == owner
            && !(::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            && ::fstatat(dirFd, entry.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(dirFd, entry.constData(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *reason,
    const std::function<bool(QString *reason)> &beforeCommit)
{
    auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // A link is followed to the file it names, which is replaced in its own folder
    // (a rename does not cross file systems).
    const QFileInfo final = linkedFile(path);
    const QString target = final.absoluteFilePath();
    const QString folder = final.absolutePath();
    struct stat old;
    const bool exists = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    // A file the user may not write is not replaced behind the user's back.
    if (const int e = exists ? accessError(target, W_OK) : 0)
        return fail(ProgramText(ProgramTextId::ExistingFileReadOnly, SystemErrorText(e)));
    removeStranded(folder, final.fileName(), ::geteuid());
    TempBeside file(folder, final.fileName());
    QString why;
    // A new file is made as any other; one that replaces a file takes its permission
    // bits and, where the system allows, its group, before a byte is written.
    if (!file.create(exists ? 0600 : 0666, &why))
        return fail(ProgramText(ProgramTextId::FolderNotWritable, QDir::toNativeSeparators(folder), why));
    if (exists && !takeOwnership(file.handle(), target, true, &why))
        return fail(why);
    // Written unbuffered to the last byte: a short write (a full disk) is followed
    // by one that fails with the system's reason.
    if (!writeAll(file.handle(), bytes, &why))
        return fail(why);
    // The data must be on the disk before the new file takes the old one's place:
    // a network share may report its full disk only here.
    if (::fsync(file.handle()) != 0)
        return fail(SystemErrorText(errno));
    // The last look and the replacement are one step against every other save that
    // looks: the old file stays locked until the new one has taken its place.
    ReplaceLock replacing;
    if (beforeCommit && exists && !replacing.lock(QFile::encodeName(target), &why))
        return fail(why);
    if (beforeCommit && !beforeCommit(&why))
        return fail(why);
    if (!file.renameOver(target, &why))
        return fail(why);
    return true;
}

bool saveCopyAtomically(
    const QString &path, const QByteArray &bytes, const QString &original, QString *reason)
{
    auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // The copy replaces the name itself: the new file is made beside it and renamed
    // over it; a rename replaces a link, not its target.
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // A folder of that name is not replaced (the rename would fail all the same).
    if (struct stat st; ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return fail(ProgramText(ProgramTextId::NameTakenByFolder));
    removeStranded(folder, info.fileName(), ::geteuid());
    TempBeside file(folder, info.fileName());
    QString why;
    if (!file.create(0600, &why))
        return fail(ProgramText(ProgramTextId::FolderNotWritable, QDir::toNativeSeparators(folder), why));
    if (!takeOwnership(file.handle(), original, true, &why))
        return fail(why);
    if (!writeAll(file.handle(), bytes, &why))
        return fail(why);
    if (::fsync(file.handle()) != 0)
        return fail(SystemErrorText(errno));
    if (!file.renameOver(QDir(folder).filePath(info.fileName()), &why))
        return fail(why);
    return true;
}

WriteObstacle replaceObstacle(const QString &path)
{
    const QFileInfo final = linkedFile(path);
    const QString target = final.absoluteFilePath();
    if (final.exists()) {
        if (const int e = accessError(target, W_OK))
            return WriteObstacle{e, target, false};
    }
    return folderObstacle(final.absolutePath(), target);
}

WriteObstacle copyObstacle(const QString &path)
{
    const QFileInfo info(path);
    return folderObstacle(info.absolutePath(), info.absoluteFilePath());
}

void setAccessCheck(AccessCheck check)
{
    accessCheck() = std::move(check);
}

QString temporaryFileTemplate(const QString &name)
{
    return name + QLatin1String(kMarker) + QString(kTailLength, QLatin1Char('X'));
}

void removeStrandedSaveFiles(const QString &folder, const QString &name)
{
    removeStranded(folder, name, ::geteuid());
}

void removeStrandedSaveFilesOf(const QString &folder, const QString &name, uint owner)
{
    removeStranded(folder, name, uid_t(owner));
}

bool makeFolder(const QString &path, QString *reason)
{
    // Each missing folder from the top down, so that the one that fails is known.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QStringList parts = absolute.split(QLatin1Char('/'));
    QString folder;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            folder += QLatin1Char('/');
        folder += parts[i];
        if (parts[i].isEmpty() || parts[i] == QLatin1String("."))
            continue;
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0 || errno == EEXIST) {
            struct stat st;
            if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode))
                continue;
            errno = ENOTDIR;
        }
        if (reason) {
            const QString why = SystemErrorText(errno);
            *reason = folder == absolute || folder + QLatin1Char('/') == absolute
                ? why
                : QStringLiteral("\"%1\": %2").arg(ClipForMessage(QDir::toNativeSeparators(folder), MessagePathLimit), why);
        }
        return false;
    }
    return true;
}

bool copyFileAtomically(const QString &from, const QString &to, QString *error)
{
    QFile source;
    if (!ReadFile::open(source, from, error))
        return false;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        if (error)
            *error = ProgramText(ProgramTextId::CannotReadFile, ClipForMessage(from, MessagePathLimit),
                FileErrorText(source));
        return false;
    }
    QString why;
    if (!saveFileAtomically(to, bytes, &why)) {
        if (error)
            *error = ProgramText(ProgramTextId::CannotWriteFile, ClipForMessage(to, MessagePathLimit), why);
        return false;
    }
    return true;
}
