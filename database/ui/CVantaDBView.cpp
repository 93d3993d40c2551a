/*
 * Holds the record grid page inside a narrow dark frame and turns command ids into work on the
 * page, the dialogs or the host's frame. The constructor builds the page first, then gives its
 * record view to the database manager and fills the command map; the destructor takes the record
 * view back before the page goes. Resizing and language changes both end in LayoutPage. The
 * encoding switches kept in the database manager decide, through switchOf, both the check marks
 * and the way an encoding dialog starts.
 */
#include "CVantaDBView.h"

#include "CVantaDBMainView.h"
#include "DatabaseViewHost.h"
#include "EncodingDialogs.h"
#include "RecordGridView.h"

#include "database/CVantaDB.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/controls/ClipboardText.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/TextLookup.h"

#include <QPainter>
#include <QResizeEvent>

CVantaDBView::CVantaDBView(CVantaDB &db, DatabaseViewHost *host, EncodingDialogs &dialogs, QWidget *parent)
    : QWidget(parent), m_db(db), m_host(host), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("DatabaseView"));
    // paintEvent fills the whole rectangle, so Qt need not erase the background first; a
    // paintEvent that left gaps would show stale pixels there.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_page = new CVantaDBMainView(db, host, this);
    setFocusProxy(&m_page->grid());
    LayoutPage(width(), height());
    // The database manager fills this page's grid from now on.
    m_db.setRecordView(&m_page->recordView());
    m_db.setRecordCells(&m_page->recordView());
    registerCommands();
}

// The page is a child widget and is deleted by the QWidget destructor, after this body. The
// manager's two pointers to its record view are cleared here, while the page still exists, so that
// they do not dangle.
CVantaDBView::~CVantaDBView()
{
    if (m_page) {
        m_db.setRecordView(nullptr);
        m_db.setRecordCells(nullptr);
    }
}

void CVantaDBView::registerCommands()
{
    m_commands.add(FileSave, [this] {
        m_db.m_modified = 1;
        if (m_host)
            m_host->runFrameCommand(kFrameSaveProject);
    });
    m_commands.add(FindCard, [this] {
        if (m_host)
            m_host->runFrameCommand(kFrameFindCard);
    });
    m_commands.add(EditSelectAll, [this] { OnEditSelectAll(); });
    m_commands.add(EditCopy, [this] { m_page->CopyCellText(); });
    m_commands.add(EditCut, [this] {
        // Copying comes first: once the cell text is deleted there is nothing left to copy.
        m_page->CopyCellText();
        m_page->DeleteCellText();
    });
    m_commands.add(EditDelete, [this] { m_page->DeleteCellText(); });
    m_commands.add(EditPaste, [this] { OnEditPaste(); });

    // Builds the state callback for one command: enabled is fixed at registration, while the check
    // mark is read through switchOf each time the state is asked for.
    const auto withDialogs = [this](int command, bool enabled) {
        return [this, command, enabled](CommandState &state) {
            state.enabled = enabled;
            state.checked = switchOf(command);
        };
    };
    m_commands.add(MagneticSetup, [this] { OnMagneticSetup(); }, withDialogs(MagneticSetup, true));
    // The printer library's encoders are set up in the design workspace, not here.
    m_commands.add(IcEncodingSetup, [this] { OnEncodingField(IcEncodingSetup); }, withDialogs(IcEncodingSetup, false));
    m_commands.add(RfEncodingSetup, [this] { OnEncodingField(RfEncodingSetup); }, withDialogs(RfEncodingSetup, false));
    m_commands.add(IcEncodingField, [this] { OnEncodingField(IcEncodingField); }, withDialogs(IcEncodingField, true));
    m_commands.add(RfEncodingField, [this] { OnEncodingField(RfEncodingField); }, withDialogs(RfEncodingField, true));
}

bool CVantaDBView::switchOf(int command) const
{
    switch (command) {
    case MagneticSetup:
        return m_db.m_magneticEncoding != 0;
    case IcEncodingSetup:
        return m_db.m_icBySystemPlugin != 0;
    case RfEncodingSetup:
        return m_db.m_rfBySystemPlugin != 0;
    case IcEncodingField:
        return m_db.m_icByUserPlugin != 0;
    case RfEncodingField:
        return m_db.m_rfByUserPlugin != 0;
    default:
        return false;
    }
}

// The offset and margins leave a strip of the dark background around the page: at 800 x 600 the
// page is 795 x 597 at (3, 2), so 2 pixels stay free on the right and 1 below.
void CVantaDBView::LayoutPage(int width, int height)
{
    if (!m_page)
        return;
    const bool persian = Utils::GetUiLanguageIndex() == kPersianLanguage;
    m_page->setLayoutDirection(persian ? Qt::RightToLeft : Qt::LeftToRight);
    const int pageWidth = width > 5 ? width - 5 : 0;
    const int pageHeight = height > 3 ? height - 3 : 0;
    m_page->setGeometry(3, 2, pageWidth, pageHeight);
    m_page->lower();
    m_page->show();
    m_page->layoutStrip();
}

void CVantaDBView::refreshTexts()
{
    m_page->refreshTexts();
    LayoutPage(width(), height());
}

void CVantaDBView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutPage(event->size().width(), event->size().height());
    update();
}

void CVantaDBView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
}

void CVantaDBView::OnEditSelectAll()
{
    SpreadList &grid = m_page->grid();
    if (m_page->isEditing())
        grid.setEditSel(0, int(grid.editText().size()));
    else
        grid.SelectAllCells();
}

void CVantaDBView::OnEditPaste()
{
    const QString text = Utils::GetClipboardText();
    SpreadList &grid = m_page->grid();
    if (m_page->isEditing())
        grid.setEditSelText(text);
    else
        grid.setText(text); // the grid only: the record is not written
}

void CVantaDBView::OnMagneticSetup()
{
    if (m_dialogs.runMagneticSetup(this) && m_host)
        m_host->storeMagneticSetup();
}

// Kind is 1 for the two Ic commands and 2 otherwise; plugin is true for the two field commands.
// RfEncodingField with m_rfByUserPlugin at 0 gives kind 2, plugin true and startFromDefault true.
void CVantaDBView::OnEncodingField(int command)
{
    EncodingFieldRequest request;
    request.kind = command == IcEncodingSetup || command == IcEncodingField ? 1 : 2;
    request.plugin = command == IcEncodingField || command == RfEncodingField;
    request.startFromDefault = !switchOf(command);
    // Only the printer library's contact encoder asks before it turns itself on.
    if (command == IcEncodingSetup && request.startFromDefault
        && Prompts::show(PromptKind::Question, QStringLiteral("M0130")) != PromptButton::Ok)
        return;
    m_dialogs.runEncodingField(this, request);
}
