// lubelog.cpp: the lubrication log and the test input.
#include "route/lubelog.h"

#include "board/board.h"

#include <cstdarg>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

LubeFiles lube_files;

namespace {

void close_test_input()
{
    if (!lube_files.test_input)
        return;
    fclose(lube_files.test_input);
    lube_files.test_input = nullptr;
    printf("close %s\n", LUBE_TEST_INPUT_FILE);
}

void open_test_input()
{
    if (access(board_path(LUBE_TEST_MARKER_FILE).c_str(), F_OK) != 0)
        return;
    const std::string path = board_path(LUBE_TEST_INPUT_FILE);
    if (access(path.c_str(), F_OK) != 0)
        return;
    FILE* fp = fopen(path.c_str(), "r");
    if (!fp) {
        printf("ERROR when open %s\n", LUBE_TEST_INPUT_FILE);
        return;
    }
    if (fgetc(fp) == EOF) {
        fclose(fp);
        printf("EMPTY %s\n", LUBE_TEST_INPUT_FILE);
        return;
    }
    rewind(fp);
    printf("open %s\n", LUBE_TEST_INPUT_FILE);
    lube_files.test_input = fp;
}

}  // namespace

void LubeFiles_Reset()
{
    if (lube_files.log)
        fclose(lube_files.log);
    lube_files.log = nullptr;
    if (lube_files.test_input)
        fclose(lube_files.test_input);
    lube_files.test_input = nullptr;
}

void LubeLog(int line, const char* format, ...)
{
    if (!lube_files.log)
        return;
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fprintf(lube_files.log, "%d: %s\r\n", line, text);
    fflush(lube_files.log);
    printf("!! %04d: %s\n", line, text);
}

void LubeLog_Open()
{
    LubeFiles_Reset();
    lube_files.log = fopen(board_path(LUBE_LOG_FILE).c_str(), "a");
    open_test_input();
}

void LubeLog_Close()
{
    close_test_input();
    if (!lube_files.log)
        return;
    LubeLog(433, "close log file\r\n");
    fclose(lube_files.log);
    lube_files.log = nullptr;
}

bool lube_test_input_open() { return lube_files.test_input != nullptr; }

bool lube_test_input_line(char* line, size_t size)
{
    if (!lube_files.test_input || size == 0)
        return false;
    char buffer[1025];
    if (!fgets(buffer, sizeof buffer, lube_files.test_input))
        return false;
    snprintf(line, size, "%s", buffer);
    return true;
}
