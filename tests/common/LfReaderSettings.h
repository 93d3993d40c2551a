#pragma once

// The simulated LF reader's settings in a folder of the test's own, found through
// VANTA_LF_READER while the object lives; the reader's journal lists the writes it took.

#include "TempFolder.h"

#include <QFile>
#include <QString>

class LfReaderSettings
{
public:
    explicit LfReaderSettings(const QByteArray &settings)
    {
        m_folder.write(QStringLiteral("LfReader.ini"), settings);
        qputenv("VANTA_LF_READER", QFile::encodeName(m_folder.file(QStringLiteral("LfReader.ini"))));
    }
    ~LfReaderSettings() { qunsetenv("VANTA_LF_READER"); }
    LfReaderSettings(const LfReaderSettings &) = delete;
    LfReaderSettings &operator=(const LfReaderSettings &) = delete;

    // The writes the reader received, one line each.
    QString journal() const
    {
        QFile file(m_folder.file(QStringLiteral("LfReader.journal")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    TempFolder m_folder;
};
