#include "ZipReason.h"

#include <zip.h>
#include <zlib.h>

namespace wb {

namespace {

struct ZipCodeMessage
{
    int code;
    MessageId id;
};

constexpr ZipCodeMessage zipCodes[] = {
    { ZIP_ER_MULTIDISK, MessageId::ZipMultiDisk },
    { ZIP_ER_RENAME, MessageId::ZipRenameFailed },
    { ZIP_ER_CLOSE, MessageId::ZipCloseFailed },
    { ZIP_ER_SEEK, MessageId::ZipSeekError },
    { ZIP_ER_READ, MessageId::ZipReadError },
    { ZIP_ER_WRITE, MessageId::ZipWriteError },
    { ZIP_ER_CRC, MessageId::ZipCrcError },
    { ZIP_ER_ZIPCLOSED, MessageId::ZipArchiveClosed },
    { ZIP_ER_NOENT, MessageId::ZipNoEntry },
    { ZIP_ER_EXISTS, MessageId::ZipEntryExists },
    { ZIP_ER_OPEN, MessageId::ZipCannotOpen },
    { ZIP_ER_TMPOPEN, MessageId::ZipTemporaryFileFailed },
    { ZIP_ER_ZLIB, MessageId::ZipZlibError },
    { ZIP_ER_MEMORY, MessageId::ZipOutOfMemory },
    { ZIP_ER_CHANGED, MessageId::ZipEntryChanged },
    { ZIP_ER_COMPNOTSUPP, MessageId::ZipCompressionUnsupported },
    { ZIP_ER_EOF, MessageId::ZipEarlyEnd },
    { ZIP_ER_INVAL, MessageId::ZipInvalidArgument },
    { ZIP_ER_NOZIP, MessageId::ZipNotZip },
    { ZIP_ER_INTERNAL, MessageId::ZipInternalError },
    { ZIP_ER_INCONS, MessageId::ZipInconsistent },
    { ZIP_ER_REMOVE, MessageId::ZipCannotRemove },
    { ZIP_ER_DELETED, MessageId::ZipEntryDeleted },
    { ZIP_ER_ENCRNOTSUPP, MessageId::ZipEncryptionUnsupported },
    { ZIP_ER_RDONLY, MessageId::ZipReadOnly },
    { ZIP_ER_NOPASSWD, MessageId::ZipNoPassword },
    { ZIP_ER_WRONGPASSWD, MessageId::ZipWrongPassword },
    { ZIP_ER_OPNOTSUPP, MessageId::ZipOperationUnsupported },
    { ZIP_ER_INUSE, MessageId::ZipInUse },
    { ZIP_ER_TELL, MessageId::ZipTellError },
    { ZIP_ER_COMPRESSED_DATA, MessageId::ZipDataInvalid },
#ifdef ZIP_ER_CANCELLED
    { ZIP_ER_CANCELLED, MessageId::ZipCancelled },
#endif
};

Message zlibReason(int code)
{
    switch (code) {
    case Z_DATA_ERROR:
        return Message(MessageId::ZlibDataDamaged);
    case Z_MEM_ERROR:
        return Message(MessageId::ZlibOutOfMemory);
    default:
        return Message(MessageId::ZlibOtherError, { code });
    }
}

} // namespace

Message zipReason(int zipCode, int systemType, int systemCode)
{
    Message reason(MessageId::ZipUnknownError, { zipCode });
    for (const ZipCodeMessage &c : zipCodes) {
        if (c.code == zipCode)
            reason = Message(c.id);
    }
    if (systemType == ZIP_ET_SYS && systemCode != 0)
        return Message(MessageId::ReasonDetail, { reason, Message(MessageId::SystemError, { systemCode }) });
    if (systemType == ZIP_ET_ZLIB)
        return Message(MessageId::ReasonDetail, { reason, zlibReason(systemCode) });
    return reason;
}

} // namespace wb
