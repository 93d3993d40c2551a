// The frame's print manager lives as long as the frame and takes the frame's wait
// cursor down before a print question.

#include "shell/ui/ProgramPrintManager.h"

#include "printqueue/CPrintManager.h"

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
    SQLiteWrapper cardDatabase(SQLiteWrapper::Role::CardDatabase);
    ProgramPrintManager host(cardDatabase);
    EXPECT_EQ(host.manager(), nullptr);
    WaitCursorFrame frame;
    host.create(&frame);
    ASSERT_NE(host.manager(), nullptr);
    host.manager()->endWait();
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(frame.endWaits, 1);
    host.destroy();
    EXPECT_EQ(host.manager(), nullptr);
}

} // namespace
