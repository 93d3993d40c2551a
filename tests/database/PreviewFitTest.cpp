// Where a rendered card page is drawn in a preview control: the standard landscape page
// centred, any other landscape width filling the card area, upright pages centred and
// framed, and nothing for an empty control.

#include "database/PreviewFit.h"

#include <gtest/gtest.h>

TEST(PreviewFit, PlacesPagesByTheirShape)
{
    const struct {
        const char *what;
        QSize control;
        QSize page;
        QRect target;
        bool framed;
    } cases[] = {
        {"standard landscape, centred", {304, 204}, {1012, 636}, {0, 6, 300, 189}, false},
        {"larger card fills the area", {304, 204}, {1040, 664}, {0, 0, 300, 200}, false},
        {"portrait, centred and framed", {304, 204}, {636, 1012}, {87, 0, 126, 200}, true},
        {"square counts as portrait", {304, 204}, {500, 500}, {50, 0, 200, 200}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto placement = PreviewFit::place(c.control, c.page);
        ASSERT_TRUE(placement.has_value());
        EXPECT_EQ(placement->area, QRect(0, 0, c.control.width() - 4, c.control.height() - 4));
        EXPECT_EQ(placement->target, c.target);
        EXPECT_EQ(placement->framed, c.framed);
    }
    EXPECT_FALSE(PreviewFit::place({0, 0}, {1012, 636}).has_value()) << "an empty control";
    EXPECT_FALSE(PreviewFit::place({4, 100}, {1012, 636}).has_value()) << "no card area left";
    EXPECT_FALSE(PreviewFit::place({304, 204}, {}).has_value()) << "no page";
}
