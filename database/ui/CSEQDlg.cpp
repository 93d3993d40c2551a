/*
 * Lets the operator describe a number sequence and turns the boxes into one formula text. All
 * checking happens in accept, which tests the boxes in turn, shows a message for the first that
 * fails and returns with the dialog still open. Only when all have passed is the formula stored in
 * the database manager, so a cancelled dialog leaves the last formula as it was.
 */
#include "CSEQDlg.h"

#include "database/CVantaDB.h"
#include "database/DatabaseConstants.h"
#include "database/SeqFormula.h"

#include "foundation/PromptService.h"
#include "foundation/controls/ui/ControlIds.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <limits>

using namespace DatabaseConstants;

namespace {

void refuse(int textId)
{
    Prompts::show(PromptKind::Error, QString::number(textId));
}

} // namespace

CSEQDlg::CSEQDlg(CVantaDB &database, QWidget *parent) : CBaseDialog(parent), m_database(database)
{
    ControlIds::set(this, kDialogId);
    setWindowTitle(tr("SEQ Settings"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const auto addEdit = [&](ControlId id, const QString &label) {
        auto *edit = new QLineEdit(this);
        ControlIds::set(edit, id);
        form->addRow(label, edit);
        return edit;
    };
    m_prefix = addEdit(PrefixId, tr("Prefix"));
    m_suffix = addEdit(SuffixId, tr("Suffix"));
    m_formatSize = addEdit(FormatSizeId, tr("Format Size"));
    m_start = addEdit(StartId, tr("Start Number"));
    m_end = addEdit(EndId, tr("End Number"));
    m_step = addEdit(StepId, tr("Step Count"));
    layout->addLayout(form);

    auto *padding = new QHBoxLayout;
    // Both buttons have the dialog as parent, which makes Qt treat them as one exclusive group;
    // accept therefore needs to ask only m_addZero.
    m_addZero = new QRadioButton(tr("Add Zero"), this);
    m_addSpaces = new QRadioButton(tr("Add Spaces"), this);
    ControlIds::set(m_addZero, AddZeroId);
    ControlIds::set(m_addSpaces, AddSpacesId);
    padding->addWidget(m_addZero);
    padding->addWidget(m_addSpaces);
    padding->addStretch();
    layout->addLayout(padding);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel);
    ok->setText(tr("OK"));
    cancel->setText(tr("Cancel"));
    ok->setDefault(true);
    ControlIds::set(ok, OkId);
    ControlIds::set(cancel, CancelId);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSEQDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSEQDlg::reject);
    layout->addWidget(buttons);

    m_addZero->setChecked(true);
    m_step->setText(QStringLiteral("1"));
}

QLineEdit *CSEQDlg::edit(ControlId id) const
{
    return ControlIds::find<QLineEdit>(this, id);
}

bool CSEQDlg::checkNumberText(const QString &text)
{
    if (text.isEmpty()) {
        refuse(kTextNumberMissing);
        return false;
    }
    // Stricter than the conversion below, which would also take "+5" or a number with spaces
    // around it.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+$"));
    bool fits = false;
    // Read as 64 bits and then held to the range of int, because accept reads the boxes with
    // toInt, which gives 0 on overflow: 2147483648 is refused here instead of becoming 0.
    const qint64 value = text.toLongLong(&fits);
    if (!number.match(text).hasMatch() || !fits || value < std::numeric_limits<int>::min()
        || value > std::numeric_limits<int>::max()) {
        refuse(kTextNumberInvalid);
        return false;
    }
    return true;
}

void CSEQDlg::accept()
{
    const QString prefix = m_prefix->text();
    const QString suffix = m_suffix->text();
    // A '%' or a quotation mark would make a formula the parser refuses, and the card
    // would print the formula text.
    for (const QString &part : {prefix, suffix}) {
        if (part.contains(u'%') || part.contains(u'"')) {
            refuse(kTextFormulaCharacters);
            return;
        }
    }
    // The size is never refused. An empty box or a text that is no number converts to 0 and
    // becomes 1, and a size above the limit becomes kMaxWidth.
    const int size = std::clamp(m_formatSize->text().trimmed().toInt(), 1, SeqFormulas::kMaxWidth);
    for (QLineEdit *box : {m_start, m_end, m_step}) {
        if (!checkNumberText(box->text()))
            return;
    }
    const int start = m_start->text().toInt();
    const int end = m_end->text().toInt();
    int step = m_step->text().toInt();
    // A zero step would never leave the start number. The box is changed too, so the operator sees
    // the step in use if a range check below keeps the dialog open.
    if (step == 0) {
        step = 1;
        m_step->setText(QStringLiteral("1"));
    }
    // The range must run in the step's direction and hold more than one number.
    if (step < 0 && start <= end) {
        refuse(kTextStepNeedsStartAboveEnd);
        return;
    }
    // From 10 to 1 passes with step -1 but not with 1, and from 10 to 10 is refused either way.
    if (step > 0 && end <= start) {
        refuse(kTextStepNeedsEndAboveStart);
        return;
    }
    // Stored before the dialog closes, so the formula is in place when the caller gets control
    // back.
    m_database.m_lastFormula = SeqFormulas::build(prefix, size, m_addZero->isChecked(), suffix, start, end, step);
    CBaseDialog::accept();
}
