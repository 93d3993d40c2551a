#include "DesignWorkspace.h"

#include "CDView.h"
#include "DesignOnlyLifeCycle.h"

#include "document/CWObj.h"
#include "document/editing/CUndo.h"

DesignWorkspace::DesignWorkspace(DesignPrinters *printers, DeviceEnvironment *environment,
                                 DesignFileHost *printerControl)
    : m_fileHost(m_model, printerControl),
      m_keeper(CUndo::global()),
      m_doc(m_fileHost, &m_keeper),
      m_model(m_doc, CUndo::global()),
      m_environment(m_model),
      m_editing(m_model)
{
    m_model.setPrinters(printers);
    m_model.setDeviceEnvironment(environment);
    m_previousEnvironment = ModelEnvironment::setCurrent(&m_environment);
    CUndo::global().setHost(&m_editing);
    m_view = new CDView(m_model);
    m_lifeCycle = std::make_unique<DesignOnlyLifeCycle>(*m_view);
    m_fileHost.setInitialUpdate([this] {
        if (m_view)
            m_view->OnInitialUpdate();
    });
    m_fileHost.setOpenProject([this](const QString &path) { return m_lifeCycle->openProject(path); });
}

DesignWorkspace::~DesignWorkspace()
{
    delete m_view.data();
    CUndo::global().setHost(nullptr);
    ModelEnvironment::setCurrent(m_previousEnvironment);
}
