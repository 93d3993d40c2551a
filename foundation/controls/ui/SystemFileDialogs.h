#pragma once

// The file dialog service over Qt's file dialogs; folders only from the file system.

#include "foundation/controls/FileDialogService.h"

class SystemFileDialogs : public FileDialogService
{
public:
    QString openFile(QWidget *owner, const FileOpenRequest &request) override;
    QString pickFolder(QWidget *owner, const QString &startFolder) override;
    QString saveFile(QWidget *owner, const FileOpenRequest &request) override;
};
