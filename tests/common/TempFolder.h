#pragma once

// A scoped temporary folder for one test; set KALVIO_KEEP_TEST_FILES=1 to keep it
// for inspection after a failure.

#include <QString>
#include <QTemporaryDir>

class TempFolder
{
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    // path() + '/' + relative
    QString file(const QString &relative) const;
    // Writes bytes to a file in the folder, making sub-folders; returns its path.
    QString write(const QString &relative, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
};
