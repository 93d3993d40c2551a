#pragma once

// The program's life cycle while it knows designs only: a new empty design at start,
// a design file from the command line or a drop opened into the view, and a modified
// design offered for saving before another opens or the frame closes. Projects replace
// it.

#include "view/ProjectLifeCycle.h"

#include <functional>

class CDView;

class DesignOnlyLifeCycle : public ProjectLifeCycle
{
public:
    explicit DesignOnlyLifeCycle(CDView &view) : m_view(view) {}

    // Where a new design is saved; empty when the operator cancels. Tests replace it.
    void setSavePathAsker(std::function<QString()> ask) { m_askSavePath = std::move(ask); }

    void newDesign() override;
    bool openProject(const QString &path) override;
    bool prepareClose() override;

private:
    // False when the design should have been saved and was not.
    bool saveModified();

    CDView &m_view;
    std::function<QString()> m_askSavePath;
};
