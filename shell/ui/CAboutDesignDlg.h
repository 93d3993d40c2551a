#pragma once

// The About box: product name with processor type, version and build date, and the
// legal line, from the program's version record.

#include <QDialog>

class QLabel;

class CAboutDesignDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDesignDlg(QWidget *parent = nullptr);

    QString versionText() const;
    QString legalText() const;

private:
    QLabel *m_version;
    QLabel *m_legal;
};
