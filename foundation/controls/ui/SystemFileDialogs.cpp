/*
 * Fills a Qt file dialog from the request, runs it modally and returns the chosen path, or an
 * empty string when the operator cancels.
 */
#include "SystemFileDialogs.h"

#include <QFileDialog>

QString SystemFileDialogs::openFile(QWidget *owner, const FileOpenRequest &request)
{
    QFileDialog dialog(owner, request.title, request.initialPath, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Added to a typed name that has no extension of its own.
    dialog.setDefaultSuffix(request.defaultExtension);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // The selection counts only after an accepted dialog; a cancelled one may still hold a
    // highlighted name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString SystemFileDialogs::pickFolder(QWidget *owner, const QString &startFolder)
{
    // Cancelling gives an empty string here too, so callers can test all three methods alike.
    return QFileDialog::getExistingDirectory(owner, QString(), startFolder, QFileDialog::ShowDirsOnly);
}

QString SystemFileDialogs::saveFile(QWidget *owner, const FileOpenRequest &request)
{
    QFileDialog dialog(owner, request.title, request.initialPath, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the operator type the name of a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
