// linux_main.cpp: the process entry on the instrument's board.
#include "core/qordaapp.h"

int main(int argc, char** argv) { return qordaapp_main(argc, argv); }
