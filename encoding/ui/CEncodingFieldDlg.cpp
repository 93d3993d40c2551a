/*
 * Edits one encoding profile, contact or contactless, in a grid that has one row per text field of
 * the host. The constructor builds the widgets and ends in OnInitDialog, which reads the profile
 * into m_info through the plug-in manager and lets fillControls show it. Edits stay in the grid
 * and in m_readState until OK; WriteProfile then checks the rows, sorts them into inputs and
 * outputs and hands the new record to the manager. m_kind, m_user and the chosen card type
 * together decide which key lengths, blocks and data types a row may have.
 */
#include "CEncodingFieldDlg.h"

#include "EncodingCardKinds.h"
#include "EncodingFieldHost.h"

#include "encoding/CPluginManager.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace EncodingCardKinds;

namespace {

// These words are also the state of a row: isRead and WriteProfile compare cell text with them.
// They must match the combo lists set in fillControls letter for letter, so they are not
// translated.
const QString Transmit = QStringLiteral("Transmit");
const QString Read = QStringLiteral("Read");
const QString Write = QStringLiteral("Write");
const QString Url = QStringLiteral("URL");
const QString RawHex = QStringLiteral("RawData(Hex)");
const QString Text = QStringLiteral("String");
constexpr QStringView WriteTag = u"CEncodingFieldDlg::WriteProfile";

// Column widths in twips; the key column takes the rest.
constexpr int ColumnTwips[] = {360, 2100, 700, 1400, 700, 0, 1100, 1100, 1400};

// Spaces around the number are accepted, so " 7 " gives 7; an empty or non-numeric text gives the
// fallback.
int blockNumber(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

CEncodingFieldDlg::CEncodingFieldDlg(CPluginManager &plugins, EncodingFieldHost &host, int kind, bool userPlugin,
                                     bool startAfresh, QWidget *parent)
    : CBaseDialog(parent), m_plugins(plugins), m_host(host), m_kind(kind), m_user(userPlugin),
      m_startAfresh(startAfresh)
{
    setObjectName(QStringLiteral("2129"));
    m_typeList = new QComboBox(this);
    m_typeList->setObjectName(QStringLiteral("1940"));
    m_cardList = new QComboBox(this);
    m_cardList->setObjectName(QStringLiteral("1537"));
    m_skipPower = new QCheckBox(tr("Skip electricity supply"), this);
    m_skipPower->setObjectName(QStringLiteral("1709"));
    m_proceedFormat = new QCheckBox(tr("Proceed after formatting"), this);
    m_proceedFormat->setObjectName(QStringLiteral("2431"));
    m_progressList = new QComboBox(this);
    m_progressList->setObjectName(QStringLiteral("2434"));

    m_grid = new SpreadList(this);
    m_grid->setObjectName(QStringLiteral("1939"));
    m_grid->setMinimumSize(760, 260);
    // The key column depends on the grid's own client width, so the grid's resize has to be
    // watched, not the dialog's.
    m_grid->installEventFilter(this);

    auto *lists = new QFormLayout;
    lists->addRow(tr("Encoding Type:"), m_typeList);
    lists->addRow(tr("Card Type:"), m_cardList);
    auto *checks = new QVBoxLayout;
    checks->addWidget(m_skipPower);
    auto *format = new QHBoxLayout;
    format->addWidget(m_proceedFormat);
    format->addWidget(m_progressList, 1);
    checks->addLayout(format);
    auto *top = new QHBoxLayout;
    top->addLayout(lists, 1);
    top->addSpacing(16);
    top->addLayout(checks, 1);

    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("CANCEL"), this);
    cancel->setObjectName(QStringLiteral("2"));
    auto *reset = new QPushButton(tr("Reset"), this);
    reset->setObjectName(QStringLiteral("1318"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &CEncodingFieldDlg::OnBnClickedOk);
    connect(cancel, &QPushButton::clicked, this, &CEncodingFieldDlg::reject);
    connect(reset, &QPushButton::clicked, this, &CEncodingFieldDlg::OnReset);
    // This covers changes by the operator and by OnReset. fillControls blocks the signal and sets
    // the list's state itself.
    connect(m_proceedFormat, &QCheckBox::toggled, m_progressList, &QWidget::setEnabled);
    // Qt emits activated only for the operator's choice, so setCurrentIndex in fillControls or
    // OnReset does not come back through these two handlers.
    connect(m_typeList, &QComboBox::activated, this, &CEncodingFieldDlg::OnTypeChanged);
    connect(m_cardList, &QComboBox::activated, this, &CEncodingFieldDlg::OnCardTypeChanged);
    connect(m_grid, &CVSFlexGrid::beforeEdit, this, &CEncodingFieldDlg::onBeforeEdit);
    // A list's choice is in the cell when afterEdit comes, as a typed text is.
    connect(m_grid, &CVSFlexGrid::afterEdit, this, &CEncodingFieldDlg::onEdited);
    // A click or double click on a check box has toggled it already: the row follows.
    const auto checkClicked = [this] {
        const int row = m_grid->mouseRow();
        const int col = m_grid->mouseCol();
        if (row >= 1 && row < m_grid->rows() && (col == ColUse || col == ColRead)) {
            // The new mark must reach m_readState before adjustRow runs, because adjustRow draws
            // the box from m_readState and would undo the click.
            if (col == ColRead && isRead(row))
                m_readState[size_t(row)] = m_grid->IsCellChecked(row, ColRead);
            adjustRow(row);
        }
    };
    connect(m_grid, &CVSFlexGrid::click, this, checkClicked);
    connect(m_grid, &CVSFlexGrid::dblClick, this, checkClicked);

    OnInitDialog();
}

// With the designed widths the other columns take 8860 twips, so a client width of 12000 leaves
// 3140 for the key. The lower limit keeps the column usable in a narrow grid, where the columns
// then exceed the client width.
void CEncodingFieldDlg::fitKeyColumn()
{
    int others = 0;
    for (int col = 0; col < ColumnCount; ++col) {
        if (col != ColKey)
            others += m_grid->colWidth(col);
    }
    m_grid->setColWidth(ColKey, std::max(m_grid->toTwips(70), m_grid->clientWidth() - others));
}

bool CEncodingFieldDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::Resize)
        fitKeyColumn();
    return CBaseDialog::eventFilter(watched, event);
}

// The answer selects the rules that fixedKeyLength and startBlocks apply to the card type: contact
// cards and user plug-ins get false.
bool CEncodingFieldDlg::contactlessBuiltIn() const
{
    return m_kind == EncInfo::KindContactless && !m_user;
}

// A fixed length of 0 means that the card type prescribes none, and MaxKeyLength applies. The
// result follows the card list's current entry, so keys already in the grid must be filtered again
// after that entry changes; updateBlockLists does so.
int CEncodingFieldDlg::keyLimit() const
{
    const int fixed = fixedKeyLength(m_cardList->currentIndex(), contactlessBuiltIn());
    return fixed ? fixed : MaxKeyLength;
}

// The order matters when starting afresh: the old profile is cleared and the switch set before
// readProfile fills m_info, and the switches are read again afterwards so that the one just set
// counts.
void CEncodingFieldDlg::OnInitDialog()
{
    if (m_startAfresh) {
        m_plugins.ClearDefaultProfile(m_kind, m_user);
        m_plugins.ResetProfile(m_kind);
        if (PluginProject *project = m_plugins.project()) {
            // The switches are copied, one is raised and the whole set is stored back, so an
            // encoding of the other kind stays switched on.
            EncodingSwitches on = project->switches();
            if (m_kind == EncInfo::KindContact)
                (m_user ? on.icPlugin : on.ic) = 1;
            else
                (m_user ? on.rfPlugin : on.rf) = 1;
            project->setSwitches(on);
        }
        m_plugins.WriteDefaultProfile();
    }
    readProfile();
    const EncodingSwitches now = m_plugins.project() ? m_plugins.project()->switches() : EncodingSwitches();
    const bool contact = now.ic || now.icPlugin;
    const bool contactless = now.rf || now.rfPlugin;
    // The operator may change the kind here only while a contact and a contactless switch are both
    // on.
    m_bothKinds = contact && contactless;
    // Without any contact switch a dialog opened for contact turns to contactless. The record read
    // above belongs to the former kind, so it has to be read again.
    if (!contact && m_kind != EncInfo::KindContactless) {
        m_kind = EncInfo::KindContactless;
        m_bothKinds = false;
        readProfile();
    }
    setWindowTitle(Utils::GetMsgString(m_user ? "W0034" : "W0033"));
    fillControls();
}

// The dialog's own encoder choice is put in after the read, so it wins over whatever the read
// leaves in isUser.
void CEncodingFieldDlg::readProfile()
{
    m_info.kind = m_kind;
    m_plugins.ReadPluginProfile(&m_info, false);
    m_info.isUser = m_user ? 1 : 0;
}

// Rebuilds the controls from m_info and the host's current field list. It serves the first
// display, a change of kind and Cancel alike, and whatever was typed into the grid before is lost.
// The card list must be filled before the keys and blocks, which depend on its current entry.
void CEncodingFieldDlg::fillControls()
{
    const bool contact = m_kind == EncInfo::KindContact;
    m_skipPower->setEnabled(m_user);
    m_skipPower->setChecked(m_user && (contact ? m_info.icPowerSkip : m_info.rfPowerSkip));
    // For a contact user plug-in these values go into the record itself, not just into the
    // controls: no formatting and the first progress entry.
    if (m_user && contact) {
        m_info.urlMode = 0;
        m_info.format = 0;
        m_info.formatBar = 1;
    }
    {
        const QSignalBlocker quiet(m_proceedFormat);
        m_proceedFormat->setChecked(m_info.format != 0);
    }
    m_proceedFormat->setEnabled(!contact);
    m_progressList->clear();
    m_progressList->addItems({Utils::GetMsgString("M0093"), Utils::GetMsgString("M0094")});
    // The number and the list position run opposite ways: formatBar 1 is the first entry and 0 the
    // second. WriteProfile maps them back the same way.
    m_progressList->setCurrentIndex(m_info.formatBar ? 0 : 1);
    m_progressList->setEnabled(m_proceedFormat->isChecked());

    m_fields = m_host.textFields();
    // Painting stays off until the rows are complete, so the method must always get to the
    // setRedraw(true) near its end.
    m_grid->setRedraw(false);
    m_grid->ClearAll();
    m_grid->setCols(ColumnCount);
    // Row 0 is the header, so field i of m_fields stands in row i + 1. setRowDefaults, fillRows
    // and rowOf count on this.
    m_grid->setRows(int(m_fields.size()) + 1);
    m_grid->setFixedRows(1);
    m_grid->setFixedCols(1);
    m_grid->setEditable(FlexGrid::EditKeyboardMouse);
    const QString headers[] = {QString(),         tr("Field Name"), tr("Use"),       tr("Encoding Type"),
                               contact ? tr("ATR") : tr("UID"), tr("Key"), tr("Start Block"), tr("End Block"),
                               tr("Data Type")};
    const QFontMetrics metrics(m_grid->font());
    for (int col = 0; col < ColumnCount; ++col) {
        m_grid->setTextMatrix(0, col, headers[col]);
        // At least the column's designed width, wider where a translated caption needs it.
        const int captionTwips = m_grid->toTwips(metrics.horizontalAdvance(headers[col]) + 16);
        // The zero in ColumnTwips belongs to the key column, which fitKeyColumn sizes once the
        // others have their widths.
        if (ColumnTwips[col])
            m_grid->setColWidth(col, std::max(ColumnTwips[col], captionTwips));
    }
    fitKeyColumn();
    m_grid->setColComboList(ColType, contact ? QStringLiteral("Transmit|Read") : QStringLiteral("Read|Write|URL"));
    m_grid->setColComboList(ColData, contact ? RawHex : QStringLiteral("String|RawData(Hex)"));
    // The vector has an entry for the header too, so that a grid row is its index. It must have
    // its size before setRowDefaults writes to it.
    m_readState.assign(size_t(m_grid->rows()), false);
    for (int row = 1; row < m_grid->rows(); ++row)
        setRowDefaults(row);

    {
        const QSignalBlocker quiet(m_typeList);
        m_typeList->clear();
        // Both encoder buttons read "Printer Encoder": their groups name the kinds.
        if (m_bothKinds) {
            m_typeList->addItems({Utils::GetResString(2354), Utils::GetResString(1409)});
            m_typeList->setCurrentIndex(contact ? 0 : 1);
        } else {
            m_typeList->addItem(Utils::GetResString(contact ? 2354 : 1409));
        }
    }

    // A user plug-in supplies its own card types and the built-in contactless encoder has a fixed
    // list. When neither gives a name, "None" keeps entry 0 valid.
    QStringList cardTypes;
    if (m_user)
        m_plugins.GetCardData(m_info.encoderName, {}, &cardTypes);
    else if (!contact)
        cardTypes = contactlessNames();
    if (cardTypes.isEmpty())
        cardTypes << QStringLiteral("None");
    {
        const QSignalBlocker quiet(m_cardList);
        m_cardList->clear();
        m_cardList->addItems(cardTypes);
        // A stored card type outside the list selects the first entry: 5 in a list of three shows
        // entry 0, and OK then stores 0.
        m_cardList->setCurrentIndex(m_info.cardType >= 0 && m_info.cardType < cardTypes.size() ? m_info.cardType : 0);
    }
    updateBlockLists();
    fillRows();
    m_grid->setRedraw(true);
    // The rows show the record again, so an earlier Reset no longer counts.
    m_resetDone = false;
}

// A field without an item in the profile keeps these values. The end block -1 passes the range
// check with any start, and the read box is hidden because a new row writes.
void CEncodingFieldDlg::setRowDefaults(int row)
{
    const bool contact = m_kind == EncInfo::KindContact;
    m_grid->setTextMatrix(row, 0, QString());
    m_grid->setTextMatrix(row, ColName, m_fields.value(row - 1));
    m_grid->SetCellChecked(row, ColUse, FlexGrid::Unchecked);
    m_grid->setTextMatrix(row, ColType, contact ? Transmit : Write);
    m_grid->SetCellChecked(row, ColRead, FlexGrid::NoCheckBox);
    m_readState[size_t(row)] = false;
    m_grid->setTextMatrix(row, ColKey, QString());
    m_grid->setTextMatrix(row, ColStart, QStringLiteral("1"));
    m_grid->setTextMatrix(row, ColEnd, QStringLiteral("-1"));
    m_grid->setTextMatrix(row, ColData, contact ? RawHex : Text);
}

int CEncodingFieldDlg::rowOf(const QString &fieldName) const
{
    const int index = int(m_fields.indexOf(fieldName));
    return index < 0 ? -1 : index + 1;
}

// Rows found in neither list keep what setRowDefaults gave them, so that has to run first. Inputs
// are searched before outputs: a name that stands in both shows as an input.
void CEncodingFieldDlg::fillRows()
{
    const bool contact = m_kind == EncInfo::KindContact;
    for (int row = 1; row < m_grid->rows(); ++row) {
        const QString name = m_fields.value(row - 1);
        const auto findItem = [&name](const auto &items, int count) {
            // MaxItems bounds the search as well, so a record whose count is too large is not read
            // past the arrays.
            for (int i = 0; i < count && i < EncInfo::MaxItems; ++i) {
                if (items[size_t(i)].name == name)
                    return i;
            }
            return -1;
        };
        const int input = findItem(m_info.inputs, m_info.inputCount);
        const int output = input < 0 ? findItem(m_info.outputs, m_info.outputCount) : -1;
        if (input >= 0) {
            const EncField &item = m_info.inputs[size_t(input)];
            m_grid->SetCellChecked(row, ColUse, m_info.inputUse[size_t(input)] ? FlexGrid::Checked : FlexGrid::Unchecked);
            // For contactless inputs type 3 is a URL, 2 raw hex and anything else text, the same
            // numbers that WriteProfile stores. Contact rows show Transmit and raw hex whatever
            // the type.
            m_grid->setTextMatrix(row, ColType, contact ? Transmit : item.type == 3 ? Url : Write);
            m_grid->setTextMatrix(row, ColKey, FilterHexKey(item.key, keyLimit()));
            m_grid->setTextMatrix(row, ColStart, QString::number(item.startBlock));
            m_grid->setTextMatrix(row, ColEnd, QString::number(item.endBlock));
            m_grid->setTextMatrix(row, ColData, contact || item.type == 2 ? RawHex : Text);
        } else if (output >= 0) {
            const EncField &item = m_info.outputs[size_t(output)];
            m_grid->SetCellChecked(row, ColUse, m_info.outputUse[size_t(output)] ? FlexGrid::Checked : FlexGrid::Unchecked);
            m_grid->setTextMatrix(row, ColType, Read);
            // The size of an output carries its read box: 1 or more means ticked. It is noted
            // before adjustRow below, which draws the box from it.
            m_readState[size_t(row)] = item.size >= 1;
            m_grid->setTextMatrix(row, ColKey, FilterHexKey(item.key, keyLimit()));
            m_grid->setTextMatrix(row, ColStart, QString::number(item.startBlock));
            m_grid->setTextMatrix(row, ColEnd, QString::number(item.endBlock));
            m_grid->setTextMatrix(row, ColData, contact || item.type == 2 || item.size >= 1 ? RawHex : Text);
        }
        adjustRow(row);
    }
}

// Run this after every change of the card type. The keys are cut to the new limit at once, and
// going back to a longer type does not restore them. Only the end list offers -1; the blocks
// already in the cells are left as they are.
void CEncodingFieldDlg::updateBlockLists()
{
    const QStringList starts = startBlocks(m_cardList->currentIndex(), contactlessBuiltIn());
    m_grid->setColComboList(ColStart, starts.join(u'|'));
    m_grid->setColComboList(ColEnd, (QStringList{QStringLiteral("-1")} + starts).join(u'|'));
    for (int row = 1; row < m_grid->rows(); ++row) {
        m_grid->setTextMatrix(row, ColKey, FilterHexKey(m_grid->textMatrix(row, ColKey), keyLimit()));
        adjustRow(row);
    }
}

bool CEncodingFieldDlg::isRead(int row) const
{
    return m_grid->textMatrix(row, ColType) == Read;
}

// A mark left in m_readState by a row that has since become Write or URL does not count, yet it
// comes back when the row returns to Read.
bool CEncodingFieldDlg::readChecked(int row) const
{
    return isRead(row) && m_readState[size_t(row)];
}

// Brings the dependent cells of a row in line after its type or read box changed. The data type is
// only ever forced to raw hex: when the box is cleared again, a contactless row stays on raw hex
// until the operator picks another type.
void CEncodingFieldDlg::adjustRow(int row)
{
    if (row < 1 || row >= m_grid->rows())
        return;
    if (isRead(row))
        m_grid->SetCellChecked(row, ColRead, m_readState[size_t(row)] ? FlexGrid::Checked : FlexGrid::Unchecked);
    else
        m_grid->SetCellChecked(row, ColRead, FlexGrid::NoCheckBox);
    if (m_kind == EncInfo::KindContact || readChecked(row))
        m_grid->setTextMatrix(row, ColData, RawHex);
}

// Start 8 passes with end 8 or -1 and fails with end 4. An unreadable start counts as 1 and an
// unreadable end as -1.
bool CEncodingFieldDlg::blockRangeValid(int row) const
{
    const int start = blockNumber(m_grid->textMatrix(row, ColStart), 1);
    const int end = blockNumber(m_grid->textMatrix(row, ColEnd), -1);
    return end == -1 || end >= start;
}

// Closes the cells that have no meaning in the row's present state: the read box outside Read
// rows, the key of an unused field, and the blocks and the data type while the read box is ticked.
// Contact rows never open the data type, since raw hex is their only choice.
void CEncodingFieldDlg::onBeforeEdit(int row, int col, bool *cancel)
{
    switch (col) {
    case ColName:
        *cancel = true;
        break;
    case ColRead:
        *cancel = !isRead(row);
        break;
    case ColKey:
        *cancel = !m_grid->IsCellChecked(row, ColUse);
        break;
    case ColStart:
    case ColEnd:
        *cancel = readChecked(row);
        break;
    case ColData:
        *cancel = m_kind == EncInfo::KindContact || readChecked(row);
        break;
    default:
        break;
    }
}

void CEncodingFieldDlg::onEdited(int row, int col)
{
    if (row < 1 || row >= m_grid->rows())
        return;
    switch (col) {
    case ColUse:
    case ColType:
        adjustRow(row);
        break;
    case ColRead:
        if (isRead(row))
            m_readState[size_t(row)] = m_grid->IsCellChecked(row, ColRead);
        adjustRow(row);
        break;
    case ColKey:
        // The filtered key goes back into the cell, so the operator sees straight away which
        // characters were kept.
        m_grid->setTextMatrix(row, ColKey, FilterHexKey(m_grid->textMatrix(row, ColKey), keyLimit()));
        break;
    case ColStart:
    case ColEnd:
        // The operator's value stays; the message says what is wrong with it.
        if (!blockRangeValid(row))
            Prompts::show(PromptKind::Error, QStringLiteral("M0092"));
        break;
    default:
        break;
    }
}

// Changes the controls only. The record and the stored profile stay untouched until OK, so Cancel
// still returns to them.
void CEncodingFieldDlg::OnReset()
{
    m_cardList->setCurrentIndex(0);
    m_skipPower->setChecked(false);
    m_proceedFormat->setChecked(false);
    m_progressList->setCurrentIndex(0);
    const bool contact = m_kind == EncInfo::KindContact;
    for (int row = 1; row < m_grid->rows(); ++row) {
        m_grid->SetCellChecked(row, ColUse, FlexGrid::Unchecked);
        m_readState[size_t(row)] = false;
        m_grid->setTextMatrix(row, ColKey, QString());
        m_grid->setTextMatrix(row, ColType, contact ? Transmit : Write);
        m_grid->setTextMatrix(row, ColData, contact ? RawHex : Text);
    }
    // setCurrentIndex above does not trigger OnCardTypeChanged, so the block lists are brought up
    // to date here.
    updateBlockLists();
    // From now on WriteProfile leaves out every unused row, including those the record already
    // had.
    m_resetDone = true;
}

void CEncodingFieldDlg::OnTypeChanged(int index)
{
    // With a single entry index 0 can stand for contactless, so it must not be read as a kind.
    if (!m_bothKinds)
        return;
    m_kind = index == 0 ? EncInfo::KindContact : EncInfo::KindContactless;
    readProfile();
    fillControls();
}

void CEncodingFieldDlg::OnCardTypeChanged()
{
    updateBlockLists();
}

bool CEncodingFieldDlg::refuse(const QString &text)
{
    Utils::ErrorBox(text);
    return false;
}

// Works on a copy: m_info and the stored profile change only after every row has passed, so a
// refusal leaves both as they were. Returns false after telling the operator why.
bool CEncodingFieldDlg::WriteProfile()
{
    const EncInfo previous = m_info;
    EncInfo info = m_info;
    const bool contact = m_kind == EncInfo::KindContact;
    info.kind = m_kind;
    info.isUser = m_user ? 1 : 0;
    info.cardType = std::max(0, m_cardList->currentIndex());
    const int fixedLength = fixedKeyLength(info.cardType, contactlessBuiltIn());
    (contact ? info.icPowerSkip : info.rfPowerSkip) = m_skipPower->isChecked() ? 1 : 0;
    info.urlMode = 0;
    info.format = !contact && m_proceedFormat->isChecked() ? 1 : 0;
    info.formatBar = m_progressList->currentIndex() == 0 ? 1 : 0;
    // Both lists are rebuilt from the grid alone, so an item whose field is no longer in the
    // host's list drops out.
    info.inputCount = info.outputCount = 0;
    info.inputs.fill(EncField());
    info.outputs.fill(EncField());
    info.inputUse.fill(0);
    info.outputUse.fill(0);

    const auto inPrevious = [&previous](const QString &name) {
        for (int i = 0; i < previous.inputCount && i < EncInfo::MaxItems; ++i) {
            if (previous.inputs[size_t(i)].name == name)
                return true;
        }
        for (int i = 0; i < previous.outputCount && i < EncInfo::MaxItems; ++i) {
            if (previous.outputs[size_t(i)].name == name)
                return true;
        }
        return false;
    };

    bool firstWritten = true;
    for (int row = 1; row < m_grid->rows(); ++row) {
        const QString name = m_grid->textMatrix(row, ColName);
        const bool use = m_grid->IsCellChecked(row, ColUse);
        // A stored field that is now unticked is kept as an inactive item with its key and blocks,
        // so ticking it later brings them back. A field that was never stored and is not ticked is
        // skipped.
        if (!use && (m_resetDone || !inPrevious(name)))
            continue;
        const bool output = isRead(row);
        // A reference, so the increment at the end of the loop raises the right counter. Inputs
        // and outputs may each reach MaxItems.
        int &count = output ? info.outputCount : info.inputCount;
        if (count >= EncInfo::MaxItems) {
            Utils::WriteLogText(WriteTag, QStringLiteral("TOO MANY FIELDS: %1").arg(name));
            return refuse(tr("Encoding fields exceed the maximum field count."));
        }
        // The limit is one above the longest allowed key, so a key that is too long is refused
        // below and not silently cut to a valid one.
        const QString key = FilterHexKey(m_grid->textMatrix(row, ColKey), MaxKeyLength + 1);
        // With a fixed length of 12, an empty key or 12 digits pass and 10 do not. Without a fixed
        // length the digits must form whole bytes: 10 pass and 11 do not, as long as MaxKeyLength
        // is kept.
        const bool keyRefused =
            fixedLength ? !key.isEmpty() && key.size() != fixedLength : key.size() % 2 != 0 || key.size() > MaxKeyLength;
        if (keyRefused) {
            // The key itself is never logged.
            Utils::WriteLogText(WriteTag, QStringLiteral("INVALID KEY: FIELD=%1 LENGTH=%2").arg(name).arg(key.size()));
            return refuse(fixedLength ? tr("Key must be empty or exactly %1 hexadecimal characters.").arg(fixedLength)
                                      : tr("Key must use complete hexadecimal bytes and be no longer than %1 "
                                           "characters.")
                                            .arg(MaxKeyLength));
        }
        // An unreadable number takes the block of the previous record here, not 1 or -1 as in
        // blockRangeValid. The range is therefore checked again with the values that will be
        // stored.
        const int start = blockNumber(m_grid->textMatrix(row, ColStart), previous.startBlock);
        const int end = blockNumber(m_grid->textMatrix(row, ColEnd), previous.endBlock);
        if (end != -1 && end < start) {
            Utils::WriteLogText(WriteTag,
                                QStringLiteral("INVALID BLOCK: FIELD=%1 START=%2 END=%3").arg(name).arg(start).arg(end));
            Prompts::show(PromptKind::Error, QStringLiteral("M0092"));
            return false;
        }
        EncField item;
        item.name = name;
        item.key = key;
        item.startBlock = start;
        item.endBlock = end;
        const QString type = m_grid->textMatrix(row, ColType);
        item.type = contact ? 2 : type == Url ? 3 : m_grid->textMatrix(row, ColData) == RawHex ? 2 : 1;
        item.size = output && readChecked(row) ? 1 : 0;
        if (output) {
            info.outputs[size_t(count)] = item;
            info.outputUse[size_t(count)] = use ? 1 : 0;
        } else {
            info.inputs[size_t(count)] = item;
            info.inputUse[size_t(count)] = use ? 1 : 0;
        }
        ++count;
        // The record's own blocks come from the first row written, in use or not. Without any row
        // they keep their earlier values, and the next call uses them as fallbacks.
        if (firstWritten) {
            info.startBlock = start;
            info.endBlock = end;
            firstWritten = false;
        }
    }
    m_plugins.WritePluginProfile(&info, info.inputCount == 0 && info.outputCount == 0);
    m_info = info;
    m_resetDone = false;
    return true;
}

// The switches are set before the profile is written and put back when WriteProfile refuses, so a
// bad key or block does not change the active encoder. A failed save keeps the dialog open.
void CEncodingFieldDlg::OnBnClickedOk()
{
    PluginProject *project = m_plugins.project();
    const EncodingSwitches before = project ? project->switches() : EncodingSwitches();
    const bool contact = m_kind == EncInfo::KindContact;
    if (project) {
        // Within a kind the user plug-in and the built-in encoder exclude each other: one switch
        // becomes 1, the other 0. The other kind's switches are not touched.
        EncodingSwitches now = before;
        (contact ? now.icPlugin : now.rfPlugin) = m_user ? 1 : 0;
        (contact ? now.ic : now.rf) = m_user ? 0 : 1;
        project->setSwitches(now);
    }
    // With the built-in encoder no user plug-in is chosen for this kind any more, so its name is
    // cleared and its menu loses the tick. The host may have no menus.
    if (!m_user) {
        (contact ? m_plugins.m_icName : m_plugins.m_rfName).clear();
        if (PluginMenus *menus = m_host.menus())
            menus->uncheckPopupItems(contact ? PluginMenus::ContactPopup : PluginMenus::ContactlessPopup);
    }
    if (!WriteProfile()) {
        if (project)
            project->setSwitches(before);
        return;
    }
    m_plugins.m_encInfo = m_info;
    if (!m_host.saveProjectFile()) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0109"));
        return;
    }
    accept();
}

void CEncodingFieldDlg::reject()
{
    // Edits in the grid are dropped; a profile without items switches the kind off.
    fillControls();
    // The counts are those of the record as last read or written; fields ticked in the grid but
    // never stored do not keep the kind switched on.
    if (m_info.inputCount == 0 && m_info.outputCount == 0) {
        const bool contact = m_kind == EncInfo::KindContact;
        if (PluginProject *project = m_plugins.project()) {
            EncodingSwitches now = project->switches();
            (contact ? (m_user ? now.icPlugin : now.ic) : (m_user ? now.rfPlugin : now.rf)) = 0;
            project->setSwitches(now);
        }
        if (PluginMenus *menus = m_host.menus()) {
            // Kind and encoder pick exactly one menu, matching the switch cleared above: a
            // built-in contact encoder unticks ContactButton, a contactless user plug-in
            // ContactlessPopup.
            const int popup = contact ? (m_user ? PluginMenus::ContactPopup : PluginMenus::ContactButton)
                                      : (m_user ? PluginMenus::ContactlessPopup : PluginMenus::ContactlessButton);
            menus->uncheckPopupItems(popup);
        }
    }
    CBaseDialog::reject();
}
