#include "SdkDesignFields.h"

#include "CDevChasm.h"
#include "SdkTables.h"

namespace {

constexpr int kNameCapacity = 256;

// Runs the call on the table of the library; both tables name the slots alike.
template<typename Call>
int onTable(DesignFieldSdk::Library library, Call &&call)
{
    if (library == DesignFieldSdk::Library::VantaComm60)
        return call(g_vantaComm60);
    return call(g_vantaComm2);
}

} // namespace

bool SdkDesignFields::isVanta60Driver(const QString &printerName)
{
    return !printerName.isEmpty() && CDevChasm::VerifyDriver(printerName) == 6;
}

int SdkDesignFields::getFieldCount(Library library, int &count)
{
    int32_t n = 0;
    const int result = onTable(library, [&](auto &table) { return table.callDevice(table.m_pfnGetFieldCount, &n); });
    count = result == 0 ? n : 0;
    return result;
}

int SdkDesignFields::getFieldName(Library library, int index, QString &name)
{
    char16_t buffer[kNameCapacity] = {};
    const int result = onTable(library, [&](auto &table) {
        return table.callDevice(table.m_pfnGetFieldName, int32_t(index), buffer, int32_t(kNameCapacity));
    });
    buffer[kNameCapacity - 1] = 0;
    name = result == 0 ? QString::fromUtf16(buffer) : QString();
    return result;
}

int SdkDesignFields::getFieldLinkedUnitInfo2(Library library, const QString &name, SdkImageUnit &unit)
{
    const QString field = name.left(kNameCapacity - 1);
    return onTable(library, [&](auto &table) {
        return table.callDevice(table.m_pfnGetFieldLinkedUnitInfo2, reinterpret_cast<const char16_t *>(field.utf16()),
                                static_cast<void *>(&unit), int32_t(0));
    });
}

int SdkDesignFields::closeDocument(Library library)
{
    return onTable(library, [](auto &table) { return table.callDevice(table.m_pfnCloseDocument); });
}
