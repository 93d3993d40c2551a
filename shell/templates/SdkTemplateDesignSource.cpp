/*
 * Forwards the catalogue's document calls to the VantaComm60 library and hands its result codes
 * back unchanged. The device has to be opened first, and the field and preview calls concern the
 * document opened last, until closeDocument. No state is kept here: the device handle lives in the
 * global g_vantaComm60.
 */
#include "SdkTemplateDesignSource.h"

#include "printer/EmptyDevice.h"
#include "printer/SdkDesignFields.h"
#include "printer/SdkTables.h"

namespace {

constexpr auto kLibrary = DesignFieldSdk::Library::VantaComm60;

} // namespace

bool SdkTemplateDesignSource::openDevice()
{
    if (OpenEmptyDevice() == 0)
        return true;
    CloseEmptyDevice();
    return false;
}

bool SdkTemplateDesignSource::hasDevice() const
{
    return g_vantaComm60.m_hDevice != 0;
}

int SdkTemplateDesignSource::openDocument(const QString &designPath)
{
    // A named copy, so that the pointer from c_str() stays valid during the call.
    const std::u16string path = designPath.toStdU16String();
    return g_vantaComm60.callDocument(g_vantaComm60.m_pfnOpenDocument, path.c_str());
}

int SdkTemplateDesignSource::fieldCount(int &count)
{
    return SdkDesignFields().getFieldCount(kLibrary, count);
}

int SdkTemplateDesignSource::fieldName(int index, QString &name)
{
    return SdkDesignFields().getFieldName(kLibrary, index, name);
}

int SdkTemplateDesignSource::fieldKind(const QString &name, int &kind)
{
    SdkImageUnit unit{};
    unit.version = SdkUnitKind::RecordVersion;
    const int result = SdkDesignFields().getFieldLinkedUnitInfo2(kLibrary, name, unit);
    // A failed call gives kind 0, which the catalogue does not count as text.
    kind = result == 0 ? unit.kind : 0;
    return result;
}

int SdkTemplateDesignSource::previewSize(QSize &size)
{
    QImage page;
    const int result = SdkDesignFields().getPreviewBitmap(kLibrary, 0, page);
    size = page.size();
    return result;
}

int SdkTemplateDesignSource::closeDocument()
{
    return SdkDesignFields().closeDocument(kLibrary);
}
