// quarn-sim: parses nothing itself; the driver library does the work.
#include <iostream>
#include <string>
#include <vector>

#include "sim/sim.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return quarn::sim::run(args, std::cin, std::cout, std::cerr);
}
