#pragma once

// The program's ribbon on the kit: built from the layout table with texts from the
// text database, re-texted after a language switch, and the operations other parts
// of the program use on it (ribbon state, panel terms, font combos, drawing-tool
// gallery).

#include "shell/ribbon/RibbonLayoutTable.h"

#include <QObject>
#include <QString>

#include <functional>

class RibbonBar;
class RibbonControl;
class RibbonGroup;
class RibbonPlaceFactory;
class RibbonTab;
class QWidget;

class ProgramRibbon : public QObject
{
    Q_OBJECT

public:
    using TextSource = std::function<QString(int)>;
    using PageFactory = std::function<QWidget *(int id)>;

    // Texts default to the text database's UI texts.
    explicit ProgramRibbon(RibbonBar *bar, TextSource texts = {}, QObject *parent = nullptr);

    void setPlaceFactory(RibbonPlaceFactory *factory) { m_places = factory; }
    // The backstage pages (print, database, recent); without a factory the pages are empty.
    void setPageFactory(PageFactory factory) { m_pages = std::move(factory); }
    // The loaded design's font size unit (96 pixels, else points) decides the text of
    // the font option popup; asked at every relabelling. Without one: pixels, as a new
    // design has.
    using FontUnitSource = std::function<int()>;
    void setFontUnitSource(FontUnitSource source) { m_fontUnit = std::move(source); }

    RibbonBar *bar() const { return m_bar; }

    // Registers the icons, builds tabs, quick-access bar, tab-row buttons, system button
    // and backstage, and sets ribbon state 0.
    bool build();
    void buildBackstage();

    // Texts of one control, tab or group from its id.
    void applyControlTexts(RibbonControl *control);
    void applyTabTexts(RibbonTab *tab);
    void applyGroupTexts(RibbonGroup *group);
    // The Home tab's texts again (font unit changed, design loaded).
    void updateTabForId();
    // After a language switch: every text, then the backstage and popups.
    void refreshRibbonTexts();
    void refreshPopupTexts();
    // The language popup shows the large icon of the language now in use.
    void refreshLanguagePopup(int languageCommand);

    int setRibbonState(int state);
    // The state last set (0 once built).
    int ribbonState() const { return m_state; }
    // Term B in the panel controls for ribbon type 9, term A otherwise.
    void updatePanelTerms(int ribbonType);

    // The font face combo of the tab shown (Home, else the Insert tab's).
    QString fontFaceText(int currentTabId) const;
    void setFontFaceText(const QString &text);
    void setFontSizeText(int size);
    // The current tab's font size combo as a number; 0 when it holds none.
    int fontSize(int currentTabId) const;
    // The font face combos' list (font faces or barcode type names); the typed text stays.
    void setFontList(const QStringList &names);
    bool fontComboFocused(int id) const;
    void updateDrawingToolGallery(int shapeKind);

    int databaseTabId() const { return m_databaseTab; }

private:
    QString textOf(int id) const;
    void addControl(RibbonGroup *group, const RibbonControlSpec &spec);
    void fillPopup(RibbonControl *control, RibbonPlace place);
    // The align popup: the order commands, then the align, rotate and flip sub-menus.
    void addAlignItems(RibbonControl *control);
    QList<RibbonControl *> fontCombos(int id) const;

    RibbonBar *m_bar;
    TextSource m_texts;
    PageFactory m_pages;
    RibbonPlaceFactory *m_places = nullptr;
    FontUnitSource m_fontUnit;
    int m_databaseTab = 0;
    int m_state = 0;
};
