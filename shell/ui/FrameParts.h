#pragma once

// What the main frame and the application reach of the parts around them, each
// supplied by the subsystem that owns it. The frame uses every part without asking
// whether it is there; the parts marked optional below are the exceptions.

#include "platform/win/WinTypes.h"
#include "view/DesignViewPort.h"
#include "view/ProjectLifeCycle.h"

#include <QString>

#include <functional>

class CardGridPage;
class CMainFrame;
class CommandMap;
class CommandRouter;
class FrameServices;
class PrintGridRows;
class PrintManagerAccess;
class ProjectOperations;
class SdkLibraryBinding;
class PropertyPaneContext;
class QWidget;
namespace GridEdits {
class GridConstraints;
}

// The card database manager and its view.
class RecordPane
{
public:
    virtual ~RecordPane() = default;
    virtual void showRecordInPane(int row, int select) = 0;
    // The database view's window, or nullptr while it does not exist.
    virtual QWidget *databaseView() = 0;
    // The frame is made: the pane adds its commands (the search commands) to the
    // frame's and reaches the frame from now on.
    virtual void attachFrame(CMainFrame &frame, CommandMap &frameCommands)
    {
        (void)frame;
        (void)frameCommands;
    }
    // Creates the database view in the frame's view area; nullptr when there is none.
    virtual QWidget *createDatabaseView(QWidget *parent)
    {
        (void)parent;
        return nullptr;
    }
    // The content of the "Preview / Fields" pane; nullptr when there is none.
    virtual QWidget *createFieldPane(QWidget *parent)
    {
        (void)parent;
        return nullptr;
    }
    // The database view's commands, routed while the database workspace is shown.
    virtual const CommandMap *viewCommands() { return nullptr; }
    // The view's captions and direction after a language switch.
    virtual void refreshTexts() {}
    // Empties the record grid.
    virtual void clearGrid() {}
    // The record grid the print command takes its rows from; nullptr without one.
    virtual PrintGridRows *printGridRows() { return nullptr; }
    // The record grid the card dialogs add to and edit from; nullptr while the database
    // view does not exist.
    virtual CardGridPage *cardGridPage() { return nullptr; }
};

// The print manager, a child of the frame.
class PrintManagerHost
{
public:
    virtual ~PrintManagerHost() = default;
    virtual void create(QWidget *frame) = 0;
    virtual void destroy() = 0;
    // What the printer choice hands the print request to; nullptr while the manager
    // cannot take one.
    virtual PrintManagerAccess *access() { return nullptr; }
    // The status of the newest print job of a record (its INDEX_); -1 when none.
    virtual int jobStatusOfRecord(qint64 recordIndex) const { return (void)recordIndex, -1; }
    // Stops and removes every print window (the project is cleared).
    virtual void removeAllPrintWindows() {}
    // Relabels the print windows in the language of that index.
    virtual void updateLanguage(int languageIndex) { (void)languageIndex; }
    // The print results already in, marked and logged: on disk when it returns.
    virtual void recordQueuedResults() {}
    // The card database closes with the project left open: the results in are written,
    // or held when their marks wait behind the commit under way.
    virtual void cardDatabaseClosing() { recordQueuedResults(); }
};

// Switching the user-interface language; the frame owns the loaded language pack.
class LanguageSwitcher
{
public:
    virtual ~LanguageSwitcher() = default;
    // Switches the frame to the language of the command; true when its pack was
    // loaded. The switch ends by writing the registry options.
    virtual bool setLanguage(CMainFrame &frame, int command) = 0;
    // Restores the program's own texts and frees the language pack.
    virtual void releaseLanguage() = 0;
};

// The update check offered at start-up.
class UpdateOffer
{
public:
    virtual ~UpdateOffer() = default;
    // False when the program must end (an update was started, or the operator closed
    // the offer).
    virtual bool offerAtStartup() = 0;
};

struct FrameParts
{
    // Loads the user-interface texts; without them the frame is not created.
    std::function<bool()> loadTextTables;
    SdkLibraryBinding *vantaComm2 = nullptr;
    SdkLibraryBinding *vantaComm60 = nullptr;
    LanguageSwitcher *language = nullptr;
    PrintManagerHost *printManager = nullptr;
    DesignViewPort *designView = nullptr;
    // Optional: what the object property pane shows the selection with; without it
    // the pane stays empty.
    PropertyPaneContext *propertyPane = nullptr;
    // Optional: the open document's commands, routed after the view's.
    const CommandMap *documentCommands = nullptr;
    RecordPane *records = nullptr;
    ProjectLifeCycle *projects = nullptr;
    // Optional: the project operations behind the frame's project commands (new, open,
    // save, the template wizard, the tab switch between the workspaces). Tests of the
    // frame alone leave them out: the real life cycle answers the database tab with
    // the New Project dialog.
    ProjectOperations *projectOperations = nullptr;
    UpdateOffer *update = nullptr;
    // Optional: registers the program's document types with the desktop at start-up.
    std::function<void()> registerFileTypes;
};
