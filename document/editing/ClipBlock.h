#pragma once

// The block of card-object records the program puts on the clipboard: a 12-byte
// header (1, the object count, the block's size) and one record per object, each
// written by its element. Reading checks every length, count and type before a byte
// behind it is touched; a damaged block is refused whole, so a paste never brings in
// half of what was copied.

#include "document/CWObj.h"
#include "document/OwnedPtr.h"

#include "foundation/Result.h"
#include "platform/win/WinTypes.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace ClipBlock {

constexpr int HeaderSize = 12;
constexpr int Version = 1;

struct Built {
    QByteArray bytes;
    // The union of the copied objects' rectangles.
    RECT bounds{};
    int count = 0;
};

// The records of the objects in order. Fails when the block would not fit 32 bits.
Result<Built> build(const std::vector<CWObj *> &objects);

using ObjectList = std::vector<OwnedPtr<CWObj>>;

// Every whole record of the block as a new card object; a tail shorter than a
// record's base part is ignored.
Result<ObjectList> read(QByteArrayView block);

// One new card object from one record (its length word included).
Result<OwnedPtr<CWObj>> ObjectFromRecord(QByteArrayView record);

} // namespace ClipBlock
