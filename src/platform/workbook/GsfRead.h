#pragma once

#include <QByteArray>

#include <gsf/gsf-input.h>

#include <algorithm>

namespace wb {

// Reads a whole libgsf input of at most limit bytes into out, in 1 MiB steps; false
// when the input is larger than limit or a read fails.
inline bool readGsfInput(GsfInput *in, qint64 limit, QByteArray *out)
{
    const gsf_off_t size = gsf_input_size(in);
    if (size < 0 || size > limit)
        return false;
    out->resize(qsizetype(size));
    gsf_off_t done = 0;
    while (done < size) {
        const size_t n = size_t(std::min<gsf_off_t>(size - done, 1 << 20));
        if (!gsf_input_read(in, n, reinterpret_cast<guint8 *>(out->data() + done)))
            return false;
        done += gsf_off_t(n);
    }
    return true;
}

} // namespace wb
