/*
 * Creates the program's ribbon from the layout tables and keeps its texts, enabled states and
 * formatting controls current afterwards. build() runs once the bar exists: it registers icons,
 * adds tabs, groups and controls, then sets the first state. Later calls find controls again by id
 * through the bar instead of keeping pointers, and since an id can occur on several tabs they loop
 * over every match. Texts come from one source function, so a language change only needs the
 * refresh methods to read them again.
 */
#include "shell/ribbon/ui/ProgramRibbon.h"

#include "foundation/ProgramLog.h"
#include "foundation/texts/LanguageTable.h"
#include "foundation/texts/TextLookup.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGallery.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"
#include "platform/ui/ThemeIconFolder.h"
#include "shell/ribbon/PanelTerms.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ribbon/RibbonStateTable.h"
#include "shell/ribbon/RibbonText.h"
#include "shell/ribbon/ui/RibbonIconPainter.h"
#include "shell/ribbon/ui/RibbonPlaceFactory.h"

#include "foundation/controls/MenuLayouts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalBlocker>
#include <QWidget>

// An empty text source is replaced by the Utils::GetResString lookup, so m_texts can be called
// everywhere without a test.
ProgramRibbon::ProgramRibbon(RibbonBar *bar, TextSource texts, QObject *parent)
    : QObject(parent)
    , m_bar(bar)
    , m_texts(texts ? std::move(texts) : TextSource([](int id) { return Utils::GetResString(id); }))
{
}

// The font option popup has no text looked up under its own id. It borrows the text of the current
// font unit, 2368 for unit 96 and 2369 for any other; without a unit callback 96 is assumed.
QString ProgramRibbon::textOf(int id) const
{
    if (id == RibbonIds::FontOptionPopup) {
        const int unit = m_fontUnit ? m_fontUnit() : 96;
        return m_texts(unit == 96 ? RibbonIds::FontUnitText96 : RibbonIds::FontUnitTextOther);
    }
    return m_texts(id);
}

// The order matters: icons are registered first because gallery items and sub-menus fetch theirs
// while they are being created, and the state comes last because it acts only on controls that
// already exist. The result is true in every case.
bool ProgramRibbon::build()
{
    // Icons for the sharpest screen the program may show them on.
    qreal ratio = 1.0;
    for (const QScreen *screen : QGuiApplication::screens())
        ratio = qMax(ratio, screen->devicePixelRatio());
    RibbonIconPainter::registerAll(m_bar->icons(), ThemeIconFolder::standard(), ratio);

    RibbonControl *system = m_bar->systemButton();
    system->setIconId(RibbonIds::SystemButtonIcon);
    system->setCaption(RibbonText::parse(m_texts(RibbonIds::SystemButtonText)).caption);

    for (int tabId : RibbonLayoutTable::tabs()) {
        const QString tabText = m_texts(tabId);
        // A tab without a text is not created, nor anything meant for it.
        if (tabText.isEmpty())
            continue;
        RibbonTab *tab = m_bar->addTab(tabId, RibbonText::parse(tabText).caption);
        // Set only when the tab was really created, since a tab with an empty text has been
        // skipped above.
        if (tabId == RibbonIds::PrintTab)
            m_databaseTab = tabId;
        // The whole table is scanned for each tab, which keeps a tab's groups in table order. A
        // group with an empty text is left out together with its controls.
        for (const RibbonGroupSpec &spec : RibbonLayoutTable::groups()) {
            if (spec.tabId != tabId)
                continue;
            const QString groupText = m_texts(spec.groupId);
            if (groupText.isEmpty())
                continue;
            RibbonGroup *group = tab->addGroup(spec.groupId, RibbonText::parse(groupText).caption);
            group->setRowsMode(spec.rows);
            for (const RibbonControlSpec &control : spec.controls)
                addControl(group, control);
        }
    }

    for (int id : RibbonLayoutTable::tabRowButtons()) {
        RibbonControl *control = m_bar->addTabRowControl(id, Ribbon::RightAligned | Ribbon::ManualUpdate);
        applyControlTexts(control);
    }
    // Like the groups, the backstage fetches its texts while it is built, so it needs no separate
    // text pass here.
    buildBackstage();
    for (int id : RibbonLayoutTable::quickAccess())
        applyControlTexts(m_bar->addQuickAccessControl(id));
    m_bar->setQuickAccessDefaults();
    m_bar->applyIcons();
    // Controls listed for the state with nothing open start out disabled here, whatever they were
    // created as.
    setRibbonState(RibbonNothingOpen);
    return true;
}

// Buttons, popups, split buttons and edits get their caption, tooltip and key tip at once and
// return. The formatting kinds fall through to the second half, where the widget may come from the
// place factory.
void ProgramRibbon::addControl(RibbonGroup *group, const RibbonControlSpec &spec)
{
    const QString caption = RibbonText::parse(textOf(spec.id)).caption;
    RibbonControl *control = nullptr;
    QWidget *own = nullptr;
    switch (spec.place) {
    case RibbonPlace::Button:
        control = group->addControl(spec.id, Ribbon::ControlType::Button, spec.style, spec.beginGroup, spec.iconId);
        applyControlTexts(control);
        return;
    case RibbonPlace::Popup:
        control = group->addControl(spec.id, Ribbon::ControlType::Popup, spec.style, spec.beginGroup, spec.iconId);
        applyControlTexts(control);
        return;
    case RibbonPlace::SplitButton:
        control = group->addControl(spec.id, Ribbon::ControlType::SplitButton, spec.style, spec.beginGroup, spec.iconId);
        applyControlTexts(control);
        return;
    case RibbonPlace::Edit:
        control = group->addEdit(spec.id, spec.width, spec.beginGroup);
        applyControlTexts(control);
        return;
    default:
        break;
    }
    // The formatting controls: the object-properties code's own widget where it gives
    // one, else the kit's control of that kind. Only the caption is set now.
    if (m_places)
        own = m_places->createPlace(spec.place, spec.id);
    // The factory may be absent or return null for a kind; either way the branches below create
    // the kit's own control, so each place in the layout is filled.
    if (own) {
        control = group->addCustom(spec.id, own, spec.style == Ribbon::ButtonStyle::IconCaptionBelow, spec.beginGroup);
    } else if (spec.place == RibbonPlace::FontFaceCombo || spec.place == RibbonPlace::FontSizeCombo) {
        control = group->addCombo(spec.id, spec.place == RibbonPlace::FontFaceCombo ? 130 : 50, spec.beginGroup);
    } else if (spec.place == RibbonPlace::DrawingToolGallery) {
        // 150 pixels at 96 dots per inch.
        const qreal dpi = group->logicalDpiX() > 0 ? group->logicalDpiX() : 96;
        // Only the width follows the screen: at 144 dots per inch it becomes 225, while the height
        // stays 64.
        control = group->addGallery(spec.id, QSize(qRound(150 * dpi / 96), 64), QSize(32, 32), 4);
        auto *gallery = group->gallery(spec.id);
        for (int item : RibbonLayoutTable::galleryItems())
            gallery->addItem(item, RibbonText::parse(m_texts(item)).caption, m_bar->icons().icon(item));
    } else {
        control = group->addControl(spec.id, Ribbon::ControlType::Popup, spec.style, spec.beginGroup, spec.iconId);
        // Filled right after creation, so the popup's items exist before any later text refresh
        // walks over them.
        fillPopup(control, spec.place);
    }
    // Goes through textOf(), so the font option popup gets the text of its unit and not one for
    // 2370.
    control->setCaption(caption);
}

// Adds the menu items of one formatting popup, then gives them their texts in one pass at the end.
// A kind without a case gets no items but still reaches the factory if it has a menu.
void ProgramRibbon::fillPopup(RibbonControl *control, RibbonPlace place)
{
    switch (place) {
    case RibbonPlace::FillColourPopup:
        for (int id : {1253, 1255, 1256})
            control->addMenuControl(id);
        break;
    case RibbonPlace::LinePopup:
        for (int id : {1261, 1262, 1263})
            control->addMenuControl(id);
        control->addMenuSeparator();
        // The sub-menus carry the galleries' ids: their captions and icons follow the texts.
        for (int id : {1264, 1265}) {
            // The sub-menu and its single item share one id, so a lookup by id can meet both and
            // both take the same text.
            RibbonControl *sub = control->addSubMenu(id, RibbonText::parse(m_texts(id)).caption);
            sub->setIcon(m_bar->icons().icon(id));
            sub->addMenuControl(id);
        }
        break;
    case RibbonPlace::LanguagePopup:
        for (int id : LanguageTable::popupOrder())
            control->addMenuControl(id);
        break;
    case RibbonPlace::FontColourPopup:
        for (int id : {1279, 1273})
            control->addMenuControl(id);
        break;
    case RibbonPlace::FontOptionPopup:
        for (int id : {RibbonIds::FontUnitText96, RibbonIds::FontUnitTextOther})
            control->addMenuControl(id);
        break;
    case RibbonPlace::AlignPopup:
        addAlignItems(control);
        break;
    default:
        break;
    }
    // allControls() can include the popup itself, whose caption is set by addControl(), so it is
    // skipped. Items with id 0 have no text to look up.
    for (RibbonControl *item : control->allControls())
        if (item != control && item->id() != 0)
            applyControlTexts(item);
    // The factory comes last, so it finds the standard items already present and captioned and can
    // add to them or change them.
    if (m_places && control->menu())
        m_places->fillPopup(place, control);
}

// Builds the popup in two labelled sections: four direct commands, then three sub-menus. The
// labels are not controls; refreshPopupTexts() reaches them through menuLabels().
void ProgramRibbon::addAlignItems(RibbonControl *control)
{
    control->addMenuLabel(2263, RibbonText::parse(m_texts(2263)).caption);
    for (int id : {1017, 1016, 1014, 1015})
        control->addMenuControl(id);
    control->addMenuLabel(2262, RibbonText::parse(m_texts(2262)).caption);
    RibbonControl *align = control->addSubMenu(1018, RibbonText::parse(m_texts(1018)).caption);
    for (const MenuEntry &entry : MenuLayouts::alignMenu()) {
        if (entry.kind == MenuEntry::Separator)
            align->addMenuSeparator();
        else
            align->addMenuControl(entry.id);
    }
    RibbonControl *rotate = control->addSubMenu(1019, RibbonText::parse(m_texts(1019)).caption);
    for (int id : {1283, 1282, 1281})
        rotate->addMenuControl(id);
    RibbonControl *flip = control->addSubMenu(1671, RibbonText::parse(m_texts(1671)).caption);
    for (int id : {1286, 1288})
        flip->addMenuControl(id);
    // The sub-menus take both the icon id and the icon itself, because they were created with a
    // caption only.
    for (RibbonControl *sub : {align, rotate, flip}) {
        sub->setIconId(sub->id());
        sub->setIcon(m_bar->icons().icon(sub->id()));
    }
}

// Clears and refills the backstage, so it serves the first build and each language change alike.
// The page callback is asked again on every run and must be able to supply its page more than
// once.
void ProgramRibbon::buildBackstage()
{
    RibbonBackstage *backstage = m_bar->backstage();
    backstage->clear();
    for (const RibbonLayoutTable::BackstageEntry &entry : RibbonLayoutTable::backstage()) {
        RibbonControl *control = nullptr;
        if (entry.page) {
            QWidget *page = m_pages ? m_pages(entry.id) : nullptr;
            // A page without a widget from the callback still gets an empty one, so its tab
            // exists.
            control = backstage->addPage(entry.id, page ? page : new QWidget, entry.defaultPage);
        } else {
            control = backstage->addCommand(entry.id);
        }
        control->setCaption(RibbonText::parse(m_texts(entry.id)).caption);
    }
}

// Rereads a control's text by its id. A text without commas replaces the caption only and leaves
// the tooltip and key tip as they were.
void ProgramRibbon::applyControlTexts(RibbonControl *control)
{
    const int id = control->id();
    // Setting the id to 0 and back refreshes what the toolkit cached for it.
    control->setId(0);
    control->setId(id);
    const RibbonText text = RibbonText::parse(textOf(id));
    control->setCaption(text.caption);
    if (text.hasParts) {
        control->setToolTip(text.toolTip);
        control->setKeyTip(text.keyTip);
    }
}

void ProgramRibbon::applyTabTexts(RibbonTab *tab)
{
    const RibbonText text = RibbonText::parse(m_texts(tab->id()));
    tab->setCaption(text.caption);
    // Only the key tip is taken over here; the tooltip part of a tab's text is not used.
    if (text.hasParts)
        tab->setKeyTip(text.keyTip);
}

void ProgramRibbon::applyGroupTexts(RibbonGroup *group)
{
    group->setCaption(RibbonText::parse(m_texts(group->id())).caption);
}

// Refreshes the Home tab alone: its own texts, its groups and their direct controls. Popup items
// and the other tabs keep their texts, and without a Home tab nothing happens.
void ProgramRibbon::updateTabForId()
{
    Utils::WriteLog(u"CMainFrame::UpdateTabForID", u"START");
    RibbonTab *home = m_bar->findTab(RibbonIds::HomeTab);
    if (!home)
        return;
    applyTabTexts(home);
    for (RibbonGroup *group : home->groups()) {
        applyGroupTexts(group);
        for (RibbonControl *control : group->controls())
            applyControlTexts(control);
    }
}

// Covers what is visible on the bar itself. Items inside popups, gallery items and the backstage
// are left to refreshPopupTexts(), so a full language change needs both.
void ProgramRibbon::refreshRibbonTexts()
{
    m_bar->systemButton()->setCaption(RibbonText::parse(m_texts(RibbonIds::SystemButtonText)).caption);
    for (RibbonControl *control : m_bar->quickAccessControls())
        applyControlTexts(control);
    for (RibbonControl *control : m_bar->tabRowControls())
        applyControlTexts(control);
    for (RibbonTab *tab : m_bar->tabs()) {
        applyTabTexts(tab);
        for (RibbonGroup *group : tab->groups()) {
            applyGroupTexts(group);
            for (RibbonControl *control : group->controls())
                applyControlTexts(control);
        }
    }
}

void ProgramRibbon::refreshPopupTexts()
{
    buildBackstage();
    for (RibbonTab *tab : m_bar->tabs())
        for (RibbonGroup *group : tab->groups())
            for (RibbonControl *control : group->controls()) {
                // A gallery's items are not controls of their own, so they are recaptioned by item
                // id and the popup walk below is skipped.
                if (RibbonGallery *gallery = group->gallery(control->id())) {
                    for (int i = 0; i < gallery->itemCount(); ++i)
                        gallery->setItemCaption(gallery->itemId(i),
                                                RibbonText::parse(m_texts(gallery->itemId(i))).caption);
                    continue;
                }
                for (RibbonControl *item : control->allControls()) {
                    if (item != control && item->id() != 0)
                        applyControlTexts(item);
                    // Each label carries its text id as the action's data, which is the only way
                    // back from the label to its text.
                    for (QAction *label : item->menuLabels())
                        label->setText(RibbonText::parse(m_texts(label->data().toInt())).caption);
                }
            }
}

void ProgramRibbon::refreshLanguagePopup(int languageCommand)
{
    // Command + 1 is a language's large icon; English's for anything else.
    const int icon = LanguageTable::byCommand(languageCommand) ? languageCommand + 1 : LanguageTable::English + 1;
    for (RibbonControl *popup : m_bar->findControls(RibbonIds::LanguagePopup)) {
        popup->setIconId(icon);
        popup->setIcon(m_bar->icons().icon(icon));
        for (RibbonControl *item : popup->allControls())
            if (item != popup && item->id() != 0)
                applyControlTexts(item);
    }
}

int ProgramRibbon::setRibbonState(int state)
{
    // Remembered even for states 1 and 5, which yield no changes and leave all controls as they
    // are.
    m_state = state;
    for (const RibbonStateChange &change : RibbonStateTable::changes(state))
        for (RibbonControl *control : m_bar->findControls(change.id)) {
            // The table's row is meant for one kind of control, so a match on the id with another
            // type is left alone.
            if (control->type() != change.type)
                continue;
            control->setFlags(change.flags);
            control->setEnabled(change.enabled);
            if (change.uncheck)
                control->setChecked(false);
        }
    return 1;
}

// Swaps one panel term for the other in texts the controls already show, in the direction the
// ribbon type asks for. applyControlTexts() writes the stored caption back over a swapped one, so
// after a text refresh this has to run again.
void ProgramRibbon::updatePanelTerms(int ribbonType)
{
    const QString termA = m_texts(RibbonIds::PanelTermA);
    const QString termB = m_texts(RibbonIds::PanelTermB);
    const bool toB = PanelTerms::usesTermB(ribbonType);
    const QString &from = toB ? termA : termB;
    const QString &to = toB ? termB : termA;
    for (int id : PanelTerms::controls())
        for (RibbonControl *control : m_bar->findControls(id)) {
            control->setCaption(PanelTerms::swap(control->caption(), from, to));
            control->setToolTip(PanelTerms::swap(control->toolTip(), from, to));
            control->setDescription(PanelTerms::swap(control->description(), from, to));
        }
}

// Matches without a combo box are dropped, so callers may use comboBox() on each result without a
// null test.
QList<RibbonControl *> ProgramRibbon::fontCombos(int id) const
{
    QList<RibbonControl *> result;
    for (RibbonControl *control : m_bar->findControls(id))
        if (control->comboBox())
            result.append(control);
    return result;
}

QString ProgramRibbon::fontFaceText(int currentTabId) const
{
    // Home reads its own combo and every other tab reads Insert's, since these two are the tabs
    // whose layout holds the font group 2339.
    const int tab = currentTabId == RibbonIds::HomeTab ? RibbonIds::HomeTab : RibbonIds::InsertTab;
    const RibbonControl *combo = m_bar->findControl(tab, 2339, RibbonIds::FontFaceCombo);
    return combo ? combo->editText() : QString();
}

void ProgramRibbon::setFontFaceText(const QString &text)
{
    // Both copies are kept alike, except one whose list is open: writing into it would disturb the
    // choice being made.
    for (RibbonControl *combo : fontCombos(RibbonIds::FontFaceCombo))
        if (!combo->isDroppedDown())
            combo->setEditText(text);
}

void ProgramRibbon::setFontSizeText(int size)
{
    // Zero or a negative size shows as an empty box instead of a number.
    const QString text = size <= 0 ? QString() : QString::number(size);
    for (RibbonControl *combo : fontCombos(RibbonIds::FontSizeCombo))
        if (!combo->isDroppedDown())
            combo->setEditText(text);
}

int ProgramRibbon::fontSize(int currentTabId) const
{
    const int tab = currentTabId == RibbonIds::HomeTab ? RibbonIds::HomeTab : RibbonIds::InsertTab;
    const RibbonControl *combo = m_bar->findControl(tab, 2339, RibbonIds::FontSizeCombo);
    bool ok = false;
    // The text must be a whole number apart from spaces around it: " 12 " gives 12, while an empty
    // box, "abc" or "10.5" gives 0.
    const int size = combo ? combo->editText().trimmed().toInt(&ok) : 0;
    return ok ? size : 0;
}

void ProgramRibbon::setFontList(const QStringList &names)
{
    for (RibbonControl *control : fontCombos(RibbonIds::FontFaceCombo)) {
        QComboBox *combo = control->comboBox();
        // The update pass asks often: a list already there, or one the operator has
        // open, stays.
        const bool same = combo->count() == names.size()
                          && (names.isEmpty() || (combo->itemText(0) == names.front()
                                                  && combo->itemText(combo->count() - 1) == names.back()));
        if (same || combo->view()->isVisible())
            continue;
        // Saved before clear(), because emptying and refilling the combo changes its edit text; it
        // is put back at the end, even if the name is not in the new list.
        const QString typed = control->editText();
        // Silences the combo until this pass of the loop ends, so the refill and the restored text
        // do not look like a choice of font to its listeners.
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItems(names);
        control->setEditText(typed);
    }
}

bool ProgramRibbon::fontComboFocused(int id) const
{
    // True as soon as one copy on any tab has the focus.
    for (RibbonControl *control : fontCombos(id))
        if (control->comboBox()->hasFocus())
            return true;
    return false;
}

// Marks the gallery item of the current design tool. Kinds outside 0 to 7 pass item 0, which is no
// gallery item's id. The cast leaves out a place the factory filled with some other widget.
void ProgramRibbon::updateDrawingToolGallery(int shapeKind)
{
    const int item = RibbonLayoutTable::galleryItemForShapeKind(shapeKind);
    for (RibbonControl *control : m_bar->findControls(RibbonIds::DrawingToolGallery))
        if (auto *gallery = qobject_cast<RibbonGallery *>(control->widget()))
            gallery->setCheckedItem(item);
}
