// The template wizard offscreen: the choices made at start, moving between the steps,
// the templates shown for an orientation, the summary, the auto-start setting and a
// screenshot of each step in English and Japanese.

#include "TemplateFolder.h"

#include "shell/templates/TemplateDesignSource.h"
#include "shell/templates/TemplateImages.h"
#include "shell/templates/ui/CTemplateDesignDlg.h"
#include "shell/templates/ui/CTemplateDlg.h"
#include "shell/templates/ui/CTemplateEncodeDlg.h"
#include "shell/templates/ui/CTemplateFinishDlg.h"
#include "shell/templates/ui/CTemplateTypeDlg.h"

#include "foundation/Places.h"
#include "foundation/SettingsFile.h"
#include "foundation/controls/ui/CImageButton.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/TextTables.h"
#include "properties/ui/CImageViewer.h"

#include "WidgetShot.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A printer library that describes nothing: the described templates of the folder
// serve as they stand.
class NoDocuments : public TemplateDesignSource
{
public:
    // Shares one switch with hasDevice, so a test turns off both the opening and the presence of
    // the device through open.
    bool openDevice() override { return open; }
    bool hasDevice() const override { return open; }
    int openDocument(const QString &) override { return -1; }
    int fieldCount(int &) override { return -1; }
    int fieldName(int, QString &) override { return -1; }
    int fieldKind(const QString &, int &) override { return -1; }
    int previewSize(QSize &) override { return -1; }
    int closeDocument() override { return 0; }
    // To be set before the wizard is built, as NoDeviceNoTemplates does.
    bool open = true;
};

// Handling one event can post further ones, so a single round may not be enough. The fixed count
// cannot hang, but it does not wait for worker threads; Screenshots polls for those.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Gives each test a temporary program folder and the parts a wizard is built from. The parts point
// at sdk and capture this, so a wizard must not outlive the fixture; the tests keep theirs as
// locals, which are gone before TearDown.
class TemplateWizardTest : public ::testing::Test
{
protected:
    void SetUp() override { start(0); }
    void TearDown() override
    {
        // Texts, language and program folder are shared by the whole process and would otherwise
        // carry over into the next test.
        TextTables::instance().resetForTests();
        Utils::SetUiLanguageIndex(0);
        Places::setProgramFolderForTests({});
    }
    // The program's texts in a language, then a program folder of our own with the
    // wizard's pictures and a landscape and a portrait template (described).
    void start(int language)
    {
        // The texts come from the build's program folder, so it is in place while they load, with
        // the language already chosen. Only then does the program folder move to the temporary
        // one, where the wizard finds its pictures and templates.
        Places::setProgramFolderForTests(TestPaths::programDir());
        Utils::SetUiLanguageIndex(language);
        ASSERT_TRUE(Utils::LoadTextTables());
        Places::setProgramFolderForTests(folder.programFolder());
        ASSERT_TRUE(TemplateImages::writeAll(folder.programFolder()));
        for (const auto &[name, orientation] : {std::pair{"Wide", 2}, std::pair{"Tall", 1}, std::pair{"Tall2", 1}}) {
            const QString n = QString::fromLatin1(name);
            // Only the .vdq is written, without a design beside it: its [Template] lines have to
            // be description enough. For Tall they are Name=Tall, Orientation=1 and the two poster
            // files Tall_on.bmp and Tall_off.bmp.
            ASSERT_TRUE(folder.writeProject(n, "Name=" + QByteArray(name) + "\r\nOrientation="
                                                   + QByteArray::number(orientation) + "\r\nPosterOnFile=" + name
                                                   + "_on.bmp\r\nPosterOffFile=" + name + "_off.bmp\r\n"));
            const bool landscape = orientation == 2;
            const QSize size = landscape ? QSize(340, 200) : QSize(220, 330);
            // Writes the two files named in the poster lines, for example
            // Templates/Tall/Tall_off.bmp and then Tall_on.bmp.
            for (bool on : {false, true})
                ASSERT_TRUE(TemplateImages::cardPicture(size, landscape, false, true, false, false, on)
                                .save(folder.file(QStringLiteral("Templates/%1/%1%2").arg(n, on ? QStringLiteral("_on.bmp") : QStringLiteral("_off.bmp"))), "BMP"));
        }
        parts.programFolder = folder.programFolder();
        parts.designSource = &sdk;
        // Reads the printers member when called, so a test fills that list before it builds the
        // wizard.
        parts.listPrinters = [this] { return printers; };
        // Every printer reads back as a local one without queued printing. The choice in advance
        // then depends on the attributes in the printer list alone.
        parts.printerAttributes = [](const QString &) { return std::optional<uint32_t>(0x40); };
    }

    TemplateFolder folder;
    NoDocuments sdk;
    QList<PrinterInfo2> printers;
    TemplateWizardParts parts;
};

QStringList tileCaptions(CImageViewer *tiles)
{
    QStringList captions;
    for (CImageButton *tile : tiles->buttons())
        captions << tile->caption;
    return captions;
}

TEST_F(TemplateWizardTest, WalksTheStepsWithTheChoicesMadeAtStart)
{
    CTemplateDlg wizard(parts);
    wizard.show();
    settle();
    EXPECT_EQ(wizard.typePage()->cardType(), 1);
    EXPECT_EQ(wizard.encodePage()->encodingKind(), 1) << "Blank is chosen without a click";
    EXPECT_TRUE(wizard.nextButton()->isEnabled());
    EXPECT_FALSE(wizard.backButton()->isVisible());

    wizard.OnNext();
    settle();
    EXPECT_EQ(wizard.step(), 2);
    EXPECT_TRUE(wizard.nextButton()->isEnabled());
    EXPECT_TRUE(wizard.backButton()->isVisible());

    // Back to step 1, portrait: step 3 shows the portrait templates after Empty.
    wizard.OnBack();
    // Type 4 is a portrait one, so the landscape template Wide has to be missing from step 3.
    wizard.typePage()->chooseCardType(4);
    wizard.OnNext();
    wizard.OnNext();
    settle();
    EXPECT_EQ(wizard.step(), 3);
    EXPECT_EQ(tileCaptions(wizard.designPage()->tiles()),
              (QStringList{QStringLiteral("Empty"), QStringLiteral("Tall"), QStringLiteral("Tall2")}));
    // The picture shows two things at once: Empty has the portrait variant, and its "on" face
    // because it is the chosen tile.
    EXPECT_EQ(wizard.designPage()->tiles()->buttons().first()->currentFacePath(),
              folder.file(QStringLiteral("TemplateImages/Design/empty_port_on.bmp")));
    EXPECT_EQ(wizard.designPage()->chosenName(), QStringLiteral("Empty")) << "the first is chosen";
    EXPECT_TRUE(wizard.nextButton()->isEnabled());

    // Another tile, then step 4 and back: Next stays usable.
    QTest::mouseClick(wizard.designPage()->tiles()->buttons().at(1), Qt::LeftButton);
    settle();
    EXPECT_EQ(wizard.designPage()->chosenName(), QStringLiteral("Tall"));
    wizard.OnNext();
    settle();
    EXPECT_EQ(wizard.step(), 4);
    EXPECT_EQ(wizard.finishPage()->m_templateName, QStringLiteral("Tall"));
    EXPECT_EQ(wizard.finishPage()->m_cardType, 4);
    // Next is switched off by hand so that the check after OnBack proves something: going back has
    // to enable it again from the choice still held in step 3.
    wizard.nextButton()->setEnabled(false);
    wizard.OnBack();
    EXPECT_EQ(wizard.step(), 3);
    EXPECT_TRUE(wizard.nextButton()->isEnabled());
}

TEST_F(TemplateWizardTest, SummaryShowsTheEncodingKinds)
{
    CTemplateDlg wizard(parts);
    wizard.show();
    settle();
    // The last encoding tile: magnetic, contact and contactless.
    QTest::mouseClick(wizard.encodePage()->tiles()->buttons().last(), Qt::LeftButton);
    settle();
    ASSERT_EQ(wizard.encodePage()->encodingKind(), 7);
    wizard.OnNext();
    wizard.OnNext();
    settle();
    // No events are processed between this call and the checks below, so the finish page must be
    // filled within OnNext itself.
    wizard.OnNext();
    CTemplateFinishDlg *finish = wizard.finishPage();
    EXPECT_EQ(finish->encodingSummary()->text(), QStringLiteral("Magnetic Stripe + Contact Chip + Contactless Chip"));
    EXPECT_TRUE(finish->m_magnetic && finish->m_contact && finish->m_contactless);
    // These labels have no accessor and are found by object name, which is the control's number as
    // text.
    EXPECT_EQ(finish->findChild<QLabel *>(QStringLiteral("2073"))->text(), QStringLiteral("Single-sided"));
    EXPECT_EQ(finish->findChild<QLabel *>(QStringLiteral("2011"))->text(), QStringLiteral("Landscape"));
    EXPECT_EQ(finish->findChild<QLabel *>(QStringLiteral("2095"))->text(), QStringLiteral("Empty"));
}

// Without the printer library's device the catalogue is empty: step 3 keeps Next off.
TEST_F(TemplateWizardTest, NoDeviceNoTemplates)
{
    sdk.open = false;
    CTemplateDlg wizard(parts);
    wizard.show();
    settle();
    wizard.OnNext();
    wizard.OnNext();
    settle();
    // Not even Empty is offered, so there is nothing to choose and Next has to stay off.
    EXPECT_TRUE(wizard.designPage()->tiles()->buttons().isEmpty());
    EXPECT_FALSE(wizard.nextButton()->isEnabled());
}

TEST_F(TemplateWizardTest, AutoStartIsWrittenAtOnceAndKeptAfterCancel)
{
    {
        // The inner block destroys this wizard before the second one is built, so the later check
        // can only pass through the stored setting.
        CTemplateDlg wizard(parts);
        EXPECT_FALSE(wizard.autoStartBox()->isChecked());
        wizard.autoStartBox()->click();
        EXPECT_EQ(Utils::GetSetting(Utils::SettingKey::TemplateAutoStart), QStringLiteral("YES"));
        // Cancelling must not take the setting back; it was stored at the click.
        wizard.reject();
    }
    EXPECT_EQ(Utils::GetSetting(Utils::SettingKey::TemplateAutoStart), QStringLiteral("YES"));
    CTemplateDlg again(parts);
    EXPECT_TRUE(again.autoStartBox()->isChecked());
}

TEST_F(TemplateWizardTest, PrinterListEndsWithTheLaserModule)
{
    // 0x40 marks a local printer and 0x4 a plain default one. Two printers and the laser module
    // make three entries, with the module at index 2 and the default at index 1.
    printers = {PrinterInfo2{QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0001)]"), {}, {}, 0x40, {}},
                PrinterInfo2{QStringLiteral("Corvel VANTA-60 Card Printer  [Connection:(USB 0002)]"), {}, {}, 0x4, {}}};
    CTemplateDlg wizard(parts);
    QComboBox *list = wizard.finishPage()->printers();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(2), QStringLiteral("Corvel VANTA-60 Laser 95"));
    EXPECT_EQ(list->currentIndex(), 1) << "the plain default printer";
}

// A laser module installed as a printer of that very name is offered once, in its
// place; the default printer after it is still the one chosen.
TEST_F(TemplateWizardTest, LaserModuleInThePrinterListIsOfferedOnce)
{
    printers = {PrinterInfo2{QStringLiteral("Corvel VANTA-60 Laser 95"), {}, {}, 0x40, {}},
                PrinterInfo2{QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0001)]"), {}, {}, 0x4, {}}};
    CTemplateDlg wizard(parts);
    QComboBox *list = wizard.finishPage()->printers();
    // Comparing the whole list catches a second laser entry as well as a changed order. Nothing is
    // appended here, so the default printer keeps index 1.
    QStringList offered;
    for (int i = 0; i < list->count(); ++i)
        offered << list->itemText(i);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Corvel VANTA-60 Laser 95"),
                                    QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0001)]")}));
    EXPECT_EQ(list->currentIndex(), 1);
}

// Return presses no button on any page; Escape on a page cancels the wizard.
TEST_F(TemplateWizardTest, ReturnDoesNothingAndEscapeCancels)
{
    CTemplateDlg wizard(parts);
    wizard.show();
    settle();
    // A QDialog normally presses its default button on Return. The key is sent to the wizard and
    // to a page, since either could react.
    QTest::keyClick(&wizard, Qt::Key_Return);
    QTest::keyClick(wizard.typePage(), Qt::Key_Return);
    settle();
    EXPECT_EQ(wizard.step(), 1);
    EXPECT_TRUE(wizard.isVisible());
    for (int step = 2; step <= 4; ++step)
        wizard.OnNext();
    // A line edit passes Return on to its parents, so typing a project name and pressing it could
    // otherwise set off a button.
    QTest::keyClick(wizard.finishPage()->nameEdit(), Qt::Key_Return);
    settle();
    EXPECT_EQ(wizard.step(), 4);
    EXPECT_TRUE(wizard.isVisible()) << "no project is made by Return";
    QTest::keyClick(wizard.finishPage()->nameEdit(), Qt::Key_Escape);
    settle();
    // The key went to a field inside the page, yet the wizard as a whole has to close as rejected,
    // not just the page.
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
}

// A picture of each step, in English and Japanese.
TEST_F(TemplateWizardTest, Screenshots)
{
    for (int language : {0, 9}) {
        // SetUp has already started language 0. For language 9 the loaded texts are dropped first,
        // and start writes the same templates again into the same folder.
        if (language != 0) {
            TextTables::instance().resetForTests();
            start(language);
        }
        printers = {PrinterInfo2{QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0001)]"), {}, {}, 0x4, {}}};
        // Built anew for each language, after the texts have changed.
        CTemplateDlg wizard(parts);
        wizard.show();
        settle();
        const QString suffix = language == 0 ? QStringLiteral("_eng") : QStringLiteral("_jpn");
        for (int step = 1; step <= 4; ++step) {
            if (step > 1)
                wizard.OnNext();
            settle();
            // The tiles' faces are decoded on workers once they are first painted.
            WidgetShot::grab(&wizard);
            // The grab above paints the wizard and so starts the decoding. Both tile views must
            // then report no pending face within five seconds, or the picture could show
            // unfinished tiles.
            for (CImageViewer *tiles : {wizard.encodePage()->tiles(), wizard.designPage()->tiles()})
                QTRY_COMPARE_WITH_TIMEOUT(tiles->pendingFaces(), 0, 5000);
            settle();
            // Gives names such as template_wizard_step3_jpn.
            const QImage shot = WidgetShot::save(&wizard, QStringLiteral("template_wizard_step%1").arg(step) + suffix);
            EXPECT_FALSE(shot.isNull());
        }
        EXPECT_FALSE(wizard.finishPage()->findChild<QLabel *>(QStringLiteral("2371"))->text().isEmpty());
    }
}

} // namespace
