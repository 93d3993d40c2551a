// The dialog base and the simple controls: the wait cursor while busy, keys handed on
// to the dialog, the picture button, the "Format" progress window and control ids.

#include "foundation/controls/ui/CBaseDialog.h"
#include "foundation/controls/ui/CFormatDlg.h"
#include "foundation/controls/ui/CIButton.h"
#include "foundation/controls/ui/CIEdit.h"
#include "foundation/controls/ui/CImageButton.h"
#include "foundation/controls/ui/CTextProgressCtrl.h"
#include "foundation/controls/ui/FormatProgressDialog.h"
#include "foundation/controls/ui/ControlIds.h"

#include "foundation/texts/BusyState.h"

#include "TempFolder.h"
#include "WidgetShot.h"

#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records the keys that reach it, with the text of its edit at that moment.
class KeyDialog : public CBaseDialog
{
public:
    QList<std::pair<int, QString>> keys;
    QLineEdit *watched = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The base handler is not called, so a key is only recorded here. Reading the edit at this
        // moment shows whether it had already taken the key.
        keys.append({event->key(), watched ? watched->text() : QString()});
    }
};

struct BusyGuard
{
    // BusyState is one shared object; the destructor clears it even when a failed ASSERT leaves
    // the test early.
    ~BusyGuard() { BusyState::instance().setBusy(false); }
};

} // namespace

TEST(BaseDialog, WaitCursorWhileBusyOverTheDialogAndItsControls)
{
    // Declared before the dialog, so it clears the flag only after the dialog is gone.
    BusyGuard guard;
    BusyState::instance().setBusy(false);
    KeyDialog dialog;
    auto *edit = new CIEdit(&dialog);
    auto *button = new CIButton(&dialog);
    auto *plainEdit = new QLineEdit(&dialog); // an edit with its own I-beam
    dialog.show();
    EXPECT_NE(dialog.cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(plainEdit->cursor().shape(), Qt::IBeamCursor);

    BusyState::instance().setBusy(true);
    // Pending events run before the cursors are read, here and again after the busy state ends.
    QApplication::processEvents();
    for (QWidget *w : {static_cast<QWidget *>(&dialog), static_cast<QWidget *>(edit), static_cast<QWidget *>(button),
                       static_cast<QWidget *>(plainEdit)}) {
        SCOPED_TRACE(w->metaObject()->className());
        EXPECT_EQ(w->cursor().shape(), Qt::WaitCursor);
    }

    BusyState::instance().setBusy(false);
    QApplication::processEvents();
    EXPECT_EQ(dialog.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(plainEdit->cursor().shape(), Qt::IBeamCursor) << "controls get their own cursor back";
    EXPECT_EQ(edit->cursor().shape(), Qt::IBeamCursor);
}

TEST(BaseDialog, DialogOpenedWhileBusyShowsTheWaitCursorAtOnce)
{
    BusyGuard guard;
    BusyState::instance().setBusy(true);
    // No events are run in this test: the new dialog must take up the busy state by itself.
    CBaseDialog dialog;
    EXPECT_EQ(dialog.cursor().shape(), Qt::WaitCursor);
}

TEST(KeyForwarding, EnterInTheEditReachesTheDialogAfterTheEditHandledIt)
{
    KeyDialog dialog;
    auto *edit = new CIEdit(&dialog);
    dialog.watched = edit;
    dialog.show();
    edit->setFocus();
    // The order shows in the recorded text: a dialog told first would note an empty string instead
    // of "a".
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(dialog.keys.size(), 2);
    EXPECT_EQ(dialog.keys[0].first, Qt::Key_A);
    EXPECT_EQ(dialog.keys[0].second, QStringLiteral("a")) << "the edit typed it before the dialog heard of it";
    EXPECT_EQ(dialog.keys[1].first, Qt::Key_Return);

    auto *button = new CIButton(&dialog);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Escape);
    // The key could arrive twice, handed on by the button and passed to the parent by Qt; 3
    // entries, not 4, show that it came once.
    ASSERT_EQ(dialog.keys.size(), 3) << "once, not again by propagation";
    EXPECT_EQ(dialog.keys[2].first, Qt::Key_Escape);
}

namespace {

QString writeFace(const QString &folder, const QString &name, const QImage &image)
{
    // No format is passed, so QImage takes it from the suffix in name.
    image.save(folder + u'/' + name);
    return name;
}

} // namespace

TEST(ImageButton, DrawsBitmapAndPngFacesButNotOthers)
{
    TempFolder temp;
    const QString folder = temp.path() + u'/';
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage translucent(20, 10, QImage::Format_ARGB32);
    translucent.fill(QColor(0, 0, 255, 0)); // fully transparent blue
    // Only columns 0 to 9 become opaque; the right half stays transparent, so the button's white
    // background must show there.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            translucent.setPixelColor(x, y, QColor(0, 0, 255, 255));
    writeFace(temp.path(), QStringLiteral("face.bmp"), red);
    writeFace(temp.path(), QStringLiteral("face.png"), translucent);
    writeFace(temp.path(), QStringLiteral("face.jpg"), red);

    struct Case
    {
        const char *name;
        const char *file;
        QColor left;  // pixel in the picture's left half
        QColor right; // pixel in its right half
    };
    const std::vector<Case> cases = {
        {"bitmap copied", "face.bmp", Qt::red, Qt::red},
        {"png blended by its alpha", "face.png", Qt::blue, Qt::white},
        {"jpg not drawn", "face.jpg", Qt::white, Qt::white},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CImageButton button;
        button.resize(40, 30);
        button.setFaces(folder, QString::fromLatin1(c.file), QString::fromLatin1(c.file));
        // loadFace() succeeds for the jpg too, though nothing of it is drawn; the missing file
        // further down is what makes it fail.
        ASSERT_TRUE(button.loadFace());
        // The suffix goes into the shot's name so that the three cases do not overwrite each
        // other's picture.
        const QImage shot = WidgetShot::save(&button, QStringLiteral("image_button_") + QString::fromLatin1(c.file).section(u'.', 1));
        EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::white));
        // The 20x10 picture sits centred in the 40x30 button, so it starts at (10, 10): the first
        // sample falls in its column 3, the left half, and the second in column 15, the right
        // half.
        EXPECT_EQ(shot.pixelColor(10 + 3, 10 + 5), c.left);
        EXPECT_EQ(shot.pixelColor(10 + 15, 10 + 5), c.right);
    }

    CImageButton missing;
    missing.setFaces(folder, QStringLiteral("none.png"), QStringLiteral("none.png"));
    EXPECT_FALSE(missing.loadFace());
    EXPECT_FALSE(missing.hasPicture());
}

TEST(ImageButton, RisesOnHoverSinksWhenPressedAndTellsClicks)
{
    TempFolder temp;
    QImage normal(10, 10, QImage::Format_RGB32);
    normal.fill(Qt::green);
    QImage selected(10, 10, QImage::Format_RGB32);
    selected.fill(Qt::black);
    normal.save(temp.path() + QStringLiteral("/n.bmp"));
    selected.save(temp.path() + QStringLiteral("/s.bmp"));

    QWidget grid;
    grid.resize(200, 200);
    auto *button = new CImageButton(&grid);
    // The resting place is (50, 50). Hovering moves the whole button 2 pixels up and left, a press
    // puts it back, and the release under the pointer raises it again.
    button->setGeometry(50, 50, 30, 30);
    button->setFaces(temp.path() + u'/', QStringLiteral("n.bmp"), QStringLiteral("s.bmp"));
    ASSERT_TRUE(button->loadFace());
    grid.show();
    QSignalSpy left(button, &CImageButton::leftClicked);
    QSignalSpy right(button, &CImageButton::rightClicked);

    QTest::mouseMove(button, QPoint(10, 10));
    EXPECT_EQ(button->pos(), QPoint(48, 48)) << "raised";
    // A further move inside the button must not lift it again, to (46, 46).
    QTest::mouseMove(button, QPoint(11, 10));
    EXPECT_EQ(button->pos(), QPoint(48, 48)) << "raised once";
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(button->pos(), QPoint(50, 50)) << "pressed back to its place";
    EXPECT_EQ(button->selectedState(), 1);
    // The click is told on the press; the release comes only afterwards.
    EXPECT_EQ(left.count(), 1);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(button->pos(), QPoint(48, 48));
    // The 10x10 face covers pixels 10 to 19 of the 30x30 button, so (15, 15) lies inside it.
    EXPECT_EQ(WidgetShot::grab(button).pixelColor(15, 15), QColor(Qt::black)) << "selected face";

    // Sent as a single event, because QTest's own double click also sends plain presses, which
    // would raise the count.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(10, 10), button->mapToGlobal(QPointF(10, 10)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &doubleClick);
    EXPECT_EQ(left.count(), 1) << "the second press of a double click is no click";

    QTest::mousePress(button, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(right.count(), 1);
    QTest::mouseRelease(button, Qt::RightButton, {}, QPoint(10, 10));

    button->setSelectedState(0);
    // Sent by hand, as no real pointer leaves the button; it must end both the tracking and the
    // pressed state.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->isTracking());
    EXPECT_FALSE(button->isPressed());
}

TEST(FormatDlg, ShowsProgressAndLogsItsOpening)
{
    CFormatDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Format"));
    EXPECT_EQ(ControlIds::find<CTextProgressCtrl>(&dialog, CFormatDlg::kProgressId), dialog.progress());
    // The messages go in before the window is shown, and the position of 60 must survive the
    // opening.
    dialog.progress()->message(ProgressMessages::PBX_SHOWPERCENT, 1);
    dialog.progress()->message(ProgressMessages::PBM_SETPOS, 60);
    QWidget main;
    main.setGeometry(100, 100, 800, 600);
    dialog.showCentredOver(&main);
    // manhattanLength() adds the x and y offsets, so together they may come to 12 pixels at most.
    EXPECT_LE((dialog.frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 12);
    EXPECT_EQ(dialog.progress()->pos(), 60);
    WidgetShot::save(&dialog, QStringLiteral("format_dialog"));
}

// A job on the GUI thread gets the window at once, titled for the job, and it is gone
// when the job closes it (a second close does nothing).
TEST(FormatDlg, AJobOnTheGuiThreadOpensAdvancesAndEndsTheWindow)
{
    QWidget main;
    main.setGeometry(100, 100, 800, 600);
    FormatProgressDialog progress(&main, QStringLiteral("Save Preview.."));
    progress.open();
    // A QPointer turns null when its object is deleted. No events run between close() and the
    // check, so the window must be freed by the time close() returns.
    QPointer<CFormatDlg> window = progress.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Save Preview.."));
    progress.setPercent(40);
    EXPECT_EQ(window->progress()->pos(), 40);
    WidgetShot::save(window, QStringLiteral("format_dialog_preview_save"));
    progress.close();
    EXPECT_FALSE(window) << "the window is freed";
    // The window is gone by now; both calls must simply return, and nothing is checked beyond
    // that.
    progress.close();
    progress.setPercent(50);
}

TEST(ControlIds, FindsChildrenByTheirNumbers)
{
    QWidget root;
    auto *inner = new QWidget(&root);
    auto *edit = new QLineEdit(inner);
    ControlIds::set(edit, 1078);
    // The edit is a grandchild of root, so the search has to go below the direct children.
    EXPECT_EQ(ControlIds::find(&root, 1078), edit);
    EXPECT_EQ(ControlIds::find<QLineEdit>(&root, 1078), edit);
    // The number alone is not enough: a widget of another type gives null.
    EXPECT_EQ(ControlIds::find<QPushButton>(&root, 1078), nullptr);
    EXPECT_EQ(ControlIds::find(&root, 4), nullptr);
    EXPECT_EQ(ControlIds::of(edit), 1078);
    // A widget that was never given a number reports 0.
    EXPECT_EQ(ControlIds::of(inner), 0);
}
