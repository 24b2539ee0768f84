// The skin file reader and the registry: what gets registered, copies made by
// "WidgetSkinChild", the order of pairs, nested elements, "LoadSkin", broken files.

#include "WidgetTestSupport.h"

#include "GameLib/Game/Widget/WidgetInfo.h"

#include <string>
#include <vector>

using namespace widget_test;

namespace {

// Lists only the direct children, in their stored order, so one comparison covers number, names
// and order. The record must not be null, which is why tests assert a lookup first where it might
// fail.
std::vector<std::string> childNames(const WidgetInfo* pInfo)
{
    std::vector<std::string> names;
    for (const WidgetInfo* child : pInfo->kChilds)
        names.push_back(child->kName);
    return names;
}

// Writes each pair as "Key=Value" and keeps order and duplicates, both of which matter for
// properties and action bindings.
std::vector<std::string> pairs(const std::vector<stringKeyValue>& kPairs)
{
    std::vector<std::string> texts;
    for (const auto& pair : kPairs)
        texts.push_back(pair.Key + "=" + pair.Value);
    return texts;
}

// Skin/Registry.xml is read before each test, and the tests then inspect the registered records
// directly without creating any widgets. A name that is not registered gives null.
class SkinReader : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        skins("Skin/Registry.xml");
    }
    static WidgetInfo* skin(const std::string& name) { return WidgetManager::Instance().getWidgetInfo(name, false); }
};

} // namespace

TEST_F(SkinReader, first_definitions_win_and_nameless_skins_are_not_registered)
{
    // Icon, Panel, Copies, Nested, FromLoaded, AfterLoad: the second "Panel", the nameless skin
    // and the "Icon" of the loaded file are read but never reachable.
    EXPECT_EQ(WidgetManager::Instance().getSkinCount(), 6u);
    EXPECT_EQ(childNames(skin("Panel")), (std::vector<std::string> { "Title", "Inner" }));
    ASSERT_NE(skin("Icon"), nullptr);
    EXPECT_EQ(skin("Icon")->kType, "WidgetImagic");
    EXPECT_TRUE(skin("Icon")->kChilds.empty()) << "LoadSkin of a name already registered keeps the first";
    // This skin comes from the loaded file, so that file was read although its "Icon" was turned
    // down.
    EXPECT_EQ(skin("FromLoaded")->iOder, 7);
    EXPECT_EQ(childNames(skin("AfterLoad")), (std::vector<std::string> { "UsesLoaded" }))
        << "a skin loaded through LoadSkin is a template for what follows";
}

TEST_F(SkinReader, pairs_keep_file_order_and_the_first_user_info_of_a_key)
{
    WidgetInfo* pIcon = skin("Icon");
    ASSERT_NE(pIcon, nullptr);
    // Repeated properties are all kept. They take effect in file order when a widget is made, so
    // the later one decides, while user info below is a map in which the first value of a key
    // stays.
    EXPECT_EQ(pairs(pIcon->kPropertys), (std::vector<std::string> { "Pos=10 20", "Pos=30 40" }));
    EXPECT_EQ(pairs(pIcon->kActionBindings), (std::vector<std::string> { "Show=A", "Show=B" }));
    EXPECT_EQ(pIcon->kUserInfo, (std::map<std::string, std::string> { { "Kind", "first" } }));
    EXPECT_EQ(pIcon->iOder, 3);

    auto* pImagic = dynamic_cast<WidgetImagic*>(pIcon);
    // The cast succeeds only if the reader created the record as the derived type; the texture
    // fields do not exist on the base record.
    ASSERT_NE(pImagic, nullptr);
    EXPECT_EQ(pImagic->kTextureInfo.kFile, "img.png");
    EXPECT_TRUE(pImagic->kTextureInfo.bHaveRect);
    EXPECT_EQ(pImagic->kTextureInfo.kRect, engine::Rect(0, 0, 10, 5));
    EXPECT_FALSE(pImagic->bUsePixWidth);

    auto* pTitle = dynamic_cast<WidgetTxt*>(skin("Panel")->kChilds[0]);
    ASSERT_NE(pTitle, nullptr);
    EXPECT_EQ(pTitle->kShowTxt, "Hello");
    EXPECT_EQ(pTitle->iFontSize, 24);
    EXPECT_EQ(pTitle->kFontName, "Kept");
}

TEST_F(SkinReader, skin_children_are_deep_copies_with_their_own_name_and_order)
{
    WidgetInfo* pCopies = skin("Copies");
    WidgetInfo* pPanel = skin("Panel");
    ASSERT_NE(pCopies, nullptr);
    // The copy of a missing template is skipped with everything inside it.
    EXPECT_EQ(childNames(pCopies), (std::vector<std::string> { "CopyA", "CopyB", "AfterMissing" }));
    // One message covers the whole skipped element; what was inside it is not reported under this
    // name.
    EXPECT_EQ(log().count("Missing can'fin widget"), 1u);

    WidgetInfo* pCopyA = pCopies->kChilds[0];
    EXPECT_EQ(pCopyA->kType, "WidgetNode");
    EXPECT_EQ(pCopyA->iOder, 0) << "an absent Oder gives 0 whatever the template had";
    EXPECT_EQ(childNames(pCopyA), childNames(pPanel));
    // Comparing pointers proves the copy is deep: equal names alone would also fit children shared
    // with the template.
    EXPECT_NE(pCopyA->kChilds[0], pPanel->kChilds[0]) << "children are copies";
    EXPECT_NE(dynamic_cast<WidgetTxt*>(pCopyA->kChilds[0]), nullptr) << "copies keep their dynamic type";
    // The copy reaches down to the grandchildren as well.
    EXPECT_EQ(childNames(pCopyA->kChilds[1]), (std::vector<std::string> { "Deep" }));

    // What is nested in the copy's element goes to the copy only.
    WidgetInfo* pCopyB = pCopies->kChilds[1];
    EXPECT_EQ(pCopyB->iOder, 2);
    EXPECT_EQ(childNames(pCopyB), (std::vector<std::string> { "Title", "Inner", "Extra" }));
    EXPECT_EQ(pairs(pCopyB->kPropertys), (std::vector<std::string> { "Visible=false" }));
    // The template has to stay as it was, because later copies are made from it: "Extra" and the
    // Visible property exist only in CopyB.
    EXPECT_EQ(childNames(pPanel), (std::vector<std::string> { "Title", "Inner" }));
    EXPECT_TRUE(pPanel->kPropertys.empty());
}

TEST_F(SkinReader, each_end_element_closes_exactly_one_record)
{
    WidgetInfo* pNested = skin("Nested");
    ASSERT_NE(pNested, nullptr);
    // If an end element closed too little, "Level1b" would end up inside "Level1"; if it closed
    // too much, "Level2b" would move out of "Level1". Checking both levels catches either mistake.
    EXPECT_EQ(childNames(pNested), (std::vector<std::string> { "Level1", "Level1b" }));
    EXPECT_EQ(childNames(pNested->kChilds[0]), (std::vector<std::string> { "Level2", "Level2b" }));
}

TEST_F(SkinReader, a_file_loading_itself_is_read_once)
{
    EXPECT_EQ(log().count("Skin/Loaded.xml is already being read"), 1u);
    // Read once, whole, and the including file goes on after it.
    ASSERT_NE(skin("FromLoaded"), nullptr);
    EXPECT_EQ(childNames(skin("FromLoaded")), (std::vector<std::string> { "LoadedTitle" }));
    EXPECT_NE(skin("AfterLoad"), nullptr);
    EXPECT_EQ(WidgetManager::Instance().getSkinCount(), 6u);

    // The guard only lasts while the file is being read: read on its own later, it loads again.
    WidgetManager::Instance().clearWidgetSkin();
    skins("Skin/Loaded.xml");
    // One message from the first reading and one from this reading: the file runs into its own
    // LoadSkin again each time.
    EXPECT_EQ(log().count("Skin/Loaded.xml is already being read"), 2u);
    ASSERT_NE(skin("FromLoaded"), nullptr);
    EXPECT_EQ(childNames(skin("FromLoaded")), (std::vector<std::string> { "LoadedTitle" }));
    // With no earlier "Icon" registered, the definition in the loaded file is now the first and
    // wins.
    EXPECT_EQ(childNames(skin("Icon")), (std::vector<std::string> { "NotTheIcon" }));
    EXPECT_EQ(WidgetManager::Instance().getSkinCount(), 2u);
}

TEST_F(SkinReader, clearing_the_skins_empties_the_registry)
{
    WidgetManager::Instance().clearWidgetSkin();
    EXPECT_EQ(WidgetManager::Instance().getSkinCount(), 0u);
    EXPECT_EQ(WidgetManager::Instance().getWidgetInfo("Panel"), nullptr);
    // Asking for an unknown skin is reported and returns null, so callers have to check the
    // result.
    EXPECT_EQ(log().count("Panel can'fin widget function:"), 1u);
}

TEST_F(WidgetTest, a_malformed_or_missing_skin_file_registers_nothing)
{
    skins("Skin/Broken.xml");
    skins("Skin/DoesNotExist.xml");
    // A file that cannot be parsed and one that cannot be found end alike: one message each and an
    // unchanged registry.
    EXPECT_EQ(WidgetManager::Instance().getSkinCount(), 0u);
    EXPECT_EQ(log().count("SKIN: Skin/Broken.xml loaded nothing"), 1u);
    EXPECT_EQ(log().count("SKIN: Skin/DoesNotExist.xml loaded nothing"), 1u);
}

// The text is split at colons: one part is a file, two are a file and a rect, and three are an
// error that leaves the file name empty. A file name therefore cannot contain a colon itself.
TEST_F(WidgetTest, image_references_take_a_file_and_an_optional_rect)
{
    struct Case {
        const char* text;
        const char* file;
        // Tells only that a second part was present. For "a.png:1 2" it is true although the rect
        // is zero, so it does not prove that the rect is usable.
        bool has_rect;
        engine::Rect rect;
        bool reported;
    };
    for (const Case& c : {
             Case { "a.png", "a.png", false, {}, false },
             Case { "a.png:1 2 3 4", "a.png", true, { 1, 2, 3, 4 }, false },
             Case { "a.png:1 2", "a.png", true, {}, false }, // a rect of the wrong shape is zero
             Case { "a.png:1 2 3 4:5", "", false, {}, true },
             Case { "", "", false, {}, true },
         }) {
        // Emptied for each case, so that the count below belongs to this text alone.
        log().clear();
        WidgeTextureInfo info = WidgetFun::paseTextureInfo(c.text);
        EXPECT_EQ(info.kFile, c.file) << c.text;
        EXPECT_EQ(info.bHaveRect, c.has_rect) << c.text;
        EXPECT_EQ(info.kRect, c.rect) << c.text;
        EXPECT_EQ(log().count(std::string(c.text) + " paseTextureInfo Error"), c.reported ? 1u : 0u) << c.text;
    }
}
