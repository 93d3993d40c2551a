// The design view's option commands: the text mode toggles keep the bits above the
// mode, the start-up switches flip "NO" and anything else, SDK text drawing and flip
// redraw the view, and the manual is offered only when its file exists.

#include "view/ViewOptionCommands.h"

#include "document/DesignState.h"
#include "foundation/Places.h"
#include "foundation/SettingsFile.h"
#include "foundation/controls/ManualPath.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/TextTables.h"
#include "printer/CDocDevManager.h"
#include "foundation/commands/CommandRouter.h"
#include "foundation/settings/RegistryOptions.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace ViewOptionCommands;

namespace {

// Runs the command's update handler on a default CommandState and returns the check flag it
// leaves. The id must have a handler in the map, because the returned pointer is dereferenced
// directly.
bool checked(const CommandMap &map, int id)
{
    CommandState state;
    (*map.updateOf(id))(state);
    return state.checked;
}

bool enabled(const CommandMap &map, int id)
{
    CommandState state;
    (*map.updateOf(id))(state);
    return state.enabled;
}

void run(const CommandMap &map, int id)
{
    (*map.runOf(id))();
}

} // namespace

TEST(ViewOptionsTest, TextModeToggles)
{
    const struct
    {
        // When the low digit already equals the mode, that digit is cleared and the upper bits
        // stay: 0x14 with mode 4 gives 0x10. Otherwise the result is the mode alone, so 0x10 with
        // mode 5 gives 5, not 0x15.
        int option, mode, toggled;
    } cases[] = {{0, 4, 4}, {4, 4, 0}, {0x14, 4, 0x10}, {5, 4, 4}, {4, 5, 5}, {0x35, 5, 0x30}, {0x10, 5, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.option << " mode " << c.mode);
        EXPECT_EQ(toggledTextOption(c.option, c.mode), c.toggled);
    }
    // The options are a process-wide singleton, so they are reset before the commands run and
    // again at the end, to keep this test's modes out of others.
    RegistryOptions::instance().resetForTests();
    CommandMap map;
    add(map, [] {});
    run(map, TextWrap);
    EXPECT_TRUE(checked(map, TextWrap));
    EXPECT_FALSE(checked(map, TextInFrame));
    // TextWrap is still on here. The exact value 4 afterwards shows that one mode replaces the
    // other instead of combining with it.
    run(map, TextInFrame);
    EXPECT_EQ(RegistryOptions::instance().options().textOption, 4u);
    run(map, BarcodeSizeByFrame);
    EXPECT_TRUE(checked(map, BarcodeSizeByFrame));
    RegistryOptions::instance().resetForTests();
}

TEST(ViewOptionsTest, StartupSwitchesAndManual)
{
    const struct
    {
        const char *value;
        // Only the exact upper-case "NO" turns into "YES". Lower-case "no" and the empty string
        // both give "NO".
        const char *toggled;
    } cases[] = {{"NO", "YES"}, {"YES", "NO"}, {"", "NO"}, {"no", "NO"}};
    for (const auto &c : cases)
        EXPECT_EQ(toggledSwitch(QString::fromLatin1(c.value)), QString::fromLatin1(c.toggled)) << c.value;

    TempFolder program;
    // Must come before the tables are loaded. The override is static, so it is cleared at the end
    // of the test.
    Places::setProgramFolderForTests(program.path());
    // The manual's name comes from the text database.
    ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/VANTA.db"), program.file(QStringLiteral("VANTA.db"))));
    ASSERT_TRUE(Utils::LoadTextTables());
    CommandMap map;
    add(map, [] {});
    Utils::WriteIniString(QStringLiteral("Template"), QStringLiteral("AUTO_START"), QStringLiteral("NO"));
    EXPECT_FALSE(checked(map, AutoStart));
    run(map, AutoStart);
    EXPECT_EQ(Utils::GetIniString(QStringLiteral("Template"), QStringLiteral("AUTO_START"), QString()),
              QStringLiteral("YES"));
    EXPECT_TRUE(checked(map, AutoStart));
    run(map, AutoUpdate);
    EXPECT_EQ(Utils::GetIniString(QStringLiteral("Update"), QStringLiteral("Auto"), QString()), QStringLiteral("NO"))
        << "a missing key counts as not NO";

    QList<QUrl> opened;
    // Records each URL instead of opening it. The lambda holds a reference to the local list, so
    // it has to be replaced before the test returns.
    setUrlOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    // The same map answers differently once the file has been created, so the handler looks for
    // the file at each update. An empty file is enough.
    EXPECT_FALSE(enabled(map, Manual));
    QFile manual(Utils::GetManualFilePath());
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();
    EXPECT_TRUE(enabled(map, Manual));
    run(map, Manual);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(Utils::GetManualFilePath())});
    setUrlOpener({});
    TextTables::instance().resetForTests();
    Places::setProgramFolderForTests({});
}

TEST(ViewOptionsTest, DrawTextAndFlipRedrawTheView)
{
    g_docDevManager.reset();
    DesignState &state = DesignState::current();
    int repaints = 0;
    CommandMap map;
    add(map, [&] { ++repaints; });
    run(map, DrawText);
    EXPECT_TRUE(checked(map, DrawText));
    EXPECT_EQ(state.DrawTextOption, 1) << "the design keeps it";
    run(map, Flip);
    EXPECT_TRUE(checked(map, Flip));
    run(map, Flip);
    run(map, DrawText);
    EXPECT_FALSE(checked(map, DrawText));
    EXPECT_FALSE(checked(map, Flip));
    // Two DrawText and two Flip runs make four redraws: switching off redraws just as switching on
    // does.
    EXPECT_EQ(repaints, 4);
    // The current design outlives this test, so its option is put back by hand.
    state.DrawTextOption = 0;
    g_docDevManager.reset();
}
