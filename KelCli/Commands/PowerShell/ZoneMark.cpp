#include "KelCli/Commands/PowerShell/ZoneMark.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cwctype>
#include <set>
#include <stdexcept>
#include <vector>

#include "CommonLib/IniFile.h"

namespace Orvalin::KelCli::ZoneMark {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view UserPrefix = "user.";

bool NotSupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// The attribute names of a file; the errno value of a failure.
int ListNames(const fs::path& file, std::vector<std::string>& names)
{
    names.clear();
    for (;;) {
        const ssize_t size = ::listxattr(file.c_str(), nullptr, 0);
        if (size < 0) {
            return errno;
        }
        std::vector<char> buffer(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::listxattr(file.c_str(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == ERANGE) {
                continue;  // an attribute was added meanwhile
            }
            return errno;
        }
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const std::string name(buffer.data() + at);
            at += name.size() + 1;
            names.push_back(name);
        }
        return 0;
    }
}

int ReadAttribute(const fs::path& file, const std::string& name, std::string& value)
{
    for (;;) {
        const ssize_t size = ::getxattr(file.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) {
            return errno;
        }
        value.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t got = size == 0 ? 0 : ::getxattr(file.c_str(), name.c_str(), value.data(), value.size());
        if (got < 0) {
            if (errno == ERANGE) {
                continue;  // the value grew meanwhile
            }
            return errno;
        }
        value.resize(static_cast<std::size_t>(got));
        return 0;
    }
}

bool IsUserName(const std::string& name)
{
    return name.compare(0, UserPrefix.size(), UserPrefix) == 0;
}

}  // namespace

int Read(const fs::path& file, std::string& text)
{
    return ReadAttribute(file, AttributeName, text);
}

int Remove(const fs::path& file)
{
    return ::removexattr(file.c_str(), AttributeName) == 0 ? 0 : errno;
}

std::optional<long> ZoneId(const std::string& text)
{
    std::wstring value;
    try {
        const IniFile ini = ParseIniText(text);
        const IniSection* section = ini.FindSection(L"ZoneTransfer");
        if (section == nullptr || !section->FindKey(L"ZoneId")) {
            return std::nullopt;
        }
        value = section->GetValue(L"ZoneId");
    } catch (const std::exception&) {
        // A mark that is not text names no zone.
        return std::nullopt;
    }
    errno = 0;
    wchar_t* end = nullptr;
    const long zone = std::wcstol(value.c_str(), &end, 10);
    if (end == value.c_str() || errno == ERANGE) {
        return std::nullopt;
    }
    while (*end != L'\0' && std::iswspace(static_cast<wint_t>(*end))) {
        ++end;
    }
    if (*end != L'\0') {
        return std::nullopt;
    }
    return zone;
}

const char* ZoneName(long zone)
{
    switch (zone) {
        case 0:
            return "URLZONE_LOCAL_MACHINE";
        case 1:
            return "URLZONE_INTRANET";
        case 2:
            return "URLZONE_TRUSTED";
        case 3:
            return "URLZONE_INTERNET";
        case 4:
            return "URLZONE_UNTRUSTED";
        default:
            return "Unknown";
    }
}

void CopyUserAttributes(const fs::path& from, const fs::path& to, std::error_code& error)
{
    error.clear();
    const auto fail = [&error](int code) { error.assign(code, std::generic_category()); };

    std::vector<std::string> sourceNames;
    if (const int result = ListNames(from, sourceNames); result != 0) {
        if (!NotSupported(result)) {
            return fail(result);
        }
        sourceNames.clear();
    }
    std::set<std::string> kept;
    for (const std::string& name : sourceNames) {
        if (IsUserName(name)) {
            kept.insert(name);
        }
    }

    // An overwritten file keeps its own attributes: those the source lacks go.
    std::vector<std::string> targetNames;
    if (const int result = ListNames(to, targetNames); result != 0) {
        if (NotSupported(result)) {
            return;  // nothing can be kept there, and nothing is left over
        }
        return fail(result);
    }
    for (const std::string& name : targetNames) {
        if (IsUserName(name) && kept.count(name) == 0 && ::removexattr(to.c_str(), name.c_str()) != 0 &&
            errno != ENODATA) {
            return fail(errno);
        }
    }

    for (const std::string& name : kept) {
        std::string value;
        if (const int result = ReadAttribute(from, name, value); result != 0) {
            if (result == ENODATA) {
                continue;  // removed since the listing
            }
            return fail(result);
        }
        if (::setxattr(to.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) {
            if (NotSupported(errno)) {
                return;
            }
            return fail(errno);
        }
    }
}

}  // namespace Orvalin::KelCli::ZoneMark
