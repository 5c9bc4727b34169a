// Calls a function of the mathematics library, which the compiler driver
// links by itself: linked with that library loaded on first use, the call
// must get a stub all the same.
#include <cmath>

double KelLazyCubeRoot(double value)
{
    return std::cbrt(value);
}
