// The frame's print manager lives as long as the frame and takes the frame's wait
// cursor down before a print question.

#include "shell/ui/ProgramPrintManager.h"

#include "printqueue/CPrintManager.h"

#include "foundation/PromptService.h"
#include "foundation/RecordingPrompt.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "platform/win/WindowMessage.h"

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
    SQLiteWrapper cardDatabase(SQLiteWrapper::Role::CardDatabase);
    ProgramPrintManager host(cardDatabase);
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
    host.destroy();
    EXPECT_EQ(host.manager(), nullptr);
}

} // namespace
