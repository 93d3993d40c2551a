#pragma once

// One column of a result set: its name, declared type and, in the record buffer, the
// values of the loaded rows in row order.

#include <QString>
#include <QStringList>

struct RecordColumn
{
    QString name;
    QString declaredType;
    int hidden = 0; // 1 when the name contains "_Delete"
    QStringList values;

    static RecordColumn make(const QString &name, const QString &declaredType)
    {
        return RecordColumn{name, declaredType, name.contains(QLatin1String("_Delete")) ? 1 : 0, {}};
    }
};
