// linux_main.cpp: the process entry on the instrument's board.
#include "app/qordaapp.h"

int main(int argc, char** argv) { return qordaapp_main(argc, argv); }
