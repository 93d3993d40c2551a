/*
 * Writes fallback page settings, looks up the design's printer and serves the media masks of each
 * side. Masks are built on demand from the current DesignState and the device type held by
 * g_docDevManager, then kept in m_cache. A printer match empties that cache, so the next request
 * for a side builds its masks anew.
 */
#include "ProgramDeviceEnvironment.h"

#include "MediaMaskFile.h"

#include "document/DesignState.h"
#include "printer/CDocDevManager.h"
#include "printer/PrtUtils.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"

void ProgramDeviceEnvironment::initPage(DocDevMode &record)
{
    Utils::WriteLog(u"CDView::InitPage", u"START");
    record.setU16(DocDevMode::PrintQuality, 300);
    record.setU16(DocDevMode::YResolution, 300);
    record.setI32(DocDevMode::PC1Use, 1);
    record.setI32(DocDevMode::PC1Side, 2);
    if (g_docDevManager.m_laserPrintMode) {
        record.setI32(DocDevMode::PC2Use, 1);
        record.setI32(DocDevMode::PC2Side, 2);
        record.setI32(DocDevMode::PC2Ribbon, 4);
        record.setDeviceName(QStringLiteral("Corvel VANTA-60 Card Printer"));
    } else {
        // PC2Ribbon is written only in laser print mode; here the record keeps its former value,
        // with PC2Use at 0.
        record.setI32(DocDevMode::PC2Use, 0);
        record.setDeviceName(QStringLiteral("Corvel VANTA-31 Card Printer"));
    }
    g_docDevManager.SetDocDev(record);
}

void ProgramDeviceEnvironment::matchDeviceEnvironment(const QString &printerName, const DocDevMode &)
{
    constexpr QStringView tag = u"CDView::MatchDeviceEnvironment";
    QString name = printerName;
    bool created = PrtUtils::GetPrinterInfo2(name).has_value();
    if (!created) {
        PrtUtils utils;
        created = utils.FindPrinterSimiliarLonger(name);
        Utils::WriteLog(tag, u"isCreated = %s", created ? u"TRUE" : u"FALSE");
        Utils::WriteLog(tag, created ? u"Find SimiliarPrinter!!" : u"No SimiliarPrinter..");
    }
    // The masks follow the settings the view applies next.
    m_cache = {};
}

CardRenderer::MediaMasks ProgramDeviceEnvironment::mediaMasks(int side)
{
    // Sides 0 to 3 have a cache slot; other values get empty masks before the index is used below.
    if (side < 0 || side >= int(m_cache.size()))
        return {};
    const DesignState &state = DesignState::current();
    const DocDevMode &record = state.DocDevModeRecord;
    const int deviceType = g_docDevManager.m_documentDeviceType;
    const MediaMaskFile::SideMask mask = MediaMaskFile::sideMask(record, side, deviceType);
    Cached &cached = m_cache[std::size_t(side)];
    const bool wide = CardRenderer::isWideCard(state);
    const QString file = mask.built ? MediaMaskFile::fileName(mask.kind, mask.path, wide, Places::systemFolder()) : QString();
    const QSize size = CardRenderer::cardSize(state);
    // A side without a mask also gives up its slot, so masks from earlier settings are not kept.
    if (!mask.built) {
        cached = {};
        return {};
    }
    // A null card picture counts as a miss, so such a side is built again at the next call, even
    // with the same file and size.
    if (cached.file == file && cached.size == size && !cached.masks.card.isNull())
        return cached.masks;
    Utils::WriteLog(u"CDView::CreateMediaMask", u"START");
    cached = {file, size, MediaMaskFile::forSide(record, side, deviceType, wide, size, Places::systemFolder())};
    return cached.masks;
}
