/*
 * Sends command ids to their handlers and keeps the bound actions' enabled and checked states
 * current. The chain function supplies the command maps in order of precedence and is asked anew
 * for each lookup. A triggered action goes to route, which runs the first suitable handler, while
 * stateOf walks the same chain for the display. Changes only mark a pass as pending; it runs when
 * the event loop is about to block, so a burst of changes costs one pass.
 */
#include "CommandRouter.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>

void CommandMap::add(int id, Run run, Update update)
{
    // Replaces the whole entry, including an update set before, so addUpdate for the same id has
    // to come after add.
    m_entries[id] = Entry{std::move(run), std::move(update)};
}

void CommandMap::addUpdate(int id, Update update)
{
    // Keeps a run handler already there; for a new id it makes an entry that has only an update.
    m_entries[id].update = std::move(update);
}

void CommandMap::addRange(int first, int last, std::function<void(int id)> run)
{
    m_ranges.push_back(Range{first, last, std::move(run)});
}

bool CommandMap::handles(int id) const
{
    const auto it = m_entries.find(id);
    return (it != m_entries.end() && (it->second.run || it->second.update)) || runOf(id);
}

const CommandMap::Run *CommandMap::runOf(int id) const
{
    const auto it = m_entries.find(id);
    if (it != m_entries.end() && it->second.run)
        return &it->second.run;
    // Both ends belong to the range, and the range added first wins where two overlap.
    for (const Range &range : m_ranges) {
        if (id < range.first || id > range.last)
            continue;
        // The call is bound once for each id and kept, so the returned pointer does not name a
        // temporary. With a range of 100 to 109, id 104 gets a function that calls run(104).
        auto [bound, made] = m_rangeRuns.try_emplace(id);
        if (made)
            bound->second = [run = range.run, id] { run(id); };
        return &bound->second;
    }
    return nullptr;
}

const CommandMap::Update *CommandMap::updateOf(int id) const
{
    const auto it = m_entries.find(id);
    return it != m_entries.end() && it->second.update ? &it->second.update : nullptr;
}

CommandRouter::CommandRouter(QObject *parent) : QObject(parent)
{
    // Input and window changes may change what is enabled: they ask for a pass.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CommandRouter::onAboutToBlock);
}

CommandRouter::~CommandRouter()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void CommandRouter::setChain(Chain chain)
{
    m_chain = std::move(chain);
    invalidate();
}

bool CommandRouter::route(int id)
{
    if (!m_chain)
        return false;
    for (const CommandMap *target : m_chain()) {
        if (!target || !target->handles(id))
            continue;
        if (const CommandMap::Update *update = target->updateOf(id)) {
            CommandState state;
            (*update)(state);
            // A disabled command ends the search; maps further down the chain are not asked.
            if (!state.enabled)
                return false;
        }
        const CommandMap::Run *run = target->runOf(id);
        // A map with only an update passes an enabled command on to the next map.
        if (!run)
            continue;
        // Left set when the handler leaves by an exception, so the diagnostic can
        // name the command.
        m_runningCommand = id;
        (*run)();
        m_runningCommand = 0;
        invalidate();
        return true;
    }
    return false;
}

CommandState CommandRouter::stateOf(int id) const
{
    CommandState state;
    // Stays disabled when no map in the chain handles the id.
    state.enabled = false;
    if (!m_chain)
        return state;
    for (const CommandMap *target : m_chain()) {
        if (!target || !target->handles(id))
            continue;
        if (const CommandMap::Update *update = target->updateOf(id)) {
            // Set before the call, so an update that touches only the checked state leaves the
            // command enabled.
            state.enabled = true;
            (*update)(state);
            return state;
        }
        if (target->runOf(id)) {
            state.enabled = true;
            return state;
        }
    }
    return state;
}

// Tells whether a handler exists, without asking whether the command is enabled now.
bool CommandRouter::canRun(int id) const
{
    if (!m_chain)
        return false;
    for (const CommandMap *target : m_chain())
        if (target && target->runOf(id))
            return true;
    return false;
}

void CommandRouter::bind(int id, QAction *action)
{
    m_actions.emplace(id, action);
    // route asks for the state again, so an action still shown as enabled cannot run a command
    // disabled since the last pass.
    connect(action, &QAction::triggered, this, [this, id] { route(id); });
    invalidate();
}

void CommandRouter::invalidate()
{
    m_updatePending = true;
}

void CommandRouter::runUpdatePass()
{
    // Cleared first, so a request made by an update handler or a slot of updatePassRan during the
    // pass is kept for the next one.
    m_updatePending = false;
    ++m_updatePasses;
    for (auto it = m_actions.begin(); it != m_actions.end();) {
        QAction *action = it->second.data();
        if (!action) {
            it = m_actions.erase(it);
            continue;
        }
        const CommandState state = stateOf(it->first);
        action->setEnabled(state.enabled);
        // setChecked emits toggled but not triggered, so showing the state does not run the
        // command.
        if (action->isCheckable())
            action->setChecked(state.checked);
        ++it;
    }
    Q_EMIT updatePassRan();
}

int CommandRouter::takeInterruptedCommand()
{
    // Reading clears it, so an interrupted command is reported once; 0 means there is none.
    const int id = m_runningCommand;
    m_runningCommand = 0;
    return id;
}

bool CommandRouter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
    case QEvent::Show:
        // The flag is set here only on the router's own thread.
        if (QThread::currentThread() == thread())
            m_updatePending = true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CommandRouter::onAboutToBlock()
{
    if (m_updatePending)
        runUpdatePass();
}
