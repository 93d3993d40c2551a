// Laser mode (1316): a device whose SDK name holds "Laser" switches the design to the
// VANTA-60 with a black-only second page; "laser" in lower case switches nothing.

#include "EditFixture.h"

#include "view/printing/LaserModeCommand.h"
#include "view/ui/ViewDeviceEnvironment.h"

#include "printer/CDocDevManager.h"

#include "tests/printer/SimProgramFolder.h"

#include <gtest/gtest.h>

// Adds nothing to EditFixture; it gives these tests a suite name of their own.
class LaserModeTest : public EditFixture
{
};

TEST_F(LaserModeTest, LaserDeviceSwitchesTheDesign)
{
    // In the first case the laser is the second entry, so a search that stopped at the first
    // printer would fail.
    const struct
    {
        const char *name;
        QByteArray printers;
        bool switched;
    } cases[] = {
        {"second entry is the laser",
         "[P]\nPrinterName=Corvel VANTA-60 Card Printer\nModel=VANTA-60\nConnection=USB 0006\n\n"
         "[L]\nPrinterName=Corvel VANTA-60 Laser 95\nModel=VANTA-60\nConnection=USB 0007\n",
         true},
        {"lower case only", "[L]\nPrinterName=Corvel VANTA-60 laser unit\nModel=VANTA-60\nConnection=USB 0007\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The printer list is in place before the manager is reset, so the command starts with no
        // device state from the case before.
        SimProgramFolder folder(c.printers);
        g_docDevManager.reset();
        DesignState &st = design();
        st.LaserDesignFlag = 0;
        // The design starts with its second page unused, so the values checked after the switch
        // must come from the command.
        st.DocDevModeRecord.setI32(DocDevMode::PC1Use, 1);
        st.DocDevModeRecord.setI32(DocDevMode::PC2Use, 0);
        // The copy is taken after the setup above, so it is what a run that switches nothing must
        // leave behind.
        const DocDevMode before = st.DocDevModeRecord;
        // Cleared so that a modified design afterwards can be put down to the command.
        model().SetModifiedFlag(false);

        EXPECT_EQ(LaserModeCommand::run(model()), c.switched);
        if (!c.switched) {
            EXPECT_EQ(st.DocDevModeRecord, before);
            EXPECT_FALSE(model().isModified());
            continue;
        }
        EXPECT_EQ(st.LaserDesignFlag, 1);
        EXPECT_EQ(st.DocDevModeRecord.pc2Use(), 1);
        EXPECT_EQ(st.DocDevModeRecord.pc2Side(), 2);
        EXPECT_EQ(st.DocDevModeRecord.pc2Ribbon(), 4);
        EXPECT_EQ(st.SideInUse, (std::array<int, 4>{1, 1, 1, 1}));
        // Sides 2 and 3 are left with panel 1 alone. SidePanelMask says the same in bits: panel 1
        // is 1 << 1 = 2.
        EXPECT_EQ(st.PanelAllowed[2], (std::array<int, 4>{0, 1, 0, 0}));
        EXPECT_EQ(st.PanelAllowed[3], (std::array<int, 4>{0, 1, 0, 0}));
        EXPECT_EQ(model().SidePanelMask[3], 2);
        EXPECT_TRUE(model().isModified());
        // The menu's tick comes from the update handler, which must follow the flag the command
        // has set.
        CommandState state;
        (*view().commands()->updateOf(LaserModeCommand::LaserMode))(state);
        EXPECT_TRUE(state.checked);
        st.LaserDesignFlag = 0;
    }
    g_docDevManager.reset();
}

// The project life cycle's device environment: a laser design opened in a project is
// switched to the laser module; the masks are renewed from the environment.
TEST_F(LaserModeTest, ProjectDeviceEnvironmentSwitchesLaserDesigns)
{
    g_docDevManager.reset();
    ViewDeviceEnvironment device(workspace());
    design().LaserDesignFlag = 0;
    // Emptied first, so that the list holds just the sides asked for by ReCreateMask, in their
    // order.
    environment.maskSides.clear();
    device.ReCreateMask();
    EXPECT_EQ(environment.maskSides, (std::vector<int>{0, 1, 2, 3})) << "every side's masks asked for again";
    // No printer list is set up in this test, and the switch is still expected to succeed.
    EXPECT_TRUE(device.SetLaserMode());
    EXPECT_EQ(design().LaserDesignFlag, 1);
    EXPECT_EQ(design().DocDevModeRecord.pc2Ribbon(), 4);
    design().LaserDesignFlag = 0;
    g_docDevManager.reset();
}
