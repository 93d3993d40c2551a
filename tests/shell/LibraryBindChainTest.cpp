/*
 * Runs the chain that binds two SDK libraries and then the face library, and checks how far it
 * gets when one link fails. Fake SDK bindings bind or refuse on demand and write their load calls
 * to a shared journal, while the face library is a fixture file copied into a temporary program
 * folder. Each case compares the result flags, the journal and the function pointers of the face
 * library. A second test calls through a bound face library and then frees it.
 */
#include "facekit/FaceKitFinder.h"
#include "shell/core/LibraryBindChain.h"
#include "shell/core/SdkLibraryBinding.h"

#include "FakeSdkBinding.h"
#include "TempFolder.h"
#include "TestPaths.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A program folder holding the face library of the given fixture ("" for none).
class LibraryBindChainTest : public ::testing::Test
{
protected:
    void placeFaceKit(const char *variant)
    {
        // QFile::copy refuses to overwrite, so the copy left by the previous case has to go first.
        // With an empty variant the removal is the whole job and the folder ends up without the
        // library.
        QFile::remove(m_program.file(u"facekit.so"_s));
        if (*variant)
            ASSERT_TRUE(QFile::copy(TestPaths::shellFixtures() + QStringLiteral("/") + QString::fromLatin1(variant)
                                        + u"/facekit.so"_s,
                                    m_program.file(u"facekit.so"_s)));
    }
    TempFolder m_program;
    std::vector<std::string> m_journal;
};

TEST_F(LibraryBindChainTest, EachLibraryBindsOnlyWhenThePreviousDid)
{
    // The journal tells a library that refused from one that was not tried. In the first row
    // comm60Binds is true, yet the journal stops after VantaComm2.so, so it is the chain that
    // stopped and not the second fake.
    const struct {
        const char *name;
        bool comm2Binds, comm60Binds;
        const char *faceKit;
        LibraryBindResult expected;
        std::vector<std::string> journal;
    } cases[] = {
        {"no VantaComm2 binds nothing further", false, true, "complete", {false, false, false},
         {"load VantaComm2.so"}},
        {"no VantaComm60: no face library", true, false, "complete", {true, false, false},
         {"load VantaComm2.so", "load VantaComm60.so"}},
        {"all three", true, true, "complete", {true, true, true}, {"load VantaComm2.so", "load VantaComm60.so"}},
        {"face library missing an export", true, true, "partial", {true, true, false},
         {"load VantaComm2.so", "load VantaComm60.so"}},
        {"no face library file", true, true, "", {true, true, false}, {"load VantaComm2.so", "load VantaComm60.so"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        placeFaceKit(c.faceKit);
        m_journal.clear();
        FakeSdkBinding comm2(m_journal, c.comm2Binds);
        FakeSdkBinding comm60(m_journal, c.comm60Binds);
        FaceKitFinder faceKit;

        const LibraryBindResult result = LibraryBindChain::bind(m_program.path(), comm2, comm60, faceKit);
        EXPECT_EQ(result.vantaComm2, c.expected.vantaComm2);
        EXPECT_EQ(result.vantaComm60, c.expected.vantaComm60);
        EXPECT_EQ(result.faceKit, c.expected.faceKit);
        EXPECT_EQ(m_journal, c.journal);
        // Absolute paths in the program folder, never a bare name.
        if (!comm2.loadedPath().isEmpty())
            EXPECT_EQ(comm2.loadedPath(), m_program.file(u"VantaComm2.so"_s));
        // The face library is used whole or not at all.
        EXPECT_EQ(faceKit.isBound(), c.expected.faceKit);
        EXPECT_EQ(faceKit.cvInit() != nullptr, c.expected.faceKit);
        EXPECT_EQ(faceKit.cvUninit() != nullptr, c.expected.faceKit);
        EXPECT_EQ(faceKit.cvAutomation() != nullptr, c.expected.faceKit);
        // Releases the library before the next case removes and replaces its file.
        faceKit.free();
    }
}

TEST_F(LibraryBindChainTest, BoundFaceLibraryAnswersAndIsFreedWhole)
{
    placeFaceKit("complete");
    FaceKitFinder faceKit;
    ASSERT_TRUE(faceKit.load(m_program.file(u"facekit.so"_s)));
    void *handle = nullptr;
    // cvInit hands out the handle through its first argument, and cvUninit has to get that same
    // handle back while the library is still loaded.
    EXPECT_EQ(faceKit.cvInit()(&handle, u"/program/"), 0);
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(faceKit.cvUninit()(handle), 0);
    faceKit.free();
    EXPECT_FALSE(faceKit.isBound());
    EXPECT_EQ(faceKit.cvInit(), nullptr);
}

} // namespace
