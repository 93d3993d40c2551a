#pragma once

// What the two simulated libraries' export files share: one tag type per export of the
// export list, the fallback answer for exports the simulation does not serve, and the
// macro that turns the export list into exported C functions.
//
// Each export calls handle<SdkTag::Name>(its arguments). The primary template answers
// "not supported yet"; an export the simulation serves has an explicit specialization
// with the export's own parameter types, defined before the export list is expanded.

#include "SdkExportFlags.h"
#include "SdkResultCodes.h"
#include "SdkTypes.h"
#include "SimDesignLoader.h"
#include "SimEngine.h"

#include "facekit/FaceKitFinder.h"

#include <QDir>
#include <QString>

#include <algorithm>
#include <cstring>

namespace SdkTag {
#define SDK_EXPORT(library, exportName, member, flags, params, args) \
    struct exportName                                                 \
    {                                                                 \
        static constexpr const char *name = #exportName;              \
    };
#include "SdkExports.def"
#undef SDK_EXPORT
} // namespace SdkTag

// The engine of the library being built (defined by each library's export file).
SimEngine &simEngine();

// The library's engine, opening designs with the program's design file reader.
inline SimEngine &engineWithDesigns(SdkLibrary library)
{
    static const SimDesignLoader loader;
    static SimEngine &engine = [&]() -> SimEngine & {
        SimEngine &e = SimEngine::instance(library);
        e.setDocumentLoader(&loader);
        // Automatic portrait framing of the designs opened here uses the face library
        // beside this one; without it the pictures keep their zoom.
        static FaceKitFinder faceKit;
        const QDir folder(SimEngine::libraryFolder());
        if (faceKit.load(folder.filePath(QString::fromUtf16(FaceKitFinder::FileName)), u"SimEngine::faceKit")) {
            faceKit.setClassifierFolder(folder.absolutePath() + QLatin1Char('/'));
            FaceFinder::setCurrent(&faceKit);
        }
        return e;
    }();
    return engine;
}

template<typename Tag, typename... Args>
SdkResult handle(Args...)
{
    return simEngine().notSupported(Tag::name);
}

// Exported under the SDK's name; nothing else leaves the library. No exception may
// cross into the caller.
#define SDK_DEFINE_EXPORT(exportName, params, args)                                       \
    extern "C" __attribute__((visibility("default"))) SdkResult exportName params          \
    {                                                                                      \
        try {                                                                              \
            return handle<SdkTag::exportName> args;                                        \
        } catch (...) {                                                                    \
            return SdkCode::ErrorStatus;                                                   \
        }                                                                                  \
    }

namespace SdkText {

inline QString fromWide(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// ANSI text of at most length bytes (the text may end earlier at a NUL).
inline QString fromAnsi(const char *text, int32_t length)
{
    if (!text || length <= 0)
        return QString();
    return QString::fromLatin1(text, static_cast<qsizetype>(strnlen(text, static_cast<size_t>(length))));
}

// Copies text into a caller's ANSI buffer of length bytes, zero-terminated.
inline void toAnsi(const QString &text, char *buffer, int32_t length)
{
    if (!buffer || length <= 0)
        return;
    const QByteArray bytes = text.toLatin1();
    const qsizetype count = std::min<qsizetype>(bytes.size(), length - 1);
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(count));
    buffer[count] = '\0';
}

} // namespace SdkText
