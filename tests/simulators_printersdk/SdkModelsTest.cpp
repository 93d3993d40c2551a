// The SDK's model table: every device type once, id blocks of the sizes the program
// relies on, and no id in two blocks.

#include "simulators/printersdk/SdkModels.h"

#include <gtest/gtest.h>

TEST(SdkModelsTest, EveryDeviceTypeHasOneModelAndAnIdBlockOfItsSize)
{
    // A fatal check, because the loop below expects types 1 to 11 to be the whole table.
    ASSERT_EQ(SdkModels::all().size(), 11u);
    for (int deviceType = 1; deviceType <= 11; ++deviceType) {
        SCOPED_TRACE(deviceType);
        const SdkModel *model = SdkModels::byDeviceType(deviceType);
        ASSERT_NE(model, nullptr);
        const int expectedIds = (deviceType == 2 || deviceType == 4) ? 32 : (deviceType == 6 || deviceType == 7) ? 2 : 16;
        EXPECT_EQ(model->modelIdCount, expectedIds);
        EXPECT_EQ(model->library, (deviceType == 6 || deviceType == 7) ? SdkLibrary::Comm60 : SdkLibrary::Comm2);
        // Both ends of the block lead back to the model (the VANTA-60 row for type 7).
        const int expectedType = deviceType == 7 ? 6 : deviceType;
        // First id plus count minus one is the last id, so a block of 16 starting at n is probed
        // at n and n + 15. Type 7 shares its block with type 6, and a lookup by id answers with
        // the type 6 row.
        EXPECT_EQ(SdkModels::byModelId(model->firstModelId)->deviceType, expectedType);
        EXPECT_EQ(SdkModels::byModelId(model->firstModelId + model->modelIdCount - 1)->deviceType, expectedType);
    }
    // 0 and 12 are the nearest values outside 1 to 11 and must give null, not a neighbouring row.
    EXPECT_EQ(SdkModels::byDeviceType(0), nullptr);
    EXPECT_EQ(SdkModels::byDeviceType(12), nullptr);
}

TEST(SdkModelsTest, IdBlocksDoNotOverlap)
{
    const auto models = SdkModels::all();
    for (const SdkModel &a : models) {
        for (const SdkModel &b : models) {
            // Sum 13 with product 42 holds for types 6 and 7 alone, in either order. Types 5 and 8
            // also add up to 13, but their product is 40, so they are still compared.
            if (&a == &b || (a.deviceType + b.deviceType == 13 && a.deviceType * b.deviceType == 42))
                continue; // the shared VANTA-60 block
            // First id plus count is one past the block, hence <=: two blocks may touch without
            // sharing an id.
            const bool apart = a.firstModelId + a.modelIdCount <= b.firstModelId
                               || b.firstModelId + b.modelIdCount <= a.firstModelId;
            EXPECT_TRUE(apart) << a.deviceType << " and " << b.deviceType;
        }
    }
    EXPECT_EQ(SdkModels::byModelId(0), nullptr);
    EXPECT_EQ(SdkModels::byModelId(-1), nullptr);
}

TEST(SdkModelsTest, FamilyLayouts)
{
    struct Case
    {
        SdkFamily family;
        int words;
        int32_t size;
        size_t ribbon;
    };
    // Vanta31 and Vanta32 agree in size and ribbon offset and differ in status words, so the
    // settings size does not identify a family.
    const Case cases[] = {
        {SdkFamily::Vanta, 1, 13216, 9080},   {SdkFamily::Vanta31, 1, 13760, 5072},
        {SdkFamily::Vanta32, 4, 13760, 5072}, {SdkFamily::Vanta71, 2, 13196, 4508},
        {SdkFamily::Vanta60, 1, 25720, 5024},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.family));
        const SdkFamilyLayout &layout = SdkModels::layout(c.family);
        EXPECT_EQ(layout.statusWords, c.words);
        EXPECT_EQ(layout.settingsSize, c.size);
        EXPECT_EQ(layout.ribbonTypeOffset, c.ribbon);
    }
    // Names match without regard to case but as a whole: a mere prefix of a model name finds
    // nothing.
    EXPECT_EQ(SdkModels::byName(u"vanta-52")->deviceType, 11);
    EXPECT_EQ(SdkModels::byName(u"VANTA-5"), nullptr);
}
