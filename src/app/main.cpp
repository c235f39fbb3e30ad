/*
 * Hands the process to run_program, whose return value is the exit status.
 */
#include "app/startup.h"

int main(int argc, char** argv) {
  return korvane::run_program(argc, argv);
}
