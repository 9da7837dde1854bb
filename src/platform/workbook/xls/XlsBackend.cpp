#include "XlsBackend.h"

#include "XlsCipher.h"
#include "XlsOleFile.h"
#include "XlsReader.h"
#include "XlsWriter.h"

#include <QFileInfo>

#include <algorithm>

namespace wb {

std::unique_ptr<WorkbookBackend> createXlsBackend()
{
    return std::make_unique<xls::XlsBackend>();
}

bool isBareXlsStream(const QByteArray &file)
{
    return xls::XlsBackend::isBareStream(file);
}

} // namespace wb

namespace wb::xls {

XlsBackend::XlsBackend() = default;
XlsBackend::~XlsBackend() = default;

namespace {

// Names the file in a message of the lower layers ("the file is damaged: ...").
void nameFile(const QString &path, Error *error)
{
    if (!error || error->what.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    const Message &what = error->what;
    if (what.id() == MessageId::FileUnnamed)
        fail(error, error->code, MessageId::FileNamedSentence, { name, *what.arg(0) });
    else if (what.id() == MessageId::WorkbookCannotBeOpened)
        fail(error, error->code, MessageId::WorkbookNamedCannotBeOpened, { name, *what.arg(0) });
    else
        fail(error, error->code, MessageId::FileNamedColon, { name, what });
}

} // namespace

bool XlsBackend::isBareStream(const QByteArray &file)
{
    if (file.size() < 8 || XlsOleFile::isCompoundFile(file))
        return false;
    const auto *p = reinterpret_cast<const uchar *>(file.constData());
    const quint16 length = biff::u16(p + 2);
    return biff::isBof(biff::u16(p)) && length >= 4 && length <= 20;
}

bool XlsBackend::read(const QByteArray &file, const ReadContext &context, WorkbookData &data, Error *error)
{
    QByteArray stream;
    QString streamName;
    m_bare = isBareStream(file);
    bool ok;
    if (m_bare)
        ok = readStream(file, context, data, error);
    else
        ok = XlsOleFile::readWorkbookStream(file, &stream, &streamName, error)
            && readStream(stream, context, data, error);
    if (!ok) {
        nameFile(context.path, error);
        return false;
    }
    // An Excel 2.x-4.0 file is one sheet, which takes the file's name.
    const QString base = QFileInfo(context.path).completeBaseName();
    if (m_version <= biff::Version::Biff4 && !base.isEmpty())
        data.sheets[0].name = base;
    return true;
}

bool XlsBackend::readStream(
    const QByteArray &stream, const ReadContext &context, WorkbookData &data, Error *error)
{
    XlsLayout layout;
    m_cipher.reset();
    layout.stream = stream;
    if (!XlsReader::checkBof(layout.stream, &m_version, error))
        return false;
    if (!decrypt(context, layout.stream, error))
        return false;
    return XlsReader::read(&layout, data, error);
}

bool XlsBackend::decrypt(const ReadContext &context, QByteArray &stream, Error *error)
{
    const QByteArray filePass = XlsReader::filePass(stream);
    if (filePass.isNull())
        return true;
    // Before Excel 97 a password scrambled the stream with XOR only.
    if (m_version != biff::Version::Biff8)
        return fail(error, ErrorCode::UnsupportedFormat, MessageId::FileUnnamed,
                    { Message(MessageId::IsProtectedOld, { XlsReader::formatName(m_version) }) });
    Message why;
    m_cipher = XlsCipher::fromFilePass(filePass, &why);
    if (!m_cipher)
        return fail(error, ErrorCode::UnsupportedFormat, MessageId::WorkbookCannotBeOpened, { why });
    // Workbooks protected against changes only carry the built-in password.
    if (!m_cipher->setPassword(XlsCipher::defaultPassword(), &why)) {
        if (why.id() != MessageId::XlsWrongPassword)
            return fail(error, ErrorCode::UnsupportedFormat, MessageId::WorkbookCannotBeOpened, { why });
        // Asked once: a wrong password ends the open.
        QString password;
        if (!context.passwords || !context.passwords(&password)) {
            m_cipher.reset();
            return fail(error, ErrorCode::PasswordCancelled, MessageId::PasswordNotGiven);
        }
        if (!m_cipher->setPassword(password, &why)) {
            m_cipher.reset();
            if (why.id() != MessageId::XlsWrongPassword)
                return fail(error, ErrorCode::UnsupportedFormat, MessageId::WorkbookCannotBeOpened, { why });
            return fail(error, ErrorCode::WrongPassword, MessageId::FileUnnamed,
                        { Message(MessageId::CannotBeOpened, { MessageId::PasswordNotCorrect }) });
        }
    }
    m_cipher->cryptStream(stream);
    m_filePass = filePass;
    return true;
}

Message XlsBackend::formatRefusal() const
{
    if (m_version == biff::Version::Biff8 && !m_bare)
        return {};
    return Message(MessageId::CannotSaveInto,
        { m_bare && m_version >= biff::Version::Biff5 ? Message(MessageId::BareWorkbookStream)
                                                      : XlsReader::formatName(m_version) });
}

Message XlsBackend::editRefusal(
    const WorkbookData &data, size_t sheet, int row, int col, const CellEdit *edit) const
{
    if (Message format = formatRefusal(); !format.isEmpty())
        return format;
    if (sheet >= data.sheets.size())
        return {};
    return XlsWriter::editRefusal(data.sheets[sheet], row, col, edit);
}

bool XlsBackend::write(const QByteArray &file, const WorkbookData &data, QByteArray *out, Error *error)
{
    if (Message format = formatRefusal(); !format.isEmpty())
        return fail(error, ErrorCode::UnsupportedFormat, format);
    // Without an edit the file stays as it is, byte for byte.
    if (std::all_of(data.sheets.begin(), data.sheets.end(), [](const SheetData &s) { return s.edits.empty(); })) {
        *out = file;
        return true;
    }
    // The edits go into the file as it is now (an earlier save may have
    // changed it since it was read), so its layout is read again.
    XlsLayout layout;
    QString streamName;
    if (!XlsOleFile::readWorkbookStream(file, &layout.stream, &streamName, error))
        return false;
    if (m_cipher) {
        if (XlsReader::filePass(layout.stream) != m_filePass)
            return fail(error, ErrorCode::WriteFailed, MessageId::ProtectionChanged);
        m_cipher->cryptStream(layout.stream);
    }
    WorkbookData globals;
    if (!XlsReader::read(&layout, globals, error, false))
        return false;
    if (globals.sheets.size() != data.sheets.size())
        return fail(error, ErrorCode::WriteFailed, MessageId::SheetsChanged);
    QByteArray stream;
    if (!XlsWriter::write(layout, data, &stream, error))
        return false;
    if (m_cipher)
        m_cipher->cryptStream(stream);
    return XlsOleFile::replaceWorkbookStream(file, streamName, stream, out, error);
}

} // namespace wb::xls
