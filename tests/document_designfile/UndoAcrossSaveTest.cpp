#include "DesignFixture.h"

#include "document/designfile/DesignFile.h"
#include "document/designfile/MagTracks.h"
#include "document/designfile/UndoPurgeKeeper.h"
#include "document/editing/CUndo.h"

#include "FakeEditingHost.h"

#include <gtest/gtest.h>

// A deleted object leaves the saved file but stays where it was for the undo step
// that deleted it; undoing the delete brings it back there, and the next save writes
// it again.
TEST(UndoAcrossSave, DeletedObjectComesBackAfterASave)
{
    DesignState state;
    MagTracks::ResetMagTracks(state);
    FakeEditingHost editing(state);
    CUndo undo(&state, &editing);
    UndoPurgeKeeper keeper(undo);
    FakeDesignFileHost host;

    auto &list = state.LayerObjectLists[0][0];
    for (int i = 0; i < 3; ++i)
        list.push_back(Fixture::makeObject(ObjectType::Rectangle + 2 * i, 0, 1, i));
    CWObj *middle = list[1].get();
    const QByteArray beforeDelete = DesignFile::write(state, host, &keeper);

    state.SelectionList = {middle};
    undo.SaveSelection(UndoTypeCode::Delete);
    middle->setDeleted(true);
    state.SelectionList.clear();

    const QByteArray afterDelete = DesignFile::write(state, host, &keeper);
    // Left out of the file, kept in its place for the step.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].get(), middle);
    EXPECT_LT(afterDelete.size(), beforeDelete.size());

    ASSERT_EQ(undo.UndoRedo(CUndo::Undo), 1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].get(), middle);
    EXPECT_FALSE(middle->isDeleted());
    EXPECT_TRUE(DesignFile::write(state, host, &keeper) == beforeDelete);

    keeper.ClearUndo();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}
