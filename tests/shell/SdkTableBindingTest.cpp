#include "shell/core/SdkTableBinding.h"

#include "printer/VantaComm2Table.h"
#include "printer/VantaComm60Table.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

namespace {

// The frame's binding over a real table and the simulated library of the program folder.
template<typename Table>
void bindsLoadsAndFrees(const char *libraryName)
{
    SCOPED_TRACE(libraryName);
    Table table;
    SdkTableBinding<Table> binding(table);
    EXPECT_FALSE(binding.load(TestPaths::programDir() + QStringLiteral("/missing.so")));
    EXPECT_FALSE(binding.isLoaded());

    ASSERT_TRUE(binding.load(TestPaths::programDir() + QStringLiteral("/") + QString::fromLatin1(libraryName)));
    EXPECT_TRUE(binding.isLoaded());
    EXPECT_TRUE(table.isLoaded());
    binding.closeAndFree();
    EXPECT_FALSE(binding.isLoaded());
    binding.closeAndFree(); // a second release does nothing
    EXPECT_FALSE(table.isLoaded());
}

} // namespace

TEST(SdkTableBinding, BindsTheSimulatedLibrariesAndFreesThem)
{
    bindsLoadsAndFrees<VantaComm2Table>("VantaComm2.so");
    bindsLoadsAndFrees<VantaComm60Table>("VantaComm60.so");
}
