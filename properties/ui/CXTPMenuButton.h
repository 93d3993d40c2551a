#pragma once

// An icon-and-text entry of the colour picker ("No Color", "More Colors..."): the
// command id is also its icon id and the text id of its caption. Clicks are the
// picker's; the button shows its hover and checked states.

#include <QWidget>

class RibbonIconSet;

class CXTPMenuButton : public QWidget
{
    Q_OBJECT

public:
    CXTPMenuButton(int commandId, const RibbonIconSet *icons, QWidget *parent);

    int commandId() const { return m_commandId; }
    bool GetChecked() const { return m_checked; }
    void setChecked(bool checked);
    bool isPushed() const { return m_pushed; }
    void setPushed(bool pushed);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect iconBox() const;

    int m_commandId;
    const RibbonIconSet *m_icons;
    QString m_caption;
    bool m_checked = false;
    bool m_pushed = false;
};
