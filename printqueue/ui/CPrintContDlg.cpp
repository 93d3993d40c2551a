/*
 * Shows a printer name and four card-side previews, and turns a press of Print into one of two
 * kinds of run. Without laser data the handler calls the callback handed to the constructor; with
 * it, the dialog builds its own engine and stays open until the worker's end signal. The
 * constructor also enters the dialog in a global pointer, which the destructor clears again. Laser
 * data has to be set before Print is pressed, because only that press reads it.
 */
#include "CPrintContDlg.h"

#include "printqueue/PrintEndWindow.h"
#include "printqueue/PrintQueueState.h"

#include "foundation/controls/ui/DialogRunner.h"
#include "foundation/controls/ui/ControlIds.h"
#include "platform/win/WinTypes.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// One preview of a card side, drawn as the print dialog has always drawn it.
class PreviewSideFrame : public QFrame
{
public:
    PreviewSideFrame(const CPrintContDlg::Side &side, QWidget *parent) : QFrame(parent), m_side(side)
    {
        // A card's proportions, large enough to recognise the card.
        setMinimumSize(204, 130);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_side.used)
            return;
        QPainter painter(this);
        // Four pixels are left out each way: a frame at its minimum of 204 by 130 draws in 200 by
        // 126.
        const QRect area(0, 0, width() - 4, height() - 4);
        if (m_side.page.isNull()) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.setBrush(palette().color(QPalette::Base));
            // With a one-pixel pen drawRect reaches a pixel past the rectangle's width and height,
            // so it is shrunk to keep the outline inside the area.
            painter.drawRect(area.adjusted(0, 0, -1, -1));
            return;
        }
        const QRect picture = CPrintContDlg::previewRect(m_side.page.size(), area.size());
        // A very narrow page can come out with width 0; nothing is painted then, not even the
        // background.
        if (picture.isEmpty())
            return;
        painter.fillRect(area, palette().color(QPalette::Button));
        painter.fillRect(picture, Qt::white);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(picture, m_side.page);
    }

private:
    CPrintContDlg::Side m_side;
};

CPrintContDlg::CPrintContDlg(const QString &printerName, const std::array<Side, 4> &sides,
                             std::function<void()> startRun, QWidget *parent)
    : CBaseDialog(parent)
    , m_startRun(std::move(startRun))
    , m_printer(new QLineEdit(this))
    , m_second(new QLineEdit(this))
    , m_print(new QPushButton(tr("Print"), this))
    , m_cancel(new QPushButton(tr("Cancel"), this))
{
    ControlIds::set(this, kDialogId);
    setWindowTitle(tr("Print & Continue"));
    ControlIds::set(m_printer, kPrinterId);
    ControlIds::set(m_second, kSecondEditId);
    ControlIds::set(m_print, kPrintId);
    ControlIds::set(m_cancel, kCancelId);
    m_printer->setReadOnly(true);
    m_second->setReadOnly(true);

    auto *printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(tr("Selected Printer"), this));
    printerRow->addWidget(m_printer, 1);
    printerRow->addWidget(m_second);

    const QString titles[4] = {tr("Front Page [Printer 1]"), tr("Back Page [Printer 1]"),
                               tr("Front Page [Printer 2]"), tr("Back Page [Printer 2]")};
    auto *pages = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto *box = new QGroupBox(titles[i], this);
        auto *frame = new PreviewSideFrame(sides[size_t(i)], box);
        ControlIds::set(frame, kSideIds[size_t(i)]);
        (new QVBoxLayout(box))->addWidget(frame);
        // Printers go down and sides across: i = 2, the second printer's front, lands in row 1,
        // column 0.
        pages->addWidget(box, i / 2, i % 2);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(printerRow);
    layout->addLayout(pages);
    layout->addLayout(buttons);
    m_print->setDefault(true);

    m_printer->setText(printerName);
    // The whole printer name shows, connection included.
    m_printer->setMinimumWidth(std::max(320, m_printer->fontMetrics().horizontalAdvance(printerName) + 16));
    // Setting the text leaves the cursor at its end; back at 0, the field shows the name from its
    // start.
    m_printer->setCursorPosition(0);
    g_printEndWindow = this;
    connect(m_print, &QPushButton::clicked, this, &CPrintContDlg::OnBnClickedPrint);
    connect(m_cancel, &QPushButton::clicked, this, &CPrintContDlg::reject);
}

CPrintContDlg::~CPrintContDlg()
{
    // A dialog built later may have taken the pointer over; it is then left alone.
    if (g_printEndWindow == this)
        g_printEndWindow = nullptr;
}

QRect CPrintContDlg::previewRect(QSize page, QSize area)
{
    // Keeps a zero height out of the division below.
    if (page.width() <= 0 || page.height() <= 0)
        return {};
    if (page.width() > page.height())
        return QRect(QPoint(0, 0), area);
    // A 500 by 1000 page in a 200 by 126 area gets width 500 * 126 / 1000 = 63 and x = (200 - 63)
    // / 2 = 68, so the result is 63 by 124 at (68, 1). A square page takes this way too.
    const int width = MulDiv(page.width(), area.height(), page.height());
    return QRect((area.width() - width) / 2, 1, width, area.height() - 2);
}

void CPrintContDlg::setLaserMode(const LaserRun &run)
{
    m_laser = run;
}

void CPrintContDlg::OnBnClickedPrint()
{
    // An engine already made means a run is under way, so a second press does nothing.
    if (m_laser) {
        // The window stays open while the engine prints; a failed step leaves it open.
        if (m_engine)
            return;
        PrintClock &clock = m_laser->clock ? *m_laser->clock : PrintClock::real();
        // The engine gets the addresses of two members. They are declared before m_engine and so
        // outlive it when the dialog is destroyed.
        m_engine = std::make_unique<PrintProcess>(
            m_laser->programFolder, PrintProcess::Ports{nullptr, nullptr, &m_laserSetup, &m_selectedPrinter}, clock);
        m_engine->setPrintWindowFlag(false);
        // The design is set only after the printer was accepted. On failure the engine is dropped,
        // or the check above would block the next press.
        if (!m_engine->SetDeviceType(m_printer->text(), 0) || !m_engine->SetDocInfo(m_laser->designPath)) {
            m_engine.reset();
            return;
        }
        // Connected before the worker is created, so that even a very short run closes the window.
        connect(m_engine.get(), &PrintProcess::workerFinished, this, [this] { done(0); });
        m_engine->PrintProcessCreate(PrintQueueState::instance().nextTraceId());
        return;
    }
    hide();
    if (m_startRun)
        m_startRun();
    // 0 is also QDialog::Rejected, so the dialog's result does not say that a run was started.
    done(0);
}

namespace PrintContinueDialog {

int run(CPrintContDlg &dialog)
{
    return DialogRunner<CPrintContDlg>::exec(dialog);
}

void setRunner(std::function<int(CPrintContDlg &)> run)
{
    DialogRunner<CPrintContDlg>::set(std::move(run));
}

} // namespace PrintContinueDialog
