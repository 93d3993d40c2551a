#pragma once

// A group of a ribbon tab: controls above, the caption below. Large controls take the
// group's full height; small controls stack three to a column, and a control that
// begins a small group starts a new column. With rows on, each small group is a row
// instead (the font and paragraph groups).
//
// When its tab is too narrow the group shrinks in steps: Small turns its large
// buttons into small ones, Collapsed shows one button with the group's caption that
// opens the group, at full size, in a popup. Positions come from the controls' size
// hints in the current mode, so nothing overlaps and every caption is shown whole.

#include "platform/ui/RibbonTypes.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>

class QFrame;
class QLabel;
class RibbonBar;
class RibbonButton;
class RibbonControl;
class RibbonGallery;

class RibbonGroup : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { Large, Small, Collapsed };

    // The popup is a child of the group, so the body goes with the group wherever it sits.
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

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    // The width the group takes in a mode (Small equals Large when nothing shrinks).
    int widthFor(Mode mode) const;
    // The group's height: content and caption, the same for every group of a font.
    static int groupHeight(const QFontMetrics &metrics);

    QLabel *captionLabel() const { return m_captionLabel; }
    // The button standing for the whole group while it is collapsed.
    RibbonButton *collapsedButton() const { return m_collapsedButton; }
    // Shows the collapsed group's controls under its button; hides it again.
    void showPopup();
    void hidePopup();
    QFrame *popup() const { return m_popup; }
    bool isPopupShown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Layout
    {
        QList<QRect> controls; // in the order of m_controls, left to right
        QRect caption;
        QSize size;
    };
    Layout computeLayout(Mode mode) const;
    void applyLayout(Mode mode);
    void place(RibbonControl *control, QWidget *widget);
    QWidget *createButton(RibbonControl *control);
    bool showsLarge(const RibbonControl *control, Mode mode) const;
    void updateCollapsedButton();

    int m_id;
    QString m_caption;
    RibbonBar *m_bar;
    bool m_rows = false;
    Mode m_mode = Mode::Large;
    QList<RibbonControl *> m_controls;
    QWidget *m_body;        // the controls and the caption; moves into the popup when collapsed
    QLabel *m_captionLabel;
    RibbonButton *m_collapsedButton;
    QFrame *m_popup;
};
