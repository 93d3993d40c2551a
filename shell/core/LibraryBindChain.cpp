/*
 * Binds the libraries as a chain that stops at the first failure, which leaves that flag and the
 * ones after it false.
 */
#include "LibraryBindChain.h"

#include "SdkLibraryBinding.h"

#include "facekit/FaceKitFinder.h"

#include <QDir>

namespace LibraryBindChain {

LibraryBindResult bind(const QString &programFolder, SdkLibraryBinding &vantaComm2, SdkLibraryBinding &vantaComm60,
                       FaceKitFinder &faceKit)
{
    const QDir folder(programFolder);
    LibraryBindResult result;
    result.vantaComm2 = vantaComm2.load(folder.absoluteFilePath(QString::fromUtf16(VantaComm2File)));
    if (!result.vantaComm2)
        return result;
    // A failure here leaves VantaComm2 loaded: this function frees nothing, so releasing it is
    // left to the caller.
    result.vantaComm60 = vantaComm60.load(folder.absoluteFilePath(QString::fromUtf16(VantaComm60File)));
    if (!result.vantaComm60)
        return result;
    result.faceKit = faceKit.load(folder.absoluteFilePath(QString::fromUtf16(FaceKitFinder::FileName)));
    return result;
}

} // namespace LibraryBindChain
