/*
 * Passes the command line to TavlexMain and returns its exit code.
 */
#include "shell/TavlexMain.h"

int main(int argc, char** argv) {
    return TavlexMain(argc, argv);
}
