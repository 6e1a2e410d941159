// The report of a check in the forms it is read in: text for a person, JSON for tools, JUnit
// XML for CI systems (one test case per check).
#pragma once

#include <string>

#include "checks.h"

namespace quorvel::check {

std::string TextReport(const Report& report);
std::string JsonReport(const Report& report);
std::string JunitReport(const Report& report, double seconds);

}  // namespace quorvel::check
