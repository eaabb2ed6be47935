/*
 * Checks the text builder behind the StrLink functions. It is one string shared by every caller
 * and joins keep appending to it, so each test resets it before its first join.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "util/Tools.h"

namespace {

TEST(TextBuilder, ResetJoinAndRead) {
    Tools::StrLinkReset();
    EXPECT_EQ(Tools::StrLinkStr(), "");
    Tools::StrLinkJoin({"SELECT * FROM ", "KeyDic", " WHERE Key = ?"});
    const std::vector<std::string> more = {"", ";", "视频"};
    Tools::StrLinkJoin(more);
    EXPECT_EQ(Tools::StrLinkStr(), "SELECT * FROM KeyDic WHERE Key = ?;视频");
    Tools::StrLinkReset();
    Tools::StrLinkJoin({"a"});
    EXPECT_EQ(Tools::StrLinkStr(), "a");
}

TEST(TextBuilder, IsOneBuilderWithRoomFor500Characters) {
    Tools::StrLinkReset();
    const std::string* first = &Tools::StrLinkStr();
    EXPECT_GE(first->capacity(), 500u);
    Tools::StrLinkJoin({std::string(600, 'x')});  // grows past its first room
    EXPECT_EQ(Tools::StrLinkStr().size(), 600u);
    // The characters may move when the string grows, but the string object itself must stay at the
    // same address.
    EXPECT_EQ(&Tools::StrLinkStr(), first);
    Tools::StrLinkReset();
}

}  // namespace
