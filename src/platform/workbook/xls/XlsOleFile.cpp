#include "XlsOleFile.h"
#include "CompoundFileCheck.h"
#include "GsfRead.h"

#include "BiffRecord.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <memory>

namespace wb::xls {

namespace {

struct GObjectUnref
{
    void operator()(gpointer p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <typename T> using GsfPtr = std::unique_ptr<T, GObjectUnref>;

void initGsf()
{
    static const bool done = [] {
        gsf_init();
        return true;
    }();
    Q_UNUSED(done);
}

QString takeError(GError *err)
{
    QString message = err && err->message ? QString::fromUtf8(err->message) : QString();
    if (err)
        g_error_free(err);
    return message;
}

GsfInfile *openCompound(const QByteArray &fileBytes, GsfPtr<GsfInput> &input, Message *why)
{
    if (!CompoundFileCheck::check(fileBytes, why))
        return nullptr;
    initGsf();
    input.reset(gsf_input_memory_new(
        reinterpret_cast<const guint8 *>(fileBytes.constData()), fileBytes.size(), FALSE));
    GError *err = nullptr;
    GsfInfile *ole = gsf_infile_msole_new(input.get(), &err);
    // The library's own sentence is English: the engine says it in its words.
    if (const QString reason = takeError(err); !reason.isEmpty())
        *why = Message(MessageId::OleContainerUnreadable);
    return ole;
}


bool copyTree(GsfInfile *from, GsfOutfile *to, const char *skipRootStream, qint64 limit, Message *why)
{
    const int count = gsf_infile_num_children(from);
    for (int i = 0; i < count; ++i) {
        const char *name = gsf_infile_name_by_index(from, i);
        if (!name)
            continue;
        if (skipRootStream && qstrcmp(name, skipRootStream) == 0)
            continue;
        GsfPtr<GsfInput> child(gsf_infile_child_by_index(from, i));
        if (!child) {
            *why = Message(MessageId::OlePartUnreadable, { QString::fromUtf8(name) });
            return false;
        }
        const bool isDir
            = GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0;
        GsfPtr<GsfOutput> out(gsf_outfile_new_child(to, name, isDir));
        if (!out) {
            *why = Message(MessageId::OlePartUnwritable, { QString::fromUtf8(name) });
            return false;
        }
        bool ok = true;
        if (isDir) {
            guint8 clsid[16];
            if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), clsid))
                gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out.get()), clsid);
            ok = copyTree(GSF_INFILE(child.get()), GSF_OUTFILE(out.get()), nullptr, limit, why);
        } else {
            QByteArray data;
            if (!readGsfInput(child.get(), limit, &data)) {
                *why = Message(MessageId::OlePartUnreadable, { QString::fromUtf8(name) });
                ok = false;
            } else if (!gsf_output_write(out.get(), size_t(data.size()),
                           reinterpret_cast<const guint8 *>(data.constData()))) {
                *why = Message(MessageId::OlePartUnwritable, { QString::fromUtf8(name) });
                ok = false;
            }
        }
        if (!gsf_output_close(out.get()) && ok) {
            *why = Message(MessageId::OlePartUnwritable, { QString::fromUtf8(name) });
            ok = false;
        }
        if (!ok)
            return false;
    }
    return true;
}

// The first two bytes of Excel 2.x to 4.x files, which are plain record streams.
bool looksLikeOldBiff(const QByteArray &bytes)
{
    if (bytes.size() < 8)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const quint16 id = biff::u16(p);
    const quint16 len = biff::u16(p + 2);
    return (id == 0x0009 || id == 0x0209 || id == 0x0409 || id == 0x0809) && len >= 4 && len <= 20;
}

} // namespace

bool XlsOleFile::isCompoundFile(const QByteArray &fileBytes)
{
    static const char magic[8] = { '\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1' };
    return fileBytes.size() >= 512 && std::memcmp(fileBytes.constData(), magic, 8) == 0;
}

bool XlsOleFile::readWorkbookStream(
    const QByteArray &fileBytes, QByteArray *stream, QString *streamName, Error *error)
{
    if (!isCompoundFile(fileBytes)) {
        if (looksLikeOldBiff(fileBytes))
            fail(error, ErrorCode::UnsupportedFormat, MessageId::FileUnnamed, { MessageId::IsOldBiff });
        else
            fail(error, ErrorCode::NotAWorkbook, MessageId::FileUnnamed, { MessageId::IsNotWorkbook });
        return false;
    }
    GsfPtr<GsfInput> input;
    Message why;
    GsfPtr<GsfInfile> ole(openCompound(fileBytes, input, &why));
    if (!ole) {
        fail(error, ErrorCode::Damaged, fileDamaged(Message(MessageId::CompoundFileUnreadable, { why })));
        return false;
    }
    const int count = gsf_infile_num_children(ole.get());
    // "Workbook" holds BIFF8; "Book" normally BIFF5, but some writers put BIFF8
    // under that name too: the BOF record inside decides.
    int workbook = -1;
    int book = -1;
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(gsf_infile_name_by_index(ole.get(), i));
        if (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0)
            workbook = i;
        else if (name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0)
            book = i;
    }
    if (workbook < 0)
        workbook = book;
    if (workbook < 0) {
        fail(error, ErrorCode::NotAWorkbook, MessageId::FileUnnamed, { MessageId::IsNotWorkbookNoStream });
        return false;
    }
    *streamName = QString::fromUtf8(gsf_infile_name_by_index(ole.get(), workbook));
    GsfPtr<GsfInput> child(gsf_infile_child_by_index(ole.get(), workbook));
    if (!child || !readGsfInput(child.get(), fileBytes.size(), stream)) {
        fail(error, ErrorCode::Damaged, fileDamaged(MessageId::WorkbookStreamUnreadable));
        return false;
    }
    return true;
}

bool XlsOleFile::replaceWorkbookStream(const QByteArray &fileBytes, const QString &streamName,
    const QByteArray &stream, QByteArray *result, Error *error)
{
    GsfPtr<GsfInput> input;
    Message why;
    GsfPtr<GsfInfile> ole(openCompound(fileBytes, input, &why));
    if (!ole) {
        fail(error, ErrorCode::Damaged, MessageId::OriginalNotReadAgain, { why });
        return false;
    }
    GsfPtr<GsfOutput> sink(gsf_output_memory_new());
    GsfPtr<GsfOutfile> out(gsf_outfile_msole_new(sink.get()));
    const QByteArray name = streamName.toUtf8();
    guint8 clsid[16];
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(ole.get()), clsid))
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out.get()), clsid);

    // The workbook stream first, as spreadsheet programs write it.
    GsfPtr<GsfOutput> book(gsf_outfile_new_child(out.get(), name.constData(), FALSE));
    bool ok = book
        && gsf_output_write(
            book.get(), size_t(stream.size()), reinterpret_cast<const guint8 *>(stream.constData()))
        && gsf_output_close(book.get());
    if (!ok)
        why = Message(MessageId::WorkbookStreamUnwritable);
    ok = ok && copyTree(ole.get(), out.get(), name.constData(), fileBytes.size(), &why);
    const bool closed = gsf_output_close(GSF_OUTPUT(out.get()));
    if (!ok || !closed) {
        fail(error, ErrorCode::WriteFailed, MessageId::CompoundFileNotBuilt,
             { why.isEmpty() ? Message(MessageId::WriteError) : why });
        return false;
    }
    const auto *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    const gsf_off_t size = gsf_output_size(sink.get());
    *result = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
    return true;
}

} // namespace wb::xls
