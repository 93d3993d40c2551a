#pragma once

#include <QImage>

// What the project life cycle reaches outside the card database and the design: the
// frame it runs in and the parts the other subsystems supply. The program supplies
// every part; the life cycle uses them without asking whether they are there.

#include "view/DesignDeviceEnvironment.h"

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

// The frame around the design: its own geometry, the remembered design window, the
// ribbon, title, recent list and the design view's window.
class ProjectFrame
{
public:
    virtual ~ProjectFrame() = default;
    // The frame's own window (never the foreground window, which may be a dialog).
    virtual QRect frameRect() const = 0;
    virtual bool frameMaximised() const = 0;
    // The design window values the design file stores with its options.
    virtual QRect designWindowRect() const = 0;
    virtual bool designWindowMaximised() const = 0;
    virtual void setDesignWindow(const QRect &rect, bool maximised) = 0;
    virtual void setRibbonState(int state) = 0;
    virtual void setDocumentTitle(const QString &title) = 0;
    virtual void addRecentFile(const QString &path) = 0;
    virtual void setLastProjectPath(const QString &path) = 0;
    // Creates the database view beside the design view when it does not exist yet.
    virtual void ensureDatabaseView() = 0;
    virtual void updatePanelTerms() = 0;
    // True shows the design workspace, false the database workspace.
    virtual void showWorkspace(bool design) = 0;
    // The New Project dialog, modal; true when a project is open afterwards.
    virtual bool runNewProject() = 0;
    // The index of the ribbon's current tab; the life cycle may select another.
    virtual int currentRibbonTabIndex() const = 0;
    virtual void selectRibbonTabIndex(int index) = 0;
    // The program's end: the windows still open beside the frame (print windows, the
    // print queue) are closed, each with its own question; false when one stays open.
    virtual bool closeOwnWindows() { return true; }
};

// Design fields and their bindings to the card table.
class DesignFieldChecks
{
public:
    virtual ~DesignFieldChecks() = default;
    virtual bool CheckVDZFieldInfo() = 0;
    virtual bool SaveBindingInfo() = 0;
    virtual bool RefreshFieldInfo() = 0;
};

// The print windows' engines.
class PrintingJobs
{
public:
    virtual ~PrintingJobs() = default;
    // True while any print engine has a job in the PRINTING state.
    virtual bool hasPrintingJob() const = 0;
    // True while a run has a card to go: queued, sent to the printer or printing.
    virtual bool hasCardInRun() const { return hasPrintingJob(); }
    // The print results already in, marked and logged in the project still open: on disk
    // when it returns.
    virtual void recordQueuedResults() {}
    // The open project closes: its results in are recorded first; later results of its
    // cards reach no other project.
    virtual void projectClosing() {}
    // The open project's changes are discarded: the cards left in the print windows (a
    // stopped run's queued cards, rows not printed yet) go with them; the cards taken out,
    // each its record's key and its values.
    virtual QList<std::pair<qint64, QString>> dropLeftCards() { return {}; }
};

// The plug-in manager's menus.
class PluginHost
{
public:
    virtual ~PluginHost() = default;
    virtual void RefreshPluginMenus() = 0;
};

// The card previews of the database workspace (cards 1 to 4).
class PreviewImages
{
public:
    virtual ~PreviewImages() = default;
    virtual bool LoadPreviewImage(int card) = 0;
    virtual void DrawPreviewImage(int card) = 0;
    // A page the printer library has already rendered, shown as LoadPreviewImage shows
    // the one it fetches.
    virtual bool ShowPreviewImage(int card, const QImage &picture)
    {
        (void)picture;
        return LoadPreviewImage(card);
    }
    // While held (an open in progress: the design is opened in the libraries twice, then
    // the first record applied) no page is fetched: when the last hold ends, each page
    // asked for meanwhile is fetched once, with the record shown by then, unless it came
    // already rendered with that record (ShowPreviewImage) during the hold. Holds nest.
    virtual void holdPages(bool held) { (void)held; }
};

// The database view's record selection and grid.
class DatabaseViewSelection
{
public:
    virtual ~DatabaseViewSelection() = default;
    virtual void SaveSelection() = 0;
    virtual void RestoreSelection() = 0;
    virtual void ClearGrid() = 0;
};

// The open design in the printer libraries, which render previews and list fields.
class DesignInSdk
{
public:
    virtual ~DesignInSdk() = default;
    virtual bool RefreshVDZ(const QString &designPath) = 0;
};

// The template wizard, modal; true when it ended with OK.
class TemplateWizardLauncher
{
public:
    virtual ~TemplateWizardLauncher() = default;
    virtual bool runTemplateWizard(QWidget *owner) = 0;
};

struct ProjectParts
{
    DesignFieldChecks *fields = nullptr;
    PrintingJobs *printing = nullptr;
    PluginHost *plugins = nullptr;
    PreviewImages *previews = nullptr;
    DatabaseViewSelection *databaseView = nullptr;
    DesignDeviceEnvironment *device = nullptr;
    TemplateWizardLauncher *templates = nullptr;
    DesignInSdk *sdk = nullptr;
};
