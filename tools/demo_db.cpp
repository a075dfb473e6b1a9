// demo_db.cpp: builds the demo route database.
#include "tools/demo_db.h"

#include "board/board.h"
#include "db/database.h"
#include "tools/sql_tables.h"

#include <cstdio>
#include <sys/stat.h>

int demo_db_create(const char* file)
{
    (void)file;
    return -1;
}

int demo_db_ensure_route_database()
{
    return 0;
}
