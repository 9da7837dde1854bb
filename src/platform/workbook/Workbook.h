#pragma once

#include "DisplayConventions.h"
#include "WorkbookData.h"
#include "WorkbookError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <future>
#include <memory>

class SheetTexts;

namespace wb {

class CellTextRenderer;
class WorkbookBackend;
struct EncryptionState;

// A spreadsheet workbook (.xlsx, .xlsm, .xls, encrypted or not): open by path, read
// the displayed text of every cell, set cells as a user would type them, save in
// place. The format is recognised from the content, never from the extension.
// Rows, columns and sheets are 1-based. See WorkbookBackend.h for how formats plug in.
class Workbook
{
public:
    // Asked once while opening an encrypted workbook; returns false when the user
    // cancels. A wrong password fails the open (ErrorCode::WrongPassword, "the
    // password is not correct"); it is not asked again.
    using PasswordProvider = std::function<bool(QString *password)>;

    Workbook();
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    void setPasswordProvider(PasswordProvider p);
    bool open(const QString &path, Error *error = nullptr); // on failure the object is empty
    void reset();                          // a new empty workbook (one sheet "Sheet1")
    QString fileName() const;
    int sheetCount() const;
    QString sheetName(int sheet) const;    // 1-based
    // False for a chart, macro or dialog sheet: it shows no cells and takes no edit.
    bool holdsCells(int sheet) const;
    // Why the cell of sheet (1-based) takes no edit; empty
    // when it does. Refused are: every cell of a file this user could not save
    // (readOnlyReason), every cell of a sheet that cannot hold cells, a
    // cell outside the sheet, the cells of a multi-cell array formula (one of a
    // single cell is replaced like any formula, in .xlsx and .xls alike), the
    // cells a merge covers (not its first), a pivot table's output and report
    // filters, a data table's results, the column names of a table, a cell whose
    // value would make the sheet larger than a grid shows (kMaxGridCells), and a
    // cell the format's writer would refuse to save (past the 65,536 rows and 256
    // columns of an .xls sheet, in a format this program cannot save into).
    // setCellFromText refuses the same cells with this reason.
    Message editRefusal(int sheet, int row, int col) const;
    // Why typing text into the cell is refused: editRefusal, a formula, and any
    // value the format's writer would refuse to save (an error value .xls cannot
    // hold, a text longer than a cell holds). setCellFromText refuses the same
    // with the same reason; a save never fails for a value it took.
    Message typedRefusal(int sheet, int row, int col, const QString &text) const;
    // Why a pasted block cannot land when it makes the sheet reach row lastRow and
    // column lastColumn: rows or columns past the format's limits, or a sheet too
    // large to show (kMaxGridCells); the reason says how many do not fit; in a file
    // this user could not save, readOnlyReason. Empty when it can.
    Message pasteRefusal(int sheet, int lastRow, int lastColumn) const;
    int fileActiveSheet() const;           // the tab active when the file was saved, 1-based
    int activeSheet() const;               // 1-based
    bool setActiveSheet(int sheet);
    int rowCount() const;                  // active sheet: last row holding a value
    int colCount() const;                  // active sheet: last column holding a value
    int rowCount(int sheet) const;
    int colCount(int sheet) const;
    // Displayed text as a spreadsheet shows it; row and column 1-based, active sheet.
    QString cellText(int row, int col) const;
    QString cellText(int sheet, int row, int col) const;
    // Every displayed text of sheet (1-based) into out; out row 0 = workbook row 1,
    // sized rowCount x colCount of that sheet.
    void fillTexts(int sheet, SheetTexts &out) const;
    // The same, false (out empty) when the sheet is too large to hold as texts:
    // more cells than kMaxGridCells, texts past SheetTexts::kMaxCharacters, or not
    // enough memory for them.
    bool fillTexts(int sheet, SheetTexts &out, Error *error) const;
    // What a user should know about the opened file though it opened: empty, or
    // that texts longer than a cell holds were cut.
    QString note() const;
    // How many texts of the opened file were cut to the length a cell holds.
    qint64 cutTextCount() const;
    // The message of an open that ran out of memory.
    static Message notEnoughMemory(const QString &path);
    // Most cells fillTexts holds (rows x columns of the used range).
    static constexpr qint64 kMaxGridCells = kMaxSheetCells;
    // Active sheet; text interpreted as a user would type it: empty clears the cell,
    // a number ("1.5", "-2e3", "12%"), a date ("2024-03-15", "3/15/2024", with an
    // optional time), TRUE/FALSE, an error ("#N/A"), else text; a leading apostrophe
    // keeps the rest as text. Numbers, dates and words are read in the workbook's
    // display conventions and the cell's format; see TypedInput. A formula ("=...")
    // is refused (ErrorCode::FormulaRefused) and the cell keeps its value.
    bool setCellFromText(int row, int col, const QString &text, Error *error = nullptr);
    // How cell values are written and typed: the conventions set, else the system's
    // (those of the default locale when the workbook was made or last opened).
    const DisplayConventions &displayConventions() const { return m_conventions; }
    void setDisplayConventions(const DisplayConventions &conventions);
    bool isModified() const;
    // Whether the file on disk is still the one opened (or last saved): the same
    // file (device and inode), size and modification time, and not a path that
    // has become a symbolic link since. False with a message otherwise; save()
    // refuses to write then, and callers may ask before they act on the file.
    bool checkFileUnchanged(Error *error = nullptr) const;
    // Writes a copy of the file (the backup a save keeps of it) to target,
    // replacing an older copy only once the whole copy is written. The copy is of
    // the file as it was read at open (or written by the last save): a file that
    // another program changed since, even in place keeping its size and time, is
    // refused before target is touched. The copy takes the file's permission
    // bits and, where the system allows, its group. The bytes read are kept for
    // the save that follows, which then only compares them with the file.
    bool backUp(const QString &target, Error *error = nullptr) const;
    // Same path, same format, atomic. The edits are written into the bytes read at
    // open (or written by the last save): the file is read again and refused when
    // its content differs, never written over whatever is on disk now.
    bool save(Error *error = nullptr);

    // Why the opened file cannot be saved where it is, with its backup beside it
    // (backupPath), as this user's rights on the file and its folders tell when it
    // was opened or last looked at (checkWritable); empty when it can. Every cell
    // then refuses edits with this reason (editRefusal): no save could keep them.
    const Message &readOnlyReason() const { return m_readOnly; }
    bool isReadOnly() const { return !m_readOnly.isEmpty(); }
    // Looks at the rights again (they may have changed since the file was opened);
    // true when the file can be saved.
    bool checkWritable();
    // The backup a save keeps of the file at path: NAME.old beside it.
    static QString backupPath(const QString &path);

    // Whether the opened file was password protected.
    bool isEncrypted() const;
    // The store, for tools and tests.
    const WorkbookData &data() const { return m_data; }

private:
    bool openInto(const QString &path, Error *error);
    bool loadFile(QByteArray *bytes, Error *error) const;
    // The file's bytes, when they are still those read at open or written by the
    // last save; false with the reason otherwise.
    bool loadUnchangedFile(QByteArray *bytes, Error *error) const;
    // The bytes the last backup read and checked, given up: Taken into bytes when
    // the file still holds them, Changed when it holds others, None when there are
    // none or the file is no longer the one they came from.
    enum class Kept { None, Taken, Changed };
    Kept takeVerifiedFile(QByteArray *bytes) const;
    const SheetData *sheetAt(int sheet) const;
    // The format writer's refusal of an edit (any edit when edit is null), named
    // with the file as a save names it.
    Message writeRefusal(int sheet, int row, int col, const CellEdit *edit) const;
    // Why the value typed into a cell that takes edits is refused; the edit the
    // text makes there (a formula has formula set) in *edit.
    Message valueRefusal(int sheet, int row, int col, const QString &text, CellEdit *edit) const;

    // What identifies the file at a path, to tell whether another program replaced it.
    struct FileIdentity
    {
        bool exists = false;
        bool link = false; // the path itself is a symbolic link
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        static FileIdentity of(const QString &path);
        bool operator==(const FileIdentity &) const = default;
    };

    PasswordProvider m_passwords;
    QString m_path;
    WorkbookData m_data;
    DisplayConventions m_conventions = DisplayConventions::system();
    bool m_conventionsSet = false;
    std::unique_ptr<WorkbookBackend> m_backend;
    // The renderer of single cells' texts, kept while the formats it parsed stay
    // (an edit's text costs no pass over the workbook's formats).
    mutable std::unique_ptr<CellTextRenderer> m_renderer;
    mutable size_t m_rendererFormats = 0;
    std::unique_ptr<EncryptionState> m_encryption; // set for encrypted packages
    int m_active = 1;
    bool m_modified = false;
    Message m_readOnly; // why the file cannot be saved; empty when it can
    FileIdentity m_identity; // of m_path when it was read
    // SHA-256 of the file's bytes as read (not the bytes: a large file's memory),
    // computed by a thread of its own while the workbook is read and shown;
    // waited for when a save needs it.
    std::shared_future<QByteArray> m_fileHash;
    // The file's bytes as the last backup read and found them (taken by the save
    // that follows it), and the file's identity then.
    mutable QByteArray m_verifiedBytes;
    mutable FileIdentity m_verifiedIdentity;
};

} // namespace wb
