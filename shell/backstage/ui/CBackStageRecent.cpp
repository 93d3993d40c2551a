/*
 * Fills a list with the paths from the entries hook whenever the page is activated and passes the
 * chosen one to the open hook. Mouse and keyboard meet in OnRecentChosen: a click arrives through
 * itemClicked, Enter through an event filter on the list. Each hook is tested before its call, so
 * it may be empty.
 */
#include "CBackStageRecent.h"

#include "BackstageWidgets.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// The entry's path, kept apart from the text shown.
constexpr int kPathRole = Qt::UserRole + 1;

} // namespace

CBackStageRecent::CBackStageRecent(Hooks hooks, QWidget *parent) : QWidget(parent), m_hooks(std::move(hooks))
{
    setObjectName(QString::number(kPageId));
    QLabel *title = BackstageWidgets::pageTitle(this, tr("Recent Document"));
    title->setObjectName(QString::number(TitleId));
    QFrame *line = BackstageWidgets::separator(this, true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(ListId));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSpacing(3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(line);
    layout->addWidget(m_list, 1);
    // A click chooses, as does Enter on the current entry.
    connect(m_list, &QListWidget::itemClicked, this, [this] { OnRecentChosen(); });
    m_list->installEventFilter(this);
}

bool CBackStageRecent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Enter is the keypad's key. Returning true stops the event here, so the list does not
        // handle it too.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnRecentChosen();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool CBackStageRecent::activatePage()
{
    m_list->clear();
    const QStringList entries = m_hooks.entries ? m_hooks.entries() : QStringList();
    for (const QString &path : entries) {
        auto *item = new QListWidgetItem(path, m_list);
        item->setData(kPathRole, path);
        item->setToolTip(path);
    }
    if (entries.isEmpty()) {
        auto *none = new QListWidgetItem(tr("No Recent Document"), m_list);
        // Without flags the row cannot be selected, and it carries no path, so choosing opens
        // nothing.
        none->setFlags(Qt::NoItemFlags);
    }
    return true;
}

void CBackStageRecent::OnRecentChosen()
{
    // Closing comes before the choice is read, so Enter with nothing selected still closes the
    // backstage.
    if (m_hooks.closeBackstage)
        m_hooks.closeBackstage();
    const QListWidgetItem *chosen = m_list->currentItem();
    // The current entry need not be selected; an unselected one gives an empty path.
    const QString path = chosen && chosen->isSelected() ? chosen->data(kPathRole).toString() : QString();
    if (path.isEmpty() || !m_hooks.open)
        return;
    m_hooks.open(path);
}
