#pragma once

// Binding of the libraries the main frame owns, in their order: VantaComm2 from the
// program folder; VantaComm60 only when VantaComm2 bound; the face detection library
// only when both bound. Each is loaded by its absolute path in the program folder.

#include <QString>

class FaceKitFinder;
class SdkLibraryBinding;

struct LibraryBindResult
{
    bool vantaComm2 = false;
    bool vantaComm60 = false;
    bool faceKit = false;
};

namespace LibraryBindChain {

inline constexpr const char16_t *VantaComm2File = u"VantaComm2.so";
inline constexpr const char16_t *VantaComm60File = u"VantaComm60.so";

LibraryBindResult bind(const QString &programFolder, SdkLibraryBinding &vantaComm2, SdkLibraryBinding &vantaComm60,
                       FaceKitFinder &faceKit);

} // namespace LibraryBindChain
