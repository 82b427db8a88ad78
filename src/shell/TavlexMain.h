#pragma once
// The program's entry: builds the application object and runs it.
int TavlexMain(int argc, char** argv);
