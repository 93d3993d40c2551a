/*
 * Reads and writes the fields, linked units and previews of the open design through the global SDK
 * tables. Each method picks a table by library and goes through its callDevice, so without a
 * loaded library, an open device and a bound slot it returns -1 and makes no call. Results are
 * passed on as the library gave them, 0 being success. Previews and closing a document share the
 * table's preview turn, because closing frees the buffer a preview is copied from.
 */
#include "SdkDesignFields.h"

#include "foundation/ProgramLog.h"

#include "CDevChasm.h"
#include "SdkTables.h"

namespace {

// In UTF-16 units with the closing zero, so a name has at most 255 units.
constexpr int kNameCapacity = 256;

// Runs the call on the table of the library; both tables name the slots alike.
template<typename Call>
int onTable(DesignFieldSdk::Library library, Call &&call)
{
    // Every other library value falls through to g_vantaComm2.
    if (library == DesignFieldSdk::Library::VantaComm60)
        return call(g_vantaComm60);
    return call(g_vantaComm2);
}

} // namespace

// An empty name is answered with false before the driver check is made.
bool SdkDesignFields::isVanta60Driver(const QString &printerName)
{
    return !printerName.isEmpty() && CDevChasm::VerifyDriver(printerName) == 6;
}

int SdkDesignFields::getFieldCount(Library library, int &count)
{
    int32_t n = 0;
    const int result = onTable(library, [&](auto &table) { return table.callDevice(table.m_pfnGetFieldCount, &n); });
    // The caller sees 0 after a failure, never a half-written count.
    count = result == 0 ? n : 0;
    return result;
}

int SdkDesignFields::getFieldName(Library library, int index, QString &name)
{
    char16_t buffer[kNameCapacity] = {};
    const int result = onTable(library, [&](auto &table) {
        return table.callDevice(table.m_pfnGetFieldName, int32_t(index), buffer, int32_t(kNameCapacity));
    });
    // Ends the text even if the library filled all 256 units; fromUtf16 without a length reads up
    // to a zero.
    buffer[kNameCapacity - 1] = 0;
    name = result == 0 ? QString::fromUtf16(buffer) : QString();
    return result;
}

int SdkDesignFields::getFieldLinkedUnitInfo2(Library library, const QString &name, SdkImageUnit &unit)
{
    return getLinkedUnit(library, name, unit, false);
}

// The flag goes to the library as 1 or 0; getFieldLinkedUnitInfo2 is the same call with 0.
int SdkDesignFields::getLinkedUnit(Library library, const QString &name, SdkImageUnit &unit, bool next)
{
    // A named local, because the pointer from utf16() must stay valid through the call.
    const QString field = name.left(kNameCapacity - 1);
    return onTable(library, [&](auto &table) {
        return table.callDevice(table.m_pfnGetFieldLinkedUnitInfo2, reinterpret_cast<const char16_t *>(field.utf16()),
                                static_cast<void *>(&unit), int32_t(next ? 1 : 0));
    });
}

int SdkDesignFields::setFieldValue(Library library, const QString &name, const QString &value)
{
    const QString field = name.left(kNameCapacity - 1);
    return onTable(library, [&](auto &table) {
        return table.callDevice(table.m_pfnSetFieldValue, reinterpret_cast<const char16_t *>(field.utf16()),
                                reinterpret_cast<const char16_t *>(value.utf16()));
    });
}

int SdkDesignFields::setUnitInfo2(Library library, SdkImageUnit &unit)
{
    return onTable(library,
                   [&](auto &table) { return table.callDevice(table.m_pfnSetUnitInfo2, static_cast<void *>(&unit)); });
}

int SdkDesignFields::getUnitInfo2Direct(Library library, SdkImageUnit &unit)
{
    return onTable(library, [&](auto &table) {
        return table.callDevice(table.m_pfnGetUnitInfo2Direct, static_cast<void *>(&unit));
    });
}

QImage SdkDesignFields::previewPicture(const SdkBitmapHeader &header)
{
    // Only the 40-byte header of a 24-bit picture of a card's size is read; anything else
    // counts as no picture.
    constexpr int32_t kMaxSide = 8192;
    // The height limits also keep the negation below from overflowing, which the smallest int32
    // would do.
    if (header.size != 40 || header.bitCount != 24 || header.width <= 0 || header.width > kMaxSide
        || header.height == 0 || header.height < -kMaxSide || header.height > kMaxSide)
        return {};
    // 24-bit rows, blue first, each padded to four bytes; bottom-up for a positive height.
    const int width = header.width;
    const int height = header.height < 0 ? -header.height : header.height;
    const bool bottomUp = header.height > 0;
    // A width of 5 takes 15 bytes, and (15 + 3) / 4 * 4 makes the row 16.
    const qsizetype stride = (qsizetype(width) * 3 + 3) / 4 * 4;
    // The header must be the one in the library's buffer, not a copy, as the pixels are read from
    // the memory right behind it.
    const auto *pixels = reinterpret_cast<const uchar *>(&header) + header.size;
    QImage page(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar *row = pixels + (bottomUp ? height - 1 - y : y) * stride;
        auto *out = reinterpret_cast<QRgb *>(page.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    return page;
}

int SdkDesignFields::getPreviewBitmap(Library library, int side, QImage &page)
{
    page = QImage();
    // The picture is copied out under the library's preview turn: the record pane's worker
    // and the window each ask for pages and open designs.
    const int result = onTable(library, [&](auto &table) {
        // Held until the copy is done. The call inside is callDevice, not callDocument, which
        // would lock this non-recursive mutex a second time.
        std::lock_guard turn(table.m_previewTurn);
        const SdkBitmapHeader *header = nullptr;
        const int called = table.callDevice(table.m_pfnGetPreviewBitmap, int32_t(side), &header);
        // A success without a picture is turned into -1, so 0 means that page was filled.
        if (called != 0 || !header)
            return called != 0 ? called : -1;
        page = previewPicture(*header);
        return 0;
    });
    if (result != 0)
        return result;
    if (page.isNull()) {
        Utils::WriteLog(u"CMainFrame::LoadPreviewImage", u"side %d: no usable picture", side);
        return -1;
    }
    return 0;
}

int SdkDesignFields::closeDocument(Library library)
{
    return onTable(library, [](auto &table) { return table.callDocument(table.m_pfnCloseDocument); });
}
