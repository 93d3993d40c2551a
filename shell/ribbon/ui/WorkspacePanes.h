#pragma once

// The main window's two workspaces as widgets: the design view and the database view
// in one view area (the visible one holds the first pane id), and the two docking
// panes, object properties (1280) for the design workspace and "Preview / Fields"
// (300) for the database workspace.

#include "shell/ribbon/WorkspaceSwitcher.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

class QDockWidget;
class QMainWindow;
class QWidget;

class WorkspacePanes : public QObject, public WorkspaceHost
{
    Q_OBJECT

public:
    using TextSource = std::function<QString(int)>;
    using ViewFactory = std::function<QWidget *(QWidget *parent)>;

    WorkspacePanes(QMainWindow *frame, TextSource texts = {}, QObject *parent = nullptr);

    // Pane 1280 docked right, holding the properties window.
    QDockWidget *createPropertiesPane(QWidget *content);
    // Pane 300 docked right, closed until the database workspace shows it.
    QDockWidget *createPreviewFieldsPane(QWidget *content);
    // Both panes take a fifth of the frame's width, and the preview pane at least its
    // content's; never narrower than their title and content need. They follow the
    // frame's size (maximising included) until the operator drags their edge; no
    // width is stored.
    int paneWidth(int paneId) const;
    // Right-to-left languages dock the panes on the left.
    void setRightToLeft(bool rightToLeft);
    QDockWidget *pane(int paneId) const;
    // Captions again after a language switch.
    void refreshTitles();

    // The view area the frame puts at its centre; the design view goes in it.
    QWidget *viewArea() const { return m_viewArea; }
    void setDesignView(QWidget *view);
    QWidget *designView() const { return m_designView; }
    // The database view is created once, on first need, by this factory.
    void setDatabaseViewFactory(ViewFactory factory) { m_dbFactory = std::move(factory); }
    QWidget *databaseView() const { return m_dbView; }
    void setRulersVisible(std::function<void(bool)> show) { m_showRulers = std::move(show); }
    // Called after the design view is shown again (its side, panel mask and panel).
    void setDesignViewShown(std::function<void()> shown) { m_designShown = std::move(shown); }

    void createDbView();
    void showView(int kind) override;
    static int paneIdOf(const QWidget *view);

    bool isPaneClosed(int paneId) const override;
    void closePane(int paneId) override;
    void showPane(int paneId) override;

    WorkspaceSwitcher &switcher() { return m_switcher; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void setPaneId(QWidget *view, int id);
    QDockWidget *addPane(int paneId, QWidget *content);
    int neededWidth(const QDockWidget *dock) const;
    void applyPaneWidths();

    QMainWindow *m_frame;
    TextSource m_texts;
    QWidget *m_viewArea;
    QPointer<QWidget> m_designView;
    QPointer<QWidget> m_dbView;
    QPointer<QDockWidget> m_properties;
    QPointer<QDockWidget> m_previewFields;
    ViewFactory m_dbFactory;
    std::function<void(bool)> m_showRulers;
    std::function<void()> m_designShown;
    WorkspaceSwitcher m_switcher{*this};
    Qt::DockWidgetArea m_area = Qt::RightDockWidgetArea;
    bool m_followFrame = true; // until the operator drags a pane's edge
    bool m_applying = false;
    bool m_frameWatched = false;
    QSize m_appliedFrameSize;
};
