#pragma once

#include "ReadBackLookup.h"

#include <QList>

// The read-back look-up done the plain way, one column scan and one row scan
// per grid and tag, as the reference the indexed ReadBackLookup must agree with.
// entries are the slot-table entries in table order.
ReadBackResult RowScanLookUp(const QList<ReadBackSheet> &entries, int activeGrid,
                             int activeFileNo, QStringView tag, bool isShow, UpdateMethod method);
