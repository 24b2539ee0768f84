// The table drawn by the software renderer at 1280 x 720 and compared with small stored pictures:
// a hand in play with the offer row, and the settlement panel. KQ_UPDATE_GOLDEN=1 stores the
// pictures again (look at them before committing them).

#include "TableFixture.h"
#include "TableScene.h"

#include "engine/media/Image.h"
#include "engine/testing/SdlScreenSurface.h"
#include "tests/support/StoredPicture.h"

#include <cstdlib>

using namespace table_test;
using namespace KQMJ;

namespace {

class TableRender : public Table {
protected:
    void expect_picture(const std::string& name)
    {
        // The wall clock would make the picture depend on the hour.
        WidgetFun::setVisible(m_table.get(), "SystemTimeNode", false);
        driver().set_surface(engine::testing::SdlScreenSurface::create({ 1280, 720 }));
        driver().run_frames(2);
        const std::string path = fresh_test_folder() + name + ".png";
        ASSERT_FALSE(driver().capture(path).is_error());
        std::printf("captured %s\n", path.c_str());
        auto loaded = engine::load_image(path);
        ASSERT_FALSE(loaded.is_error()) << path;
        const engine::Image small = test_support::shrink_picture(loaded.value());
        const std::string golden = std::string(KQ_SOURCE_DIR) + "/tests/GameLib/Table/golden/" + name + ".png";
        if (const char* update = std::getenv("KQ_UPDATE_GOLDEN"); update && *update == '1') {
            ASSERT_FALSE(engine::save_png(small, golden).is_error());
            GTEST_SKIP() << "stored " << golden;
        }
        auto stored = engine::load_image(golden);
        ASSERT_FALSE(stored.is_error()) << golden;
        ASSERT_EQ(stored.value().width, small.width);
        ASSERT_EQ(stored.value().height, small.height);
        // A pixel differs beyond 24 levels in a channel; at most 0.5 % may.
        const int different = test_support::count_different_pixels(small, stored.value());
        EXPECT_LE(different, small.width * small.height / 200) << "pixels that differ from " << golden;
    }
};

TEST_F(TableRender, a_hand_in_play_with_the_offer_row_matches_its_picture)
{
    play_busy_hand(*m_table, 6);
    driver().run_for(3.0f);
    expect_picture("table_offer");
    expect_clean_log();
}

TEST_F(TableRender, the_settlement_panel_matches_its_picture)
{
    play_busy_hand(*m_table, 3);
    feed(SUB_S_CHI_HU, CMD_S_ChiHu { 0, 0, 0x29, {} });
    CMD_S_GameEnd end {};
    const int64_t totals[4] = { 18, -6, -6, -6 };
    for (int c = 0; c < 4; ++c) {
        end.totalScore[c] = totals[c];
        end.provideChair[c] = 0;
        end.weaveCount[c] = static_cast<uint8_t>(seat(c)->getWeaveCount());
        std::copy(seat(c)->getWeaves(), seat(c)->getWeaves() + seat(c)->getWeaveCount(), end.weaves[c]);
        end.handCount[c] = static_cast<uint8_t>(c == 0 ? seat(c)->getHandCount() : 13 - 3 * seat(c)->getWeaveCount());
        for (int k = 0; k < end.handCount[c]; ++k)
            end.handCards[c][k] = c == 0 ? seat(c)->getHandCards()[k] : static_cast<uint8_t>(0x11 + k % 9);
    }
    end.huRightC[0] = 0x8;
    end.birdCount = 4;
    const uint8_t birds[4] = { 0x11, 0x25, 0x03, 0x29 };
    std::copy(std::begin(birds), std::end(birds), end.birdCards);
    end.birdHitTotal = 3;
    feed(SUB_S_GAME_END, end);
    driver().run_for(6.0f);
    ASSERT_TRUE(visible("GameJieSuanNode"));
    expect_picture("table_settlement");
    expect_clean_log();
}

} // namespace
