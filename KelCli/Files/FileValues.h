#pragma once
// What the commands share that write the values of a file into the
// repository: the check that a value fits the column that takes it, made for
// the whole file before the first write so that a refused file writes
// nothing, and the place in the file added to a refusal whose text does not
// say where the fault lies.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Orvalin::KelCli {

// "<text> (<place>)", a full stop that ends the text kept last: "Language
// Name is too long (the definition 2 in the file "x.json")".
std::string WithPlace(const std::string& text, const std::string& place);

// "<label> is too long" when the text holds more UTF-16 units than the
// column's width: the repository counts characters so, and would refuse it
// only once earlier rows were written.
void RequireFitsColumn(std::wstring_view text, std::size_t width, const std::string& label);

// Runs the checks of one place; a std::runtime_error they throw fails again
// with its text WithPlace. For checks only: a cancellation passing through
// would no longer read as one.
template <typename Check>
void CheckingAt(const std::string& place, Check&& check)
{
    try {
        check();
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(WithPlace(error.what(), place));
    }
}

}  // namespace Orvalin::KelCli
