// The position tree: building, expanding and collapsing the visible rows,
// the line texts and the path texts.
#include "store/postree.h"

#include "display/font.h"
#include "display/guilib.h"
#include "display/guivar.h"
#include "display/structure.h"
#include "route/route_fixture.h"
#include "design_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using routetest::RouteTest;

// Only the id is set. The level stays 0, so the children that a build lists under this root come
// out at level 1.
PositionTreeNode root_row()
{
    PositionTreeNode r{};
    r.id = 1;
    return r;
}

// Gives -1 for an id that is not listed. The tests use the result directly as an index into
// treeArray, so the row must already be visible, its parent expanded first.
int index_of(int32_t id)
{
    for (int i = 0; i < treeArrayCount; ++i)
        if (treeArray[i].id == id)
            return i;
    return -1;
}

// The visible ids in list order, so that one comparison checks which rows are there and where they
// stand.
std::vector<int32_t> ids()
{
    std::vector<int32_t> v;
    for (int i = 0; i < treeArrayCount; ++i)
        v.push_back(treeArray[i].id);
    return v;
}

// A row made by hand for the tests that fill the list without the database. It starts collapsed
// with a child count of 0, and a name longer than the field is cut.
PositionTreeNode named(int32_t id, int32_t parent, const char* name, int32_t level = 1)
{
    PositionTreeNode r{};
    r.id = id;
    r.parentId = parent;
    r.type = 1;
    r.level = level;
    snprintf(r.name, sizeof r.name, "%s", name);
    return r;
}

// Every test starts from the list of the first level, rows 10 and 20, built from the route
// database under root 1.
class PositionTreeTest : public RouteTest {
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        // The build prints a count line. The capture is closed again before the test body, since
        // gtest allows one stdout capture at a time and some tests open their own.
        testing::internal::CaptureStdout();
        ASSERT_EQ(NodeTree_CreateListBoxFromNodeTree(root_row(), db), 0);
        testing::internal::GetCapturedStdout();
    }
    // Looks the index up afresh, because each expand shifts the rows below it. A failed assertion
    // leaves this helper only; the calling test goes on.
    void expand(int32_t id) { ASSERT_EQ(NodeTree_expandTreeNode(treeArray[index_of(id)], db), 0); }
};

TEST_F(PositionTreeTest, FirstLevelIsTheRootsChildrenOneLevelDeeper)
{
    EXPECT_EQ(ids(), (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(treeArray[0].level, 1);
    // The child field is a count: node 10 has the two children 11 and 14.
    EXPECT_EQ(treeArray[0].child, 2);
    EXPECT_EQ(treeArray[0].type, 1u);
    EXPECT_STREQ(treeArray[1].name, "Yard");
}

TEST_F(PositionTreeTest, ExpandListsChildrenInNodeOrderUnderTheNode)
{
    expand(20);
    EXPECT_EQ(ids(), (std::vector<int32_t>{10, 20, 21, 22, 23}));
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(treeArray[i].level, 2);
        EXPECT_EQ(treeArray[i].expanded, 0);
    }
    EXPECT_EQ(treeArray[1].expanded, 1);
    // This expand inserts in the middle of the list: row 20 moves from index 1 to 3 and its open
    // children move with it.
    expand(10);
    EXPECT_EQ(ids(), (std::vector<int32_t>{10, 11, 14, 20, 21, 22, 23}));
    EXPECT_EQ(nav.menu, NodeTreeMenu);
}

TEST_F(PositionTreeTest, CollapseRemovesGrandchildrenAndChildren)
{
    expand(10);
    // Row 11 is listed only once 10 is open, so the order of these two calls matters.
    expand(11);
    expand(20);
    EXPECT_EQ(ids(), (std::vector<int32_t>{10, 11, 12, 13, 14, 20, 21, 22, 23}));
    (void)NodeTree_CollapseTreeNode(10);
    // All four rows below 10 go, also 12 and 13, which hang on 11 and not on 10 itself.
    EXPECT_EQ(ids(), (std::vector<int32_t>{10, 20, 21, 22, 23}));
    EXPECT_EQ(treeArray[0].expanded, 0);
    // Row 20 has moved up from index 5 to 1 and is still open.
    EXPECT_EQ(treeArray[1].expanded, 1);
}

TEST_F(PositionTreeTest, CollapseOffTheTreeScreenDoesNotShowIt)
{
    expand(10);
    // Set after the expand, which itself leaves the menu at NodeTreeMenu.
    nav.menu = SensorUSMenu;
    (void)NodeTree_CollapseTreeNode(10);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(ids(), (std::vector<int32_t>{10, 20}));
}

TEST_F(PositionTreeTest, CollapsingTheRootReadsTheFirstLevelAgain)
{
    expand(10);
    // Added after the list was built, so row 30 can appear only if the collapse reads the table
    // again.
    dbtest::exec_sql(db, "insert into tbl_mast_nodes values (30,'Dock',1,1,3);");
    nav.menu = SensorUSMenu;
    testing::internal::CaptureStdout();
    (void)NodeTree_CollapseTreeNode(1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ids(), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(treeArray[2].level, 1);
}

TEST_F(PositionTreeTest, MissingNodeTableLeavesTheListAlone)
{
    dbtest::exec_sql(db, "drop table tbl_mast_nodes;");
    testing::internal::CaptureStdout();
    EXPECT_EQ(NodeTree_CreateListBoxFromNodeTree(root_row(), db), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("table tbl_mast_nodes did not exist."), std::string::npos);
    // These are the rows of the build in SetUp: a failed build neither empties nor changes the
    // list.
    EXPECT_EQ(ids(), (std::vector<int32_t>{10, 20}));
}

TEST_F(PositionTreeTest, LineTextsShowIndentMarkerAndName)
{
    expand(10);
    expand(11);
    struct Case {
        int32_t id;
        std::string text;
    };
    // The indent is one space per level, then comes the marker: 0xAF on an open row, 0x8E on a
    // closed one with children. Row 12 at level 3 has 3 + 2 = 5 spaces, row 14 at level 2 has 2 +
    // 2 = 4.
    const Case cases[] = {
        {10, std::string(" ") + static_cast<char>(0xAF) + "Hall"},
        {11, std::string("  ") + static_cast<char>(0xAF) + "Pump"},
        {12, "     Bearing"},  // a point: two spaces for the marker
        {14, "    Fan"},  // no children: two spaces
        {20, std::string(" ") + static_cast<char>(0x8E) + "Yard"},
    };
    for (const Case& c : cases) {
        ScrollNodeExpandTreeLineStrings(static_cast<int16_t>(index_of(c.id)));
        EXPECT_EQ(std::string(GuiVar_NodeTreeLine), c.text) << c.id;
    }
    // The count is one past the last index, so there is no row to show.
    ScrollNodeExpandTreeLineStrings(static_cast<int16_t>(treeArrayCount));
    EXPECT_STREQ(GuiVar_NodeTreeLine, "No nodes");
}

// A deep row keeps its indent and marker; its name, too wide for the
// line's frame, ends in ".." where it still fits (the tree line's font,
// 115 pixels); a short name stands whole.
TEST_F(PositionTreeTest, DeepRowsKeepTheirNameInTheLine)
{
    treeArrayCount = 0;
    (void)NodeTree_appendTreeNodeToPositionTree(named(5, 4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 60));
    (void)NodeTree_appendTreeNodeToPositionTree(named(6, 4, "Short name", 0));
    const GuiFontRecord* font = GuiLib_FontRecord(GuiFont_Text);
    // Both line routines must cut a name in the same way. Index 0 is the deep row, index 1 the
    // short one.
    for (auto scroll : {ScrollNodeExpandTreeLineStrings, NodeTree_ScrollNodeTreeLineStrings}) {
        scroll(0);
        const std::string line = GuiVar_NodeTreeLine;
        EXPECT_EQ(line.substr(0, 4), "    ");
        EXPECT_NE(line.find("ABCDE"), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - 2), "..") << line;
        EXPECT_LE(GuiLib_TextWidthPixels(line.c_str(), font, GuiLib_PS_ON), 115) << line;
        // One more character of the name would not fit.
        const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
        // The characters of the name that are shown: the line without its two dots and without all
        // that stands before the 'A'. A line of 14 characters with the 'A' at 5 shows 14 - 2 - 5 =
        // 7, and the next character would be name[7], 'H'.
        const size_t shown = line.size() - 2 - line.find('A');
        // There must be a character left over, or the longer line below would have nothing to add.
        ASSERT_LT(shown, name.size());
        const std::string longer = line.substr(0, line.size() - 2) + name.substr(shown, 1) + "..";
        EXPECT_GT(GuiLib_TextWidthPixels(longer.c_str(), font, GuiLib_PS_ON), 115) << longer;
        scroll(1);
        EXPECT_EQ(std::string(GuiVar_NodeTreeLine).substr(std::string(GuiVar_NodeTreeLine).size() - 10), "Short name");
    }
}

TEST_F(PositionTreeTest, PathTexts)
{
    expand(10);
    expand(11);
    char out[TREE_PATH_SIZE];
    NodeTree_GetFullParentPath(treeArray[index_of(12)], out);
    EXPECT_STREQ(out, "\\Hall\\Pump");
    NodeTree_GetFullParentPath(treeArray[index_of(10)], out);
    // The parent of row 10 is the root, which is not in the list, so the path is empty and the
    // root's name does not show.
    EXPECT_STREQ(out, "");
    NodeTree_GetMeasPath(treeArray[index_of(12)], out);
    EXPECT_STREQ(out, "\\Hall\\Pump\\Bearing");  // 18 characters: whole
}

TEST_F(PositionTreeTest, LongPathsKeepTheirLastWholeNamesThatFitThePathLine)
{
    treeArrayCount = 0;
    (void)NodeTree_appendTreeNodeToPositionTree(named(2, 1, "Compressorhall"));  // 15 with "\"
    (void)NodeTree_appendTreeNodeToPositionTree(named(3, 2, "Line-7890", 2));  // 10 with "\": 25
    (void)NodeTree_appendTreeNodeToPositionTree(named(4, 3, "P", 3));
    char out[TREE_PATH_SIZE];
    NodeTree_GetFullParentPath(treeArray[2], out);
    EXPECT_STREQ(out, "\\Compressorhall\\Line-7890");  // 25 characters that fit the line
    NodeTree_GetMeasPath(treeArray[2], out);
    // With "\P" the whole path would be 27 characters. The first name is dropped as a whole and
    // ".." stands in its place.
    EXPECT_STREQ(out, "..\\Line-7890\\P");
    // Ancestors deeper than any buffer: the last name's start is what shows.
    treeArrayCount = 0;
    // A chain in which each row is the parent of the next: row 105 has parent 104 and level 6.
    // With 30 characters a level, the full path would be 6000 long.
    for (int i = 0; i < 200; ++i)
        (void)NodeTree_appendTreeNodeToPositionTree(
            named(100 + i, i == 0 ? 1 : 99 + i, "Level-name-of-thirty-characte", i + 1));
    NodeTree_GetMeasPath(treeArray[199], out);
    // Even the last name alone is too wide: 22 of its 29 characters stay, with ".." on both sides.
    EXPECT_EQ(std::string(out), "..\\Level-name-of-thirty-c..");
}

TEST_F(PositionTreeTest, InsertAfterAnUnlistedIdPutsTheRowFirst)
{
    (void)NodeTree_addTreeNodeAfterNodeIDTree(named(99, 7, "New"), 12345);
    EXPECT_EQ(ids(), (std::vector<int32_t>{99, 10, 20}));
    (void)NodeTree_addTreeNodeAfterNodeIDTree(named(98, 10, "After"), 10);
    EXPECT_EQ(ids(), (std::vector<int32_t>{99, 10, 98, 20}));
    (void)NodeTree_removeTreeNodeFromPositionTree(0);
    // The removal takes an index, not an id: index 0 was row 99.
    EXPECT_EQ(ids(), (std::vector<int32_t>{10, 98, 20}));
}

TEST_F(PositionTreeTest, AFullListTakesNoMoreRows)
{
    // Only the count is raised; the rows are not filled in. Id 10 is listed, so the insert is
    // refused for want of room and not for a missing id.
    treeArrayCount = POSITION_TREE_SIZE;
    (void)NodeTree_addTreeNodeAfterNodeIDTree(named(99, 7, "New"), 10);
    (void)NodeTree_appendTreeNodeToPositionTree(named(98, 7, "New"));
    EXPECT_EQ(treeArrayCount, POSITION_TREE_SIZE);
    // Takes the made-up count back, so that nothing walks over rows that were never filled.
    treeArrayCount = 0;
}

TEST_F(PositionTreeTest, ParentOfAFirstLevelRowIsNotListed)
{
    PositionTreeNode parent{};
    EXPECT_EQ(NodeTree_GetParentFromList(treeArray[0], &parent), 0);
    // A parentId of 0 counts as found and gives 1, unlike the unlisted root above, which gives 0.
    EXPECT_EQ(NodeTree_GetParentFromList(named(5, 0, "Top"), &parent), 1);
    EXPECT_EQ(parent.id, 0);
    EXPECT_STREQ(parent.name, "");
}

TEST_F(PositionTreeTest, RedrawShowsTheListWithTheActiveLineKept)
{
    expand(10);
    nav.menu = SensorUSMenu;
    GuiLib_ScrollActiveLine = 2;
    NodeTree_RedrawTreeList();
    EXPECT_EQ(nav.menu, NodeTreeMenu);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 2);
    guivar_set_text(GuiVar_NodeTreePath, "\\Plant");
    GuiLib_ScrollActiveLine = 2;
    NodeTree_RedrawTreeList();
    EXPECT_EQ(compare_golden("route_tree_expanded"), "");
}

// The redraw at a kept line shows what the list set up at its first line
// and moved there by Down presses shows: the same window, active line and
// picture, for a list longer than the window and one that fits, at every
// line and past the last.
TEST_F(PositionTreeTest, RedrawAtAKeptLineShowsWhatDownPressesFromTheFirstShow)
{
    const int sizes[] = {3, 14};
    for (int n : sizes) {
        treeArrayCount = 0;
        for (int i = 0; i < n; ++i)
            (void)NodeTree_appendTreeNodeToPositionTree(named(100 + i, 1, ("Row " + std::to_string(i)).c_str()));
        // The last row is n - 1, so n and n + 1 are the lines past the end: for 3 rows the lines
        // run from 0 to 4.
        for (int16_t line = 0; line <= n + 1; ++line) {
            GuiLib_ScrollSetup(ScrollNodeExpandTreeLineStrings, static_cast<int16_t>(treeArrayCount), 0);
            GuiLib_PresentStructure(GuiStruct_RouteTree, -1, 1);
            for (int16_t i = 0; i < line; ++i)
                (void)GuiLib_ScrollLineDown();
            // The picture and the scroll position are copied here, because the redraw below writes
            // over the same globals.
            const std::vector<uint8_t> pressed(GuiDisplayBuffer, GuiDisplayBuffer + GuiConst_DISPLAY_BYTES);
            const int16_t top = GuiLib_ScrollTopLine, active = GuiLib_ScrollActiveLine;

            // The redraw takes the line to keep from this global.
            GuiLib_ScrollActiveLine = line;
            NodeTree_RedrawTreeList();
            EXPECT_EQ(GuiLib_ScrollTopLine, top) << n << " rows, line " << line;
            EXPECT_EQ(GuiLib_ScrollActiveLine, active) << n << " rows, line " << line;
            EXPECT_TRUE(std::equal(pressed.begin(), pressed.end(), GuiDisplayBuffer)) << n << " rows, line " << line;
        }
    }
    // The two sizes prove something only if the window lies between them: 3 rows fit, 14 have to
    // scroll.
    EXPECT_GT(GuiLib_ScrollVisibleLines, 3);
    EXPECT_LT(GuiLib_ScrollVisibleLines, 14);
}

}  // namespace

namespace {

// A row as a text: what the list keeps of it.
std::string row_text(const PositionTreeNode& r)
{
    // For example "10/1/1/3/0/2/Hall": id 10, parent 1, type 1, level 3, closed, two children.
    return std::to_string(r.id) + "/" + std::to_string(r.parentId) + "/" + std::to_string(r.type) + "/" +
        std::to_string(r.level) + "/" + std::to_string(r.expanded) + "/" + std::to_string(r.child) + "/" + r.name;
}

std::string list_text()
{
    std::string out;
    for (int i = 0; i < treeArrayCount; ++i)
        out += row_text(treeArray[i]) + " ";
    return out;
}

}  // namespace

// The build of a root just read (no table look-up) lists the same rows,
// counts and order, prints the same count line and keeps the same root for
// a collapse as the checked build; names of the full record length stay
// whole.
TEST_F(PositionTreeTest, TheBuildOfARootJustReadListsWhatTheCheckedBuildLists)
{
    // Row 30 has order 0 and must come first. Rows 31 and 29 share order 5 and go in with the
    // higher id first, so the expected 29 before 31 shows that a tie is settled by id.
    dbtest::exec_sql(db,
                     "insert into tbl_mast_nodes values (30,'ABCDEFGHIJKLMNOPQRSTUVWXYZabc',1,2,0);"
                     "insert into tbl_mast_nodes values (31,'tie b',1,1,5);"
                     "insert into tbl_mast_nodes values (29,'tie a',1,1,5);");
    PositionTreeNode top = root_row();
    // With the root at level 2 the rows come out at level 3, which tells this root from the one
    // SetUp built with.
    top.level = 2;
    testing::internal::CaptureStdout();
    ASSERT_EQ(NodeTree_CreateListBoxFromNodeTree(top, db), 0);
    const std::string checked_out = testing::internal::GetCapturedStdout();
    const std::string checked = list_text();
    // Emptied so that rows left by the checked build cannot pass for those of the second one.
    treeArrayCount = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(NodeTree_CreateListBoxFromReadTree(top, db), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), checked_out);
    EXPECT_EQ(list_text(), checked);
    EXPECT_EQ(checked_out, "NodeTree_CreateListBoxFromNodeTree: nr_nodes : 5 \n");
    EXPECT_EQ(checked,
              "30/1/2/3/0/0/ABCDEFGHIJKLMNOPQRSTUVWXYZabc 10/1/1/3/0/2/Hall 20/1/1/3/0/3/Yard "
              "29/1/1/3/0/0/tie a 31/1/1/3/0/0/tie b ");
    // Changes the list first, so that the collapse of the root has something to undo. The rows
    // must return at level 3, which they do only if the second build kept its root together with
    // its level.
    expand(20);
    testing::internal::CaptureStdout();
    (void)NodeTree_CollapseTreeNode(1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(list_text(), checked);
}
