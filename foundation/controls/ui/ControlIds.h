#pragma once

// The numeric ids of dialog controls: each control carries its id as the dynamic
// property "ctrlId" (set in the .ui forms), so code addresses controls by the same
// numbers as the dialog templates do.

#include <QWidget>

namespace ControlIds {

inline constexpr char kProperty[] = "ctrlId";

void set(QObject *control, int id);
// The id of a control; 0 when it has none.
int of(const QObject *control);
// The first descendant of `root` (depth first) that has the id; nullptr when none does.
QWidget *find(const QWidget *root, int id);

template<typename T>
T *find(const QWidget *root, int id)
{
    return qobject_cast<T *>(find(root, id));
}

} // namespace ControlIds
