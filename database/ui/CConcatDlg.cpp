/*
 * Builds the "=CON(...)" text from column names that the operator adds one at a time. The
 * constructor parses the source columns into m_items, whose order also fills the drop-down list;
 * addChosen() looks the picked name up there to learn its type before the name goes into the list
 * below. finish() reads that list from top to bottom, so the order of adding is the order in the
 * text, and writes the result into the shared database manager before it accepts. Closing the
 * dialog in another way leaves the manager's text as it was.
 */
#include "CConcatDlg.h"

#include "database/CVantaDB.h"

#include "foundation/controls/ui/ControlIds.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kNameLimit = 100;
constexpr int kTypeLimit = 10;
const QString kImageType = QStringLiteral("Image");

} // namespace

CConcatDlg::CConcatDlg(CVantaDB &database, const QString &sourceColumns, QWidget *parent)
    : CBaseDialog(parent), m_database(database)
{
    ControlIds::set(this, kDialogId);
    // The list is built with the buttons: neither Return nor Escape closes it.
    setClosedByButtonsOnly(true);
    setWindowTitle(tr("Concatenate Fields"));
    // Splits at '#' and then at the first colon: "Photo:Image" gives the name Photo and the type
    // Image, while "Remark" without a colon gets an empty type and so does not count as a picture.
    // Names are cut to 100 characters and types to 10.
    for (const QString &entry : sourceColumns.split(u'#', Qt::SkipEmptyParts)) {
        const qsizetype colon = entry.indexOf(u':');
        const QString name = colon < 0 ? entry : entry.left(colon);
        const QString type = colon < 0 ? QString() : entry.mid(colon + 1);
        m_items.append({name.left(kNameLimit), type.left(kTypeLimit)});
    }

    auto *layout = new QVBoxLayout(this);
    auto *sourceRow = new QHBoxLayout;
    auto *label = new QLabel(tr("Excel Fields : "), this);
    m_source = new QComboBox(this);
    ControlIds::set(m_source, SourceListId);
    for (const Item &item : std::as_const(m_items))
        m_source->addItem(item.name);
    label->setBuddy(m_source);
    auto *add = new QPushButton(tr("Add"), this);
    ControlIds::set(add, AddId);
    add->setAutoDefault(false);
    sourceRow->addWidget(label);
    sourceRow->addWidget(m_source, 1);
    sourceRow->addWidget(add);
    layout->addLayout(sourceRow);

    m_chosen = new QListWidget(this);
    ControlIds::set(m_chosen, ChosenListId);
    layout->addWidget(m_chosen, 1);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(tr("OK"), this);
    ControlIds::set(ok, OkId);
    ok->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &CConcatDlg::addChosen);
    connect(ok, &QPushButton::clicked, this, &CConcatDlg::finish);
    m_source->setMinimumContentsLength(16);
}

QString CConcatDlg::concatenation(const QStringList &columns)
{
    if (columns.isEmpty())
        return QString();
    return QStringLiteral("=CON(") + columns.join(u',') + u')';
}

bool CConcatDlg::addChosen()
{
    const QString name = m_source->currentText();
    if (name.isEmpty())
        return false;
    // The type is compared exactly, case included, and one picture entry of that name is enough to
    // refuse it.
    const bool picture = std::any_of(m_items.cbegin(), m_items.cend(),
                                     [&](const Item &item) { return item.name == name && item.type == kImageType; });
    if (picture || !m_chosen->findItems(name, Qt::MatchExactly).isEmpty())
        return false;
    m_chosen->addItem(name);
    return true;
}

void CConcatDlg::finish()
{
    QStringList columns;
    for (int i = 0; i < m_chosen->count(); ++i)
        columns.append(m_chosen->item(i)->text());
    m_database.m_lastConcatenation = concatenation(columns);
    accept();
}
