// The design side of the simulated printers' engine.

#include "SdkResultCodes.h"
#include "SimEngine.h"
#include "SimPreviewBitmap.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// A null pointer becomes an empty string, so callers need only one test for both. Without a
// length, fromUtf16 reads up to the terminating zero, which the caller's text must therefore have.
QString textOf(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// Copies as much text as fits and answers Success even when it had to cut, so the caller gets no
// sign of a shortened text. Size counts char16_t units, not bytes: ten characters into a size of 5
// give four characters and the zero in buffer[4].
SdkResult copyText(const QString &text, char16_t *buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return SdkCode::InvalidBufPointer;
    // One place is kept for the zero; a size of 1 copies nothing and leaves an empty string.
    const qsizetype length = std::min<qsizetype>(text.size(), size - 1);
    std::copy_n(reinterpret_cast<const char16_t *>(text.utf16()), length, buffer);
    buffer[length] = u'\0';
    return SdkCode::Success;
}

} // namespace

void SimEngine::setDocumentLoader(const SimDocumentLoader *loader)
{
    // Passing null switches the design calls back to NotSupportYet, closeDocument included;
    // designs already open stay in their sessions.
    std::lock_guard lock(m_mutex);
    m_documentLoader = loader;
}

// Adds the two checks that calls on an open design share, on top of what run does. The loader is
// tested before the design, so without a loader the answer is NotSupportYet whether or not a
// design is open. The work can rely on a design being there.
SdkResult SimEngine::runDocument(const char *exportName, SdkHandle handle, bool journal, const QString &details,
                                 const std::function<SdkResult(Session &, SimDocument &)> &work)
{
    return run(exportName, handle, Needs::AnyDevice, journal, details, [&](Session &session, SimDevice *) {
        if (!m_documentLoader)
            return SdkCode::NotSupportYet;
        if (!session.document)
            return SdkCode::NoPrintData;
        return work(session, *session.document);
    });
}

SdkResult SimEngine::openDocument(const char *exportName, SdkHandle handle, const char16_t *path)
{
    const QString file = textOf(path);
    // Filled inside the work and read after run has returned, because the result code alone cannot
    // carry the loader's message.
    QString failure;
    const SdkResult result = run(exportName, handle, Needs::AnyDevice, true, QStringLiteral("path=%1").arg(file),
                                 [&](Session &session, SimDevice *) {
                                     // This goes through run rather than runDocument, which would
                                     // demand a design that is already open.
                                     if (!m_documentLoader)
                                         return SdkCode::NotSupportYet;
                                     if (file.isEmpty())
                                         return SdkCode::InvalidParam;
                                     // A missing path and a folder both end here; FileRead below
                                     // is for a file that exists but that the loader cannot open.
                                     if (!QFileInfo(file).isFile())
                                         return SdkCode::FileNotFound;
                                     auto opened = m_documentLoader->open(file);
                                     // The session is changed only after a successful load, so a
                                     // failed open keeps the earlier design and its previews.
                                     if (!opened) {
                                         failure = opened.message();
                                         return SdkCode::FileRead;
                                     }
                                     // A design opened over another replaces it.
                                     session.document = opened.takeValue();
                                     // These bitmaps show the design just replaced; clearing them
                                     // ends the life of pointers previewBitmap gave out for it.
                                     for (QByteArray &preview : session.previews)
                                         preview.clear();
                                     return SdkCode::Success;
                                 });
    // A second journal entry, next to the one run writes for the call, that holds the loader's
    // reason.
    if (!failure.isEmpty())
        m_journal.record(QString::fromLatin1(exportName), QString(), QStringLiteral("reading failed: %1").arg(failure),
                         result);
    return result;
}

SdkResult SimEngine::closeDocument(const char *exportName, SdkHandle handle)
{
    // Uses run directly, so closing with no design open is also a Success.
    return run(exportName, handle, Needs::AnyDevice, true, QString(), [&](Session &session, SimDevice *) {
        if (!m_documentLoader)
            return SdkCode::NotSupportYet;
        session.document.reset();
        for (QByteArray &preview : session.previews)
            preview.clear();
        return SdkCode::Success;
    });
}

SdkResult SimEngine::fieldCount(const char *exportName, SdkHandle handle, int32_t *count)
{
    return runDocument(exportName, handle, false, QString(), [&](Session &, SimDocument &document) {
        if (!count)
            return SdkCode::InvalidBufPointer;
        *count = static_cast<int32_t>(document.fieldNames().size());
        return SdkCode::Success;
    });
}

SdkResult SimEngine::fieldName(const char *exportName, SdkHandle handle, int32_t index, char16_t *name, int32_t size)
{
    return runDocument(exportName, handle, false, QString(), [&](Session &, SimDocument &document) {
        const QStringList names = document.fieldNames();
        // The index counts from 0: with three names, 0 to 2 are accepted.
        if (index < 0 || index >= names.size())
            return SdkCode::InvalidParam;
        return copyText(names[index], name, size);
    });
}

SdkResult SimEngine::fieldValue(const char *exportName, SdkHandle handle, const char16_t *name, char16_t *value,
                                int32_t size)
{
    return runDocument(exportName, handle, false, QString(), [&](Session &, SimDocument &document) {
        const QString field = textOf(name);
        // Tested separately so that an unknown field is told apart from a field whose value is
        // empty. The match is case-sensitive.
        if (!document.fieldNames().contains(field))
            return SdkCode::FieldNotFound;
        return copyText(document.fieldValue(field), value, size);
    });
}

SdkResult SimEngine::setFieldValue(const char *exportName, SdkHandle handle, const char16_t *name,
                                   const char16_t *value)
{
    return runDocument(exportName, handle, false, QString(), [&](Session &, SimDocument &document) {
        // A null value is passed on as empty text.
        return document.setFieldValue(textOf(name), textOf(value)) ? SdkCode::Success : SdkCode::FieldNotFound;
    });
}

SdkResult SimEngine::linkedUnit(const char *exportName, SdkHandle handle, const char16_t *name, void *unit,
                                int32_t which)
{
    return runDocument(exportName, handle, false, QString(), [&](Session &, SimDocument &document) {
        if (!unit)
            return SdkCode::InvalidBufPointer;
        SdkImageUnit record;
        // Copying through a local record works for a caller's pointer of any alignment. The design
        // sees the caller's contents first, and the result is copied back only on success, so a
        // failed lookup leaves the caller's record as it was.
        std::memcpy(&record, unit, sizeof record);
        if (!document.linkedUnit(textOf(name), which, record))
            return SdkCode::FieldNotFound;
        std::memcpy(unit, &record, sizeof record);
        return SdkCode::Success;
    });
}

SdkResult SimEngine::setUnit(const char *exportName, SdkHandle handle, const void *unit)
{
    return runDocument(exportName, handle, false, QString(), [&](Session &, SimDocument &document) {
        if (!unit)
            return SdkCode::InvalidBufPointer;
        SdkImageUnit record;
        std::memcpy(&record, unit, sizeof record);
        // The record is input only here, so nothing is copied back.
        return document.setUnit(record) ? SdkCode::Success : SdkCode::ObjectNotFound;
    });
}

SdkResult SimEngine::unitDirect(const char *exportName, SdkHandle handle, void *unit)
{
    return runDocument(exportName, handle, false, QString(), [&](Session &, SimDocument &document) {
        if (!unit)
            return SdkCode::InvalidBufPointer;
        SdkImageUnit record;
        std::memcpy(&record, unit, sizeof record);
        // Works in both directions like linkedUnit, but the record alone is passed, without a
        // field name.
        if (!document.unitDirect(record))
            return SdkCode::ObjectNotFound;
        std::memcpy(unit, &record, sizeof record);
        return SdkCode::Success;
    });
}

SdkResult SimEngine::previewBitmap(const char *exportName, SdkHandle handle, int32_t page, int32_t lastPage,
                                   const SdkBitmapHeader **bitmap)
{
    return runDocument(exportName, handle, false, QString(), [&](Session &session, SimDocument &document) {
        if (!bitmap)
            return SdkCode::InvalidBufPointer;
        *bitmap = nullptr;
        // Page must lie within both the caller's last page and the four preview slots: page 2 with
        // lastPage 1 is refused, and so is page 4 with lastPage 5. The output pointer is already
        // null by then.
        if (page < 0 || page > lastPage || page > 3)
            return SdkCode::InvalidParam;
        // A reference to the session's slot, not a local copy, because the pointer handed out
        // below must outlive this call. Rendering a page again replaces only that page's bytes.
        QByteArray &preview = session.previews[page];
        preview = SimPreviewBitmap::fromImage(document.renderSide(page));
        if (preview.isEmpty())
            return SdkCode::NoPrintData;
        *bitmap = reinterpret_cast<const SdkBitmapHeader *>(preview.constData());
        return SdkCode::Success;
    });
}
