#pragma once

// The reference export: one W4 after "Verteilung" with maximum 5, "," as separator, byte for
// byte as the formatter returns it and qzcalc writes it.

#include <string>

namespace qz::testing_support {

inline const std::string kOneW4MaxFive = "W4\tW6\tW8\tW10\tW12\tW20\r\n"
                                         "1\t0\t0\t0\t0\t0\t\r\n"
                                         "k:\tP(X>k):\r\n"
                                         "0\t1\r\n"
                                         "1\t0,75\r\n"
                                         "2\t0,5\r\n"
                                         "3\t0,25\r\n"
                                         "4\t0,25\r\n"
                                         "5\t0,1875\r\n";

} // namespace qz::testing_support
