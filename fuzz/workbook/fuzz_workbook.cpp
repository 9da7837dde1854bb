// Feeds arbitrary bytes to the workbook engine as a file: open, every displayed
// text of every sheet, one edit and a save. Any crash, leak or undefined
// behaviour is a fault; a refusal with a message is fine.
//
// Run from the source tree (the seeds are small workbooks of the test fixtures;
// libgsf's own leak on a refused compound file is suppressed):
//
//   mkdir -p build-fuzz/corpus-workbook
//   ASAN_OPTIONS=fast_unwind_on_malloc=0 LSAN_OPTIONS=suppressions=fuzz/workbook/lsan.supp \
//     build-fuzz/fuzz/workbook/fuzz_workbook -max_len=8388608 -len_control=0 -timeout=120 -max_total_time=600 \
//     build-fuzz/corpus-workbook fuzz/workbook/seeds

#include "SheetTexts.h"
#include "Workbook.h"

#include <QFile>
#include <glib.h>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The compound-file library reports what it finds wrong in hostile input on
    // stderr; the engine's own errors are what counts here.
    static const bool quiet = [] {
        g_log_set_default_handler([](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
        return true;
    }();
    Q_UNUSED(quiet);
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.xlsx"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    wb::Workbook book;
    book.setPasswordProvider([](QString *password) {
        static int tries = 0;
        if (++tries % 2 == 0)
            return false;
        *password = QStringLiteral("Secret-1"); // the seeds' password
        return true;
    });
    wb::Error error;
    if (!book.open(path, &error))
        return 0;
    for (int s = 1; s <= book.sheetCount(); ++s) {
        SheetTexts texts;
        book.fillTexts(s, texts, &error);
    }
    book.setCellFromText(2, 3, QStringLiteral("fuzz"));
    book.setCellFromText(1, 1, QStringLiteral("3/4/2027")); // a date: the style table grows
    book.save(&error);
    return 0;
}
