#pragma once

// Names and removal of the temporary picture files in the project's ImageTmp folder.
// Removal is guarded: only a file that lies directly in that folder, after resolving
// links and "..", and whose name has one of the temporary prefixes, is ever deleted;
// and only while ImageTmp is a real folder of the project, not a link.

#include <QString>

class QFile;

namespace Utils {

// Opens a file the program names inside the open project's folder (a temporary picture
// in ImageTmp, a preview bitmap) for writing, emptied: nothing between the project folder
// and the file may be a link. A path outside the project is opened as usual.
bool OpenProjectFileForWrite(QFile &file, const QString &path);
// Copies a file into such a place; false when the source cannot be read or the target
// not written (a partial target is removed).
bool CopyIntoProjectFile(const QString &source, const QString &target);

// Removes a file the program named inside the open project (or the link itself in its
// place) without following a link on the way; a path outside the project as usual.
bool RemoveProjectFile(const QString &path);
// Makes a folder the program names inside the open project (QDir::mkpath): false when a
// link lies below the project folder on the way. A path outside the project as usual.
bool MakeProjectFolder(const QString &path);
// Empties the project's ImageTmp folder and removes it, when it is a real folder of the
// project: the first entry that cannot be deleted stops the deletion (logged).
void DeleteTempFile();

// The characters after the last '.' of the file name, in lower case; empty when the
// name has none (a dot in a folder name does not count).
QString GetFileExt(const QString &path);
// The project folder followed by "ImageTmp/" (relative when no project is open).
QString GetImageTmpFolder();
// A new "tempImg_<pid>_<tid>_<n>.png|jpg" path, unique across threads and instances.
QString MakeTempImagePath(const QString &fileName);
// A new "resizeImg_<pid>_<tid>_<n>.<ext>" path; ".png" when the extension is empty.
QString MakeResizeImagePath(const QString &extension);

// Removes a temporary file that other operations made automatically ("resizeimg_",
// "replace_record_temp.", "import_db_temp_", "preview_img_temp", "preview_pane_img_temp_").
bool DeleteAutoTempImageFile(const QString &path);
// Removes a temporary file of the print queue ("PRT_img_temp_").
bool DeletePrintTempImageFile(const QString &path);

} // namespace Utils
