// The entry of the program users install. It reads no environment and carries no test seam: the test
// build (TestBuild/TestProgram.cpp) starts the same program with its seams.

#include "Program.h"

int main(int argc, char** argv) {
    return runProgram(argc, argv);
}
