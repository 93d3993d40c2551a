#pragma once

// The program's side of the design file: old printer blocks converted and the design's
// printer settings handed to printer control, the frame's tab texts and remembered
// window, opening a project through the life cycle, and two ports the design view and
// the card database fill. The design workspace attaches the view and the life cycle
// while it exists; before it is made and after it is gone the host keeps the background
// flags it is handed and leaves the magnetic fields as they are, and says once in the
// log which port is not attached.

#include "view/DesignFileHosting.h"

#include <array>

class CMainFrame;
class ProjectLifeCycle;

// The card database's magnetic settings, into and out of the printer settings record.
class MagneticSettingsPort
{
public:
    virtual ~MagneticSettingsPort() = default;
    virtual void setMagSettingsToDocDev(DocDevMode &record) = 0;
    virtual void getMagSettingsFromDocDev(const DocDevMode &record) = 0;
};

class ProgramDesignFileHost : public DesignFileHosting
{
public:
    // The frame and the life cycle may be missing (not made yet, or already gone);
    // their calls then do nothing.
    ProgramDesignFileHost(CMainFrame *frame, ProjectLifeCycle *projects);

    void setFrame(CMainFrame *frame) { m_frame = frame; }
    void setProjects(ProjectLifeCycle *projects) override { m_projects = projects; }
    void setDesignView(DesignViewHostPort *view) override { m_view = view; }
    void setMagneticSettings(MagneticSettingsPort *magnetic) { m_magnetic = magnetic; }
    // The file named on the command line, handed over once to a new document.
    void setStartupFileName(const QString &path) { m_startupFileName = path; }

    void convertPrinterSetup(PrinterSetupConverter which, const QByteArray &oldData, DocDevMode &record) override;
    int verifyDriver(const QString &deviceName) override;
    void setDocDev(const DocDevMode &record) override;
    void applySdkConfig42(int drawTextOption) override;

    void setMagSettingsToDocDev(DocDevMode &record) override;
    void getMagSettingsFromDocDev(const DocDevMode &record) override;

    void updateTabForId() override;
    FrameWindowPlacement frameWindowPlacement() const override;
    void setFrameWindowPlacement(const FrameWindowPlacement &placement) override;

    int currentSide() const override;
    bool isBackgroundImageMode(int side) const override;
    void switchBackgroundModeOff() override;
    void sendViewCommand(int commandId) override;
    int backgroundVisible(int side) const override;
    void setBackgroundVisible(int side, int visible) override;
    void initialUpdate() override;

    QString takeStartupFileName() override;
    bool openProject(const QString &path) override;

    // The program's one host, while it exists (the document and the view open designs
    // through it).
    static ProgramDesignFileHost *installed();
    static void install(ProgramDesignFileHost *host);

private:
    void missing(bool &logged, const char16_t *part) const;

    CMainFrame *m_frame;
    ProjectLifeCycle *m_projects;
    DesignViewHostPort *m_view = nullptr;
    MagneticSettingsPort *m_magnetic = nullptr;
    QString m_startupFileName;
    std::array<int, 4> m_backgroundVisible{};
    mutable bool m_viewLogged = false;
    mutable bool m_magneticLogged = false;
};
