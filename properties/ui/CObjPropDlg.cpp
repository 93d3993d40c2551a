/*
 * Builds one tab for each page kind that applies to the selection, lets the pages show the scanned
 * values, and turns their edits into a change mask for the view. Pages report edits through
 * callbacks that end in SetModified, which enables Preview. Preview and OK both run GetChanges and
 * then sendApply; Preview keeps the dialog open, while OK closes it first and may post the
 * defaults command. The state is shared by reference with the pages, so it must outlive the
 * dialog. Page pointers stay null for kinds without a tab, and code using them has to check.
 */
#include "CObjPropDlg.h"

#include "CBarPropDlg.h"
#include "CLaserPropDlg.h"
#include "CBasePropDlg.h"
#include "CDataPropDlg.h"
#include "CImgPropDlg.h"
#include "CSizePropDlg.h"
#include "CTxtPropDlg.h"

#include "document/CGBase.h"
#include "document/CWObj.h"
#include "foundation/texts/TextLookup.h"
#include "properties/ObjPropBits.h"
#include "properties/ObjPropIds.h"
#include "properties/ObjPropScan.h"

#include <QCheckBox>
#include <QComboBox>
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
    // A missing selection list counts as zero objects.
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
            // Size and image pages both show a rotation. Each registers a setter under its kind
            // and reports edits with that kind, so the echo can tell the source page from the
            // other one.
            m_size->onRotationEdited = [this](int degrees) { m_rotationEcho.edited(ObjPropPageKind::Size, degrees); };
            m_rotationEcho.addPage(ObjPropPageKind::Size, [this](int degrees) { m_size->setRotation(degrees); });
            page = m_size;
        } else if (kind == ObjPropPageKind::Data) {
            m_data = new CDataPropDlg(m_state);
            // The barcode page is looked up when the callback runs, not now, because its tab may
            // be created later in this loop or not at all. No value means there is no barcode
            // page, which differs from an empty type name.
            m_data->twoDTypeName = [this]() -> std::optional<QString> {
                if (!m_barcode)
                    return std::nullopt;
                return m_barcode->twoDList()->currentText();
            };
            page = m_data;
        } else if (kind == ObjPropPageKind::Image) {
            m_image = new CImgPropDlg(m_state);
            m_image->onRotationEdited = [this](int degrees) { m_rotationEcho.edited(ObjPropPageKind::Image, degrees); };
            m_rotationEcho.addPage(ObjPropPageKind::Image, [this](int degrees) { m_image->setRotation(degrees); });
            page = m_image;
        } else if (kind == ObjPropPageKind::Text) {
            m_text = new CTxtPropDlg(m_state);
            page = m_text;
        } else if (kind == ObjPropPageKind::Barcode) {
            m_barcode = new CBarPropDlg(m_state);
            page = m_barcode;
        } else if (kind == ObjPropPageKind::Laser) {
            m_laser = new CLaserPropDlg(m_state);
            page = m_laser;
        } else {
            // A page not created: its tab stays and shows nothing.
            page = new QWidget;
        }
        // Covers the pages that were not given a callback in their branch, such as text, barcode
        // and laser. The plain placeholder widget fails the cast and is left alone.
        if (auto *propPage = qobject_cast<PropPage *>(page); propPage && !propPage->onModified)
            propPage->onModified = [this] { SetModified(); };
        // Tab positions depend on the selection, so the kind is stored on the page itself for
        // tabKinds to read back.
        page->setProperty(KindProperty, kind);
        // The pages were created without a parent; adding them to the tab widget gives them one,
        // which then owns them. The kind indexes the caption table, so a new kind needs an entry
        // there.
        m_tabs->addTab(page, Utils::GetResString(TabTextIds[kind]));
    }
    // The pages show the values before they report changes.
    if (m_data)
        m_data->OnInitDialog();
    if (m_fillLine)
        m_fillLine->OnInitDialog();
    if (m_size)
        m_size->OnInitDialog();
    if (m_image)
        m_image->OnInitDialog();
    if (m_text)
        m_text->OnInitDialog();
    if (m_barcode)
        m_barcode->OnInitDialog();
    if (m_laser)
        m_laser->OnInitDialog();

    // The primary selection, the last object, decides.
    if (summary.list) {
        // Each pass overwrites the box, so the last object's flag remains. With an empty list the
        // box stays unchecked.
        for (const CWObj *object : *summary.list)
            m_objectFixed->setChecked(object->element()->fixed != 0);
    }
    // Drops any bits set while the pages were being filled, so the dialog starts with no pending
    // change.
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
        // The timer is bound to the dialog, so a dialog destroyed within the second gets no call.
        if (QWidget *focus = focusWidget(); focus && m_tabs->currentWidget() != nullptr)
            focus->setFocus();
    });
}

CObjPropDlg::~CObjPropDlg()
{
    // The pages outlive this part of the dialog: closing it moves the focus, and a box
    // that loses it reports its change to the pages' callbacks.
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (auto *page = qobject_cast<PropPage *>(m_tabs->widget(i)))
            page->onModified = nullptr;
    }
    // These callbacks belong to the concrete pages, not to PropPage, so the loop above cannot
    // reach them. They capture the dialog and must be cleared as well.
    if (m_size)
        m_size->onRotationEdited = nullptr;
    if (m_image)
        m_image->onRotationEdited = nullptr;
    if (m_data)
        m_data->twoDTypeName = nullptr;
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

// Rebuilds the mask from nothing on each call, in a fixed order: pending checks on the pages
// first, then the reset, then each existing page adds its part. Gathering twice therefore does not
// carry over bits from an earlier Preview.
void CObjPropDlg::GetChanges()
{
    // Typed values the timer has not seen yet count too.
    for (PropPage *page : std::initializer_list<PropPage *>{m_data, m_fillLine, m_size, m_image, m_text, m_barcode, m_laser}) {
        if (page)
            page->runChecks();
    }
    m_state.ObjPropChangeMask = ObjPropMask();
    // The check box state is passed on at every gather, whether or not the operator touched it.
    ObjPropBits::set(m_state.ObjPropChangeMask, ObjPropBits::W1, PropW1::Fixed, m_objectFixed->isChecked());
    if (m_data) {
        // The data page hands out its texts instead of gathering them itself. Both strings are
        // locals whose addresses are passed, so they are valid only during the call.
        const QString content = m_data->content();
        const QString zip = m_data->zipCode();
        ObjPropScan::GatherContent(m_state, &content, &zip);
    }
    if (m_fillLine)
        m_fillLine->GetChanges();
    if (m_size)
        m_size->GetChanges();
    if (m_image)
        m_image->GetChanges();
    if (m_text)
        m_text->GetChanges();
    if (m_barcode)
        m_barcode->GetChanges();
    if (m_laser)
        m_laser->GetChanges();
}

void CObjPropDlg::setPictureFileDialog(PictureFileDialog *dialog)
{
    if (m_data)
        m_data->setPictureFileDialog(dialog);
}

void CObjPropDlg::sendApply(LPARAM fromPreview)
{
    // The pointer becomes null when the view is destroyed, and the apply is then skipped. The
    // message carries the address of the mask inside the state, not a copy, so GetChanges must
    // have run before.
    if (m_activeView)
        WindowMessage::send(m_activeView, WM_OBJPROP_APPLY, WPARAM(&m_state.ObjPropChangeMask), fromPreview);
}

void CObjPropDlg::onPreview()
{
    GetChanges();
    sendApply(1);
    // Cleared after the gather, so a change reported while the pages run their checks does not
    // leave Preview enabled.
    m_modified = false;
    m_preview->setEnabled(false);
}

void CObjPropDlg::accept()
{
    // The controls are read before the dialog closes, and the apply goes out once it has been
    // accepted.
    GetChanges();
    CBaseDialog::accept();
    sendApply(0);
    // Posted, so the view makes the defaults from the objects the apply has changed.
    if (m_setAsDefault->isChecked() && m_postCommand) {
        // The function is copied and the timer has no context object, so the command still runs if
        // the dialog is gone by the time the event loop reaches it.
        auto post = m_postCommand;
        QTimer::singleShot(0, [post] { post(ID_SET_DEFAULT_FORMAT); });
    }
}
