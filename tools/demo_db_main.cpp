// demo_db_main.cpp: qorda-demo-db FILE writes the demo route database.
#include "tools/demo_db.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: qorda-demo-db FILE\n");
        return 2;
    }
    return demo_db_create(argv[1]) == 0 ? 0 : 1;
}
