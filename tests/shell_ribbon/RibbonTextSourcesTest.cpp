#include "TsvTexts.h"

#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGallery.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ribbon/RibbonLayoutTable.h"
#include "shell/ribbon/ui/ProgramRibbon.h"
#include "TestPaths.h"

#include <QMainWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The language columns of the text sources, in order after the id.
const char *const Languages[] = {"eng", "kor", "chs", "cht", "fra", "esp", "per", "ptb", "rus", "jpn", "are"};

struct LanguageRibbon
{
    explicit LanguageRibbon(int column) : texts(readTsvTexts(TestPaths::textSourcesDir(), column))
    {
        bar = new RibbonBar(&window);
        window.setMenuWidget(bar);
        ribbon = std::make_unique<ProgramRibbon>(bar, [this](int id) { return texts.value(id); });
    }
    QHash<int, QString> texts;
    QMainWindow window;
    RibbonBar *bar;
    std::unique_ptr<ProgramRibbon> ribbon;
};

} // namespace

// Built from the real text sources, in every language, nothing on the ribbon is left
// without a caption: a missing row would show an empty button.
TEST(RibbonTextSources, EveryLanguageCaptionsEveryTabGroupAndControl)
{
    for (int column = 1; column <= 11; ++column) {
        SCOPED_TRACE(Languages[column - 1]);
        LanguageRibbon lang(column);
        ASSERT_TRUE(lang.ribbon->build());
        ASSERT_EQ(lang.bar->tabs().size(), 8);
        int controls = 0;
        for (RibbonTab *tab : lang.bar->tabs()) {
            for (RibbonGroup *group : tab->groups()) {
                EXPECT_FALSE(group->caption().isEmpty()) << "group " << group->id();
                if (RibbonGallery *gallery = group->gallery(RibbonIds::DrawingToolGallery)) {
                    for (int item : RibbonLayoutTable::galleryItems())
                        EXPECT_FALSE(gallery->itemCaption(item).isEmpty()) << "gallery item " << item;
                }
            }
        }
        lang.bar->forEachControl([&controls](RibbonControl *control) {
            if (control->id() == 0) // sub-menu headers carry their own caption
                return;
            ++controls;
            EXPECT_FALSE(control->caption().trimmed().isEmpty()) << "control " << control->id();
        });
        EXPECT_GT(controls, 167) << "groups, menus, quick-access bar, tab row and backstage were visited";
    }
}

// The panel term is swapped inside the captions by plain replacement, so each
// language's panel captions must hold that language's term exactly as text 2317 has it.
TEST(RibbonTextSources, PanelTermSwapsInEveryLanguage)
{
    for (int column = 1; column <= 11; ++column) {
        SCOPED_TRACE(Languages[column - 1]);
        LanguageRibbon lang(column);
        ASSERT_TRUE(lang.ribbon->build());
        const QString termA = lang.texts.value(RibbonIds::PanelTermA);
        const QString termB = lang.texts.value(RibbonIds::PanelTermB);
        ASSERT_FALSE(termA.isEmpty());
        ASSERT_FALSE(termB.isEmpty());
        lang.ribbon->updatePanelTerms(RibbonIds::PanelTermRibbonType);
        for (int id : {1295, 1447, 1458}) {
            const QList<RibbonControl *> found = lang.bar->findControls(id);
            ASSERT_FALSE(found.isEmpty()) << id;
            for (RibbonControl *control : found) {
                EXPECT_TRUE(control->caption().contains(termB, Qt::CaseInsensitive)) << id << " "
                                                                                     << control->caption().toStdString();
                EXPECT_FALSE(control->caption().contains(termA, Qt::CaseInsensitive)) << id;
            }
        }
        lang.ribbon->updatePanelTerms(0);
        for (RibbonControl *control : lang.bar->findControls(1447))
            EXPECT_EQ(control->caption(), termA) << "the show-panel caption is the term itself";
    }
}
