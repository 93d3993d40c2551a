/*
 * Keeps each id on the control itself, so lookups walk the widget tree and need no separate table.
 */
#include "ControlIds.h"

#include <QVariant>
#include <QWidget>

namespace ControlIds {

void set(QObject *control, int id)
{
    control->setProperty(kProperty, id);
}

int of(const QObject *control)
{
    // A missing property yields an invalid QVariant, which toInt() turns into 0.
    return control->property(kProperty).toInt();
}

QWidget *find(const QWidget *root, int id)
{
    if (!root)
        return nullptr;
    const auto children = root->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (of(child) == id)
            return child;
    }
    return nullptr;
}

} // namespace ControlIds
