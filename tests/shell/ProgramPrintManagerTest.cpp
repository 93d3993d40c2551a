// The frame's print manager lives as long as the frame and takes the frame's wait
// cursor down before a print question.

#include "shell/ui/ProgramPrintManager.h"

#include "printqueue/CPrintManager.h"
#include "printqueue/ui/CVantaPrintQueueDlg.h"

#include "database/CVantaDB.h"

#include "foundation/PromptService.h"
#include "foundation/RecordingPrompt.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "platform/win/WindowMessage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class WaitCursorFrame : public QWidget
{
public:
    bool event(QEvent *event) override
    {
        if (WindowMessage *message = WindowMessage::from(event); message && message->id() == 0x1638)
            ++endWaits;
        return QWidget::event(event);
    }
    int endWaits = 0;
};

TEST(ProgramPrintManager, LivesWithTheFrameAndTakesItsWaitCursorDown)
{
    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    CVantaDB database;
    ProgramPrintManager host(database);
    EXPECT_EQ(host.manager(), nullptr);
    WaitCursorFrame frame;
    host.create(&frame);
    ASSERT_NE(host.manager(), nullptr);
    host.manager()->endWait();
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(frame.endWaits, 1);
    // A printer asked for gets its print window over the frame; an unknown one is told.
    int slot = -1;
    EXPECT_EQ(host.manager()->RunPrintApp(QStringLiteral("No Such Printer"), slot), -1);
    ASSERT_EQ(host.manager()->printWindowCount(), 1);
    EXPECT_EQ(host.manager()->printWindow(0)->printerName(), QStringLiteral("No Such Printer"));
    // Command 1176 shows the print queue window with the printer listed.
    ASSERT_NE(host.queueDialog(), nullptr);
    EXPECT_FALSE(host.queueDialog()->isVisible());
    host.ShowPrintQueueDlg();
    EXPECT_TRUE(host.queueDialog()->isVisible());
    EXPECT_EQ(host.queueDialog()->printerList()->count(), 1);
    host.destroy();
    EXPECT_EQ(host.manager(), nullptr);
    EXPECT_EQ(host.queueDialog(), nullptr);
}

} // namespace
