#pragma once

// A command source for the ribbon tests: states set per id, every run recorded.

#include "platform/ui/RibbonTypes.h"

#include <QList>

#include <map>

class FakeCommandSource : public Ribbon::CommandSource
{
public:
    Ribbon::CommandState commandState(int id) const override
    {
        const auto it = states.find(id);
        return it == states.end() ? Ribbon::CommandState{} : it->second;
    }
    void runCommand(int id) override { runs.append(id); }

    std::map<int, Ribbon::CommandState> states;
    QList<int> runs;
};
