#pragma once

// The one command router. A command id (which is also the id of its text) goes to the
// first target of the chain that handles it: the frame, the active view, the document,
// then the application. Enable and check states come from update handlers, run in one
// coalesced pass when the event loop is about to wait after an event batch; update
// handlers only read state.

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

class QAction;

// What an update handler decides for one command.
struct CommandState
{
    bool enabled = true;
    bool checked = false;
};

// The commands one target handles: id -> run and, optionally, update handler.
class CommandMap
{
public:
    using Run = std::function<void()>;
    using Update = std::function<void(CommandState &)>;

    void add(int id, Run run, Update update = {});
    // An update handler for a command whose run handler sits elsewhere (or nowhere).
    void addUpdate(int id, Update update);
    // Commands first..last run by one handler that is told which one ran.
    void addRange(int first, int last, std::function<void(int id)> run);

    bool handles(int id) const;
    const Run *runOf(int id) const;
    const Update *updateOf(int id) const;

private:
    struct Entry
    {
        Run run;
        Update update;
    };
    struct Range
    {
        int first;
        int last;
        std::function<void(int)> run;
    };
    std::map<int, Entry> m_entries;
    std::vector<Range> m_ranges;
    // A range's commands as they are asked for, each bound to its id.
    mutable std::map<int, Run> m_rangeRuns;
};

class CommandRouter : public QObject
{
    Q_OBJECT

public:
    using Chain = std::function<QList<const CommandMap *>()>;

    explicit CommandRouter(QObject *parent = nullptr);
    ~CommandRouter() override;

    // The targets in routing order, asked afresh for every command (the active view
    // changes).
    void setChain(Chain chain);

    // Runs the command in the first target that handles it; false when none does or
    // its update handler disables it.
    bool route(int id);
    // The state the update handlers give a command: disabled when no target handles
    // it, enabled when a target runs it without an update handler.
    CommandState stateOf(int id) const;
    // True when a target of the chain has a run handler for the command (whatever its
    // update handler says now).
    bool canRun(int id) const;

    // A control (menu item, ribbon button) that triggers a command and shows its state.
    void bind(int id, QAction *action);

    // Asks for an update pass at the next idle moment; many requests make one pass.
    void invalidate();
    bool updatePending() const { return m_updatePending; }
    // Runs the update handlers of every bound control now.
    void runUpdatePass();
    int updatePassCount() const { return m_updatePasses; }

    // The command whose handler was running when it left by an exception; 0 when
    // none. Reading clears it.
    int takeInterruptedCommand();

Q_SIGNALS:
    // An update pass ran: windows that follow the program's state while it is idle
    // (the object property pane) refresh now.
    void updatePassRan();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void onAboutToBlock();

    Chain m_chain;
    std::multimap<int, QPointer<QAction>> m_actions;
    bool m_updatePending = false;
    int m_updatePasses = 0;
    int m_runningCommand = 0;
};
