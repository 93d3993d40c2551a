#include "shell/ribbon/ui/RouterCommandSource.h"

#include "platform/ui/RibbonBar.h"
#include "foundation/commands/CommandRouter.h"

#include <QAbstractEventDispatcher>

RouterCommandSource::RouterCommandSource(CommandRouter &router, RibbonBar &bar, QObject *parent)
    : QObject(parent), m_router(router), m_bar(&bar)
{
    bar.setCommandSource(this);
    // The router runs its pass when the loop is about to wait; connected after it, this
    // slot comes second and sees the pass already counted.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &RouterCommandSource::onAboutToBlock);
}

RouterCommandSource::~RouterCommandSource()
{
    if (m_bar)
        m_bar->setCommandSource(nullptr);
}

Ribbon::CommandState RouterCommandSource::commandState(int id) const
{
    const CommandState state = m_router.stateOf(id);
    return {state.enabled, state.checked};
}

void RouterCommandSource::runCommand(int id)
{
    m_router.route(id);
}

void RouterCommandSource::refresh()
{
    m_passesSeen = m_router.updatePassCount();
    if (m_bar)
        m_bar->updateCommandStates();
}

void RouterCommandSource::onAboutToBlock()
{
    if (m_router.updatePassCount() != m_passesSeen)
        refresh();
}
