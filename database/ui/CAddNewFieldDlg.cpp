/*
 * Checks one typed name, adds it to the design as a new field, binds it to the view's selection
 * and adds the matching columns to the card table. The constructor wires OK to addNewField, which
 * does all of this through the database, design and view references, so these must outlive the
 * dialog. A refused name leaves the dialog open for correction.
 */
#include "CAddNewFieldDlg.h"

#include "database/CVantaDB.h"
#include "database/ImageEditSettings.h"
#include "database/NewDesignField.h"

#include "document/CGFld.h"

#include "foundation/PromptService.h"
#include "foundation/controls/ui/ControlIds.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The kind that gets two columns: a BLOB under the stored name and a TEXT column for its image
// settings. Other kinds get a single TEXT column.
constexpr int kImageField = 16;

} // namespace

CAddNewFieldDlg::CAddNewFieldDlg(CVantaDB &database, DesignState &design, NewFieldView &view, QWidget *parent)
    : CBaseDialog(parent), m_database(database), m_design(design), m_view(view)
{
    ControlIds::set(this, kDialogId);
    setWindowTitle(tr("Add New Field"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Input Field : "), this));
    m_name = new QLineEdit(this);
    ControlIds::set(m_name, NameId);
    row->addWidget(m_name, 1);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(tr("OK"), this);
    auto *cancel = new QPushButton(tr("CANCEL"), this);
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CAddNewFieldDlg::addNewField);
    connect(cancel, &QPushButton::clicked, this, &CAddNewFieldDlg::reject);
    resize(420, 110);
}

void CAddNewFieldDlg::addNewField()
{
    const QString name = m_name->text();
    const QString stored = NewDesignField::storedName(name);
    bool columnExists = false;
    // SQLite ignores ASCII case in column names, so an existing PRICE must also block price.
    for (const TableFieldEntry &field : m_database.m_tableFields)
        columnExists = columnExists || field.name.compare(stored, Qt::CaseInsensitive) == 0;
    // The first failing test picks the message. The empty test must precede front(), which needs
    // at least one character. isDigit() also accepts digits of other scripts; the limit u'9'
    // narrows that test to 0 to 9.
    QString refusal;
    if (name.isEmpty())
        refusal = QStringLiteral("M0058");
    else if (!CVantaDB::IsValidFieldName(name) || name.contains(u' '))
        refusal = QStringLiteral("M0071");
    else if (name.front().isDigit() && name.front().unicode() <= u'9')
        refusal = QStringLiteral("M0091");
    else if (NewDesignField::exists(m_design, stored) || columnExists)
        refusal = QStringLiteral("M0042");
    if (!refusal.isEmpty()) {
        m_name->setText(name);
        Prompts::show(PromptKind::Error, refusal);
        return;
    }

    // Binding comes before the column step because the kind it returns decides the column types.
    const CGFld &field = NewDesignField::add(m_design, stored);
    const int kind = m_view.connectFieldToSelection(field.id);
    m_view.saveAndRedraw();

    SQLiteWrapper &table = m_database.cardDatabase();
    const bool added = kind == kImageField
                           ? table.AddColumn(stored, QStringLiteral("BLOB"))
                                 && table.AddColumn(ImageSettingsText::columnOf(stored), QStringLiteral("TEXT"))
                           : table.AddColumn(stored, QStringLiteral("TEXT"));
    if (!added)
        return;
    if (m_database.CheckDBFieldInfo())
        m_database.LoadDBData();
    m_database.m_modified = 1;
    accept();
}
