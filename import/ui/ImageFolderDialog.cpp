/*
 * Asks for an image folder with the system's picker; a cancelled pick comes back as an empty
 * string.
 */
#include "ImageFolderDialog.h"

#include "foundation/ProjectPaths.h"

#include <QFileDialog>

QString ImageFolderDialog::BrowseImageFolder()
{
    return QFileDialog::getExistingDirectory(m_parent, tr("Select Image Route Folder"), Utils::GetProjectFolder(),
                                             QFileDialog::ShowDirsOnly);
}
