/*
 * Manages the two dock panes of a main window and the area in which the design and database views
 * take turns. Pane widths follow the frame: eventFilter applies them again when the frame is
 * resized or shown, until a pane's edge is dragged, which clears m_followFrame. The two views
 * share one layout, and showView shows one of them or neither and passes the pane ids between
 * them. The database view is made on demand, so its factory has to be set before a view is shown.
 */
#include "shell/ribbon/ui/WorkspacePanes.h"

#include "foundation/texts/TextLookup.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ribbon/RibbonText.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QEvent>
#include <QStyle>
#include <QMainWindow>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Key of the dynamic property that carries a view's id. A view that was never given one reads as
// 0.
const char *const PaneIdProperty = "kalvioPaneId";

} // namespace

// An empty text source is replaced by the program's resource strings, so m_texts can be called
// without a check.
WorkspacePanes::WorkspacePanes(QMainWindow *frame, TextSource texts, QObject *parent)
    : QObject(parent)
    , m_frame(frame)
    , m_texts(texts ? std::move(texts) : TextSource([](int id) { return Utils::GetResString(id); }))
    , m_viewArea(new QWidget(frame))
{
    m_viewArea->setObjectName(QStringLiteral("WorkspaceViewArea"));
    auto *layout = new QVBoxLayout(m_viewArea);
    layout->setContentsMargins(0, 0, 0, 0);
}

QDockWidget *WorkspacePanes::addPane(int paneId, QWidget *content)
{
    auto *dock = new QDockWidget(m_frame);
    // QMainWindow recognises docks by object name when it saves and restores its layout, so the
    // name is built from the pane id and not from the translated title.
    dock->setObjectName(QStringLiteral("Pane%1").arg(paneId));
    dock->setWidget(content);
    m_frame->addDockWidget(m_area, dock);
    dock->installEventFilter(this);
    // The frame is watched from the first pane on, since before that there are no widths to keep.
    if (m_frame && !m_frameWatched) {
        m_frame->installEventFilter(this);
        m_frameWatched = true;
    }
    return dock;
}

QDockWidget *WorkspacePanes::createPropertiesPane(QWidget *content)
{
    // Must be stored before refreshTitles, which reaches the pane through this member to title and
    // size it.
    m_properties = addPane(RibbonIds::PropertiesPane, content);
    refreshTitles();
    return m_properties;
}

QDockWidget *WorkspacePanes::createPreviewFieldsPane(QWidget *content)
{
    m_previewFields = addPane(RibbonIds::PreviewFieldsPane, content);
    m_previewFields->setMinimumHeight(120);
    m_previewFields->hide();
    refreshTitles();
    return m_previewFields;
}

// The least width at which the pane's title bar and content both fit. Only direct children are
// searched for buttons, so those nested inside the content do not count towards the title bar.
int WorkspacePanes::neededWidth(const QDockWidget *dock) const
{
    // The title and the title bar's buttons, or the content, whichever is wider.
    const QStyle *style = dock->style();
    int buttons = 0;
    for (const QAbstractButton *button : dock->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        buttons += button->sizeHint().width() + style->pixelMetric(QStyle::PM_DockWidgetTitleBarButtonMargin, nullptr, dock);
    const int title = dock->fontMetrics().horizontalAdvance(dock->windowTitle())
                      + 2 * style->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, dock)
                      + 2 * style->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, dock) + buttons + 8;
    const int content = dock->widget() ? dock->widget()->minimumSizeHint().width() : 0;
    return qMax(title, content);
}

// A fifth of the frame, raised where the pane needs more: in a 1500 pixel frame that is 300, but
// preview content with a size hint of 340 gets 340. An unknown id or a pane not yet created gives
// 0.
int WorkspacePanes::paneWidth(int paneId) const
{
    const QDockWidget *dock = pane(paneId);
    if (!dock)
        return 0;
    int width = m_frame->width() / 5;
    if (dock == m_previewFields && dock->widget())
        width = qMax(width, dock->widget()->sizeHint().width());
    return qMax(width, neededWidth(dock));
}

void WorkspacePanes::applyPaneWidths()
{
    // Setting widths sends resize events to the docks; the flag keeps eventFilter from taking them
    // for a drag.
    m_applying = true;
    QList<QDockWidget *> docks;
    QList<int> widths;
    for (QDockWidget *dock : {m_properties.data(), m_previewFields.data()}) {
        if (!dock)
            continue;
        dock->setMinimumWidth(neededWidth(dock));
        docks.append(dock);
        // resizeDocks pairs docks and widths by position, so both lists grow together.
        widths.append(paneWidth(dock == m_properties ? RibbonIds::PropertiesPane : RibbonIds::PreviewFieldsPane));
    }
    if (!docks.isEmpty())
        m_frame->resizeDocks(docks, widths, Qt::Horizontal);
    // Lets eventFilter tell a pane resized on its own from one resized along with the frame.
    m_appliedFrameSize = m_frame->size();
    m_applying = false;
}

// Only watches and passes each event on. The filter sits on the frame and the docks alone, so a
// resize that reaches the second branch comes from a dock and the casts hold.
bool WorkspacePanes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frame && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        if (m_followFrame)
            applyPaneWidths();
    } else if (event->type() == QEvent::Resize && !m_applying && m_frame->isVisible()
               && m_frame->size() == m_appliedFrameSize && static_cast<QWidget *>(watched)->isVisible()) {
        // A pane resized while the frame kept its size: the operator dragged its edge.
        const auto *dock = static_cast<QDockWidget *>(watched);
        const int paneId = dock == m_properties ? RibbonIds::PropertiesPane : RibbonIds::PreviewFieldsPane;
        // Allows 2 pixels of rounding: with a target of 300, a width of 302 still follows the
        // frame and 303 stops it. After that, frame resizes leave the widths alone.
        if (qAbs(dock->width() - paneWidth(paneId)) > 2)
            m_followFrame = false;
    }
    return QObject::eventFilter(watched, event);
}

void WorkspacePanes::setRightToLeft(bool rightToLeft)
{
    const Qt::DockWidgetArea area = rightToLeft ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea;
    // Staying on the same side changes nothing, so widths set by dragging survive.
    if (area == m_area)
        return;
    m_area = area;
    for (QDockWidget *dock : {m_properties.data(), m_previewFields.data()}) {
        if (!dock)
            continue;
        // isHidden and not isVisible: before the frame is shown no pane is visible, and an open
        // one would end up closed by the move.
        const bool hidden = dock->isHidden();
        m_frame->addDockWidget(area, dock);
        dock->setHidden(hidden);
    }
    applyPaneWidths();
}

// Safe to call with either pane still missing. Once a pane was dragged only the minimum widths are
// renewed, so the chosen width stays unless the new title needs more.
void WorkspacePanes::refreshTitles()
{
    if (m_properties)
        m_properties->setWindowTitle(RibbonText::parse(m_texts(RibbonIds::PropertiesPane)).caption);
    if (m_previewFields)
        m_previewFields->setWindowTitle(tr("Preview / Fields"));
    // A longer title in the new language may need a wider pane.
    if (m_followFrame)
        applyPaneWidths();
    else
        for (QDockWidget *dock : {m_properties.data(), m_previewFields.data()})
            if (dock)
                dock->setMinimumWidth(neededWidth(dock));
}

QDockWidget *WorkspacePanes::pane(int paneId) const
{
    if (paneId == RibbonIds::PropertiesPane)
        return m_properties;
    if (paneId == RibbonIds::PreviewFieldsPane)
        return m_previewFields;
    return nullptr;
}

// A pane that was never created counts as closed.
bool WorkspacePanes::isPaneClosed(int paneId) const
{
    const QDockWidget *dock = pane(paneId);
    return !dock || dock->isHidden();
}

void WorkspacePanes::closePane(int paneId)
{
    if (QDockWidget *dock = pane(paneId))
        dock->hide();
}

void WorkspacePanes::showPane(int paneId)
{
    if (QDockWidget *dock = pane(paneId))
        dock->show();
}

// Null is accepted because showView passes both views without checking that they exist.
void WorkspacePanes::setPaneId(QWidget *view, int id)
{
    if (view)
        view->setProperty(PaneIdProperty, id);
}

int WorkspacePanes::paneIdOf(const QWidget *view)
{
    return view ? view->property(PaneIdProperty).toInt() : 0;
}

void WorkspacePanes::setDesignView(QWidget *view)
{
    m_designView = view;
    if (!view)
        return;
    // Adding the view to the layout also makes it a child of the view area.
    m_viewArea->layout()->addWidget(view);
    setPaneId(view, RibbonIds::FirstPaneId);
}

void WorkspacePanes::createDbView()
{
    // Created once, beside the design view, with the view id of a second view.
    if (m_dbView || !m_dbFactory)
        return;
    m_dbView = m_dbFactory(m_viewArea);
    // With no view made the pointer stays null, and the next showView asks the factory again.
    if (!m_dbView)
        return;
    m_viewArea->layout()->addWidget(m_dbView);
    setPaneId(m_dbView, RibbonIds::DatabaseViewId);
    m_dbView->hide();
}

// Kind 1 shows the database view, 2 the design view, and other values hide both. The view on show
// carries FirstPaneId and the other HiddenPaneId, so code that looks views up by id finds the
// active one.
void WorkspacePanes::showView(int kind)
{
    createDbView();
    if (m_showRulers)
        m_showRulers(kind != RibbonIds::DatabaseWorkspace);
    switch (kind) {
    case 1:
        setPaneId(m_dbView, RibbonIds::FirstPaneId);
        setPaneId(m_designView, RibbonIds::HiddenPaneId);
        if (m_designView)
            m_designView->hide();
        if (m_dbView) {
            m_dbView->show();
            // Focus once the layout has settled, as the posted focus message did.
            QTimer::singleShot(0, m_dbView, [view = m_dbView] {
                if (view)
                    view->setFocus();
            });
        }
        break;
    case 2:
        setPaneId(m_designView, RibbonIds::FirstPaneId);
        setPaneId(m_dbView, RibbonIds::HiddenPaneId);
        if (m_dbView)
            m_dbView->hide();
        if (m_designView) {
            m_designView->show();
            m_designView->setFocus();
        }
        // Called last, when the design view is already shown and has been given the focus.
        if (m_designShown)
            m_designShown();
        break;
    default:
        // With neither view on show, the design view is parked under the second view's id and
        // nothing holds FirstPaneId.
        setPaneId(m_designView, RibbonIds::DatabaseViewId);
        setPaneId(m_dbView, RibbonIds::HiddenPaneId);
        if (m_designView)
            m_designView->hide();
        if (m_dbView)
            m_dbView->hide();
        break;
    }
}
