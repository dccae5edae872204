// The program's entry point.
#include "driver.h"

int main(int argc, char** argv) { return driver_main(argc, argv); }
