#pragma once

// The database workspace's card previews as the frame keeps them: the four pages the
// printer library renders of the open design with the current record's values (card 1
// front and back, card 2 front and back), fetched from the library that serves the
// design's printer, and drawn into the "Preview / Fields" pane's front and back
// controls while their card is the one shown.

#include "shell/project/ProjectParts.h"

#include <QImage>

#include <array>
#include <functional>

class CVantaDB;
class CVantaDBPaneDlg;

class FrameCardPreview : public PreviewImages
{
public:
    explicit FrameCardPreview(CVantaDB &database) : m_db(database) {}

    void setPane(CVantaDBPaneDlg *pane) { m_pane = pane; }
    // Refills the record view's filter combos; may be empty.
    void setFilterCombos(std::function<void()> refill) { m_refillFilters = std::move(refill); }

    // The binding checked and saved, the record window and all four pages reloaded.
    void LoadAllPreview();
    // Draws a picture into the front (back false) or back control; 0 when the control
    // has no size or there is no picture.
    int DrawPreviewImage(bool back, const QImage &bitmap);
    const QImage &page(int page) const { return m_pages[std::size_t(page - 1)]; }

    // PreviewImages
    // Page 1-4 fetched, -1 to -4 cleared, then drawn when its card is shown; true.
    bool LoadPreviewImage(int page) override;
    // The page's control drawn white (no picture) when its card is shown.
    void DrawPreviewImage(int page) override;
    // Page 1-4 as the library rendered it, drawn when its card is shown; true.
    bool ShowPreviewImage(int page, const QImage &picture) override;
    void holdPages(bool held) override;

    // The picture a control of that size shows for a page.
    static QImage render(QSize control, const QImage &page);

private:
    CVantaDB &m_db;
    CVantaDBPaneDlg *m_pane = nullptr;
    std::function<void()> m_refillFilters;
    std::array<QImage, 4> m_pages;
    // How many holds are on; while any is: the pages asked for (a positive or negative
    // page number, 0 for none), and those shown as rendered on a worker.
    int m_holds = 0;
    std::array<int, 4> m_asked{};
    std::array<bool, 4> m_shownWhileHeld{};
};
