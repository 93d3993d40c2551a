/*
 * Builds the document, model and view in dependency order, then publishes them to the undo
 * singleton, the current model environment and the file host. The destructor withdraws those
 * pointers, since their targets die with this object.
 */
#include "DesignWorkspace.h"

#include "CDView.h"
#include "DesignOnlyLifeCycle.h"

#include "document/CWObj.h"
#include "view/DesignFileHosting.h"
#include "document/editing/CUndo.h"

DesignWorkspace::DesignWorkspace(DesignFileHosting &fileHost, DesignPrinterLookup &printers,
                                 DesignDriverSettings &driver, DeviceEnvironment &environment)
    : m_fileHost(fileHost),
      m_keeper(CUndo::global()),
      m_doc(fileHost, &m_keeper),
      m_model(m_doc, CUndo::global(), printers, driver, environment),
      m_filePort(m_model),
      m_environment(m_model),
      m_editing(m_model),
      m_paneContext(m_model)
{
    // The earlier environment is kept so the destructor can put it back.
    m_previousEnvironment = ModelEnvironment::setCurrent(&m_environment);
    CUndo::global().setHost(&m_editing);
    m_model.setEditingHost(&m_editing);
    m_view = new CDView(m_model);
    m_lifeCycle = std::make_unique<DesignOnlyLifeCycle>(*m_view);
    // The check covers a window the frame has already destroyed.
    m_filePort.setInitialUpdate([this] {
        if (m_view)
            m_view->OnInitialUpdate();
    });
    m_fileHost.setDesignView(&m_filePort);
    m_fileHost.setProjects(m_lifeCycle.get());
}

DesignWorkspace::~DesignWorkspace()
{
    m_fileHost.setDesignView(nullptr);
    m_fileHost.setProjects(nullptr);
    // The QPointer is null if the frame deleted the window first, and deleting null does nothing.
    delete m_view.data();
    CUndo::global().setHost(nullptr);
    ModelEnvironment::setCurrent(m_previousEnvironment);
}
