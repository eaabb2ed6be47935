/*
 * Checks the path from a reply to the entries a promotion can show. ReadPromoData takes base64
 * text and a folder: it gives no value when the text does not decode to a JSON object, and
 * otherwise a value whose list may be empty. An element stays only if its video address yields an
 * .mp4 name, which PromoFileName cuts out and which is joined to the folder. Further cases cover
 * the clip name that leads to a built-in video and the package name rule behind store links.
 */
#include "ads/PromoList.h"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "content/AssetPath.h"
#include "content/ads/PromoTemplates.h"
#include "support/FreshContext.h"
#include "util/Tools.h"

namespace {

std::string Data(const std::string& json) { return Tools::Base64Encode(json); }

// Joins the parts without escaping, so neither argument may hold a quote or a backslash. The name
// also ends the package: "a" gives io.test.a.
std::string Element(const std::string& name, const std::string& url) {
    return R"({"GameName":")" + name + R"(","ADWord":"w","URL":")" + url + R"(","PackageID":"io.test.)" + name +
           R"(","iOSID":"0","iOSIDChina":"0"})";
}

TEST(PromoList, TheBuiltInDefaultListsSixGamesWithBuiltInClips) {
    testsupport::FreshContext fresh;
    std::ifstream in(content::AssetPath("promo/SelfGameDefault.b64"));
    std::stringstream text;
    text << in.rdbuf();
    auto list = ReadPromoData(text.str(), "/data");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->adList.size(), 6u);
    EXPECT_EQ(list->adList[0].GameName, "Tidal Tanks");
    EXPECT_EQ(list->adList[0].StoreApp, "io.counterpose.tidaltanks");
    EXPECT_EQ(list->adList[0].ADWord, "Steer the tide, sink the fleet");
    EXPECT_EQ(list->adList[0].ADVideo, "/data/tidal_tanks.mp4");
    for (const PromoEntry& e : list->adList) {
        EXPECT_TRUE(IsValidPackageName(e.StoreApp)) << e.StoreApp;
        // An empty result means that no built-in clip has that name, so a game added to the
        // default list without its clip fails here.
        EXPECT_FALSE(PromoBuiltInClip(content::PromoClipFolder(), e.ADVideo).empty()) << e.ADVideo;
    }
}

TEST(PromoList, AnElementWithoutMp4IsLeftOutAndTheRestMoveUp) {
    auto list = ReadPromoData(Data(R"({"State":"0","data":[)" + Element("a", "https://h/v/a.mp4") + "," +
                                   Element("b", "https://h/v/b.webm") + "," + Element("c", "https://h/v/c.mp4") + "]}"),
                              "/d");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->adList.size(), 2u);
    EXPECT_EQ(list->adList[0].GameName, "a");
    // The .webm element between them leaves no gap: "c" is third in the reply but has index 1
    // here.
    EXPECT_EQ(list->adList[1].GameName, "c");
    EXPECT_EQ(list->adList[1].ADVideo, "/d/c.mp4");
}

// Replies that are not promotion data at all, and valid ones that carry no list.
struct DataCase {
    // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string text;  // sent as is (not encoded again)
    bool read;         // read as promotion data at all
};

class PromoDataCases : public ::testing::TestWithParam<DataCase> {};

TEST_P(PromoDataCases, GiveNoEntries) {
    auto list = ReadPromoData(GetParam().text, "/d");
    EXPECT_EQ(list.has_value(), GetParam().read);
    if (list) {
        EXPECT_TRUE(list->adList.empty());
    }
}

// StateOne holds a usable element and still gives no entry, so State "1" withholds the list
// without making the reply unreadable. A missing or non-array data field likewise counts as a read
// reply with nothing in it.
INSTANTIATE_TEST_SUITE_P(
    Replies, PromoDataCases,
    ::testing::Values(DataCase{"NotBase64", "{not base64}", false}, DataCase{"NotJson", Data("<html>"), false},
                      DataCase{"JsonArray", Data("[1,2]"), false}, DataCase{"Empty", "", false},
                      DataCase{"StateOne", Data(R"({"State":"1","data":[)" + Element("a", "h/a.mp4") + "]}"), true},
                      DataCase{"StateNumber", Data(R"({"State":0,"data":[]})"), true},
                      DataCase{"DataNotArray", Data(R"({"State":"0","data":{}})"), true},
                      DataCase{"NoData", Data(R"({"State":"0"})"), true}),
    [](const auto& param) { return std::string(param.param.name); });

// The local file name comes from an untrusted address: only a plain name is kept.
struct NameCase {
    const char* url;
    const char* file;  // "" when the entry is skipped
};

class PromoFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PromoFileNames, KeepOnlyAPlainName) { EXPECT_EQ(PromoFileName(GetParam().url), GetParam().file); }

// The query goes before the last slash is looked for: v.mp4?token=1/2 would otherwise end in "2".
// An escaped slash, a backslash or a space refuses the name instead of being decoded or repaired,
// and ..mp4 is refused although it ends in .mp4.
INSTANTIATE_TEST_SUITE_P(Addresses, PromoFileNames,
                         ::testing::Values(NameCase{"https://h/self/tidal_tanks.mp4", "tidal_tanks.mp4"},
                                           NameCase{"https://h/v.mp4?token=1/2", "v.mp4"},
                                           NameCase{"https://h/v.mp4#x", "v.mp4"}, NameCase{"https://h/..mp4", ""},
                                           NameCase{"https://h/a/", ""}, NameCase{"https://h/a%2F..%2Fb.mp4", ""},
                                           NameCase{"https://h/a b.mp4", ""}, NameCase{"https://h/a\\..\\b.mp4", ""},
                                           NameCase{"plain.mp4", "plain.mp4"}));

TEST(PromoList, AnEntryWithAnUnsafeFileNameIsSkipped) {
    auto list = ReadPromoData(Data(R"({"State":"0","data":[)" + Element("a", "https://h/..mp4") + "," +
                                   Element("b", "https://h/b.mp4") + "]}"),
                              "/d");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->adList.size(), 1u);
    EXPECT_EQ(list->adList[0].GameName, "b");
}

TEST(PromoList, AClipIsNamedAfterTheFileUpToItsFirstDot) {
    EXPECT_EQ(PromoClipName("/data/tidal_tanks.mp4"), "tidal_tanks");
    EXPECT_EQ(PromoClipName("/data/a.b.mp4"), "a");
    EXPECT_EQ(PromoClipName("noext"), "noext");
    // A clip name with no built-in file gives "", the value the default list test checks against.
    EXPECT_EQ(PromoBuiltInClip(content::PromoClipFolder(), "/data/not_a_clip.mp4"), "");
}

struct PackageCase {
    std::string name;
    bool valid;
};

class PackageNames : public ::testing::TestWithParam<PackageCase> {};

TEST_P(PackageNames, AreCheckedBeforeAnyStoreLink) { EXPECT_EQ(IsValidPackageName(GetParam().name), GetParam().valid); }

// A valid name has at least two parts split by single dots, each starting with an ASCII letter.
// The last two cases pin the length: "a." plus 253 letters is 255 characters and passes, one more
// fails.
INSTANTIATE_TEST_SUITE_P(
    Names, PackageNames,
    ::testing::Values(PackageCase{"io.counterpose.tidaltanks", true}, PackageCase{"com.a_b.C9", true},
                      PackageCase{"", false}, PackageCase{"com", false}, PackageCase{"com..x", false},
                      PackageCase{".com.x", false}, PackageCase{"com.x.", false}, PackageCase{"1com.x", false},
                      PackageCase{"com.9x", false}, PackageCase{"com.x;reboot", false},
                      PackageCase{"com.x&id=y", false}, PackageCase{"com.x y", false}, PackageCase{"com.x/../y", false},
                      PackageCase{"com.\xC3\xA9t\xC3\xA9", false}, PackageCase{"a." + std::string(254, 'b'), false},
                      PackageCase{"a." + std::string(253, 'b'), true}));

}  // namespace
