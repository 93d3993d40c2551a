#include "TemplateInfo.h"

namespace {

// A fixed field of n code units holds n - 1 of them and its terminator.
void cut(QString &text, int capacity)
{
    if (text.size() >= capacity)
        text.truncate(capacity - 1);
}

} // namespace

void TemplateInfo::cutToCapacity()
{
    cut(pictureFolder, PathCapacity);
    cut(selectedFace, PathCapacity);
    cut(normalFace, PathCapacity);
    cut(fieldList, FieldListCapacity);
    cut(designPath, PathCapacity);
    cut(name, NameCapacity);
}

bool TemplateInfo::isEmptyTemplate() const
{
    return designPath.isEmpty() && name == TemplateNames::Empty;
}
