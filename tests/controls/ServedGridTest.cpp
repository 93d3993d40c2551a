// The record grid while the window waits on a worker: the operator's clicks on rows,
// navigation keys and the wheel are followed at once; a double click, a right click, a
// typed key and a click on another window are dropped, and none of them comes after.

#include "foundation/controls/ui/ServedGrid.h"

#include "foundation/OffGuiThread.h"

#include "WhileWorkWaits.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

// While the GUI thread waits, a grid that asks for it follows left clicks on its rows,
// navigation keys and the wheel at once; what would edit a cell or open commands (a
// double click, a right click, a typed key) and a click on any other window's button are
// dropped, and nothing of them comes after the wait.
TEST(ServedGridTest, FollowsRowsKeysAndTheWheelWhileOtherInputIsDropped)
{
    QTableWidget grid(60, 2);
    grid.setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    grid.resize(300, 200);
    grid.show();
    ServedGrid::serveWhileWaiting(&grid);
    QPushButton elsewhere(QStringLiteral("Delete"));
    elsewhere.show();
    int doubleClicks = 0, menus = 0, buttonClicks = 0;
    QObject::connect(&grid, &QTableWidget::cellDoubleClicked, [&] { ++doubleClicks; });
    QObject::connect(&grid, &QTableWidget::customContextMenuRequested, [&] { ++menus; });
    QObject::connect(&elsewhere, &QPushButton::clicked, [&] { ++buttonClicks; });
    const auto cellAt = [&](int row) { return grid.visualRect(grid.model()->index(row, 0)).center(); };
    const auto editorOpen = [&] {
        const QLineEdit *editor = grid.findChild<QLineEdit *>();
        return editor && editor->isVisible();
    };
    const auto wheel = [&] {
        const QPoint at = cellAt(1);
        QWheelEvent turn(at, grid.viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid.viewport(), &turn);
    };

    struct Case
    {
        const char *name;
        std::function<void()> act;
        std::function<bool()> reached;
    };
    const Case served[] = {
        {"a left click on a row", [&] { QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellAt(3)); },
         [&] { return grid.currentRow() == 3; }},
        {"Down", [&] { QTest::keyClick(&grid, Qt::Key_Down); }, [&] { return grid.currentRow() == 4; }},
        {"Ctrl+End", [&] { QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier); },
         [&] { return grid.currentRow() == 59; }},
        {"Ctrl+Home", [&] { QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier); },
         [&] { return grid.currentRow() == 0; }},
        {"the wheel", wheel, [&] { return grid.verticalScrollBar()->value() > 0; }},
    };
    const Case dropped[] = {
        {"a double click on a cell", [&] { QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cellAt(2)); },
         [&] { return doubleClicks > 0 || editorOpen(); }},
        {"a right click", [&] { QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, cellAt(5)); },
         [&] { return grid.currentRow() == 5; }},
        {"a context menu asked for",
         [&] {
             QContextMenuEvent ask(QContextMenuEvent::Mouse, cellAt(5), grid.viewport()->mapToGlobal(cellAt(5)));
             QCoreApplication::sendEvent(grid.viewport(), &ask);
         },
         [&] { return menus > 0; }},
        {"a typed key", [&] { QTest::keyClick(&grid, Qt::Key_X); }, [&] { return editorOpen(); }},
        {"a click on another window's button", [&] { QTest::mouseClick(&elsewhere, Qt::LeftButton); },
         [&] { return buttonClicks > 0; }},
    };
    for (const Case &step : served) {
        SCOPED_TRACE(step.name);
        bool reachedWhileWaiting = false;
        whileWorkWaits([&] {
            step.act();
            reachedWhileWaiting = step.reached() && OffGuiThread::waiting();
        });
        EXPECT_TRUE(reachedWhileWaiting);
    }
    grid.verticalScrollBar()->setValue(0);
    for (const Case &step : dropped) {
        SCOPED_TRACE(step.name);
        whileWorkWaits([&] { step.act(); });
        QCoreApplication::processEvents();
        EXPECT_FALSE(step.reached());
    }
}

} // namespace
