#pragma once

// The signature dialog: a signing surface with SAVE, CLOSE and CLEAR. SAVE writes the
// signature as "sign.bmp" (and its 24-bit grey copy "up_sign.bmp") into the image
// folder and closes with OK; CLOSE closes with Cancel.

#include <QDialog>

class QPushButton;
class SigningCanvas;

class CSigDlg : public QDialog
{
    Q_OBJECT

public:
    CSigDlg(const QString &imageFolder, const QString &fileName, QWidget *parent = nullptr);

    // Switches the pad on; false when no pad answers (the dialog is then not shown).
    bool padFound();
    QString imagePath() const { return m_imageFolder + m_fileName; }
    SigningCanvas *canvas() const { return m_canvas; }

private:
    void OnBnClickedSave();
    void OnBnClickedClear();

    QString m_imageFolder;
    QString m_fileName;
    SigningCanvas *m_canvas = nullptr;
};
