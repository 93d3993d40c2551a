#pragma once

// The colour picker that opens under a colour button: the theme colours with their
// shades, the standard colours, "No Color" and "More Colors...". It closes as soon as
// the operator picks something, presses outside it or switches away. The popup tracks
// the mouse itself: the cell under it is highlighted, and a release over a cell picks
// that colour.

#include "platform/win/WinTypes.h"

#include <QDialog>

#include <vector>

class CXTPColorButton;
class CXTPMenuButton;
class QLabel;
class RibbonIconSet;

class CDlgGalleryColor : public QDialog
{
    Q_OBJECT

public:
    // icons: the ribbon's icons, for the two entries; may be null.
    explicit CDlgGalleryColor(const RibbonIconSet *icons, QWidget *parent = nullptr);

    // Set by the caller before the popup runs.
    QPoint position;
    COLORREF color = 0;
    bool hasColor = false;

    // Builds the cells for the current colour and places the popup; exec() does it too.
    void prepare();
    int exec() override;

    // Theme cell ids (350 + 10 × column + row) and standard cell ids (410-419) overlap,
    // as they always did: cells are found by place, not by id.
    CXTPColorButton *themeCell(int column, int row) const;
    CXTPColorButton *standardCell(int index) const;
    CXTPMenuButton *menuButton(int commandId) const;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *addLabel(const QString &text, int top);
    void trackMouse(const QPoint &pos);
    void runCommand(int commandId);

    const RibbonIconSet *m_icons;
    std::vector<CXTPColorButton *> m_cells;
    std::vector<CXTPMenuButton *> m_menuButtons;
    std::vector<int> m_separators; // y of each etched line under a label
    bool m_prepared = false;
    bool m_inColorDialog = false;
};
