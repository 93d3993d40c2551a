#include "CObjPropDlg.h"

#include "CBasePropDlg.h"
#include "CSizePropDlg.h"

#include "document/CGBase.h"
#include "document/CWObj.h"
#include "foundation/texts/TextLookup.h"
#include "properties/ObjPropBits.h"
#include "properties/ObjPropIds.h"
#include "properties/ObjPropScan.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace ObjPropIds;

namespace {
constexpr char KindProperty[] = "pageKind";
} // namespace

CObjPropDlg::CObjPropDlg(ObjPropState &state, QObject *activeView, std::function<void(int)> postCommand,
                         const RibbonIconSet *icons, int selectedTypeBits, QWidget *parent)
    : CBaseDialog(parent)
    , m_state(state)
    , m_activeView(activeView)
    , m_postCommand(std::move(postCommand))
    , m_tabs(new QTabWidget(this))
    , m_preview(new QPushButton(tr("&Preview"), this))
    , m_setAsDefault(new QCheckBox(tr("Set As Default"), this))
    , m_objectFixed(new QCheckBox(tr("Object Fixed"), this))
{
    setObjectName(QString::number(DialogObjProp));
    setWindowTitle(tr("Object Property"));
    m_tabs->setObjectName(QString::number(Ctrl::Tabs));
    m_preview->setObjectName(QString::number(Ctrl::Preview));
    m_setAsDefault->setObjectName(QString::number(Ctrl::SetAsDefault));
    m_objectFixed->setObjectName(QString::number(Ctrl::ObjectFixed));
    auto *ok = new QPushButton(tr("&OK"), this);
    ok->setObjectName(QString::number(Ctrl::Ok));
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("&Cancel"), this);
    cancel->setObjectName(QString::number(Ctrl::Cancel));
    m_preview->setEnabled(false);
    // The check boxes keep their whole captions; the dialog grows for them instead.
    m_setAsDefault->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_objectFixed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    const ObjPropSummary &summary = m_state.Values.summary;
    const int count = summary.list ? int(summary.list->size()) : 0;
    for (const int kind : ObjPropScan::VisibleTabs(summary, count, selectedTypeBits)) {
        QWidget *page = nullptr;
        if (kind == ObjPropPageKind::FillLine) {
            m_fillLine = new CBasePropDlg(m_state, icons);
            m_fillLine->onModified = [this] { SetModified(); };
            page = m_fillLine;
        } else if (kind == ObjPropPageKind::Size) {
            m_size = new CSizePropDlg(m_state);
            m_size->onModified = [this] { SetModified(); };
            m_size->onRotationEdited = [this](int degrees) { m_rotationEcho.edited(ObjPropPageKind::Size, degrees); };
            m_rotationEcho.addPage(ObjPropPageKind::Size, [this](int degrees) { m_size->setRotation(degrees); });
            page = m_size;
        } else {
            // A page not created: its tab stays and shows nothing.
            page = new QWidget;
        }
        page->setProperty(KindProperty, kind);
        m_tabs->addTab(page, Utils::GetResString(TabTextIds[kind]));
    }
    // The pages show the values before they report changes.
    if (m_fillLine)
        m_fillLine->OnInitDialog();
    if (m_size)
        m_size->OnInitDialog();

    // The primary selection, the last object, decides.
    if (summary.list) {
        for (const CWObj *object : *summary.list)
            m_objectFixed->setChecked(object->element()->fixed != 0);
    }
    m_state.ObjPropChangeMask = ObjPropMask();
    m_tabs->setCurrentIndex(0);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_setAsDefault);
    buttons->addSpacing(60);
    buttons->addWidget(m_objectFixed);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_preview);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    // Never smaller than its content in the current language, nor than 460 × 460.
    setMinimumSize(layout->totalMinimumSize().expandedTo(QSize(460, 460)));

    connect(ok, &QPushButton::clicked, this, &CObjPropDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CObjPropDlg::reject);
    connect(m_preview, &QPushButton::clicked, this, &CObjPropDlg::onPreview);
    // A second after the start the focus is set again, once the page is in place.
    QTimer::singleShot(1000, this, [this] {
        if (QWidget *focus = focusWidget(); focus && m_tabs->currentWidget() != nullptr)
            focus->setFocus();
    });
}

std::vector<int> CObjPropDlg::tabKinds() const
{
    std::vector<int> kinds;
    for (int i = 0; i < m_tabs->count(); ++i)
        kinds.push_back(m_tabs->widget(i)->property(KindProperty).toInt());
    return kinds;
}

void CObjPropDlg::SetModified()
{
    m_modified = true;
    m_preview->setEnabled(true);
}

void CObjPropDlg::GetChanges()
{
    // Typed values the timer has not seen yet count too.
    if (m_fillLine)
        m_fillLine->runChecks();
    if (m_size)
        m_size->runChecks();
    m_state.ObjPropChangeMask = ObjPropMask();
    ObjPropBits::set(m_state.ObjPropChangeMask, ObjPropBits::W1, PropW1::Fixed, m_objectFixed->isChecked());
    if (m_fillLine)
        m_fillLine->GetChanges();
    if (m_size)
        m_size->GetChanges();
}

void CObjPropDlg::sendApply(LPARAM fromPreview)
{
    if (m_activeView)
        WindowMessage::send(m_activeView, WM_OBJPROP_APPLY, WPARAM(&m_state.ObjPropChangeMask), fromPreview);
}

void CObjPropDlg::onPreview()
{
    GetChanges();
    sendApply(1);
    m_modified = false;
    m_preview->setEnabled(false);
}

void CObjPropDlg::accept()
{
    GetChanges();
    CBaseDialog::accept();
    sendApply(0);
    // Posted, so the view makes the defaults from the objects the apply has changed.
    if (m_setAsDefault->isChecked() && m_postCommand) {
        auto post = m_postCommand;
        QTimer::singleShot(0, [post] { post(ID_SET_DEFAULT_FORMAT); });
    }
}
