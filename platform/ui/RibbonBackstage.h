#pragma once

// The backstage the system button opens: a column of entries at the left (commands
// that run and close the backstage, and tabs that show a page) and the current page
// at the right. It covers the window it is shown over; Escape or the back button
// closes it.

#include <QList>
#include <QMap>
#include <QWidget>

class QLabel;
class QPixmap;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class RibbonBar;
class RibbonControl;

class RibbonBackstage : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonBackstage(RibbonBar *bar, QWidget *parent = nullptr);

    RibbonControl *addCommand(int id);
    // The backstage takes the page over.
    RibbonControl *addPage(int id, QWidget *page, bool isDefault = false);
    const QList<RibbonControl *> &entries() const { return m_entries; }
    RibbonControl *findEntry(int id) const;
    QWidget *page(int id) const;
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int id);
    // Removes every entry and deletes the pages (before the host builds them again).
    void clear();

    // The program's own icon at the top of the entry column.
    void setProgramIcon(const QPixmap &icon);

    void showOver(QWidget *window);
    void close();

Q_SIGNALS:
    void closed();
    void pageShown(int id);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *addEntryButton(RibbonControl *control);
    // Checks the entry of page id and unchecks the other pages' entries.
    void checkPageEntry(int id);

    RibbonBar *m_bar;
    QList<RibbonControl *> m_entries;
    QMap<int, QWidget *> m_pages;
    QList<QToolButton *> m_buttons;
    QVBoxLayout *m_entryLayout;
    QStackedWidget *m_stack;
    QLabel *m_programIcon = nullptr;
    int m_currentPage = 0;
    int m_defaultPage = 0;
};
