#pragma once

// The program's one main window: the ribbon, status bar, the two rulers around the
// workspaces' view area with its docking panes, the command router every command passes through, and the
// libraries and services that live as long as the user interface (printer SDK
// bindings, face detection library, print manager, language pack). Other windows and
// worker threads reach it with window messages (busy on/off, record display).

#include "FrameParts.h"

#include "view/FrameServices.h"

#include "foundation/commands/CommandRouter.h"
#include "shell/core/ShellIds.h"
#include "shell/core/LastWindow.h"
#include "shell/core/LibraryBindChain.h"

#include <QBasicTimer>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>

#include <map>
#include <memory>

class FrameProjectCommands;
class ProgramDatabasePage;
class ProgramRibbon;
class QLabel;
class RibbonBar;
class RouterCommandSource;
class FrameRibbonPlaces;
class FramePluginMenus;
class SRulerBar;
class SStatusBar;
class CObjPropertiesPane;
class WorkspacePanes;

class CMainFrame : public QMainWindow, public FrameServices
{
    Q_OBJECT

public:
    // The wait cursor over the frame for work on the window's thread, held until released,
    // whatever the busy state does meanwhile.
    void holdWaitCursor();
    void releaseWaitCursor();
    explicit CMainFrame(const FrameParts &parts, QWidget *parent = nullptr);
    ~CMainFrame() override;

    // The creation steps; false when the frame could not be created (the program
    // then ends).
    bool OnCreate();

    CommandRouter &router() { return m_router; }
    CommandMap &commands() { return m_commands; }
    // The design view's commands; nullptr without a design view.
    const CommandMap *designCommands() const { return m_parts.designView ? m_parts.designView->commands() : nullptr; }
    // The project commands; nullptr without a project life cycle.
    // The project commands; nullptr without project operations.
    FrameProjectCommands *projectCommands() const { return m_projectCommands.get(); }
    // A recent entry chosen in the backstage view.
    bool openRecent(const QString &path);
    // Closes the backstage, returns to the design workspace and runs the command there.
    void runFromDesignWorkspace(int command);
    // The backstage opened over the frame, and closed again.
    void hideViewsForBackstage();
    void restoreViewsAfterBackstage();
    // The application's own commands, last in the routing chain.
    void setApplicationCommands(const CommandMap *commands) { m_appCommands = commands; }

    SStatusBar *statusBarControl() const { return m_statusBar; }
    SRulerBar *leftRuler() const { return m_leftRuler; }
    SRulerBar *topRuler() const { return m_topRuler; }
    QWidget *centralView() const { return m_centralView; }
    RibbonBar *ribbonBar() const { return m_ribbonBar; }
    ProgramRibbon *programRibbon() const { return m_ribbon; }
    WorkspacePanes *workspaces() const { return m_workspaces; }
    // The record pane with the database view; nullptr when the build has none.
    RecordPane *records() const { return m_parts.records; }
    PrintManagerHost *printManager() const { return m_parts.printManager; }
    // The project life cycle; nullptr without one.
    ProjectLifeCycle *projectLifeCycle() const { return m_parts.projects; }
    // The object property pane in pane 1280; nullptr without a pane context.
    CObjPropertiesPane *propertiesPane() const { return m_propertiesPane; }
    // The database tab's plug-in popups.
    FramePluginMenus *pluginMenus() const { return m_pluginMenus.get(); }
    DesignViewPort *designView() const { return m_parts.designView; }
    // The text of a status pane (0 the message pane, 1220, 1221, 1218).
    QString paneText(int paneId) const;

    // Status panes and rulers, in millimetres at the design view's resolution.
    void UpdateStatusPane(int paneId, const RECT &rect);
    void UpdateStatusPane(int paneId, POINT cursor);
    void UpdateRulers();

    // The settings file, for every reader through the main window.
    static QString GetIniString(const QString &section, const QString &key, const QString &defaultValue);
    static void WriteIniString(const QString &section, const QString &key, const QString &value);

    // The registry options: read once while the frame is created (choosing the
    // start-up language), written at the end of every language switch.
    void ReadRegistryOptions();
    void WriteRegistryOptions();
    bool SetLanguage(int command);
    int languageId() const { return m_nLanguageID; }
    // Set by the language switch.
    void setLanguageId(int command) { m_nLanguageID = command; }

    // 1 the database workspace, 2 the design workspace.
    int workspace() const;
    // A true flag asks for the design workspace.
    void SetWorkspace(bool design);
    // Every state ends with the record filter's check marks.
    int SetRibbonState(int state);
    // Checks the record filter command (1170-1172) of the filter in force.
    void UpdateRecordFilterChecks();

    // The last saved placement (not the window's own: the frame always opens
    // maximised); a project save compares it with the window.
    const SavedPlacement &savedPlacement() const { return m_savedPlacement; }
    void setSavedPlacement(const SavedPlacement &placement) { m_savedPlacement = placement; }

    bool isBusy() const;
    const LibraryBindResult &boundLibraries() const { return m_bound; }

    // The property pane's notification, handed to the design view; always 0.
    int OnGridNotify(int code, int itemId, const QString &text, const GridEdits::GridConstraints &pane);

    // The windows the frame's work opened beside it and left open (print windows, the
    // print queue), each closed with its own question; false when one stayed open. So
    // the frame is the last window at its close, and its close ends the program.
    bool closeOwnWindows();

    // Files dropped on the frame: the first one with a path is opened.
    void OnDropFiles(const QList<QUrl> &dropped);

    // FrameServices: what the design view asks of the frame.
    void updateRulers() override { UpdateRulers(); }
    void setRulerMarkers(POINT position) override;
    bool rulersVisible() const override;
    void showRulers(bool show) override;
    void updateCursorPane(POINT client) override { UpdateStatusPane(ShellIds::ID_PANE_CURSOR, client); }
    QString zoomBoxText() const override;
    void setZoomBoxText(const QString &text) override;
    void updatePanelTerms() override { UpdatePanelTerms(); }
    void updateDrawingToolGallery(int shapeKind) override;
    void setFontFaceText(const QString &text) override;
    void setFontSizeText(int size) override;
    // The ribbon's fill and line colour controls hold these values.
    void setFillColor(COLORREF color) override { m_fillColor = color; }
    void setLineColor(COLORREF color) override { m_lineColor = color; }
    COLORREF fillColor() const override { return m_fillColor; }
    COLORREF lineColor() const override { return m_lineColor; }
    COLORREF fontColor() const override { return m_fontColor; }
    void setFontColor(COLORREF color) override { m_fontColor = color; }
    QString fontFaceText() const override;
    int comboFontSize() const override;
    void setFontListKind(int kind) override;
    bool fontFaceFocused() const override;
    bool fontSizeFocused() const override;
    void updateTabForId(int id) override;
    void beginWait() override { OnBeginWait(); }
    void openDroppedFiles(const QStringList &paths) override;
    bool refuseDropWhileBusy(const QStringList &paths) override;
    int saveProject() override;
    void endWait() override { OnEndWait(); }
    bool hasDatabaseView() const override;
    void createDBView() override;
    bool takeSkipPlacement() override;
    QRect savedPlacementRect() const override;
    bool savedPlacementMaximised() const override { return m_savedPlacement.isMax != 0; }
    void placeFrame(const QRect &rect, bool maximised) override;
    void keepFramePlacement() override;
    // The frame's placement as saved in LastWindow: its outer left and top, the size of
    // its inside; the normal placement while it is maximised.
    QRect placementRect() const;
    // The first showing: where the operator left the frame, or maximised.
    void showAtSavedPlacement();
    void activateFrame() override;
    // The next design opened places the frame no more (a project open sets it).
    void setSkipPlacement(bool skip) { m_skipPlacement = skip; }

    // The panel commands of the ribbon name the panel by the current page's ribbon type.
    void UpdatePanelTerms();
    // A design was opened or a new one begun: the properties pane drops an edit of the
    // design that went and shows the new selection, and the commands' states follow.
    void designReplaced();

    // The printer choice before a database print: IDOK (1) to print, IDCANCEL (2).
    int SelectPrinter();
    // Command 2379: the printer choice, then the print manager's run.
    void OnPrintRecords();

    // Opens the template wizard after a short delay (start-up without a file).
    void startAutoTemplateTimer();
    bool autoTemplateTimerActive() const { return m_autoTemplateTimer.isActive(); }

    // The keys back to the shown workspace's view, unless the frame's focus is still
    // somewhere of the operator's choosing (a pane, the record grid).
    void returnFocusToView();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool CreateStatusBar();
    bool CreateRibbon();
    bool CreateRulerBars();
    void OnBeginWait();
    void OnEndWait();
    void OnBusyChanged(bool busy);
    void OnShowRecord(int row, int select);
    void OnFocusDBView();
    void OnShowStatusBar();
    void OnToggleStatusBar();
    // A design view command run, or its state, whichever workspace is shown.
    void runDesignViewCommand(int command);
    CommandState designViewState(int command) const;
    // F6 and Shift+F6: the focus to the next or previous pane of the workspace shown.
    void OnNextPane(bool forward);
    QList<QWidget *> panesInFocusOrder() const;
    void OnLanguage(int command);
    void OnUpdateLanguage(int command, CommandState &state) const;
    void OnClipboardChanged();
    // A formatting gallery's choice: the view applies it; the frame keeps colours.
    void OnGalleryChoice(int command, int item);
    void OnDestroy();
    void setPaneText(int paneId, const QString &text);
    QList<const CommandMap *> routingChain() const;

    FrameParts m_parts;
    CommandRouter m_router;
    CommandMap m_commands;
    const CommandMap *m_appCommands = nullptr;

    SRulerBar *m_leftRuler = nullptr;
    SRulerBar *m_topRuler = nullptr;
    SStatusBar *m_statusBar = nullptr;
    std::map<int, QLabel *> m_panes;
    QWidget *m_centralView = nullptr;
    bool m_focusReturnQueued = false;
    RibbonBar *m_ribbonBar = nullptr;
    ProgramRibbon *m_ribbon = nullptr;
    WorkspacePanes *m_workspaces = nullptr;
    CObjPropertiesPane *m_propertiesPane = nullptr;
    // Declared after the router: gone before it.
    std::unique_ptr<RouterCommandSource> m_ribbonCommands;
    std::unique_ptr<FrameRibbonPlaces> m_ribbonPlaces;
    std::unique_ptr<FramePluginMenus> m_pluginMenus;
    std::unique_ptr<FrameProjectCommands> m_projectCommands;
    std::unique_ptr<ProgramDatabasePage> m_databasePage;
    bool m_viewsHiddenByBackstage = false;
    QList<QPointer<QWidget>> m_viewsBeforeBackstage;

    int m_nLanguageID = -1;
    SavedPlacement m_savedPlacement;
    LibraryBindResult m_bound;
    bool m_languageAsked = false;
    bool m_printManagerCreated = false;
    bool m_watchingClipboard = false;
    bool m_destroyed = false;
    // A close asked for while an open or save ran, made once it has finished.
    bool m_closeAfterOperation = false;
    bool m_waitCursor = false;
    int m_waitHolds = 0; // open and save hold the wait cursor whatever the busy state does
    bool m_skipPlacement = false;
    COLORREF m_fillColor = 0xFFFFFF;
    COLORREF m_lineColor = 0;
    COLORREF m_fontColor = 0;
    QBasicTimer m_autoTemplateTimer;
};
