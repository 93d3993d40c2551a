// The data, text frame, image and barcode pages inside the dialog: what they show for a
// selection, how their controls follow each other, and what OK reports.

#include "PropertyFixture.h"

#include "foundation/controls/ui/CSpinEdit.h"
#include "foundation/controls/ui/CSpinWnd.h"
#include "properties/ContentPageIds.h"
#include "properties/ObjPropBits.h"
#include "properties/ui/CBarPropDlg.h"
#include "properties/ui/CDataPropDlg.h"
#include "properties/ui/CImgPropDlg.h"
#include "properties/ui/CObjPropDlg.h"
#include "properties/ui/CSizePropDlg.h"
#include "properties/ui/CTxtPropDlg.h"
#include "properties/ui/PictureFileDialog.h"
#include "properties/ui/PropCheckBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

using namespace ObjPropBits;
using namespace ObjPropIds;

namespace {

// A card selection together with the dialog opened on it. A test adds elements and sets their
// fields, calls open(), works the controls and then calls gather(); the edited values land in
// state.Values. Fields changed after open() are not seen, because the scan has already run.
struct ContentSelection : CardSelection {
    CObjPropDlg &open()
    {
        // The scan fills the state that the dialog receives on the next line, so it has to come
        // first.
        scan();
        dialog = std::make_unique<CObjPropDlg>(state, nullptr, std::function<void(int)>(), nullptr,
                                               selectedTypeBits());
        return *dialog;
    }
    // OK's gather, without ending a modal run.
    ObjPropMask gather()
    {
        // The mask is returned as a copy, so a test can keep one gather's result while it goes on
        // to change controls and gather again.
        dialog->GetChanges();
        return state.ObjPropChangeMask;
    }
    // Enters text as an operator would: empty the box, press the keys, leave with Tab. The
    // focus-out event is sent directly, so the edit ends even if the window never had the focus.
    static void type(CSpinEdit *box, const QString &text)
    {
        box->clear();
        QTest::keyClicks(box, text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }
    // Returns the element itself so that a test can set options, flags or a zip code on it before
    // open().
    CGBar &barcode(BarcodeType type)
    {
        CGBar &bar = addAs<CGBar>(ObjectType::Barcode);
        bar.typeTag = BarcodeTypeTable::tagOf(type);
        return bar;
    }

    // Declared in the derived struct, the dialog is destroyed before the inherited state it was
    // built on.
    std::unique_ptr<CObjPropDlg> dialog;
};

// Inheriting both lets a test body use the selection directly; tests that loop over cases build a
// separate ContentSelection or CardSelection for each case, so that no elements pile up.
struct ContentPages : ::testing::Test, ContentSelection {
};

TEST_F(ContentPages, EachContentTypeOpensItsTabs)
{
    namespace K = ObjPropPageKind;
    struct Case {
        const char *name;
        int type;
        std::vector<int> tabs;
    } cases[] = {
        {"a text", ObjectType::Text, {K::Data, K::FillLine, K::Size, K::Text, K::Laser}},
        {"an image", ObjectType::Image, {K::FillLine, K::Size, K::Image, K::Laser}},
        {"a barcode", ObjectType::Barcode, {K::Data, K::FillLine, K::Size, K::Barcode, K::Laser}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CardSelection t;
        t.add(c.type);
        t.scan();
        CObjPropDlg d(t.state, nullptr, {}, nullptr, t.selectedTypeBits());
        // Whole lists are compared, so the order of the tabs counts too. The image has no data
        // tab, unlike the text and the barcode.
        EXPECT_EQ(d.tabKinds(), c.tabs);
        // Every tab but the laser settings' has its page.
        for (int i = 0; i + 1 < d.tabs()->count(); ++i)
            EXPECT_TRUE(qobject_cast<PropPage *>(d.tabs()->widget(i))) << "tab " << i << " has no page";
    }
}

TEST_F(ContentPages, DataPageReportsOnlyWhatChanged)
{
    // A null content or zip leaves that box alone. Replacing the content reports the length bit
    // together with the data bit, as "DATA" has 4 characters and "NEW-DATA" has 8.
    struct Case {
        const char *name;
        const char *content;
        const char *zip;
        std::uint32_t w3;
    } cases[] = {
        {"untouched", nullptr, nullptr, 0},
        {"zip code", nullptr, "12345", PropW3::PostalCode},
        {"content", "NEW-DATA", nullptr, PropW3::DataLength | PropW3::Data},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CardSelection t;
        CGBar &bar = t.addAs<CGBar>(ObjectType::Barcode);
        // MaxiCode is the type for which the data page shows a zip code, so both boxes can be
        // exercised on one element.
        bar.typeTag = BarcodeTypeTable::tagOf(BarcodeType::MaxiCode);
        bar.data = QStringLiteral("DATA");
        bar.postalCode = QStringLiteral("98765");
        t.scan();
        CObjPropDlg d(t.state, nullptr, {}, nullptr, t.selectedTypeBits());
        if (c.content)
            d.dataPage()->contentBox()->setText(QString::fromLatin1(c.content));
        if (c.zip)
            d.dataPage()->zipBox()->setText(QString::fromLatin1(c.zip));
        d.GetChanges();
        // The mask is cut down to the barcode content bits, because the other pages gather into
        // the same words and would disturb the comparison.
        EXPECT_EQ(t.state.ObjPropChangeMask.words[W3] & ObjPropBits::BarcodeContent, c.w3);
        EXPECT_FALSE(t.state.ObjPropChangeMask.has(W2, ObjPropBits::TextContent));
        EXPECT_EQ(d.isModified(), c.content || c.zip);
    }
}

TEST_F(ContentPages, UntouchedTextWithLineBreaksIsNotReported)
{
    // An edit box may not give back \r\n as it was stored. Comparing the stored text with the box
    // would then report an edit nobody made, and OK would overwrite the line breaks.
    addAs<CGTxt>(ObjectType::Text).text = QStringLiteral("Jane\r\nDoe");
    open();
    EXPECT_FALSE(gather().has(W2, ObjPropBits::TextContent));
    dialog->dataPage()->contentBox()->setText(QStringLiteral("John Doe"));
    // TextContent stands for a group of bits; masking and comparing with the same constant
    // requires the whole group.
    EXPECT_EQ(gather().words[W2] & ObjPropBits::TextContent, ObjPropBits::TextContent);
    EXPECT_EQ(state.Values.data.editedText, QStringLiteral("John Doe"));
    EXPECT_EQ(state.Values.data.editedLength, 8);
}

TEST_F(ContentPages, ZipCodeFollowsTheTwoDimensionalTypeAndHoldsFifteenCharacters)
{
    barcode(BarcodeType::MaxiCode);
    open();
    CDataPropDlg *data = dialog->dataPage();
    // The data page learns of a new type through this call, so the test repeats it after each
    // change of the 2D list on the barcode page.
    data->followBarcodeType();
    EXPECT_TRUE(data->zipShown());
    // Twenty digits are typed and the last five are dropped, which leaves 123456789012345.
    QTest::keyClicks(data->zipBox(), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(data->zipBox()->text(), QStringLiteral("123456789012345"));

    QComboBox *twoD = dialog->barcodePage()->twoDList();
    // findText() gives -1 for an unknown name, which would clear the list without an error, so the
    // names here must match the list entries exactly.
    twoD->setCurrentIndex(twoD->findText(QStringLiteral("QR Code")));
    data->followBarcodeType();
    EXPECT_FALSE(data->zipShown());
    twoD->setCurrentIndex(twoD->findText(QStringLiteral("MaxiCode")));
    data->followBarcodeType();
    EXPECT_TRUE(data->zipShown());
}

// The stored zip code has 20 characters and the box shows the first 15. The difference comes from
// the display, not from an edit, so an untouched box must not be reported, or OK would shorten the
// stored value to 15 characters.
TEST_F(ContentPages, LongerStoredZipCodeSurvivesAnUntouchedBox)
{
    CGBar &bar = barcode(BarcodeType::MaxiCode);
    bar.postalCode = QStringLiteral("ABCDEFGHIJ0123456789");
    open();
    EXPECT_EQ(dialog->dataPage()->zipBox()->text(), QStringLiteral("ABCDEFGHIJ01234"));
    EXPECT_FALSE(gather().has(W3, PropW3::PostalCode));
    dialog->dataPage()->zipBox()->setText(QStringLiteral("ABCDE"));
    EXPECT_TRUE(gather().has(W3, PropW3::PostalCode));
    EXPECT_EQ(state.Values.data.editedZip, QStringLiteral("ABCDE"));
}

TEST_F(ContentPages, BrowseTakesThePictureFileDialogsChoice)
{
    struct ScriptedPictureDialog : PictureFileDialog {
        bool OpenImageFileDialog(QString &path, int capacity) override
        {
            startedAt = path;
            givenCapacity = capacity;
            // The path is written even when the answer is false, so the first browse proves that
            // the page drops the path of a cancelled dialog and does not count it as a change.
            path = QStringLiteral("/cards/photo.png");
            return answer;
        }
        bool answer = false;
        QString startedAt;
        int givenCapacity = 0;
    } picker;
    addAs<CGTxt>(ObjectType::Text).text = QStringLiteral("x");
    open();
    dialog->setPictureFileDialog(&picker);
    CDataPropDlg *data = dialog->dataPage();
    data->onBrowse();
    EXPECT_TRUE(data->pathBox()->text().isEmpty());
    EXPECT_FALSE(dialog->isModified());
    picker.answer = true;
    data->onBrowse();
    EXPECT_EQ(data->pathBox()->text(), QStringLiteral("/cards/photo.png"));
    EXPECT_EQ(picker.givenCapacity, 1024);
    EXPECT_TRUE(dialog->isModified());
    // The path is the view's business: the gather does not report it.
    EXPECT_FALSE(gather().has(W2, PropW2::FileBits));
}

TEST_F(ContentPages, TextPageShowsCardSpacesAndReportsTheWrapOption)
{
    CGTxt &text = addAs<CGTxt>(ObjectType::Text);
    text.rotation = 90;
    text.marginLeft = 100, text.marginTop = 200, text.marginRight = 300, text.marginBottom = 400;
    text.textOptions = 4;
    // The low hex digit is the horizontal alignment and the high one the vertical: 0x21 selects
    // index 1 and index 2.
    text.alignment = 0x21;
    open();
    CTxtPropDlg *page = dialog->textPage();
    // At 90 degrees the card's left space is the stored top margin. 200 dots at 300 per inch are
    // 200 * 2540 / 300 = 1693 hundredths of a millimetre, shown as 16.93.
    EXPECT_EQ(page->spaceBox(TextPage::Left)->text(), QStringLiteral("16.93 mm")); // the stored top: 200 dots
    EXPECT_EQ(page->horizontalList()->currentIndex(), 1);
    EXPECT_EQ(page->verticalList()->currentIndex(), 2);
    EXPECT_EQ(page->fitBox()->state(), CheckState::Checked);
    // Unlike the data page, this page reports values nobody touched: with a single text each
    // control holds a known value, and the gather takes what the controls hold.
    EXPECT_EQ(gather().words[W2] & ObjPropBits::TextW2, ObjPropBits::TextW2);
    EXPECT_EQ(state.Values.text.edited.option, 4);

    // Option 4 is shown as the fit box and 5 as the wrap box. Clicking one releases the other, so
    // the option moves from 4 to 5 with a single click.
    page->wrapBox()->click();
    EXPECT_EQ(page->fitBox()->state(), CheckState::Unchecked);
    EXPECT_EQ(page->wrapBox()->state(), CheckState::Checked);
    EXPECT_TRUE(dialog->isModified());
    gather();
    EXPECT_EQ(state.Values.text.edited.option, 5);
}

// Two texts with options 4 and 5 share no value, so both boxes are indeterminate. Reporting that
// state would force one option on both texts; the first click turns it into a definite choice,
// which then applies to both.
TEST_F(ContentPages, MixedWrapOptionsStayUnreportedUntilClicked)
{
    addAs<CGTxt>(ObjectType::Text).textOptions = 4;
    addAs<CGTxt>(ObjectType::Text).textOptions = 5;
    open();
    CTxtPropDlg *page = dialog->textPage();
    EXPECT_EQ(page->fitBox()->state(), CheckState::Indeterminate);
    EXPECT_FALSE(gather().has(W2, PropW2::TextOptions));
    page->fitBox()->click();
    EXPECT_EQ(page->fitBox()->state(), CheckState::Checked);
    EXPECT_EQ(page->wrapBox()->state(), CheckState::Unchecked);
    EXPECT_TRUE(gather().has(W2, PropW2::TextOptions));
    EXPECT_EQ(state.Values.text.edited.option, 4);
}

TEST_F(ContentPages, ImagesWithDifferentZoomAndRotationReportNeitherUntouched)
{
    CGImg &a = addAs<CGImg>(ObjectType::Image);
    CGImg &b = addAs<CGImg>(ObjectType::Image);
    a.zoomMethod = 0;
    b.zoomMethod = 3;
    b.scaleX = b.scaleY = 5000;
    b.rotation = 180;
    open();
    CImgPropDlg *page = dialog->imagePage();
    // Differing zoom methods leave the list without a selection. The ratio boxes stay enabled in
    // that state, and the rotation box is blank because 0 and 180 degrees differ.
    EXPECT_EQ(page->list(Ctrl::ZoomMethod)->currentIndex(), -1);
    EXPECT_TRUE(page->box(Ctrl::ScaleX)->isEnabled());
    EXPECT_TRUE(page->box(Ctrl::ScaleY)->isEnabled());
    EXPECT_TRUE(page->box(Ctrl::ImageRotation)->text().isEmpty());
    const ObjPropMask change = gather();
    // Blank or unselected controls carry no value, so pressing OK must leave each image with its
    // own rotation, zoom method and ratios.
    EXPECT_FALSE(change.has(W1, PropW1::Rotation));
    EXPECT_FALSE(change.has(W2, PropW2::ZoomMethod | PropW2::ScaleX | PropW2::ScaleY));

    // A chosen method ends the mixed state: method 2 takes no typed ratio, so the box is disabled,
    // and the method is now reported for both images.
    page->list(Ctrl::ZoomMethod)->setCurrentIndex(2);
    EXPECT_FALSE(page->box(Ctrl::ScaleX)->isEnabled());
    EXPECT_TRUE(gather().has(W2, PropW2::ZoomMethod));
    EXPECT_EQ(state.Values.image.edited.zoomMethod, 2);
}

// Index 3 in either list means no alignment. It cannot stand in one list alone, so choosing it in
// one moves the other to 3 as well, and only then can the offsets be typed.
TEST_F(ContentPages, NoAlignmentPairsTheListsAndFreesTheOffsets)
{
    struct Case {
        const char *name;
        int chosen, chosenIndex;
        int other, otherIndex;
        bool offsets;
    } cases[] = {
        {"horizontal free", Ctrl::AlignX, 3, Ctrl::AlignY, 3, true},
        {"vertical free", Ctrl::AlignY, 3, Ctrl::AlignX, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ContentSelection t;
        t.add(ObjectType::Image);
        t.open();
        CImgPropDlg *page = t.dialog->imagePage();
        EXPECT_FALSE(page->box(Ctrl::OffsetX)->isEnabled());
        page->list(c.chosen)->setCurrentIndex(c.chosenIndex);
        EXPECT_EQ(page->list(c.other)->currentIndex(), c.otherIndex);
        EXPECT_EQ(page->box(Ctrl::OffsetX)->isEnabled(), c.offsets);
        EXPECT_EQ(page->box(Ctrl::OffsetY)->isEnabled(), c.offsets);
        // Centre again: the partner comes back to the middle, the offsets are fixed.
        page->list(c.chosen)->setCurrentIndex(1);
        EXPECT_EQ(page->list(c.other)->currentIndex(), 1);
        EXPECT_FALSE(page->box(Ctrl::OffsetX)->isEnabled());
        t.gather();
        // Holds for both cases, whichever list was driven: the horizontal list is back at 1 either
        // by the test's choice or by following its partner.
        EXPECT_EQ(t.state.Values.image.edited.alignX, 1);
    }
}

TEST_F(ContentPages, FindPortraitHoldsThePlacementControls)
{
    CGImg &image = addAs<CGImg>(ObjectType::Image);
    // Zoom method 0 and centred alignment would by themselves keep some of these controls
    // disabled, which makes the state after the second click below worth checking.
    image.zoomMethod = 0;
    image.alignment = 0x11;
    open();
    CImgPropDlg *page = dialog->imagePage();
    const std::vector<QWidget *> held = {page->list(Ctrl::ZoomMethod), page->box(Ctrl::ScaleX),
                                         page->box(Ctrl::OriginalWidth), page->list(Ctrl::AlignX),
                                         page->list(Ctrl::AlignY), page->box(Ctrl::OffsetX),
                                         page->box(Ctrl::OffsetY)};
    // The first click checks the box and disables the whole group; the second unchecks it and
    // releases the group.
    page->check(Ctrl::FindPortrait)->click();
    for (QWidget *w : held)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    page->check(Ctrl::FindPortrait)->click();
    // All of them again, whatever zoom method and alignment.
    for (QWidget *w : held)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // The aspect box is not part of the released group and stays disabled here. The cleared
    // portrait box is still reported, since unchecked is a definite value.
    EXPECT_FALSE(page->check(Ctrl::KeepAspect)->isEnabled());
    EXPECT_TRUE(gather().has(W2, PropW2::FindPortrait));
    EXPECT_EQ(state.Values.image.edited.findPortrait, CheckState::Unchecked);
}

TEST_F(ContentPages, EffectBarsSetTheirBoxes)
{
    // Brightness follows 5 * position - 256 and contrast 2 * position - 100, so the ends give -256
    // and 244, and -100 and 100. Opacity takes the position as it is.
    struct Case {
        int bar, box, position;
        const char *shown;
    } cases[] = {
        {Ctrl::BrightnessBar, Ctrl::Brightness, 0, "-256"},
        {Ctrl::BrightnessBar, Ctrl::Brightness, 100, "244"},
        {Ctrl::ContrastBar, Ctrl::Contrast, 0, "-100"},
        {Ctrl::ContrastBar, Ctrl::Contrast, 100, "100"},
        {Ctrl::OpacityBar, Ctrl::Opacity, 30, "30 %"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        ContentSelection t;
        t.add(ObjectType::Image);
        t.open();
        CImgPropDlg *page = t.dialog->imagePage();
        // The box is filled from the bar when the checks run. Mapping the box back would be lossy:
        // brightness 244 corresponds to bar position 97, so an echo would pull the bar away from
        // 100.
        page->bar(c.bar)->setValue(c.position);
        page->runChecks();
        EXPECT_EQ(page->box(c.box)->text().trimmed(), QString::fromLatin1(c.shown));
        // The box's own update leaves the bar where the operator put it.
        EXPECT_EQ(page->bar(c.bar)->value(), c.position);
        EXPECT_TRUE(t.dialog->isModified());
    }
}

TEST_F(ContentPages, KeptAspectCopiesATypedRatio)
{
    // The ratios of a new image are equal, so the aspect box starts checked, and the method lets
    // the ratio be typed.
    addAs<CGImg>(ObjectType::Image).zoomMethod = 3;
    open();
    CImgPropDlg *page = dialog->imagePage();
    EXPECT_EQ(page->check(Ctrl::KeepAspect)->state(), CheckState::Checked);
    type(page->box(Ctrl::ScaleX), QStringLiteral("150"));
    // The copy to the other ratio box is made by the page's checks, not by the typing. A shown 150
    // % is gathered as 15000, in hundredths of a percent.
    page->runChecks();
    EXPECT_EQ(page->box(Ctrl::ScaleY)->text(), QStringLiteral("150 %"));
    gather();
    EXPECT_EQ(state.Values.image.edited.ratioX, 15000);
    EXPECT_EQ(state.Values.image.edited.ratioY, 15000);
}

// One rotation is shown by boxes on two pages, so a step in either must reach the other; otherwise
// the pages would hold different angles when OK gathers them. The steps go 0, 90, 180, and an echo
// must not step the first box a second time.
TEST_F(ContentPages, SizeAndImageRotationEchoEachOther)
{
    add(ObjectType::Image);
    open();
    CSpinEdit *sizeRotation = dialog->sizePage()->box(Ctrl::Rotation);
    CSpinEdit *imageRotation = dialog->imagePage()->box(Ctrl::ImageRotation);
    sizeRotation->StepUp();
    EXPECT_EQ(imageRotation->text(), QStringLiteral("90 °"));
    imageRotation->StepUp();
    EXPECT_EQ(sizeRotation->text(), QStringLiteral("180 °"));
    EXPECT_EQ(imageRotation->text(), QStringLiteral("180 °"));
    EXPECT_TRUE(gather().has(W1, PropW1::Rotation));
    EXPECT_EQ(state.Values.image.edited.rotation, 180);
}

TEST_F(ContentPages, QrCodeDisablesTheLinearControlsAndShowsItsOptions)
{
    CGBar &bar = barcode(BarcodeType::QrCode);
    bar.option1 = 6;
    bar.option2 = 0;
    open();
    CBarPropDlg *page = dialog->barcodePage();
    // The casts give the entries one common type, which the braced list needs for the loop's type
    // to be deduced.
    for (QWidget *w : {static_cast<QWidget *>(page->oneDList()), static_cast<QWidget *>(page->showDigitBox()),
                       static_cast<QWidget *>(page->startCodeList()), static_cast<QWidget *>(page->stopCodeList())})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(page->optionBox(1)->isEnabled());
    EXPECT_EQ(page->twoDList()->currentText(), QStringLiteral("QR Code"));
    EXPECT_EQ(page->optionBox(1)->text().trimmed(), QStringLiteral("6"));
    EXPECT_TRUE(page->helpLabel(Ctrl::Option1Help)->text().contains(QStringLiteral(" 5 : Case insensitive")));
    EXPECT_TRUE(page->helpLabel(Ctrl::Option1Help)->text().contains(QStringLiteral(" 6 : Case sensitive")));
    EXPECT_TRUE(gather().has(W2, PropW2::BarcodeType));
    // The edited block keeps the tag in its raw stored form, so both sides are brought to a
    // BarcodeTag before they are compared.
    EXPECT_EQ(BarcodePage::tagOf(state.Values.barcode.edited.typeTag), BarcodeTypeTable::tagOf(BarcodeType::QrCode));
}

// A value is judged while it is typed, without leaving the box. A refused value falls back to -1,
// an accepted one stays, and Preview becomes available just in the PDF 417 case that takes a new
// value; QR Code accepts 6 without enabling it.
TEST_F(ContentPages, OptionBoxesKeepOnlyAcceptedValues)
{
    struct Case {
        const char *name;
        BarcodeType type;
        const char *typed;
        const char *shown;
        bool preview;
    } cases[] = {
        {"QR Code refuses 7", BarcodeType::QrCode, "7", "-1", false},
        {"QR Code keeps 6 without a change", BarcodeType::QrCode, "6", "6", false},
        {"PDF 417 refuses 9", BarcodeType::Pdf417, "9", "-1", false},
        {"PDF 417 takes 8", BarcodeType::Pdf417, "8", "8", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ContentSelection t;
        t.barcode(c.type);
        t.open();
        CSpinEdit *box = t.dialog->barcodePage()->optionBox(1);
        EXPECT_EQ(box->text().trimmed(), QStringLiteral("-1"));
        // Selecting everything makes the key replace the -1; otherwise the digit would be added to
        // it.
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text().trimmed(), QString::fromLatin1(c.shown));
        EXPECT_EQ(t.dialog->previewButton()->isEnabled(), c.preview);
        // OK reports what the box holds either way.
        t.gather();
        EXPECT_EQ(t.state.Values.barcode.edited.option1Value, QString::fromLatin1(c.shown).toInt());
    }
}

TEST_F(ContentPages, CodabarOpensTheStartAndStopCodes)
{
    barcode(BarcodeType::Code39Ratio2);
    open();
    CBarPropDlg *page = dialog->barcodePage();
    EXPECT_FALSE(page->startCodeList()->isEnabled());
    EXPECT_FALSE(page->twoDList()->isEnabled());
    // Changing the 1D type rebuilds the dependent controls at once: Codabar enables both code
    // lists and labels them, while EAN13 disables them and blanks the labels again.
    page->oneDList()->setCurrentIndex(page->oneDList()->findText(QStringLiteral("Codabar")));
    EXPECT_TRUE(page->startCodeList()->isEnabled());
    EXPECT_TRUE(page->stopCodeList()->isEnabled());
    EXPECT_EQ(page->helpLabel(Ctrl::StartCodeHelp)->text(), QStringLiteral("Option 1 : Start Code"));
    EXPECT_EQ(page->helpLabel(Ctrl::StopCodeHelp)->text(), QStringLiteral("Option 2 : Stop Code"));
    page->startCodeList()->setCurrentIndex(2);
    EXPECT_TRUE(gather().has(W2, PropW2::ListOption1));
    EXPECT_EQ(state.Values.barcode.edited.option1Index, 2);

    page->oneDList()->setCurrentIndex(page->oneDList()->findText(QStringLiteral("EAN13")));
    EXPECT_FALSE(page->startCodeList()->isEnabled());
    EXPECT_TRUE(page->helpLabel(Ctrl::StartCodeHelp)->text().isEmpty());
    EXPECT_TRUE(page->helpLabel(Ctrl::StopCodeHelp)->text().isEmpty());
    // The list already shows EAN13, but the edited block changes only on a gather, so it still
    // holds Codabar from the previous one.
    EXPECT_EQ(BarcodePage::tagOf(state.Values.barcode.edited.typeTag), BarcodeTypeTable::tagOf(BarcodeType::Codabar));
    gather();
    EXPECT_EQ(BarcodePage::tagOf(state.Values.barcode.edited.typeTag), BarcodeTypeTable::tagOf(BarcodeType::Ean13));
}

TEST_F(ContentPages, MixedBarcodeSelections)
{
    struct Case {
        const char *name;
        BarcodeType a, b;
        bool listsEnabled;
    } cases[] = {
        {"linear with matrix", BarcodeType::Code128B, BarcodeType::Pdf417, false},
        {"two linear types", BarcodeType::Code128B, BarcodeType::Ean8, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ContentSelection t;
        t.barcode(c.a);
        t.barcode(c.b);
        t.open();
        CBarPropDlg *page = t.dialog->barcodePage();
        EXPECT_EQ(page->oneDList()->isEnabled(), c.listsEnabled);
        EXPECT_EQ(page->twoDList()->isEnabled(), c.listsEnabled);
        // Two different types have no common entry to show, even when both are linear and the
        // lists are enabled.
        EXPECT_EQ(page->oneDList()->currentIndex(), -1);
        // A 2D choice is not read while the 1D list is enabled.
        page->twoDList()->setCurrentIndex(0);
        // Nothing is reported in either case, for different reasons: with linear and matrix mixed
        // both lists are disabled, and with two linear types the enabled but empty 1D list takes
        // precedence over the 2D choice.
        EXPECT_FALSE(t.gather().has(W2, PropW2::BarcodeType));
    }
}

TEST_F(ContentPages, UntouchedIndeterminateShowDigitIsNotReported)
{
    // Bit 0 is the show-digit flag. The two barcodes differ in it but agree that the fit-to-frame
    // bit is clear, so the first is left unreported and the second is reported.
    barcode(BarcodeType::Ean13).flags = 0x1;
    barcode(BarcodeType::Ean13).flags = 0x0;
    open();
    PropCheckBox *showDigit = dialog->barcodePage()->showDigitBox();
    EXPECT_EQ(showDigit->state(), CheckState::Indeterminate);
    EXPECT_FALSE(gather().has(W2, PropW2::ShowText));
    EXPECT_TRUE(gather().has(W2, PropW2::FitToFrame));
    // Leaving the indeterminate state takes one click to checked and a second to unchecked; from
    // then on the cleared flag is a real choice and is reported as 0.
    showDigit->click();
    EXPECT_EQ(showDigit->state(), CheckState::Checked);
    showDigit->click();
    EXPECT_EQ(showDigit->state(), CheckState::Unchecked);
    EXPECT_TRUE(gather().has(W2, PropW2::ShowText));
    EXPECT_EQ(state.Values.barcode.edited.showDigit, 0);
}

} // namespace
