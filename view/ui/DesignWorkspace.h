#pragma once

// The design workspace as the program assembles it: the design document over the
// program's design file host (whose view part and life cycle it fills), the view's
// state, the hosts the card model and undo reach the view through, the view window and
// the design-only life cycle.

#include "view/DesignViewModel.h"
#include "view/ViewHosts.h"

#include "document/designfile/CDDoc.h"
#include "document/designfile/UndoPurgeKeeper.h"

#include <QPointer>

#include <memory>

class CDView;
class DesignOnlyLifeCycle;
class DesignDriverSettings;
class DesignPrinterLookup;
class DeviceEnvironment;
class DesignFileHosting;

class DesignWorkspace
{
public:
    DesignWorkspace(DesignFileHosting &fileHost, DesignPrinterLookup &printers, DesignDriverSettings &driver,
                    DeviceEnvironment &environment);
    ~DesignWorkspace();
    DesignWorkspace(const DesignWorkspace &) = delete;
    DesignWorkspace &operator=(const DesignWorkspace &) = delete;

    CDView &view() const { return *m_view; }
    DesignViewModel &model() { return m_model; }
    CDDoc &document() { return m_doc; }
    DesignOnlyLifeCycle &lifeCycle() const { return *m_lifeCycle; }
    ViewPaneContext &paneContext() { return m_paneContext; }

private:
    DesignFileHosting &m_fileHost;
    // Objects a save drops stay with the undo steps that refer to them.
    UndoPurgeKeeper m_keeper;
    CDDoc m_doc;
    DesignViewModel m_model;
    ViewDesignFilePort m_filePort;
    ViewModelEnvironment m_environment;
    ViewEditingHost m_editing;
    ViewPaneContext m_paneContext;
    ModelEnvironment *m_previousEnvironment = nullptr;
    // The frame takes the window into its layout and destroys it with itself.
    QPointer<CDView> m_view;
    std::unique_ptr<DesignOnlyLifeCycle> m_lifeCycle;
};
