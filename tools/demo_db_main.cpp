// demo_db_main.cpp: qorda-demo-db [--nodes N --measurements M
// [--point-measurements P] [--round]] FILE writes the demo route database,
// made larger with the size options.
#include "tools/demo_db.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int usage()
{
    fprintf(stderr, "usage: qorda-demo-db [--nodes N --measurements M [--point-measurements P] [--round]] FILE\n");
    return 2;
}

bool count_of(const char* text, int* out)
{
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 10000000)
        return false;
    *out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int nodes = -1, measurements = -1, point_measurements = -1;
    bool round_order = false;
    int i = 1;
    for (; i + 1 < argc && strncmp(argv[i], "--", 2) == 0;) {
        if (strcmp(argv[i], "--round") == 0) {
            round_order = true;
            ++i;
            continue;
        }
        int* target = strcmp(argv[i], "--nodes") == 0      ? &nodes
            : strcmp(argv[i], "--measurements") == 0       ? &measurements
            : strcmp(argv[i], "--point-measurements") == 0 ? &point_measurements
                                                           : nullptr;
        if (!target || !count_of(argv[i + 1], target))
            return usage();
        i += 2;
    }
    // A file name never starts with '-': "--help" or a misspelt option
    // gets the usage, not a database of that name.
    if (i != argc - 1 || argv[i][0] == '-')
        return usage();
    if (nodes < 0 && measurements < 0) {
        if (point_measurements >= 0 || round_order)
            return usage();
        return demo_db_create(argv[i]) == 0 ? 0 : 1;
    }
    const DemoLoadTest load{nodes < 0 ? 0 : nodes, measurements < 0 ? 0 : measurements, point_measurements,
                            round_order};
    return demo_db_create_load(argv[i], load) == 0 ? 0 : 1;
}
