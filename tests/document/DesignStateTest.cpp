/*
 * Checks the starting values and reset of the design state, the swapping of its current instance,
 * the byte layout of the printer settings record it holds, and the lifetime of an installed model
 * environment. Most tests build their own local object, so they need no set order. The swap test
 * and the environment test instead work on shared current instances, so they put back what they
 * found before they end.
 */
#include "document/DesignState.h"

#include "FakeModelEnvironment.h"

#include <gtest/gtest.h>

TEST(DesignState, StartsAsANewDesign)
{
    DesignState s;
    EXPECT_EQ(s.OverlayPanelFlag, 0);
    EXPECT_EQ(s.FluorescentPanelFlag, 1);
    EXPECT_EQ(s.FontSizeUnit, 96);
    EXPECT_EQ(s.MaxFieldId, -1);
    EXPECT_EQ(s.CurrentFileVersion, makeVersion(1, 0, 31));
    EXPECT_EQ(s.SideInUse, (std::array<int, 4>{1, 0, 0, 0}));
    EXPECT_EQ(s.PanelAllowed[1], (std::array<int, 4>{0, 1, 0, 0}));
    EXPECT_EQ(s.SelectionCommonName, QStringLiteral("?"));
    for (const SideBackground &bg : s.BackgroundObjectLists) {
        EXPECT_EQ(bg.color, 0xFFFFFFu);
        EXPECT_EQ(bg.current, nullptr);
    }
    EXPECT_EQ(s.DocDevModeRecord, DocDevMode());
}

TEST(DesignState, ResetUndoesEveryChange)
{
    DesignState s;
    // The values set here differ from the defaults, such as 72 against 96 for the font size unit,
    // so a field that reset() skipped would show up below.
    s.OverlayPanelFlag = 1;
    s.FluorescentPanelFlag = 0;
    s.FontSizeUnit = 72;
    s.LaserDesignFlag = 1;
    s.MaxGroupNumber = 9;
    s.MaxFieldId = 4;
    s.SideInUse = {1, 1, 1, 1};
    s.BackgroundObjectLists[2].color = 0x123456;
    s.CurrentFileVersion = makeVersion(1, 0, 12);
    s.DocDevModeRecord.setI32(DocDevMode::PC1Ribbon, 4);
    s.SelectedTypeBits = 5;
    s.reset();

    // Comparing with a newly built object ties reset() to the constructor: if a default changes,
    // these expectations follow it.
    const DesignState fresh;
    EXPECT_EQ(s.OverlayPanelFlag, fresh.OverlayPanelFlag);
    EXPECT_EQ(s.FluorescentPanelFlag, fresh.FluorescentPanelFlag);
    EXPECT_EQ(s.FontSizeUnit, fresh.FontSizeUnit);
    EXPECT_EQ(s.LaserDesignFlag, fresh.LaserDesignFlag);
    EXPECT_EQ(s.MaxGroupNumber, fresh.MaxGroupNumber);
    EXPECT_EQ(s.MaxFieldId, fresh.MaxFieldId);
    EXPECT_EQ(s.SideInUse, fresh.SideInUse);
    EXPECT_EQ(s.BackgroundObjectLists[2].color, 0xFFFFFFu);
    EXPECT_EQ(s.CurrentFileVersion, fresh.CurrentFileVersion);
    EXPECT_EQ(s.DocDevModeRecord, fresh.DocDevModeRecord);
    EXPECT_EQ(s.SelectedTypeBits, 0);
}

TEST(DesignState, GroupNumberOnlyRises)
{
    DesignState s;
    s.raiseGroupNumber(4);
    // The lower number comes second on purpose: a plain assignment would leave 2 here.
    s.raiseGroupNumber(2);
    EXPECT_EQ(s.MaxGroupNumber, 4);
}

TEST(DesignState, PanelFlagsAnswerOnlyForOverlayAndFluorescent)
{
    DesignState s;
    s.OverlayPanelFlag = 0;
    s.FluorescentPanelFlag = 1;
    EXPECT_EQ(s.panelFlag(Panel::Overlay), 0);
    EXPECT_EQ(s.panelFlag(Panel::Fluorescent), 1);
    EXPECT_EQ(s.panelFlag(Panel::Colour), 1);
}

TEST(DesignState, SwappingTheCurrentInstanceHandsBackTheOldOne)
{
    DesignState &before = DesignState::current();
    before.LaserDesignFlag = 7;
    auto fresh = std::make_unique<DesignState>();
    DesignState *freshPtr = fresh.get();
    // The swap takes ownership of the new state and hands over the old one, so the reference
    // `before` stays valid while `old` holds it.
    std::unique_ptr<DesignState> old = DesignState::swapCurrent(std::move(fresh));
    EXPECT_EQ(&DesignState::current(), freshPtr);
    EXPECT_EQ(old.get(), &before);
    EXPECT_EQ(DesignState::current().LaserDesignFlag, 0);
    // Putting the original back also shows its contents survived the swap, as the 7 is still
    // there. The reset() that follows keeps that 7 from leaking into later tests.
    DesignState::swapCurrent(std::move(old));
    EXPECT_EQ(DesignState::current().LaserDesignFlag, 7);
    DesignState::current().reset();
}

TEST(DocDevMode, FieldsAreLittleEndianAtTheirOffsets)
{
    DocDevMode d;
    // Four different bytes make the order visible: 0x01020304 is stored low byte first, as 04 03
    // 02 01.
    d.setI32(DocDevMode::PC2Ribbon, 0x01020304);
    d.setU16(DocDevMode::DmSize, 220);
    const QByteArray bytes = d.toByteArray();
    ASSERT_EQ(bytes.size(), 25672);
    EXPECT_EQ(bytes.mid(4520, 4), QByteArray("\x04\x03\x02\x01", 4));
    // 220 is 0xDC with a zero high byte. The explicit length keeps that zero, which would
    // otherwise end the literal.
    EXPECT_EQ(bytes.mid(68, 2), QByteArray("\xDC\x00", 2));
    EXPECT_EQ(d.pc2Ribbon(), 0x01020304);
    // Outside the record: reads 0, writes nothing.
    EXPECT_EQ(d.u32(DocDevMode::Size - 2), 0u);
    // Only two of the four bytes would fit, and the write is dropped whole rather than cut short.
    d.setU32(DocDevMode::Size - 2, 0xFFFFFFFF);
    EXPECT_EQ(d.toByteArray().right(2), QByteArray(2, '\0'));
}

TEST(DocDevMode, DeviceNameIsCutAtThirtyOneUnitsAndZeroFilled)
{
    DocDevMode d;
    d.setDeviceName(QString(40, QLatin1Char('A')));
    EXPECT_EQ(d.deviceName(), QString(31, QLatin1Char('A')));
    // Units are two bytes wide, so unit index 31 sits at byte 62.
    EXPECT_EQ(d.u16(62), 0); // the 32nd unit terminates the name
    // This name has 15 units, so unit 20, checked below, held an 'A' from the earlier call.
    d.setDeviceName(QStringLiteral("Corvel VANTA-31"));
    EXPECT_EQ(d.deviceName(), QStringLiteral("Corvel VANTA-31"));
    // The tail of the longer name is gone, not left behind the terminator.
    EXPECT_EQ(d.u16(2 * 20), 0);
}

TEST(ModelEnvironment, FakeIsInstalledWhileItLives)
{
    EXPECT_EQ(ModelEnvironment::current(), nullptr);
    {
        FakeModelEnvironment env;
        env.side = 2;
        env.text.fontSize = 10;
        // An assertion rather than an expectation, because the next lines dereference the pointer.
        ASSERT_EQ(ModelEnvironment::current(), &env);
        EXPECT_EQ(ModelEnvironment::current()->currentSide(), 2);
        EXPECT_EQ(ModelEnvironment::current()->textDefaults().fontSize, 10);
        EXPECT_FALSE(ModelEnvironment::current()->isBackgroundMode(7));
    }
    EXPECT_EQ(ModelEnvironment::current(), nullptr);
}
