#pragma once

// One tab of the ribbon: its page of groups, left to right (right to left when
// mirrored). When the page is too narrow for every group at full size, groups shrink
// from the end of the tab: first each to small buttons, then each into one popup
// button, until the groups fit.

#include <QList>
#include <QWidget>

class QFrame;
class RibbonBar;
class RibbonGroup;

class RibbonTab : public QWidget
{
    Q_OBJECT

public:
    RibbonTab(int id, const QString &caption, RibbonBar *bar, QWidget *parent = nullptr);

    int id() const { return m_id; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QString keyTip() const { return m_keyTip; }
    void setKeyTip(const QString &keyTip) { m_keyTip = keyTip; }

    RibbonGroup *addGroup(int id, const QString &caption);
    const QList<RibbonGroup *> &groups() const { return m_groups; }
    // The first group of the id; a tab may hold two groups of the same id.
    RibbonGroup *findGroup(int id) const;

    // Chooses each group's mode for the width and places the groups.
    void relayout();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void captionChanged(RibbonTab *tab);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    int m_id;
    QString m_caption;
    QString m_keyTip;
    RibbonBar *m_bar;
    QList<RibbonGroup *> m_groups;
    QList<QFrame *> m_separators;
    bool m_inLayout = false;
};
