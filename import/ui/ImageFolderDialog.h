#pragma once

// The main window's image folder picker: the system's folder dialog, starting in the
// project's folder.

#include "import/ImageFieldLookup.h"

#include <QCoreApplication>

class QWidget;

class ImageFolderDialog : public ImageFolderPicker
{
    Q_DECLARE_TR_FUNCTIONS(ImageFolderDialog)
public:
    explicit ImageFolderDialog(QWidget *parent) : m_parent(parent) {}
    QString BrowseImageFolder() override;

private:
    QWidget *m_parent;
};
