// design_compile_main.cpp: the command line of the design compiler (see
// design_compile.h).
#include "design/compiler/design_compile.h"

int main(int argc, char** argv) { return design_compile_run(argc, argv, stderr, stdout); }
