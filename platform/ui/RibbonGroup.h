#pragma once

// A group of a ribbon tab: controls above, the caption below. Small controls stack
// three to a column; a control that begins a small group starts a new column. With
// rows on, each small group is a row instead (the font and paragraph groups).

#include "platform/ui/RibbonTypes.h"

#include <QList>
#include <QSize>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class RibbonBar;
class RibbonControl;
class RibbonGallery;

class RibbonGroup : public QWidget
{
    Q_OBJECT

public:
    RibbonGroup(int id, const QString &caption, RibbonBar *bar, QWidget *parent = nullptr);

    int id() const { return m_id; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    void setRowsMode(bool rows) { m_rows = rows; }
    bool rowsMode() const { return m_rows; }

    // iconId -1 takes the command id.
    RibbonControl *addControl(int id, Ribbon::ControlType type, Ribbon::ButtonStyle style,
                              bool beginGroup = false, int iconId = -1);
    RibbonControl *addEdit(int id, int width, bool beginGroup = false);
    RibbonControl *addCombo(int id, int width, bool beginGroup = false);
    RibbonControl *addGallery(int id, QSize controlSize, QSize itemSize, int columns);
    // A widget of the host's own (a colour popup, a combo with its own list).
    RibbonControl *addCustom(int id, QWidget *widget, bool large, bool beginGroup = false);

    const QList<RibbonControl *> &controls() const { return m_controls; }
    RibbonControl *findControl(int id) const;
    RibbonGallery *gallery(int id) const;

private:
    void place(RibbonControl *control, QWidget *widget);
    QWidget *createButton(RibbonControl *control);

    int m_id;
    QString m_caption;
    RibbonBar *m_bar;
    bool m_rows = false;
    QList<RibbonControl *> m_controls;
    QLabel *m_captionLabel;
    QHBoxLayout *m_content;
    QBoxLayout *m_current = nullptr; // the open column (or row in rows mode)
    QVBoxLayout *m_rowStack = nullptr;
};
