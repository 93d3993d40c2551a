#pragma once

// Writing files in folders only the user can write: their configuration, data and log
// folders and the desktop registration. A link there is the user's own (symlinked
// dotfiles are common) and protects nothing, so it is followed as any desktop program
// follows it. Files the program names inside a project folder, its generated folders or
// the shared temporary folder go through NoLinkFile instead.

#include <QByteArray>
#include <QString>

class QFile;

namespace UserFile {

// The file replaced whole in one rename, missing folders made: the file is either the
// old or the new one. A link in its place keeps being a link and what it names is
// replaced. False with the reason in error.
bool replace(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Opens the file for appending, making it and missing folders; false with errno set.
bool openAppend(QFile &file, const QString &path);

} // namespace UserFile
