#pragma once

// Puts the ribbon behind the shell's command router: a click runs the command through
// the router, and the enabled and checked states the router's update handlers give
// are read back into the ribbon after each of the router's idle update passes, so the
// ribbon and every other control bound to the router never disagree.

#include "platform/ui/RibbonTypes.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class CommandRouter;
class RibbonBar;

class RouterCommandSource : public QObject, public Ribbon::CommandSource
{
    Q_OBJECT

public:
    // Becomes the bar's command source; the bar goes back to having none when this
    // object is destroyed first.
    RouterCommandSource(CommandRouter &router, RibbonBar &bar, QObject *parent = nullptr);
    ~RouterCommandSource() override;

    Ribbon::CommandState commandState(int id) const override;
    void runCommand(int id) override;

    // Reads every state into the ribbon now (the idle pass does this by itself).
    void refresh();

private:
    void onAboutToBlock();

    CommandRouter &m_router;
    QPointer<RibbonBar> m_bar;
    int m_passesSeen = -1;
};
