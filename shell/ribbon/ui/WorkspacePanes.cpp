#include "shell/ribbon/ui/WorkspacePanes.h"

#include "foundation/texts/TextLookup.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ribbon/RibbonText.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char *const PaneIdProperty = "kalvioPaneId";

} // namespace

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

QDockWidget *WorkspacePanes::createPropertiesPane(QWidget *content)
{
    m_properties = new QDockWidget(m_frame);
    m_properties->setObjectName(QStringLiteral("Pane%1").arg(RibbonIds::PropertiesPane));
    m_properties->setWidget(content);
    m_frame->addDockWidget(Qt::RightDockWidgetArea, m_properties);
    m_frame->resizeDocks({m_properties}, {qMax(1, m_frame->width() / 5)}, Qt::Horizontal);
    refreshTitles();
    return m_properties;
}

QDockWidget *WorkspacePanes::createPreviewFieldsPane(QWidget *content)
{
    m_previewFields = new QDockWidget(m_frame);
    m_previewFields->setObjectName(QStringLiteral("Pane%1").arg(RibbonIds::PreviewFieldsPane));
    m_previewFields->setWidget(content);
    m_previewFields->setMinimumHeight(120);
    m_frame->addDockWidget(Qt::RightDockWidgetArea, m_previewFields);
    if (content)
        m_frame->resizeDocks({m_previewFields}, {content->sizeHint().width()}, Qt::Horizontal);
    m_previewFields->hide();
    refreshTitles();
    return m_previewFields;
}

void WorkspacePanes::refreshTitles()
{
    if (m_properties)
        m_properties->setWindowTitle(RibbonText::parse(m_texts(RibbonIds::PropertiesPane)).caption);
    if (m_previewFields)
        m_previewFields->setWindowTitle(tr("Preview / Fields"));
}

QDockWidget *WorkspacePanes::pane(int paneId) const
{
    if (paneId == RibbonIds::PropertiesPane)
        return m_properties;
    if (paneId == RibbonIds::PreviewFieldsPane)
        return m_previewFields;
    return nullptr;
}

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
    m_viewArea->layout()->addWidget(view);
    setPaneId(view, RibbonIds::FirstPaneId);
}

void WorkspacePanes::createDbView()
{
    // Created once, beside the design view, with the view id of a second view.
    if (m_dbView || !m_dbFactory)
        return;
    m_dbView = m_dbFactory(m_viewArea);
    if (!m_dbView)
        return;
    m_viewArea->layout()->addWidget(m_dbView);
    setPaneId(m_dbView, RibbonIds::DatabaseViewId);
    m_dbView->hide();
}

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
        if (m_designShown)
            m_designShown();
        break;
    default:
        setPaneId(m_designView, RibbonIds::DatabaseViewId);
        setPaneId(m_dbView, RibbonIds::HiddenPaneId);
        if (m_designView)
            m_designView->hide();
        if (m_dbView)
            m_dbView->hide();
        break;
    }
}
