// route_fixture.h: a route database file with a small node tree and the
// display engine on the design data, for the route tree screens.
#pragma once

#include "db/db_fixture.h"
#include "display/display_test_support.h"
#include "gui/navigation.h"
#include "gui/screen_table.h"
#include "gui_vars.h"

#include <string>

namespace routetest {

// Root 1 "Plant" with
//   10 "Hall" (key 1): 11 "Pump" (key 1): 12 "Bearing" (point 0x0210),
//                                         13 "Motor" (point 0x0802)
//                      14 "Fan" (key 1, no children)
//   20 "Yard" (key 1): 21 "Tank" (key 1), 22 "Crane" (key 1), 23 "Silo" (key 1)
//                      in node_order 1, 2, 3 (inserted in reverse)
inline const char* TREE_SQL = "insert into tbl_mast_nodes values (1,'Plant',NULL,0,0);"
                              "insert into tbl_mast_nodes values (10,'Hall',1,1,1);"
                              "insert into tbl_mast_nodes values (20,'Yard',1,1,2);"
                              "insert into tbl_mast_nodes values (11,'Pump',10,1,1);"
                              "insert into tbl_mast_nodes values (14,'Fan',10,1,2);"
                              "insert into tbl_mast_nodes values (12,'Bearing',11,2,1);"
                              "insert into tbl_mast_nodes values (13,'Motor',11,2,2);"
                              "insert into tbl_mast_nodes values (23,'Silo',20,1,3);"
                              "insert into tbl_mast_nodes values (22,'Crane',20,1,2);"
                              "insert into tbl_mast_nodes values (21,'Tank',20,1,1);"
                              "insert into tbl_mast_categorydetail (node_id, soft_id) values (12,'0x0210');"
                              "insert into tbl_mast_categorydetail (node_id, soft_id) values (13,'0x0802');";

class RouteTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        engine_start();
        Screens_Reset();
        nav.menu = 99;
        dbtest::exec_sql(db, TREE_SQL);
    }
};

}  // namespace routetest
