/*
 * Composes the report of an import from its error log and committed counts and shows it in a
 * dialog with a detail box that folds away. ShowImportResult builds the summary, sets both texts
 * and then runs the dialog modally, or hands it to a runner if one is installed. setTexts has to
 * come before toggleDetail, because it measures the folded height from which the toggling works
 * out its sizes.
 */
#include "CImportResultDlg.h"

#include "import/ImportErrors.h"

#include "foundation/texts/TextLookup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returned by reference, so that the setter and ShowImportResult work on the same function object;
// it is created empty at the first call.
std::function<void(CImportResultDlg &)> &resultRunner()
{
    static std::function<void(CImportResultDlg &)> runner;
    return runner;
}

constexpr int kDetailHeight = 160;

} // namespace

CImportResultDlg::CImportResultDlg(QWidget *parent)
    : CBaseDialog(parent), m_summary(new QLabel(this)), m_details(new QPlainTextEdit(this)),
      m_detailButton(new QPushButton(tr("Detail"), this)), m_okButton(new QPushButton(tr("OK"), this))
{
    setWindowTitle(tr("Import Result"));
    setWindowIcon(QIcon());
    setSizeGripEnabled(true);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details->setObjectName(QStringLiteral("details"));
    m_details->setReadOnly(true);
    m_details->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_details->setMinimumHeight(kDetailHeight);
    // Hidden before setTexts runs, so that the height measured there leaves the box out.
    m_details->hide();
    m_okButton->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_detailButton);
    buttons->addSpacing(5);
    buttons->addWidget(m_okButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 12, 12, 7);
    layout->addWidget(m_summary);
    layout->addWidget(m_details, 1);
    layout->addLayout(buttons);

    connect(m_detailButton, &QPushButton::clicked, this, &CImportResultDlg::toggleDetail);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(380);
}

void CImportResultDlg::setTexts(const QString &summary, const QString &details)
{
    QString shown = summary;
    m_summary->setText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QString detailText = details;
    detailText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Drops one leading line break, so the box does not open on an empty line; further ones stay.
    if (detailText.startsWith(QLatin1Char('\n')))
        detailText.remove(0, 1);
    m_details->setPlainText(detailText);
    m_detailButton->setEnabled(!details.isEmpty());
    adjustSize();
    // Must be taken while the box is folded: with the box open its height would be counted in and
    // then added again by toggleDetail.
    m_collapsedHeight = height();
    setMinimumHeight(m_collapsedHeight);
}

void CImportResultDlg::toggleDetail()
{
    m_expanded = !m_expanded;
    m_details->setVisible(m_expanded);
    m_detailButton->setText(m_expanded ? tr("Hide") : tr("Detail"));
    // A folded height of 120 opens to 120 + 160 + 12 = 292. The width the operator chose is kept,
    // a changed height is not.
    if (m_expanded) {
        setMinimumHeight(m_collapsedHeight + kDetailHeight + 12);
        resize(width(), m_collapsedHeight + kDetailHeight + 12);
    } else {
        // The minimum has to drop before the resize, which would otherwise stop at the opened
        // height.
        setMinimumHeight(m_collapsedHeight);
        resize(width(), m_collapsedHeight);
    }
}

QString ImportResultSummary(const ImportErrorLog &errors, bool succeeded, const ImportCommitted &kept)
{
    QString summary = errors.summaryText(Utils::GetMsgString(u"M0009"));
    // A failed run that had committed nothing keeps the ordinary summary. Otherwise the text is
    // replaced as a whole, with the record count for %1 and the last source row for %2. The arg()
    // call binds to the last literal alone, so the problem count cannot land in the message text.
    if (!succeeded && kept.records > 0)
        summary = Utils::GetMsgString(u"IMPORT_STOPPED_KEPT")
                      .replace(QStringLiteral("%1"), QString::number(kept.records))
                      .replace(QStringLiteral("%2"), QString::number(kept.lastSourceRow))
                  + QStringLiteral("\r\nImage import issues: %1").arg(errors.count());
    return summary;
}

void ShowImportResult(QWidget *parent, const ImportErrorLog &errors, bool succeeded, const ImportCommitted &kept)
{
    CImportResultDlg dialog(parent);
    dialog.setTexts(ImportResultSummary(errors, succeeded, kept), errors.detailText());
    // An empty function counts as no runner, so setting an empty one brings the modal dialog back.
    // The dialog is a local: a runner must not keep the reference after it returns.
    if (resultRunner())
        resultRunner()(dialog);
    else
        dialog.exec();
}

void SetImportResultRunnerForTests(std::function<void(CImportResultDlg &)> runner)
{
    resultRunner() = std::move(runner);
}
