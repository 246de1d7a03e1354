#include "Report.h"

#include <iostream>

int main(int argc, char* argv[])
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return corvane::runReport(argc > 0 ? argv[0] : "corvane-report", args, std::cout, std::cerr);
}
