/*
 * Keeps four rendered card pages in m_pages and draws the two of the card m_previewCard names into
 * the pane's front and back controls. LoadAllPreview validates the field data, then runs
 * LoadPreviewImage for pages 1 to 4, which fetches a page from the printer library, stores it and
 * draws it if its card is shown. ShowPreviewImage takes a finished picture instead of fetching
 * one. While holdPages is on, fetches are noted in m_asked and made when the last hold ends.
 */
#include "FrameCardPreview.h"

#include "database/CVantaDB.h"
#include "database/DesignFieldSdk.h"
#include "database/ui/CVantaDBPaneDlg.h"
#include "document/DesignState.h"
#include "printer/CDocDevManager.h"
#include "shell/workspace/PreviewFit.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb PaneBackground = 0xFFFDFDFD;

// Pages 1 and 2 are card 1, pages 3 and 4 card 2; odd pages are fronts.
int cardOf(int page)
{
    // The result counts from zero, as m_previewCard does: page 2 gives 1 / 2 = 0 and page 3 gives
    // 2 / 2 = 1.
    return (page - 1) / 2;
}

bool isBack(int page)
{
    return page % 2 == 0;
}

} // namespace

QImage FrameCardPreview::render(QSize control, const QImage &page)
{
    // While nothing is open the usual card size stands.
    const QSize card = g_docDevManager.m_open_state == CDocDevManager::Open
                           ? QSize(g_docDevManager.m_cardPageSize.cx, g_docDevManager.m_cardPageSize.cy)
                           : QSize(1012, 636);
    return PreviewFit::render(control, page, card, PaneBackground);
}

void FrameCardPreview::LoadAllPreview()
{
    if (!m_db.CheckVDZFieldInfo()) {
        Prompts::show(PromptKind::Error, u"M0034"_s);
        return;
    }
    const bool project = g_docDevManager.ProjectKind == CDocDevManager::Project;
    // The chain stops at the first step that fails, so the binding is saved only after the three
    // steps before it succeeded. Either early return leaves the stored pages as they were.
    if (project
        && !(m_db.CheckDBFieldInfo() && m_db.LoadBindingInfo() && m_db.CompareFieldInfo() && m_db.SaveBindingInfo())) {
        Prompts::show(PromptKind::Error, u"M0109"_s);
        return;
    }
    if (m_refillFilters)
        m_refillFilters();
    m_db.TrimBindingTable();
    if (project)
        m_db.LoadDBData();
    Utils::WriteLog(u"CMainFrame::LoadAllPreview", u"START");
    for (int page = 1; page <= 4; ++page)
        LoadPreviewImage(page);
    // The shown card's two pages, whichever were fetched last.
    const int shown = 2 * m_db.m_previewCard + 1;
    // With m_previewCard 1, shown is 3, so the front comes from m_pages[2] and the back from
    // m_pages[3].
    DrawPreviewImage(false, m_pages[std::size_t(shown - 1)]);
    DrawPreviewImage(true, m_pages[std::size_t(shown)]);
}

bool FrameCardPreview::LoadPreviewImage(int page)
{
    Utils::WriteLog(u"CMainFrame::LoadPreviewImage", u"nPage = %d", page);
    const int number = page < 0 ? -page : page;
    if (number < 1 || number > 4)
        return true;
    if (m_holds > 0) {
        // A later request for the same page replaces the earlier one, sign included. A page
        // already shown during the hold needs no fetch, so its request is dropped.
        if (!m_shownWhileHeld[std::size_t(number - 1)])
            m_asked[std::size_t(number - 1)] = page;
        return true;
    }
    QImage &slot = m_pages[std::size_t(number - 1)];
    const int side = number - 1;
    DesignFieldSdk *sdk = m_db.designFieldSdk();
    const bool inUse = DesignState::current().SideInUse[std::size_t(side)] != 0;
    // No call, or a call that fails, leaves the page empty: never an older picture.
    slot = QImage();
    // The side passed on counts from zero: page 3 asks VantaComm60 for side 2, while page 2 asks
    // for side 1 from the library usesVanta60() picks.
    if (page > 0 && inUse && sdk) {
        // The second card's pages come only from the library that prints two cards.
        const bool comm60 = number > 2 || m_db.usesVanta60();
        QImage fetched;
        if (sdk->getPreviewBitmap(comm60 ? DesignFieldSdk::Library::VantaComm60 : DesignFieldSdk::Library::VantaComm2,
                                  side, fetched)
            == 0)
            slot = fetched;
    }
    if (cardOf(number) == m_db.m_previewCard)
        DrawPreviewImage(isBack(number), slot);
    return true;
}

bool FrameCardPreview::ShowPreviewImage(int page, const QImage &picture)
{
    if (page < 1 || page > 4)
        return true;
    if (m_holds > 0) {
        // The finished picture replaces a fetch still waiting, and the flag keeps later requests
        // from overwriting it when the hold ends.
        m_asked[std::size_t(page - 1)] = 0;
        m_shownWhileHeld[std::size_t(page - 1)] = true;
    }
    QImage &slot = m_pages[std::size_t(page - 1)];
    slot = picture;
    if (cardOf(page) == m_db.m_previewCard)
        DrawPreviewImage(isBack(page), slot);
    return true;
}

void FrameCardPreview::holdPages(bool held)
{
    // Holds nest, and the count cannot drop below zero.
    m_holds = std::max(0, m_holds + (held ? 1 : -1));
    if (m_holds > 0)
        return;
    m_shownWhileHeld = {};
    // The requests are taken out before they are replayed; with m_holds at 0, LoadPreviewImage now
    // carries them out.
    const std::array<int, 4> asked = std::exchange(m_asked, {});
    for (const int page : asked)
        if (page != 0)
            LoadPreviewImage(page);
}

void FrameCardPreview::DrawPreviewImage(int page)
{
    // Only the control is blanked; the picture in m_pages stays.
    if (page >= 1 && page <= 4 && cardOf(page) == m_db.m_previewCard)
        DrawPreviewImage(isBack(page), QImage());
}

int FrameCardPreview::DrawPreviewImage(bool back, const QImage &bitmap)
{
    if (!m_pane)
        return 0;
    m_pane->setPreviewImage(back ? 1 : 0, bitmap);
    // The pane has already received the bitmap, so a null one still clears the control although 0
    // is returned.
    if (PreviewFit::cardArea(m_pane->preview(back ? 1 : 0)->size()).isEmpty() || bitmap.isNull())
        return 0;
    Utils::WriteLog(u"CMainFrame::DrawPreviewImage", u"biWidth = %d", bitmap.width());
    Utils::WriteLog(u"CMainFrame::DrawPreviewImage", u"biHeight = %d", bitmap.height());
    return 1;
}
