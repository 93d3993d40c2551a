#include "platform/ui/RibbonTab.h"

#include "platform/ui/RibbonGroup.h"

#include <QFrame>
#include <QHBoxLayout>

RibbonTab::RibbonTab(int id, const QString &caption, RibbonBar *bar, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_caption(caption)
    , m_bar(bar)
    , m_layout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("RibbonTab"));
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
}

void RibbonTab::setCaption(const QString &caption)
{
    m_caption = caption;
    Q_EMIT captionChanged(this);
}

RibbonGroup *RibbonTab::addGroup(int id, const QString &caption)
{
    auto *group = new RibbonGroup(id, caption, m_bar, this);
    // Before the closing stretch; a thin line after every group.
    const int at = m_layout->count() - 1;
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_layout->insertWidget(at, group);
    m_layout->insertWidget(at + 1, line);
    m_groups.append(group);
    return group;
}

RibbonGroup *RibbonTab::findGroup(int id) const
{
    for (RibbonGroup *group : m_groups)
        if (group->id() == id)
            return group;
    return nullptr;
}
