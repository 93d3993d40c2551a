#pragma once

// Points the program and encoder logs at a scoped folder with logging on, and reads
// back what was written (UTF-16LE files), for tests that check log lines.

#include "TempFolder.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"

#include <QDate>
#include <QDir>
#include <QFile>

class LogCapture
{
public:
    LogCapture()
    {
        Places::setLogFolderForTests(m_folder.path());
        Utils::SetLogSwitch(true);
    }
    ~LogCapture()
    {
        Utils::SetLogSwitch(false);
        Places::setLogFolderForTests({});
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Every log file of the folder, concatenated.
    QString allText() const
    {
        QString text;
        const QDir dir(m_folder.path());
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            text += QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
        }
        return text;
    }
    QString programLog() const { return read(Utils::ProgramLogFileName(QDate::currentDate())); }
    QString encoderLog() const { return read(Utils::EncoderLogFileName(QDate::currentDate())); }

private:
    QString read(const QString &name) const
    {
        QFile file(m_folder.file(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    }
    TempFolder m_folder;
};
