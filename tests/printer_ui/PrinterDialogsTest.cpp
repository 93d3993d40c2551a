// The printer control's dialogs on the simulated printers: Select Printer lists,
// preselects, counts and confirms; Laser Setup shows the module, keeps typed power sets
// across a DPI switch and ends the set-up on Close. Screenshots in English and Japanese.

#include "printer/SelectedPrinterText.h"
#include "printer/ui/CLaserConfDlg.h"
#include "printer/ui/CSelPrinterDlg.h"

#include "foundation/Places.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/LanguagePack.h"

#include "FakePrintManager.h"
#include "RecordingPrompt.h"
#include "SimProgramFolder.h"
#include "WidgetShot.h"
#include "TestPaths.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {


// Seven rows with 2 to 6 selected; rows 0 and 1 stay out. selectedCount() and selectedRows() are
// separate constants that must agree, since the test checks one in the card count and the other in
// the request.
class Grid : public PrintGridRows
{
public:
    int rowCount() const override { return 7; }
    // Every record row selected.
    int selectedCount() const override { return 5; }
    QList<int> selectedRows() const override { return {2, 3, 4, 5, 6}; }
    uint32_t rowBackColor(int) const override { return 0xFFFFFF; }
    void setRowSelected(int) override {}
};

// One pass of each test. The suffix goes into the failure trace and the screenshot's name; an
// empty pack means that no language pack is loaded.
struct Language
{
    const char *suffix;
    QString pack;
};
// The entry without a pack has to stay first and be followed by just one other: the laser test
// works out its expected journal count from that.
const Language kLanguages[] = {{"eng", QString()}, {"jpn", TestPaths::japanesePack()}};

// Edit can be any widget class with text(). A control that is not found gives a readable mismatch,
// such as "<missing 1759>", instead of a null dereference.
template<typename Edit>
QString textOf(const QWidget *dialog, int id)
{
    const Edit *edit = ControlIds::find<Edit>(dialog, id);
    return edit ? edit->text() : QStringLiteral("<missing %1>").arg(id);
}

} // namespace

TEST(PrinterDialogsTest, SelectPrinterOffersPreselectsAndConfirms)
{
    SimProgramFolder folder(SimProgramFolder::defaultPrinters());
    RecordingPrompt prompt;
    // Declared after the recorder it points to, so it is destroyed before it.
    Prompts::ScopedService scope(&prompt);
    for (const Language &language : kLanguages) {
        SCOPED_TRACE(language.suffix);
        LanguagePack pack;
        if (!language.pack.isEmpty()) {
            ASSERT_TRUE(pack.load(language.pack).ok());
        }
        FakePrintManager manager;
        manager.windows = {QStringLiteral("Corvel VANTA-60 Laser 95")};
        PrinterSelectionHost host;
        host.manager = &manager;
        // No saved network printers come in, and whatever the dialog would save is dropped.
        host.readNetworkList = [] { return QString(); };
        host.writeNetworkList = [](const QString &) {};
        // The plain name, without the connection part; the dialog is expected to find the list
        // entry that carries "[Connection:(USB 0008)]" after it.
        host.designPrinter = QStringLiteral("Corvel VANTA-71 Card Printer");
        CSelPrinterDlg dialog(host);
        Grid grid;
        // The grid is passed in only here, before the dialog runs; its five rows come back as the
        // card count and as the rows of the print request.
        ASSERT_EQ(dialog.InitCheck(grid), 0);
        // run() hands the dialog to this function and returns its result, so the test can click
        // Confirm without a user.
        SelectPrinterDialog::setRunner([&](CSelPrinterDlg &shown) {
            EXPECT_EQ(shown.printerList()->itemText(0), QStringLiteral("Corvel VANTA-60 Laser 95"));
            EXPECT_EQ(shown.printerList()->currentText(),
                      QStringLiteral("Corvel VANTA-71 Card Printer  [Connection:(USB 0008)]"));
            EXPECT_EQ(shown.cardCount()->text(), QStringLiteral("5"));
            shown.adjustSize();
            EXPECT_FALSE(WidgetShot::save(&shown, QStringLiteral("select_printer_") + QLatin1String(language.suffix))
                             .isNull());
            shown.confirmButton()->click();
            return shown.result();
        });
        EXPECT_EQ(SelectPrinterDialog::run(dialog), QDialog::Accepted);
        // The runner holds references to this pass's locals, so it is removed before they go out
        // of scope.
        SelectPrinterDialog::setRunner({});
        ASSERT_EQ(manager.requests.size(), 1);
        EXPECT_EQ(manager.requests[0].rows, (QList<int>{2, 3, 4, 5, 6}));
        EXPECT_EQ(g_selectedPrinterText.copy(), QStringLiteral("Corvel VANTA-71 Card Printer  [Connection:(USB 0008)]"));
        // The busy state is one shared instance; ending it here keeps it from reaching the next
        // pass or a later test.
        BusyState::instance().end();
    }
    EXPECT_TRUE(prompt.keys().isEmpty());
}

TEST(PrinterDialogsTest, LaserSetupShowsKeepsAndEndsTheSetUp)
{
    SimProgramFolder folder(SimProgramFolder::defaultPrinters());
    // SimProgramFolder's destructor does not undo this setting, so the test resets it on its last
    // line.
    Places::setProgramFolderForTests(folder.path());
    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    for (const Language &language : kLanguages) {
        SCOPED_TRACE(language.suffix);
        LanguagePack pack;
        if (!language.pack.isEmpty()) {
            ASSERT_TRUE(pack.load(language.pack).ok());
        }
        // The checks sit inside the runner; without this flag, a run that never called it would
        // pass unnoticed.
        bool shown = false;
        LaserSetupDialog::setRunner([&](CLaserConfDlg &dialog) {
            shown = true;
            EXPECT_EQ(textOf<QLabel>(&dialog, CLaserConfDlg::SerialId), QStringLiteral("LM95-SIM-0000001"));
            EXPECT_EQ(textOf<QLabel>(&dialog, CLaserConfDlg::VersionId), QStringLiteral("2"));
            EXPECT_EQ(textOf<QLineEdit>(&dialog, CLaserConfDlg::FieldSizeId), QStringLiteral("15.0"));
            EXPECT_EQ(textOf<QLineEdit>(&dialog, 1759), QStringLiteral("1.0000"));
            EXPECT_EQ(textOf<QLineEdit>(&dialog, CLaserConfDlg::TextPowerId), QStringLiteral("47"));
            // A typed power set survives a switch to 1200 DPI and back.
            ControlIds::find<QLineEdit>(&dialog, CLaserConfDlg::TextPowerId)->setText(QStringLiteral("61"));
            auto *dpi = ControlIds::find<QComboBox>(&dialog, CLaserConfDlg::DpiId);
            dpi->setCurrentIndex(1);
            // In Qt, setCurrentIndex does not emit activated, which is kept for a user's choice,
            // so the handler is called directly.
            dialog.OnCbnSelchangeDpi();
            // 1200 DPI shows a power of its own, not the typed 61; switching back must bring up 61
            // rather than the initial 47.
            EXPECT_EQ(textOf<QLineEdit>(&dialog, CLaserConfDlg::TextPowerId), QStringLiteral("35"));
            dpi->setCurrentIndex(0);
            dialog.OnCbnSelchangeDpi();
            EXPECT_EQ(textOf<QLineEdit>(&dialog, CLaserConfDlg::TextPowerId), QStringLiteral("61"));
            // Level 10 at 600 DPI.
            ControlIds::find<QComboBox>(&dialog, CLaserConfDlg::LevelId)->setCurrentIndex(9);
            dialog.OnCbnSelchangePowerLevel();
            // Choosing a level replaces even a typed power: 61 becomes 56.
            EXPECT_EQ(textOf<QLineEdit>(&dialog, CLaserConfDlg::TextPowerId), QStringLiteral("56"));
            EXPECT_EQ(textOf<QLineEdit>(&dialog, CLaserConfDlg::LinePowerId), QStringLiteral("75"));
            EXPECT_EQ(textOf<QLineEdit>(&dialog, CLaserConfDlg::ImagePower2Id), QStringLiteral("56"));
            dialog.adjustSize();
            EXPECT_FALSE(
                WidgetShot::save(&dialog, QStringLiteral("laser_setup_") + QLatin1String(language.suffix)).isNull());
            ControlIds::find<QPushButton>(&dialog, CLaserConfDlg::CloseId)->click();
            return dialog.result();
        });
        LaserSetupDialog::run(nullptr);
        LaserSetupDialog::setRunner({});
        EXPECT_TRUE(shown);
        EXPECT_TRUE(folder.journal().contains(u"item=99, count=1, values=0, set-up ended"));
        // One end of the set-up per Close.
        EXPECT_EQ(folder.journal().count(u"set-up ended"), language.pack.isEmpty() ? 1 : 2);
    }
    EXPECT_TRUE(prompt.keys().isEmpty()) << prompt.keys().join(u',').toStdString();
    Places::setProgramFolderForTests({});
}
