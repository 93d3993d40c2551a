#pragma once

// The program's file and folder pickers behind one replaceable service, so that
// windows ask for paths the same way and tests answer without a modal dialog. Other
// dialogs (save, colour) join it as they are needed.

#include <QString>

class QWidget;

struct FileOpenRequest
{
    QString title;
    QString defaultExtension; // without the dot
    QString initialPath;      // a file name, a pattern such as "*.vdz", or a path
    QString filter;           // Qt filter text, e.g. "Vanta Design Files (*.vdz)"
};

class FileDialogService
{
public:
    virtual ~FileDialogService() = default;
    // An existing file; empty when the operator cancelled.
    virtual QString openFile(QWidget *owner, const FileOpenRequest &request) = 0;
    // A file-system folder; empty when the operator cancelled.
    virtual QString pickFolder(QWidget *owner, const QString &startFolder) = 0;
    // A file to write (the operator confirmed replacing an existing one); empty when
    // cancelled. A service without a save dialog answers as cancelled.
    virtual QString saveFile(QWidget *owner, const FileOpenRequest &request);
};

namespace FileDialogs {

// The installed service (not owned); nullptr removes it. Without one, no dialog is
// shown and every pick reads as cancelled.
void install(FileDialogService *service);
FileDialogService *installed();

QString openFile(QWidget *owner, const FileOpenRequest &request);
QString pickFolder(QWidget *owner, const QString &startFolder);
QString saveFile(QWidget *owner, const FileOpenRequest &request);

} // namespace FileDialogs
