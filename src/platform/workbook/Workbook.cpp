#include "Workbook.h"

#include "ReadFile.h"

#include "CellTextRenderer.h"
#include "NumberFormat.h"
#include "CompoundFileCheck.h"
#include "OfficeCrypto.h"
#include "TypedInput.h"
#include "WorkbookBackend.h"
#include "XlsxBackend.h"

#include "LargePageAllocator.h"
#include "SaveFile.h"
#include "SheetTexts.h"
#include "SystemReason.h"
#include "TaskThreads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <new>
#include <optional>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace wb {

// The password and scheme of an encrypted package, kept to write it back the same way.
struct EncryptionState
{
    QString password;
    OfficeCrypto::Params params;
};

namespace {

// Files above this size are refused before reading them into memory.
constexpr qint64 kMaxFileBytes = qint64(2000) * 1024 * 1024;

QString displayName(const QString &path)
{
    return QFileInfo(path).fileName();
}

QByteArray contentHash(const QByteArray &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr))
        return {};
    return QByteArray(reinterpret_cast<const char *>(digest), int(length));
}

// The hash of bytes, computed by a thread of its own, which lets go of them when
// done (the future's state outlives the computation).
std::shared_future<QByteArray> hashAside(const QByteArray &bytes)
{
    return std::async(std::launch::async, [bytes]() mutable {
               const QByteArray own = std::move(bytes);
               return contentHash(own);
           }).share();
}

// Reads the stretch [from, to) of the file at fd into at; false with errno set
// when reading fails, *shortRead set when the file ends before `to`.
bool readStretch(int fd, char *at, qint64 from, qint64 to, bool *shortRead)
{
    while (from < to) {
        const ssize_t n = ::pread(fd, at, size_t(to - from), off_t(from));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            *shortRead = true;
            return true;
        }
        at += n;
        from += n;
    }
    return true;
}

// The whole content of an open file, as reading it to its end gives it, into
// memory of its own. Most of the time of reading a large file into fresh memory
// goes to the first touch of each page: the buffer is marked for large pages,
// and the stretches of a large file are read by several threads, which take
// their page faults side by side. A file that turns out shorter or longer than
// it was is read again from its start to its end, the plain way. False with the
// reason when reading fails.
// Why reading the file failed: the system's reason, told in the language the
// message is shown in; a reason of Qt's own in the interface's language.
Message fileReason(const QFile &file)
{
    if (const int e = ErrnoOfQtReason(file.errorString()))
        return Message(MessageId::SystemError, { e });
    return Message(MessageId::SystemReason, { FileErrorText(file) });
}

bool readWholeFile(QFile &file, QByteArray *bytes, Message *why)
{
    constexpr qint64 kSlice = qint64(8) << 20; // each thread's share, at the least
    const int fd = file.handle();
    const qint64 size = file.size();
    bool whole = false;
    if (fd >= 0 && size > 0) {
        QByteArray read(size, Qt::Uninitialized);
        LargePageAllocator<char>::advise(read.data(), size_t(size));
        const int threads = int(std::clamp<qint64>(size / kSlice, 1, 4));
        const qint64 share = (size / threads + 4095) / 4096 * 4096;
        std::atomic<bool> failed{false};
        std::atomic<bool> shortRead{false};
        std::atomic<int> failure{0};
        auto readShare = [&](int i) {
            const qint64 from = std::min(size, i * share);
            const qint64 to = i + 1 == threads ? size : std::min(size, from + share);
            bool cut = false;
            if (!readStretch(fd, read.data() + from, from, to, &cut)) {
                failure = errno;
                failed = true;
            }
            if (cut)
                shortRead = true;
        };
        runOnThreads(size_t(threads), [&readShare](size_t i) { readShare(int(i)); });
        if (failed) {
            *why = Message(MessageId::SystemError, { failure.load() });
            return false;
        }
        char more = 0;
        bool cut = false;
        if (!shortRead && readStretch(fd, &more, size, size + 1, &cut) && cut) {
            *bytes = std::move(read);
            whole = true;
        }
    }
    if (!whole) {
        // Empty, shorter or longer than it was, or not a plain file.
        file.seek(0);
        *bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            *why = fileReason(file);
            return false;
        }
    }
    return true;
}

// Whether the file holds exactly bytes, read a stretch at a time into memory
// that is used again and again (cheaper than reading it whole into fresh memory
// and hashing that); nullopt when it cannot be read.
std::optional<bool> fileHolds(const QString &path, const QByteArray &bytes)
{
    QFile file;
    if (!ReadFile::openFile(file, path, nullptr, nullptr))
        return std::nullopt;
    if (file.size() != bytes.size())
        return false;
    constexpr qint64 kStretch = 1 << 20;
    QByteArray stretch(std::min<qint64>(kStretch, std::max<qint64>(bytes.size(), 1)), Qt::Uninitialized);
    for (qint64 at = 0;;) {
        const qint64 n = file.read(stretch.data(), stretch.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return at == bytes.size();
        if (at + n > bytes.size() || std::memcmp(stretch.constData(), bytes.constData() + at, size_t(n)) != 0)
            return false;
        at += n;
    }
}

// The refusal of a save into a file whose content another program changed.
Message changedByAnotherProgram(const QString &path)
{
    return Message(MessageId::FileChanged, { displayName(path) });
}

} // namespace

Workbook::Workbook()
{
    reset();
}

Workbook::~Workbook() = default;

void Workbook::setDisplayConventions(const DisplayConventions &conventions)
{
    m_conventions = conventions;
    m_conventionsSet = true;
    m_renderer.reset();
}

void Workbook::setPasswordProvider(PasswordProvider p)
{
    m_passwords = std::move(p);
}

void Workbook::reset()
{
    m_path.clear();
    m_renderer.reset();
    m_data.clear();
    m_data.sheets.resize(1);
    m_data.sheets[0].name = QStringLiteral("Sheet1");
    m_backend.reset();
    m_encryption.reset();
    m_active = 1;
    m_modified = false;
    m_readOnly = {};
    m_identity = {};
    m_fileHash = {};
    m_verifiedBytes = {};
}

Workbook::FileIdentity Workbook::FileIdentity::of(const QString &path)
{
    FileIdentity id;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return id;
    id.link = S_ISLNK(st.st_mode);
    if (id.link && ::stat(native.constData(), &st) != 0)
        return id;
    id.exists = true;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

bool Workbook::open(const QString &path, Error *error)
{
    Error local;
    bool ok = false;
    try {
        ok = openInto(path, &local);
    } catch (const std::bad_alloc &) {
        reset(); // gives the memory back before anything else is asked of it
        fail(&local, ErrorCode::TooLarge, notEnoughMemory(path));
    } catch (const std::system_error &) { // a thread that could not start: no room for its stack
        reset();
        fail(&local, ErrorCode::TooLarge, notEnoughMemory(path));
    }
    if (!ok) {
        reset();
        if (error)
            *error = local;
        return false;
    }
    if (error)
        *error = {};
    return true;
}

bool Workbook::loadFile(QByteArray *bytes, Error *error) const
{
    QFile file;
    const QString name = displayName(m_path);
    // Only a regular file is opened, and the opening never waits (a pipe would);
    // something that is there but no file is said to be what it is.
    ReadFile::Kind kind = ReadFile::Kind::File;
    int errnum = 0;
    if (!ReadFile::openFile(file, m_path, &kind, &errnum)) {
        switch (kind) {
        case ReadFile::Kind::Missing: return fail(error, ErrorCode::NotFound, MessageId::FileNotFound, { m_path });
        case ReadFile::Kind::File:
            return fail(error, ErrorCode::NotFound, MessageId::FileCannotBeRead,
                { m_path, Message(MessageId::SystemError, { errnum }) });
        case ReadFile::Kind::Folder: return fail(error, ErrorCode::NotFound, MessageId::NotAFile, { m_path, MessageId::WhatFolder });
        case ReadFile::Kind::Pipe: return fail(error, ErrorCode::NotFound, MessageId::NotAFile, { m_path, MessageId::WhatPipe });
        case ReadFile::Kind::Device: return fail(error, ErrorCode::NotFound, MessageId::NotAFile, { m_path, MessageId::WhatDevice });
        case ReadFile::Kind::Other: break;
        }
        return fail(error, ErrorCode::NotFound, MessageId::NotAFile, { m_path, MessageId::WhatSpecial });
    }
    if (file.size() > kMaxFileBytes)
        return fail(error, ErrorCode::TooLarge, MessageId::FileTooLargeToOpen, { name });
    if (Message why; !readWholeFile(file, bytes, &why))
        return fail(error, ErrorCode::NotFound, MessageId::FileCannotBeRead, { m_path, why });
    return true;
}

bool Workbook::openInto(const QString &path, Error *error)
{
    reset();
    if (!m_conventionsSet)
        m_conventions = DisplayConventions::system();
    m_renderer.reset();
    m_path = path;
    const QString name = displayName(path);
    // Taken before reading, so that a change made while the file is read shows too.
    m_identity = FileIdentity::of(path);
    QByteArray bytes;
    if (!loadFile(&bytes, error))
        return false;
    // The content's hash, for the save to tell whether another program changed the
    // file, computed beside the reading.
    m_fileHash = hashAside(bytes);

    ReadContext context;
    context.path = path;
    context.passwords = m_passwords;
    m_data.sheets.clear();

    if (bytes.startsWith(QByteArrayLiteral("PK\x03\x04"))) {
        m_backend = std::make_unique<XlsxBackend>();
    } else if (bytes.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))) {
        Message problem;
        if (!CompoundFileCheck::check(bytes, &problem))
            return fail(error, ErrorCode::Damaged, MessageId::FileNamedSentence,
                        { name, Message(MessageId::IsDamaged, { problem }) });
        const OfficeCrypto::Container kind = OfficeCrypto::containerKind(bytes);
        if (kind == OfficeCrypto::Container::EncryptedPackage) {
            auto state = std::make_unique<EncryptionState>();
            QByteArray package;
            if (!OfficeCrypto::decryptWithPrompt(bytes, m_passwords, &package, &state->password,
                                                 &state->params, name, error))
                return false;
            bytes = std::move(package);
            if (!bytes.startsWith(QByteArrayLiteral("PK\x03\x04")))
                return fail(error, ErrorCode::UnsupportedFormat, MessageId::ProtectedFileNoWorkbook, { name });
            m_encryption = std::move(state);
            m_backend = std::make_unique<XlsxBackend>();
        } else if (kind == OfficeCrypto::Container::Xls) {
            m_backend = createXlsBackend();
            if (!m_backend)
                return fail(error, ErrorCode::UnsupportedFormat, MessageId::XlsNotInThisVersion, { name });
        } else if (kind == OfficeCrypto::Container::Damaged) {
            return fail(error, ErrorCode::Damaged, MessageId::FileNamedSentence,
                        { name, Message(MessageId::IsDamaged, { MessageId::CompoundUnreadable }) });
        } else {
            return fail(error, ErrorCode::NotAWorkbook, MessageId::FileNamedSentence,
                        { name, MessageId::IsOfficeNotWorkbook });
        }
    } else if (isBareXlsStream(bytes)) {
        m_backend = createXlsBackend();
    } else {
        return fail(error, ErrorCode::NotAWorkbook, MessageId::FileNamedSentence, { name, MessageId::IsNotWorkbook });
    }

    if (!m_backend->read(bytes, context, m_data, error)) {
        // Backends speak of "the file"; name it.
        if (error && error->what.id() == MessageId::FileUnnamed)
            fail(error, error->code, MessageId::FileNamed, { name, *error->what.arg(0) });
        return false;
    }
    if (m_data.sheets.empty())
        return fail(error, ErrorCode::Damaged, MessageId::FileNamedSentence,
                    { name, Message(MessageId::IsDamaged, { MessageId::HoldsNoSheet }) });
    m_data.clipTexts();
    if (m_data.fileActiveSheet < 1 || m_data.fileActiveSheet > int(m_data.sheets.size()))
        m_data.fileActiveSheet = 1;
    m_active = m_data.fileActiveSheet;
    // The hash holds the file's bytes, and its thread what it took, until it is
    // joined: the texts shown next must not find them still in memory. It is done
    // long before the reading is.
    std::promise<QByteArray> hash;
    hash.set_value(m_fileHash.get());
    m_fileHash = hash.get_future().share();
    // Known from the start: a file no save could write takes no edits.
    checkWritable();
    return true;
}

bool Workbook::checkWritable()
{
    m_readOnly = {};
    if (m_path.isEmpty())
        return false;
    // As the save needs it: the file and the folder its new copy is made in, then
    // the backup's place.
    Message why;
    if (const WriteObstacle file = replaceObstacle(m_path); file.error) {
        const Message reason(MessageId::SystemError, { file.error });
        why = file.folder ? Message(MessageId::ReadOnlyFolder, { QDir::toNativeSeparators(file.path), reason })
                          : Message(MessageId::ReadOnlyFile, { reason });
    } else if (const WriteObstacle copy = copyObstacle(backupPath(m_path)); copy.error) {
        why = Message(MessageId::ReadOnlyBackup,
            { QDir::toNativeSeparators(backupPath(m_path)), Message(MessageId::SystemError, { copy.error }) });
    }
    if (!why.isEmpty())
        m_readOnly = Message(MessageId::FileReadOnly, { displayName(m_path), why });
    return m_readOnly.isEmpty();
}

QString Workbook::backupPath(const QString &path)
{
    return path + QStringLiteral(".old");
}

QString Workbook::fileName() const
{
    return m_path;
}

int Workbook::sheetCount() const
{
    return int(m_data.sheets.size());
}

const SheetData *Workbook::sheetAt(int sheet) const
{
    if (sheet < 1 || sheet > int(m_data.sheets.size()))
        return nullptr;
    return &m_data.sheets[size_t(sheet - 1)];
}

QString Workbook::sheetName(int sheet) const
{
    const SheetData *s = sheetAt(sheet);
    return s ? s->name : QString();
}

bool Workbook::holdsCells(int sheet) const
{
    const SheetData *s = sheetAt(sheet);
    return s && s->holdsCells;
}

int Workbook::fileActiveSheet() const
{
    return m_data.fileActiveSheet;
}

int Workbook::activeSheet() const
{
    return m_active;
}

bool Workbook::setActiveSheet(int sheet)
{
    if (!sheetAt(sheet))
        return false;
    m_active = sheet;
    return true;
}

int Workbook::rowCount() const
{
    return rowCount(m_active);
}

int Workbook::colCount() const
{
    return colCount(m_active);
}

int Workbook::rowCount(int sheet) const
{
    const SheetData *s = sheetAt(sheet);
    return s ? s->lastRow() : 0;
}

int Workbook::colCount(int sheet) const
{
    const SheetData *s = sheetAt(sheet);
    return s ? s->lastColumn() : 0;
}

QString Workbook::cellText(int row, int col) const
{
    return cellText(m_active, row, col);
}

QString Workbook::cellText(int sheet, int row, int col) const
{
    const SheetData *s = sheetAt(sheet);
    if (!s)
        return {};
    const Cell *cell = s->find(row, col);
    if (!cell)
        return {};
    if (!m_renderer || m_rendererFormats != m_data.formatCodes.size()) {
        m_renderer = std::make_unique<CellTextRenderer>(m_data, m_conventions);
        m_rendererFormats = m_data.formatCodes.size();
    }
    return m_renderer->text(*cell);
}

void Workbook::fillTexts(int sheet, SheetTexts &out) const
{
    fillTexts(sheet, out, nullptr);
}

bool Workbook::fillTexts(int sheet, SheetTexts &out, Error *error) const
{
    out.clear();
    const SheetData *s = sheetAt(sheet);
    if (!s)
        return fail(error, ErrorCode::NotFound, MessageId::WorkbookNoSheetNumber, { sheet });
    if (qint64(s->lastRow()) * s->lastColumn() > kMaxGridCells)
        return fail(error, ErrorCode::TooLarge, MessageId::SheetTooLargeCells,
                    { s->name, s->lastRow(), s->lastColumn() });
    const auto tooLarge = [&] {
        out.clear();
        return fail(error, ErrorCode::TooLarge, MessageId::SheetTooLargeMemory, { s->name });
    };
    try {
        CellTextRenderer renderer(m_data, m_conventions);
        renderer.fill(*s, out);
    } catch (const std::bad_alloc &) {
        return tooLarge();
    } catch (const std::system_error &) {
        return tooLarge();
    }
    if (out.full())
        return tooLarge();
    return true;
}

QString Workbook::note() const
{
    if (m_data.cutTexts == 0)
        return {};
    if (m_data.cutTexts == 1)
        return QStringLiteral("One text of the file is longer than the %L1 characters a cell holds: it is shown "
                              "cut to that length.")
            .arg(kMaxCellText);
    return QStringLiteral("%L1 texts of the file are longer than the %L2 characters a cell holds: they are shown "
                          "cut to that length.")
        .arg(m_data.cutTexts)
        .arg(kMaxCellText);
}

qint64 Workbook::cutTextCount() const
{
    return m_data.cutTexts;
}

Message Workbook::notEnoughMemory(const QString &path)
{
    return Message(MessageId::NotEnoughMemory, { displayName(path) });
}

Message Workbook::editRefusal(int sheet, int row, int col) const
{
    const SheetData *s = sheetAt(sheet);
    if (!s)
        return Message(MessageId::WorkbookNoSheetNumber, { sheet });
    // A file no save could write takes no edit in any cell.
    if (!m_readOnly.isEmpty())
        return m_readOnly;
    if (!s->holdsCells)
        return Message(MessageId::SheetCannotHoldCells, { s->name });
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns)
        return Message(MessageId::CellOutsideSheet, { row, col });
    if (const CellLock *lock = s->lockAt(row, col)) {
        const QString area = lock->area.text();
        switch (lock->kind) {
        case CellLockKind::ArrayFormula:
            return Message(MessageId::CellInArrayFormula, { area });
        case CellLockKind::MergedCells:
            return Message(MessageId::CellUnderMerge,
                           { area, CellArea{lock->area.firstRow, lock->area.firstColumn, lock->area.firstRow,
                                            lock->area.firstColumn}
                                       .text() });
        case CellLockKind::PivotTable:
            return Message(MessageId::CellInPivotTable, { area });
        case CellLockKind::TableHeader:
            return Message(MessageId::CellTableColumnName, { lock->name, area });
        case CellLockKind::PivotFilter:
            return Message(MessageId::CellInPivotFilter, { area });
        case CellLockKind::DataTable:
            return Message(MessageId::CellInDataTable, { area });
        }
    }
    // What the format's writer would refuse there is refused now, with its reason,
    // so that a save never fails for a cell the user typed.
    if (const Message refusal = writeRefusal(sheet, row, col, nullptr); !refusal.isEmpty())
        return refusal;
    // A value there must leave a sheet the program can show again; a sheet
    // already past that (never shown) takes edits within what it spans.
    const qint64 rows = std::max(row, s->lastRow());
    const qint64 columns = std::max(col, s->lastColumn());
    if (rows * columns > kMaxGridCells && rows * columns > qint64(s->lastRow()) * s->lastColumn())
        return Message(MessageId::CellMakesSheetTooLarge, { row, col, s->name, rows, columns });
    return {};
}

Message Workbook::writeRefusal(int sheet, int row, int col, const CellEdit *edit) const
{
    if (!m_backend || sheet < 1 || sheet > sheetCount())
        return {};
    const Message reason = m_backend->editRefusal(m_data, size_t(sheet - 1), row, col, edit);
    if (reason.isEmpty())
        return {};
    return Message(MessageId::FileNamedColon, { displayName(m_path), reason });
}

Message Workbook::valueRefusal(int sheet, int row, int col, const QString &text, CellEdit *edit) const
{
    const SheetData &s = m_data.sheets[size_t(sheet - 1)];
    *edit = TypedInput::edit(m_data, s, row, col, text, m_conventions);
    if (edit->formula)
        return Message(MessageId::FormulaNotComputed);
    // The save's own check of every format (save()).
    if (edit->kind == CellKind::String && edit->text.size() > kMaxCellText)
        return Message(MessageId::FileNamedColon,
            { displayName(m_path),
                Message(
                    MessageId::TextTooLong, { Message(MessageId::SheetRowColumn, { s.name, row, col }) }) });
    return writeRefusal(sheet, row, col, edit);
}

Message Workbook::typedRefusal(int sheet, int row, int col, const QString &text) const
{
    if (Message refusal = editRefusal(sheet, row, col); !refusal.isEmpty())
        return refusal;
    CellEdit edit;
    return valueRefusal(sheet, row, col, text, &edit);
}

Message Workbook::pasteRefusal(int sheet, int lastRow, int lastColumn) const
{
    const SheetData *s = sheetAt(sheet);
    if (!s)
        return Message(MessageId::WorkbookNoSheetNumber, { sheet });
    if (!m_readOnly.isEmpty())
        return m_readOnly;
    const int maxRows = m_backend ? m_backend->maxRows() : kMaxRows;
    const int maxColumns = m_backend ? m_backend->maxColumns() : kMaxColumns;
    const int overRows = std::max(0, lastRow - maxRows);
    const int overColumns = std::max(0, lastColumn - maxColumns);
    if (overRows > 0 && overColumns > 0)
        return Message(
            MessageId::PasteRowsAndColumnsDoNotFit, { overRows, overColumns, maxRows, maxColumns });
    if (overRows > 0)
        return Message(MessageId::PasteRowsDoNotFit, { overRows, maxRows });
    if (overColumns > 0)
        return Message(MessageId::PasteColumnsDoNotFit, { overColumns, maxColumns });
    // The sheet must stay one the program can show: at the block's width, the rows
    // past the most cells a grid holds do not fit.
    const qint64 rows = std::max(lastRow, s->lastRow());
    const qint64 columns = std::max(lastColumn, s->lastColumn());
    if (rows * columns > kMaxGridCells && rows * columns > qint64(s->lastRow()) * s->lastColumn())
        return Message(MessageId::PasteTooLargeToShow,
            { rows - kMaxGridCells / columns, s->name, rows, columns, kMaxGridCells });
    return {};
}

bool Workbook::setCellFromText(int row, int col, const QString &text, Error *error)
{
    if (!holdsCells(m_active))
        return fail(error, ErrorCode::WriteFailed, MessageId::SheetCannotHoldCells, { sheetName(m_active) });
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns)
        return fail(error, ErrorCode::TooLarge, MessageId::CellOutsideSheet, { row, col });
    if (const Message refusal = editRefusal(m_active, row, col); !refusal.isEmpty())
        return fail(error, ErrorCode::WriteFailed, refusal);
    CellEdit edit;
    if (const Message refusal = valueRefusal(m_active, row, col, text, &edit); !refusal.isEmpty())
        return fail(error, edit.formula ? ErrorCode::FormulaRefused : ErrorCode::WriteFailed, refusal);
    // The edit read from the text once, for the checks above and for the store.
    TypedInput::store(m_data, m_data.sheets[size_t(m_active - 1)], row, col, edit);
    m_modified = true;
    return true;
}

bool Workbook::isModified() const
{
    return m_modified;
}

bool Workbook::isEncrypted() const
{
    return m_encryption != nullptr;
}

bool Workbook::checkFileUnchanged(Error *error) const
{
    if (m_path.isEmpty())
        return fail(error, ErrorCode::WriteFailed, MessageId::NoFileToSaveTo);
    const QString name = displayName(m_path);
    const FileIdentity now = FileIdentity::of(m_path);
    if (!now.exists)
        return fail(error, ErrorCode::WriteFailed, MessageId::FileRemoved, { name });
    if (now.link && !m_identity.link)
        return fail(error, ErrorCode::WriteFailed, MessageId::FileReplacedByLink, { name });
    if (now.device != m_identity.device || now.inode != m_identity.inode || now.size != m_identity.size
        || now.modifiedNs != m_identity.modifiedNs)
        return fail(error, ErrorCode::WriteFailed, MessageId::FileChangedOrReplaced, { name });
    if (error)
        *error = {};
    return true;
}

bool Workbook::loadUnchangedFile(QByteArray *bytes, Error *error) const
{
    if (!checkFileUnchanged(error))
        return false;
    switch (takeVerifiedFile(bytes)) {
    case Kept::Taken:
        return true;
    case Kept::Changed:
        return fail(error, ErrorCode::WriteFailed, changedByAnotherProgram(m_path));
    case Kept::None:
        break;
    }
    if (!loadFile(bytes, error)) {
        if (error)
            error->code = ErrorCode::WriteFailed;
        return false;
    }
    const QByteArray read = m_fileHash.valid() ? m_fileHash.get() : QByteArray();
    if (read.isEmpty() || contentHash(*bytes) != read)
        return fail(error, ErrorCode::WriteFailed, changedByAnotherProgram(m_path));
    if (error)
        *error = {};
    return true;
}

Workbook::Kept Workbook::takeVerifiedFile(QByteArray *bytes) const
{
    QByteArray kept = std::exchange(m_verifiedBytes, QByteArray());
    if (kept.isNull() || !(FileIdentity::of(m_path) == m_verifiedIdentity))
        return Kept::None;
    const std::optional<bool> holds = fileHolds(m_path, kept);
    if (!holds) // unreadable: read the plain way, which tells why
        return Kept::None;
    if (!*holds)
        return Kept::Changed;
    *bytes = std::move(kept);
    return Kept::Taken;
}

bool Workbook::backUp(const QString &target, Error *error) const
{
    QByteArray bytes;
    if (!loadUnchangedFile(&bytes, error))
        return false;
    QString why;
    if (!saveCopyAtomically(target, bytes, m_path, &why))
        return fail(error, ErrorCode::WriteFailed, MessageId::BackupNotMade, { target, why });
    // The save that follows a backup finds the file's bytes here, and needs only
    // to see that the file still holds them.
    m_verifiedIdentity = FileIdentity::of(m_path);
    m_verifiedBytes = std::move(bytes);
    if (error)
        *error = {};
    return true;
}

bool Workbook::save(Error *error)
{
    if (!m_backend || m_path.isEmpty())
        return fail(error, ErrorCode::WriteFailed, MessageId::NoFileToSaveTo);
    const QString name = displayName(m_path);
    // A longer text would make the spreadsheet program take the file for a
    // damaged one, whatever the format.
    for (const SheetData &s : m_data.sheets) {
        for (const auto &[key, edit] : s.edits) {
            if (edit.kind == CellKind::String && !edit.formula && edit.text.size() > kMaxCellText)
                return fail(error, ErrorCode::WriteFailed, MessageId::FileNotSaved,
                            { name, Message(MessageId::TextTooLong,
                                            { Message(MessageId::SheetRowColumn,
                                                      { s.name, key >> 16, key & 0xFFFF }) }) });
        }
    }
    if (!checkFileUnchanged(error))
        return false;
    QByteArray container;
    // The bytes are hashed while the new file is made; nothing is written, and no
    // other fault reported, before they are found to be the ones read. Those a
    // backup has just read and checked need no hash.
    std::shared_future<QByteArray> containerHash;
    const Kept kept = takeVerifiedFile(&container);
    if (kept == Kept::Changed)
        return fail(error, ErrorCode::WriteFailed, changedByAnotherProgram(m_path));
    if (kept == Kept::Taken) {
        containerHash = m_fileHash;
    } else {
        if (!loadFile(&container, error)) {
            if (error)
                error->code = ErrorCode::WriteFailed;
            return false;
        }
        containerHash = hashAside(container);
    }
    auto changedByAnother = [&] {
        const QByteArray read = m_fileHash.valid() ? m_fileHash.get() : QByteArray();
        if (!read.isEmpty() && containerHash.get() == read)
            return false;
        fail(error, ErrorCode::WriteFailed, changedByAnotherProgram(m_path));
        return true;
    };
    QByteArray package = container;
    if (m_encryption) {
        OfficeCrypto::Params params;
        if (!OfficeCrypto::decrypt(container, m_encryption->password, &package, &params, name, error)) {
            if (changedByAnother())
                return false;
            if (error)
                error->code = ErrorCode::WriteFailed;
            return false;
        }
    }
    QByteArray plain;
    if (!m_backend->write(package, m_data, &plain, error)) {
        if (changedByAnother())
            return false;
        // The backend sees bytes, not a path: its reason ("sheet ..., row ..., column
        // ...: ...") is told with the workbook it is about.
        if (error)
            fail(error, ErrorCode::WriteFailed, MessageId::FileNotSaved, { name, error->what });
        return false;
    }
    QByteArray out = plain;
    if (m_encryption) {
        if (!OfficeCrypto::encrypt(plain, m_encryption->password, m_encryption->params, container, &out, error)) {
            if (changedByAnother())
                return false;
            if (error)
                error->code = ErrorCode::WriteFailed;
            return false;
        }
    }
    if (changedByAnother())
        return false;
    // Another program may have replaced the file while the new one was made and
    // written: the last look comes right before it takes the old one's place.
    Error replaced;
    auto stillTheSame = [this, &replaced](QString *) { return checkFileUnchanged(&replaced); };
    QString why;
    if (!saveFileAtomically(m_path, out, &why, stillTheSame)) {
        if (replaced.code != ErrorCode::None) {
            if (error)
                *error = replaced;
            return false;
        }
        return fail(error, ErrorCode::WriteFailed, MessageId::FileCannotBeWritten, { m_path, why });
    }
    for (SheetData &s : m_data.sheets) {
        s.edits.clear();
        // The cells edits made join the sorted ones while the save's pass is paid.
        s.settle();
    }
    // The styles added for typed input are the file's now: those of a built-in
    // format shown in the system's conventions keep showing so.
    for (size_t i = 0; i < m_data.addedStyles.size(); ++i) {
        const quint32 style = m_data.fileStyleCount + quint32(i);
        const int id = m_data.addedStyles[i].numFmtId;
        if (NumberFormat::systemBuiltin(id) != 0 && style < m_data.styleFormat.size())
            m_data.styleFormat[style] = m_data.addBuiltinFormat(id);
    }
    m_data.fileStyleCount += quint32(m_data.addedStyles.size());
    m_data.addedStyles.clear();
    m_identity = FileIdentity::of(m_path);
    m_fileHash = hashAside(out);
    m_modified = false;
    return true;
}

} // namespace wb
