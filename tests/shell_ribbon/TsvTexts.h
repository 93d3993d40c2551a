#pragma once

// The UI texts of one language column straight from the text sources, for windows
// shown in tests without building a text database.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

inline QHash<int, QString> readTsvTexts(const QString &folder, int column)
{
    QHash<int, QString> texts;
    const QStringList files = QDir(folder).entryList({QStringLiteral("ResourceString*.tsv")}, QDir::Files);
    for (const QString &name : files) {
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (const QString &line : lines) {
            const QStringList cells = line.split(u'\t');
            bool ok = false;
            const int id = cells.value(0).toInt(&ok);
            if (ok && cells.size() > column)
                texts.insert(id, cells[column].trimmed());
        }
    }
    return texts;
}
