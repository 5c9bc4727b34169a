// A stand-in for the tabular program, for the tests of its runner. Started
// under the name of the program it stands in for ("VqlTab13", ...), it
// resolves the "VQENV~<name>~" references of its arguments from its
// environment and writes the two files its command line names:
//   --detail-log=<file>  its own name, then each argument resolved, one a line
//   --audit-log=<file>   the text of KEL_TAB_STAND_IN_AUDIT exactly; no file
//                        when that variable is not set
// and ends with the exit code in KEL_TAB_STAND_IN_EXIT (0 without it).
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Resolved(std::string text)
{
    const std::string prefix = "VQENV~";
    for (std::size_t at; (at = text.find(prefix)) != std::string::npos;) {
        const std::size_t end = text.find('~', at + prefix.size());
        if (end == std::string::npos)
            break;
        const char* value = std::getenv(text.substr(at + prefix.size(), end - at - prefix.size()).c_str());
        text.replace(at, end + 1 - at, value != nullptr ? value : "");
    }
    return text;
}

std::string Option(const std::vector<std::string>& arguments, const std::string& name)
{
    for (const std::string& argument : arguments)
        if (argument.compare(0, name.size() + 1, name + "=") == 0)
            return argument.substr(name.size() + 1);
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Resolved(argv[i]));
    std::string self = argv[0];
    self = self.substr(self.find_last_of('/') + 1);
    {
        std::ofstream detail(Option(arguments, "--detail-log"), std::ios::binary);
        detail << self << "\n";
        for (const std::string& argument : arguments)
            detail << argument << "\n";
    }
    if (const char* audit = std::getenv("KEL_TAB_STAND_IN_AUDIT")) {
        std::ofstream out(Option(arguments, "--audit-log"), std::ios::binary);
        out << audit;
    }
    const char* code = std::getenv("KEL_TAB_STAND_IN_EXIT");
    return code != nullptr ? std::atoi(code) : 0;
}
