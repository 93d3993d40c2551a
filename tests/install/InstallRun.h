#pragma once

// What the install tests share: running a tool, an environment whose desktop folders
// are the test's own, and the built program installed into a folder of the test's.

#include <QByteArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace InstallRun {

struct Result
{
    int exitCode = -1; // -1: did not start or did not end normally
    QString output;    // standard output and error, merged
};

Result run(const QString &program, const QStringList &arguments,
           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(), int limitMs = 600000);

// The system's environment with the desktop's folders in `home` and the system's data
// folders `dataDirs`; no desktop session, so xdg-mime answers from those folders.
QProcessEnvironment desktopEnvironment(const QString &home, const QString &dataDirs);

// Installs the built program under DESTDIR `destination` with the prefix /usr, as a
// package is made.
Result installInto(const QString &destination);
// Installs the built program straight into the prefix, as an administrator would.
Result installWithPrefix(const QString &prefix);
// The program folder of an install under `destination`.
QString installedProgramFolder(const QString &destination);

// Starts the program and lets its frame stand a while, then asks it to close as the
// session would (SIGTERM). The exit code, or -1 when it did not end normally;
// stillRunning tells whether it stood until then.
Result runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                  bool *stillRunning);

// A file's bytes; empty when it cannot be read.
QByteArray readAll(const QString &path);

// Every file below a folder, relative, with its size and modification time.
QMap<QString, QString> snapshot(const QString &folder);

// xdg-mime's answers: the type of a file and the default desktop entry of a type.
QString fileType(const QProcessEnvironment &environment, const QString &file);
QString defaultEntry(const QProcessEnvironment &environment, const QString &type);

// With `share` as the desktop's only system data folder and a home in `scratch`: a
// design and a project have the program's types and open with its desktop entry.
void expectDesignsAndProjectsOpenWithTheProgram(const QString &share, const QString &scratch);

} // namespace InstallRun
