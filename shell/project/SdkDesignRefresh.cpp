#include "SdkDesignRefresh.h"

#include "database/CVantaDB.h"
#include "printer/CDocDevManager.h"
#include "printer/EmptyDevice.h"
#include "printer/SdkTables.h"

#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"

#include <string>

namespace {

// Opens the design in one library; a failed open closes the document there again.
template<typename Table>
bool openIn(Table &table, const std::u16string &path)
{
    if (table.callDocument(table.m_pfnOpenDocument, path.c_str()) == 0)
        return true;
    table.callDocument(table.m_pfnCloseDocument);
    return false;
}

} // namespace

bool SdkDesignRefresh::RefreshVDZ(const QString &designPath)
{
    constexpr QStringView tag = u"CVantaDB::RefreshVDZ";
    Utils::WriteLog(tag, u"START");
    // The libraries read the design file whole, long on a busy disk or a loaded share:
    // they read it on a worker while the window is served.
    bool opened = false;
    RunOffGuiThread([&] {
        if (OpenEmptyDevice() != 0) {
            CloseEmptyDevice();
            return;
        }
        Utils::WriteLog(tag, u"OpenDocument = %s", designPath);
        const std::u16string path = designPath.toStdU16String();
        opened = openIn(g_vantaComm2, path) && openIn(g_vantaComm60, path);
    });
    if (!opened)
        return false;
    Utils::WriteLog(u"CMainFrame::LoadAllPreview", u"START");
    for (int card = 1; card <= 4; ++card)
        m_previews->LoadPreviewImage(card);
    return true;
}

bool SdkDesignRefresh::refreshDesign()
{
    return RefreshVDZ(m_db.m_vdz_path);
}

int SdkDesignRefresh::savePreviewBitmaps(const QList<qint64> &keys, const QList<int> &rows)
{
    // The larger card's pages carry a border its saved pictures leave out, while a
    // project of such a printer is open.
    const bool largeCardBorder = g_docDevManager.is71Size && g_docDevManager.m_open_state == CDocDevManager::Open;
    return m_db.SavePreviewBitmaps(keys, rows, largeCardBorder);
}

void SdkDesignRefresh::loadPreviewPage(int page)
{
    m_previews->LoadPreviewImage(page);
}

void SdkDesignRefresh::showPreviewPage(int page, const QImage &picture)
{
    m_previews->ShowPreviewImage(page, picture);
}

void SdkDesignRefresh::drawPreviewPage(int page)
{
    m_previews->DrawPreviewImage(page);
}
