#pragma once
// How a child program is found, what of this program's environment it gets,
// and the vectors the spawn and exec calls take: every place that starts a
// child goes through here.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Orvalin {

// Pointers to the texts, ended by a null pointer; valid while the texts live
// unchanged.
inline std::vector<char*> ArgumentPointers(const std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (const auto& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// The variables that give this program its options ("KEL_API_meta-password"
// gives --meta-password).
inline constexpr const char* OptionVariablePrefix = "KEL_API_";

// The folders a bare program name is looked for in, in turn: this program's
// own folder, then the absolute folders of PATH (/bin and /usr/bin when PATH
// is not set). An empty or relative entry of PATH would name whatever
// folder the program happens to run in, where anyone may have put a program
// of that name: it is passed over.
std::vector<std::string> ChildProgramFolders();

// The program a name stands for: a name with a "/" as it stands, a bare name
// by the absolute path of the first folder of ChildProgramFolders that holds
// a program file of that name. Throws std::runtime_error naming the program
// and the folders looked in when none does: nothing is to be run then.
std::string FindChildProgram(const std::string& name);

// A variable of this program's environment ("NAME=value") as a child gets
// it, or none. Those that give this program its options never reach one: no
// child reads them, and one may hold a password. The repository login of the
// session (KEL_META_USER, KEL_META_PWD, ...) reaches only a child that takes
// it (`withRepositoryLogin`). PATH keeps only its absolute folders: a child
// that looks a program up by name (the command interpreter) must not find
// one in whatever folder it runs in.
std::optional<std::string> PassedToChild(std::string_view variable, bool withRepositoryLogin);

// This program's environment as a child gets it (PassedToChild), with the
// extra variables in place of any of the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& extra,
                                          bool withRepositoryLogin);

}  // namespace Orvalin
