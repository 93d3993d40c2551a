#pragma once

// The open design in both printer libraries on their printer-less devices, then the
// four card previews reloaded.

#include "ProjectParts.h"

#include "database/RecordPreviewHooks.h"

class CVantaDB;

// Also the database manager's way to reload the open design (its field check).
class SdkDesignRefresh : public DesignInSdk, public RecordPreviewHooks
{
public:
    SdkDesignRefresh(CVantaDB &database, PreviewImages &previews) : m_db(database), m_previews(&previews) {}
    void setPreviews(PreviewImages &previews) { m_previews = &previews; }
    PreviewImages &previews() const { return *m_previews; }

    bool RefreshVDZ(const QString &designPath) override;

    // RecordPreviewHooks
    bool refreshDesign() override;
    int savePreviewBitmaps(const QList<qint64> &keys, const QList<int> &rows) override;
    void loadPreviewPage(int page) override;
    void showPreviewPage(int page, const QImage &picture) override;
    void drawPreviewPage(int page) override;

private:
    CVantaDB &m_db;
    PreviewImages *m_previews;
};
