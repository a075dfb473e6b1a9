// The two styles of a menu type agree: opened on an entry, the text menu's
// active line does on Enter what the entry's icon does, for every icon the
// type shows in the instrument's state.
#include "board/sim/sim.h"
#include "core/userparams.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/frame_fixture.h"
#include "support/captured.h"

#include <string>
#include <vector>

namespace {

constexpr uint8_t TEXT = 0;
constexpr uint8_t ICONS = 1;

// What Enter left on show.
struct Outcome {
    MenuId menu;
    SMenuId smenu;
    int32_t menu_type;  // the menu on show after it, when one is
    bool operator==(const Outcome&) const = default;
};

class MenuStyles : public FrameTest {
protected:
    void TearDown() override
    {
        write_file(board_path("/uboot/qordavariant"), "");
        load_device_variant();
    }

    // The screen under the menu as the operator leaves it when the menu is
    // opened.
    static void screen_underneath(MenuId menu)
    {
        Screens_Reset();
        nav.menu = menu;
        nav.preview_menu = menu;
        nav.smenu = StatiqueSMenu;
    }

    static Outcome enter_on(MenuId underneath, int type, int32_t entry, uint8_t style)
    {
        screen_underneath(underneath);
        printed([&] { IconMenu_CreateMenu(type, entry, style); });
        printed(IconMenu_HandleBtnEnter);
        return {nav.menu, nav.smenu, nav.smenu == IconSMenu ? iconmenu_type : 0};
    }

    // The icons the type shows over the screen in the instrument's state.
    static std::vector<int32_t> icons_of(MenuId underneath, int type)
    {
        screen_underneath(underneath);
        printed([&] { IconMenu_CreateMenu(type, 0, ICONS); });
        return {iconmenu_layout.icons, iconmenu_layout.icons + iconmenu_layout.count};
    }
};

TEST_F(MenuStyles, TheActiveLineOfAnEntryDoesWhatItsIconDoes)
{
    struct Case {
        const char* variant;
        MenuId underneath;
        int type;
        size_t icons;  // the type shows so many there
    } cases[] = {
        {"", SensorUSMenu, MENU_TYPE_SETTINGS, 7},
        {"sensor_group2_absent\n", SensorUSMenu, MENU_TYPE_SETTINGS, 6},
        {"", NoSensorMenu, MENU_TYPE_MAIN, 3},
        {"", SensorUSMenu, MENU_TYPE_SIGNAL, 3},
        {"", SensorAccelMenu, MENU_TYPE_ACCEL_SIGNAL, 2},
        {"tank_test\n", SensorUSMenu, MENU_TYPE_TANK_MODE, 3},
    };
    for (const Case& c : cases) {
        write_file(board_path("/uboot/qordavariant"), c.variant);
        load_device_variant();
        const std::vector<int32_t> icons = icons_of(c.underneath, c.type);
        ASSERT_EQ(icons.size(), c.icons) << c.variant << "type " << c.type;
        for (int32_t entry : icons) {
            SCOPED_TRACE(std::string(c.variant) + "type " + std::to_string(c.type) + " entry " + std::to_string(entry));
            const Outcome by_icon = enter_on(c.underneath, c.type, entry, ICONS);
            const Outcome by_line = enter_on(c.underneath, c.type, entry, TEXT);
            EXPECT_EQ(by_line, by_icon) << "icon: menu " << by_icon.menu << " smenu " << by_icon.smenu << " type "
                                        << by_icon.menu_type << ", line " << GuiLib_ScrollActiveLine << ": menu "
                                        << by_line.menu << " smenu " << by_line.smenu << " type " << by_line.menu_type;
        }
    }
}

}  // namespace
