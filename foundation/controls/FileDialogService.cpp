/*
 * Passes requests for an existing file, a folder or a file to write to the one installed service.
 * With none installed, the request is logged and an empty string returned, the same answer as a
 * cancelled dialog, so callers need only one check.
 */
#include "FileDialogService.h"

#include "foundation/ProgramLog.h"

namespace {
// Not owned, so it must be replaced or uninstalled before the service is destroyed.
FileDialogService *g_service = nullptr;
}

// The fallback for a service that does not override it, reached even though a service is
// installed.
QString FileDialogService::saveFile(QWidget *, const FileOpenRequest &)
{
    Utils::WriteLog(u"FileDialogService::saveFile", u"this service has no save dialog: nothing chosen");
    return QString();
}

namespace FileDialogs {

void install(FileDialogService *service)
{
    g_service = service;
}

FileDialogService *installed()
{
    return g_service;
}

QString openFile(QWidget *owner, const FileOpenRequest &request)
{
    if (!g_service) {
        Utils::WriteLog(u"FileDialogs::openFile", u"no file dialog service: nothing chosen");
        return QString();
    }
    return g_service->openFile(owner, request);
}

QString pickFolder(QWidget *owner, const QString &startFolder)
{
    if (!g_service) {
        Utils::WriteLog(u"FileDialogs::pickFolder", u"no file dialog service: nothing chosen");
        return QString();
    }
    return g_service->pickFolder(owner, startFolder);
}

QString saveFile(QWidget *owner, const FileOpenRequest &request)
{
    if (!g_service) {
        Utils::WriteLog(u"FileDialogs::saveFile", u"no file dialog service: nothing chosen");
        return QString();
    }
    return g_service->saveFile(owner, request);
}

} // namespace FileDialogs
