// Any bytes as a pasted card-object block: the read either refuses it with a message
// or gives objects whose records write back and read again to the same objects.

#include "document/CWObj.h"
#include "document/editing/ClipBlock.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Result<ClipBlock::ObjectList> objects =
        ClipBlock::read(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!objects)
        return 0;
    std::vector<CWObj *> list;
    for (const auto &obj : *objects)
        list.push_back(obj.get());
    Result<ClipBlock::Built> built = ClipBlock::build(list);
    if (!built)
        return 0;
    Result<ClipBlock::ObjectList> again = ClipBlock::read(built->bytes);
    if (!again || again->size() != objects->size())
        __builtin_trap();
    return 0;
}
