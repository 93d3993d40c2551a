/*
 * Builds the signing dialog around a SigningCanvas and saves what was drawn. On SAVE the canvas
 * writes the bitmap at a fixed size, ConvertSignatureBitmap reads that file back to make the "up_"
 * copy, and then the dialog is accepted. A failed save leaves the dialog open with the drawing
 * untouched.
 */
#include "CSigDlg.h"

#include "SignatureBitmap.h"

#include "platform/readers/SigningCanvas.h"

#include <QFile>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The size the signature is saved at, in pixels.
constexpr int SavedWidth = 500;
constexpr int SavedHeight = 150;

} // namespace

CSigDlg::CSigDlg(const QString &imageFolder, const QString &fileName, QWidget *parent)
    : QDialog(parent), m_imageFolder(imageFolder), m_fileName(fileName)
{
    setWindowTitle(tr("Dialog"));
    m_canvas = new SigningCanvas(this);
    m_canvas->setObjectName(QStringLiteral("1001"));
    m_canvas->setMinimumSize(428, 128);

    auto *save = new QPushButton(tr("SAVE"), this);
    save->setObjectName(QStringLiteral("1002"));
    auto *close = new QPushButton(tr("CLOSE"), this);
    close->setObjectName(QStringLiteral("1003"));
    auto *clear = new QPushButton(tr("CLEAR"), this);
    clear->setObjectName(QStringLiteral("1004"));
    // Buttons in a QDialog are auto-default, so Enter could otherwise press one of them.
    for (QPushButton *button : {save, close, clear})
        button->setAutoDefault(false);

    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    buttons->addWidget(clear);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_canvas, 1);
    layout->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, &CSigDlg::OnBnClickedSave);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(clear, &QPushButton::clicked, this, &CSigDlg::OnBnClickedClear);
}

bool CSigDlg::padFound()
{
    return m_canvas->switchOn();
}

void CSigDlg::OnBnClickedSave()
{
    const QString path = imagePath();
    // With an empty folder the path would be the bare file name and land in the working directory.
    if (m_imageFolder.isEmpty() || !m_canvas->saveBitmap(path, SavedWidth, SavedHeight)) {
        // Not modal for the caller: the operator may try again or close.
        auto *box = new QMessageBox(QMessageBox::Warning, tr("Sign"), tr("Image Save Error"), QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("ImageSaveError"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once, so the box lives on the heap and deletes itself when closed.
        box->open();
        return;
    }
    const QByteArray source = QFile::encodeName(path);
    // Plain joining, so the folder must end with a separator: "/img/" and "sign.bmp" give
    // "/img/up_sign.bmp".
    const QByteArray copy = QFile::encodeName(m_imageFolder + QStringLiteral("up_") + m_fileName);
    ConvertSignatureBitmap(source.constData(), copy.constData());
    accept();
}

void CSigDlg::OnBnClickedClear()
{
    m_canvas->clear();
}
