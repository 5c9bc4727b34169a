#include "CommonLib/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <sstream>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/ListedWaits.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"

namespace Orvalin::Registry {
namespace fs = std::filesystem;

namespace {

constexpr const char* kValuesFile = "values.reg";
constexpr const char* kLockFile = ".lock";
constexpr const char* kFileHeader = "KELREG1";

int32_t ResultFromErrno(int error)
{
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
        case ENOTDIR:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return ERROR_DISK_FULL;
        case EINVAL:
        case ENAMETOOLONG:
            return ERROR_INVALID_PARAMETER;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// Names match without regard to case.
std::wstring Fold(std::wstring_view name)
{
    std::wstring out(name);
    std::use_facet<std::ctype<wchar_t>>(std::locale::classic()).toupper(out.data(), out.data() + out.size());
    return out;
}

// A key name as a folder name: case-folded UTF-8 with every byte outside
// [a-z0-9 _-] percent-encoded, so no name can leave its parent folder ("..",
// "/") or meet the store's own files (which contain a dot).
std::string EncodeKeyComponent(std::wstring_view name)
{
    std::wstring lower(name);
    std::use_facet<std::ctype<wchar_t>>(std::locale::classic()).tolower(lower.data(), lower.data() + lower.size());
    const std::string utf8 = Utf16ToUtf8(lower);
    std::string out;
    for (unsigned char c : utf8) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The byte of two hex digits whose letters are of one case (ten: 'a' or
// 'A'); -1 when they are no such digits.
int HexPair(const char* digits, char ten)
{
    int value = 0;
    for (int k = 0; k < 2; ++k) {
        const char c = digits[k];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= ten && c < ten + 6 ? c - ten + 10 : -1;
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

// The inverse of EncodeKeyComponent (up to case); false for a folder name
// that encoding cannot have made.
bool DecodeKeyComponent(const std::string& folder, std::wstring& name)
{
    std::string utf8;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        const char c = folder[i];
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-') {
            utf8 += c;
            continue;
        }
        if (c != '%')
            return false;
        if (i + 2 >= folder.size())
            return false;
        const int value = HexPair(&folder[i + 1], 'A');
        if (value < 0)
            return false;
        utf8 += static_cast<char>(value);
        i += 2;
    }
    try {
        name = Utf8ToUtf16(utf8);
    } catch (const std::range_error&) {
        return false;
    }
    return true;
}

std::vector<std::string> SplitSubKey(std::wstring_view subKey)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= subKey.size()) {
        std::size_t end = subKey.find(L'\\', start);
        if (end == std::wstring_view::npos)
            end = subKey.size();
        if (end > start)
            parts.push_back(EncodeKeyComponent(subKey.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool FromHex(const std::string& hex, std::string& out)
{
    if (hex.size() % 2)
        return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int value = HexPair(&hex[i], 'a');
        if (value < 0)
            return false;
        out += static_cast<char>(value);
    }
    return true;
}

// A failure's text with what is wrong with the store's file, when known.
std::string WithFault(const std::string& failure, const std::string& fault)
{
    return fault.empty() ? failure : failure + ": " + fault;
}

// The refusal of a key another user could have put in place: what failed,
// the key and what is wrong with which of its folders.
std::string UntrustedKeyText(const char* failure, const std::wstring& parent, std::wstring_view subKey,
                             const std::string& fault)
{
    std::wstring key = parent;
    key.append(L"\\").append(subKey);
    return std::string(failure) + " " + Utf16ToUtf8Lossy(key) + ": " + fault;
}

// The text of a REG_SZ or REG_EXPAND_SZ value: UTF-16 little-endian, the
// terminating NUL left out; no expansion.
std::wstring StringOf(const Key::RawData& data, const std::wstring& key, const std::wstring& name)
{
    if (data.type != REG_SZ && data.type != REG_EXPAND_SZ)
        throw Exception("Value is not a string", 0, 0, key, name);
    std::u16string units(data.bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data.bytes[2 * i] | (data.bytes[2 * i + 1] << 8));
    if (!units.empty() && units.back() == 0)
        units.pop_back();
    return FromUtf16Units(units);
}

// A key is taken only from folders no other user controls, so that nobody
// else can put a record of theirs in its place: its folder is opened through
// the one walk of every such folder (OpenSafeFolder, FileAccess.h), from the
// store's root (which may be reached through a link) down, each folder
// checked before the next is opened and none below the root a link; with
// `createMode`, the missing ones are made on the way, each only below a
// folder already found sound. ERROR_UNTRUSTED_KEY, with what is wrong naming
// the folder in `fault`, when they are not sound; ERROR_FILE_NOT_FOUND when
// one is missing.
int32_t OpenKeyFolder(const fs::path& root, const fs::path& below, std::optional<mode_t> createMode, OpenFolder& folder,
                      int32_t& lastError, std::string& fault)
{
    try {
        folder = OpenSafeFolder(root, below, createMode);
    } catch (const UnsafeFolderError& e) {
        lastError = 0;
        fault = e.what();
        return ERROR_UNTRUSTED_KEY;
    } catch (const fs::filesystem_error& e) {
        lastError = e.code().value();
        return ResultFromErrno(lastError);
    }
    return ERROR_SUCCESS;
}

struct StoredValue {
    std::wstring name;
    uint32_t type;
    std::string bytes;
};

// The largest values file the store reads: far beyond what any key of the
// program's holds, and no read of a planted file without end.
constexpr std::size_t kMaxValuesFileBytes = 16 << 20;

// The key's values file as the one door of every file that steers a
// command opens it (OpenTrustedFile, FileAccess.h): never through a link,
// never waiting on a pipe, a regular file of this user or root that nobody
// else can write. Nothing when the key has none; what is wrong with one
// that is there is thrown (UnsafeFileError), or given as `result` and
// `fault` naming the file.
std::optional<TrustedFile> OpenValuesFile(const OpenFolder& folder, int32_t& result, int32_t& lastError,
                                          std::string& fault)
{
    result = ERROR_SUCCESS;
    try {
        return OpenTrustedFile(folder, kValuesFile);
    } catch (const UnsafeFileError& e) {
        lastError = 0;
        if (e.What() == UnsafeFileError::Kind::NotAFile) {
            result = ERROR_BADDB;
            fault = NotAFileText(WideFromExceptionText((folder.Path() / kValuesFile).c_str()));
        } else {
            result = ERROR_UNTRUSTED_KEY;
            fault = e.what();
        }
    } catch (const fs::filesystem_error& e) {
        lastError = e.code().value();
        result = ResultFromErrno(lastError);
        fault = "Unable to open the file " + (folder.Path() / kValuesFile).string() +
                " for reading: " + FormatSystemMessage(static_cast<uint32_t>(lastError));
    }
    return std::nullopt;
}

// Reads a key's values through the one door (OpenValuesFile) and the file
// module's one bounded read: never past the size the file had when it was
// opened, the flag, when given, looked at before every block. A missing
// values file is an empty key. What is wrong with a values file that is
// there goes into `fault`, when given, naming the file.
int32_t LoadValuesIn(const OpenFolder& folder, std::vector<StoredValue>& values, int32_t& lastError,
                     std::string* fault = nullptr, const std::atomic<bool>* cancelFlag = nullptr)
{
    values.clear();
    const auto failed = [&](int32_t result, int32_t error, const std::string& text) {
        lastError = error;
        if (fault != nullptr)
            *fault = text;
        return result;
    };
    const fs::path file = folder.Path() / kValuesFile;
    const std::wstring shown = WideFromExceptionText(file.c_str());
    int32_t result = ERROR_SUCCESS;
    std::string refusal;
    const std::optional<TrustedFile> opened = OpenValuesFile(folder, result, lastError, refusal);
    if (result != ERROR_SUCCESS)
        return failed(result, lastError, refusal);
    if (!opened)
        return ERROR_SUCCESS;
    std::string content;
    try {
        content = opened->ReadAll(kMaxValuesFileBytes, cancelFlag);
    } catch (const std::runtime_error& e) {
        if (IsCancellation(e))
            throw;
        return failed(ERROR_READ_FAULT, 0, e.what());
    }
    std::istringstream in(content);
    std::string line;
    const auto damaged = [&](std::size_t number) {
        return failed(ERROR_BADDB, 0,
                      "Line " + std::to_string(number) + " of the file " + QuotedForMessage(shown) +
                          " is not what the settings store writes");
    };
    if (!std::getline(in, line) || line != kFileHeader)
        return damaged(1);
    for (std::size_t number = 2; std::getline(in, line); ++number) {
        std::istringstream fields(line);
        StoredValue value;
        // Each line: type, "n" + hex UTF-8 name, "d" + hex data (either may be empty).
        std::string nameHex, dataHex, name;
        if (!(fields >> value.type >> nameHex >> dataHex) || nameHex[0] != 'n' || dataHex[0] != 'd' ||
            !FromHex(nameHex.substr(1), name) || !FromHex(dataHex.substr(1), value.bytes))
            return damaged(number);
        try {
            value.name = Utf8ToUtf16(name);
        } catch (const std::range_error&) {
            return damaged(number);
        }
        values.push_back(std::move(value));
    }
    return ERROR_SUCCESS;
}

// LoadValuesIn for the key folder `below` the store's root, opened as
// OpenKeyFolder opens it.
int32_t LoadValues(const fs::path& root, const fs::path& below, std::vector<StoredValue>& values, int32_t& lastError,
                   std::string* fault = nullptr, const std::atomic<bool>* cancelFlag = nullptr)
{
    values.clear();
    OpenFolder folder;
    std::string unsafe;
    if (const int32_t result = OpenKeyFolder(root, below, std::nullopt, folder, lastError, unsafe)) {
        if (fault != nullptr)
            *fault = unsafe;
        return result;
    }
    return LoadValuesIn(folder, values, lastError, fault, cancelFlag);
}

mode_t FileMode(bool ownerOnly)
{
    return ownerOnly ? 0600 : 0644;
}

mode_t FolderMode(bool ownerOnly)
{
    return ownerOnly ? 0700 : 0755;
}

// A value named as a password holds one (in scrambled form, which its
// reader can unscramble): "Password", "DbPassword", "ExtractPwd".
bool HoldsPassword(const std::vector<StoredValue>& values)
{
    for (const auto& value : values)
        if (ContainsIgnoreAsciiCase(value.name, L"password") || ContainsIgnoreAsciiCase(value.name, L"pwd"))
            return true;
    return false;
}

// Replaces the values file through a temporary file and a rename, so readers
// see either the old or the new file, never a partial one. A key that holds
// a password is its owner's alone in either store: its folder is closed to
// others before the file is written, and the file is the owner's only.
int32_t SaveValues(const OpenFolder& folder, const std::vector<StoredValue>& values, bool ownerOnly, int32_t& lastError)
{
    if (!ownerOnly && HoldsPassword(values)) {
        ownerOnly = true;
        if (::fchmod(folder.Fd(), 0700) != 0) {
            lastError = errno;
            return ResultFromErrno(lastError);
        }
    }
    std::ostringstream text;
    text << kFileHeader << '\n';
    for (const auto& value : values)
        text << value.type << " n" << ToHex(Utf16ToUtf8(value.name)) << " d" << ToHex(value.bytes) << '\n';
    // The bits follow the key, never the file replaced nor the umask.
    FileWriteOptions options;
    options.ExactMode = FileMode(ownerOnly);
    const FileWriteResult written = WriteFileAtomically(folder.Entry(kValuesFile), text.str(), options);
    if (!written) {
        lastError = written.Error;
        const int32_t result = ResultFromErrno(written.Error);
        return written.Opened && result == ERROR_GEN_FAILURE ? ERROR_WRITE_FAULT : result;
    }
    return ERROR_SUCCESS;
}

// The lock of one key's folder for a read-modify-write of its values: its
// owner's alone, so that no other user can hold the key's writers, and a
// listed wait the cancel ends (OwnerLock).
OwnerLock KeyLock(const OpenFolder& folder)
{
    return OwnerLock(folder, kLockFile, KeyLockWaitKind,
                     L"the lock of the settings in " + WideFromExceptionText(folder.Path().c_str()));
}

std::vector<StoredValue>::iterator FindValue(std::vector<StoredValue>& values, std::wstring_view name)
{
    const std::wstring folded = Fold(name);
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it->name.size() == name.size() && Fold(it->name) == folded)
            return it;
    return values.end();
}

// Under the lock of a key folder: loads its values, lets change alter them
// and saves them. change returns ERROR_SUCCESS to have them saved, otherwise
// the result to give without saving.
template <class Change>
int32_t ChangeStoredValues(const fs::path& root, const fs::path& below, bool ownerOnly, int32_t& lastError,
                           std::string* fault, Change&& change)
{
    // Nothing is written into, nor locked in, folders another user controls.
    OpenFolder folder;
    std::string unsafe;
    const auto refused = [&](int32_t result, const std::string& text) {
        if (fault != nullptr)
            *fault = text;
        return result;
    };
    if (const int32_t result = OpenKeyFolder(root, below, std::nullopt, folder, lastError, unsafe))
        return refused(result, unsafe);
    const OwnerLock lock = KeyLock(folder);
    if (!lock.Fault().empty())
        return refused(ERROR_UNTRUSTED_KEY, lock.Fault());
    if (lock.Error()) {
        lastError = lock.Error();
        return ResultFromErrno(lastError);
    }
    std::vector<StoredValue> values;
    if (const int32_t result = LoadValuesIn(folder, values, lastError, fault); result != ERROR_SUCCESS)
        return result;
    if (const int32_t result = change(values); result != ERROR_SUCCESS)
        return result;
    return SaveValues(folder, values, ownerOnly, lastError);
}

fs::path UserRoot()
{
    if (const char* root = std::getenv("KEL_REGISTRY_USER_ROOT"); root && *root)
        return root;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return fs::path(config) / "kel" / "registry";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config" / "kel" / "registry";
    return {};
}

fs::path MachineRoot()
{
    if (const char* root = std::getenv("KEL_REGISTRY_MACHINE_ROOT"); root && *root)
        return root;
    return "/etc/kel/registry";
}

}  // namespace

// ---------------------------------------------------------------- Handle

struct Key::Handle {
    RootKind root = RootKind::None;
    std::vector<std::string> components;  // encoded folder names below the root
    uint32_t access = KEY_ALL_ACCESS;

    // Per-user keys hold what is nobody else's business (passwords in
    // scrambled form among it): their folders and files are their owner's
    // alone. Machine keys are read by every user.
    bool OwnerOnly() const { return root == RootKind::CurrentUser; }

    // The store's folder; empty when the root has no store.
    fs::path Root() const
    {
        switch (root) {
            case RootKind::CurrentUser:
                return UserRoot();
            case RootKind::LocalMachine:
                return MachineRoot();
            case RootKind::None:
                break;
        }
        return {};
    }

    // The key's folder below the root.
    fs::path Below() const
    {
        fs::path below;
        for (const auto& component : components)
            below /= component;
        return below;
    }

    // The key's folder; empty when the root has no store.
    fs::path Folder() const
    {
        fs::path dir = Root();
        if (dir.empty())
            return {};
        for (const auto& component : components)
            dir /= component;
        return dir;
    }
};

// ---------------------------------------------------------------- Masks

uint32_t AccessMask(const AccessSet& access)
{
    uint32_t mask = 0;
    for (Access a : access) {
        switch (a) {
            case Access::Read:
                mask |= KEY_READ;
                break;
            case Access::Write:
                mask |= KEY_WRITE;
                break;
            case Access::ReadWrite:
                mask |= KEY_READ | KEY_WRITE;
                break;
            case Access::Execute:
                mask |= KEY_EXECUTE;
                break;
            case Access::View32:
                mask |= KEY_WOW64_32KEY;
                break;
            case Access::View64:
                mask |= KEY_WOW64_64KEY;
                break;
            case Access::AllAccess:
                mask |= KEY_ALL_ACCESS;
                break;
        }
    }
    return mask;
}

uint32_t OptionsWord(const OptionSet& options)
{
    uint32_t word = 0;
    for (Option o : options) {
        switch (o) {
            case Option::BackupRestore:
                word |= REG_OPTION_BACKUP_RESTORE;
                break;
            case Option::CreateLink:
                word |= REG_OPTION_CREATE_LINK;
                break;
            case Option::NonVolatile:
                word |= REG_OPTION_NON_VOLATILE;
                break;
            case Option::Volatile:
                word |= REG_OPTION_VOLATILE;
                break;
        }
    }
    return word;
}

// ---------------------------------------------------------------- Exception

Exception::Exception(const std::string& message, int32_t resultCode, int32_t lastError, std::wstring key,
                     std::wstring valueName)
    : std::runtime_error(message),
      m_resultCode(resultCode),
      m_lastError(lastError),
      m_key(std::move(key)),
      m_valueName(std::move(valueName))
{}

std::string Exception::SystemMessage() const
{
    return m_lastError > 0 ? FormatSystemMessage(static_cast<uint32_t>(m_lastError)) : std::string();
}

// ---------------------------------------------------------------- Key

Key::Key(std::wstring rootName, RootKind rootKind) : m_path(std::move(rootName))
{
    auto handle = std::make_shared<Handle>();
    handle->root = rootKind;
    m_handle = std::move(handle);
}

Key::Key(std::wstring path, std::shared_ptr<const Handle> handle) : m_path(std::move(path)), m_handle(std::move(handle))
{}

Key::~Key() = default;

std::shared_ptr<Key> Key::Open(std::wstring_view subKey, const OptionSet&, const AccessSet& access, bool create,
                               int32_t& resultCode, int32_t& lastError, std::string* fault)
{
    resultCode = ERROR_SUCCESS;
    lastError = 0;
    auto handle = std::make_shared<Handle>(*m_handle);
    handle->access = AccessMask(access);
    try {
        for (auto& component : SplitSubKey(subKey))
            handle->components.push_back(std::move(component));
    } catch (const std::range_error&) {
        resultCode = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    const fs::path dir = handle->Folder();
    if (dir.empty()) {
        resultCode = create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    // Every folder made gets the key's bits whatever the umask, and only
    // below one found sound: nothing is made through another user's folder
    // or link.
    OpenFolder folder;
    std::string unsafe;
    const std::optional<mode_t> createMode =
        create ? std::optional<mode_t>(FolderMode(handle->OwnerOnly())) : std::nullopt;
    if ((resultCode = OpenKeyFolder(handle->Root(), handle->Below(), createMode, folder, lastError, unsafe)) ==
        ERROR_SUCCESS) {
        // A record another user could have put in place is refused at once,
        // through the door its reads take.
        int32_t refused = ERROR_SUCCESS;
        std::string fault;
        OpenValuesFile(folder, refused, lastError, fault);
        if (refused == ERROR_UNTRUSTED_KEY) {
            resultCode = refused;
            unsafe = fault;
        }
    }
    if (resultCode != ERROR_SUCCESS) {
        if (fault != nullptr)
            *fault = unsafe;
        return nullptr;
    }
    const bool wantsWrite = (handle->access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
    const bool wantsRead = (handle->access & (KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS)) != 0;
    const fs::path opened = folder.Entry(".");
    if ((wantsWrite && ::access(opened.c_str(), W_OK) != 0) ||
        (wantsRead && ::access(opened.c_str(), R_OK | X_OK) != 0)) {
        lastError = errno;
        resultCode = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    std::wstring path = m_path;
    path.append(L"\\").append(subKey);
    return std::shared_ptr<Key>(new Key(std::move(path), std::move(handle)));
}

std::shared_ptr<Key> Key::OpenKey(std::wstring_view subKey, const OptionSet& options, const AccessSet& access)
{
    return OpenOrThrow(subKey, options, access, false, "Unable to open the key");
}

std::shared_ptr<Key> Key::CreateKey(std::wstring_view subKey, const OptionSet& options, const AccessSet& access)
{
    return OpenOrThrow(subKey, options, access, true, "Unable to create the key");
}

std::shared_ptr<Key> Key::OpenOrThrow(std::wstring_view subKey, const OptionSet& options, const AccessSet& access,
                                      bool create, const char* failure)
{
    int32_t resultCode, lastError;
    std::string fault;
    auto key = Open(subKey, options, access, create, resultCode, lastError, &fault);
    if (!key)
        throw Exception(resultCode == ERROR_UNTRUSTED_KEY ? UntrustedKeyText(failure, m_path, subKey, fault) : failure,
                        resultCode, lastError, std::wstring(subKey), {});
    return key;
}

bool Key::KeyExists(std::wstring_view subKey, const OptionSet& options, const AccessSet& access)
{
    int32_t resultCode, lastError;
    std::string fault;
    if (Open(subKey, options, access, false, resultCode, lastError, &fault) != nullptr)
        return true;
    // A key another user could have put there is neither absent nor usable.
    if (resultCode == ERROR_UNTRUSTED_KEY)
        throw Exception(UntrustedKeyText("Unable to open the key", m_path, subKey, fault), resultCode, lastError,
                        std::wstring(subKey), {});
    return false;
}

bool Key::TryOpenKey(std::wstring_view subKey, std::shared_ptr<Key>& key, const OptionSet& options,
                     const AccessSet& access)
{
    if (!KeyExists(subKey, options, access))
        return false;
    key = OpenKey(subKey, options, access);
    return true;
}

int32_t Key::QueryValue(std::wstring_view name, RawData& data, int32_t& lastError, std::string* fault) const
{
    lastError = 0;
    if ((m_handle->access & KEY_QUERY_VALUE) == 0)
        return ERROR_ACCESS_DENIED;
    const fs::path dir = m_handle->Folder();
    if (dir.empty())
        return ERROR_FILE_NOT_FOUND;
    std::vector<StoredValue> values;
    if (const int32_t result = LoadValues(m_handle->Root(), m_handle->Below(), values, lastError, fault);
        result != ERROR_SUCCESS)
        return result;
    const auto it = FindValue(values, name);
    if (it == values.end())
        return ERROR_FILE_NOT_FOUND;
    data.type = it->type;
    data.bytes.assign(it->bytes.begin(), it->bytes.end());
    return ERROR_SUCCESS;
}

int32_t Key::SetValue(std::wstring_view name, uint32_t type, const std::vector<uint8_t>& bytes, int32_t& lastError,
                      std::string* fault)
{
    lastError = 0;
    if ((m_handle->access & KEY_SET_VALUE) == 0)
        return ERROR_ACCESS_DENIED;
    const fs::path dir = m_handle->Folder();
    if (dir.empty())
        return ERROR_ACCESS_DENIED;
    try {
        Utf16ToUtf8(name);
    } catch (const std::range_error&) {
        return ERROR_INVALID_PARAMETER;
    }
    return ChangeStoredValues(m_handle->Root(), m_handle->Below(), m_handle->OwnerOnly(), lastError, fault,
                              [&](std::vector<StoredValue>& values) -> int32_t {
                                  const std::string data(bytes.begin(), bytes.end());
                                  if (auto it = FindValue(values, name); it != values.end()) {
                                      it->type = type;
                                      it->bytes = data;
                                  } else {
                                      values.push_back({std::wstring(name), type, data});
                                  }
                                  return ERROR_SUCCESS;
                              });
}

int32_t Key::RemoveValue(std::wstring_view name, int32_t& lastError, std::string* fault)
{
    lastError = 0;
    if ((m_handle->access & KEY_SET_VALUE) == 0)
        return ERROR_ACCESS_DENIED;
    const fs::path dir = m_handle->Folder();
    if (dir.empty())
        return ERROR_FILE_NOT_FOUND;
    return ChangeStoredValues(m_handle->Root(), m_handle->Below(), m_handle->OwnerOnly(), lastError, fault,
                              [&](std::vector<StoredValue>& values) -> int32_t {
                                  const auto it = FindValue(values, name);
                                  if (it == values.end())
                                      return ERROR_FILE_NOT_FOUND;
                                  values.erase(it);
                                  return ERROR_SUCCESS;
                              });
}

bool Key::ValueExists(std::wstring_view name)
{
    RawData data;
    int32_t lastError;
    std::string fault;
    const int32_t result = QueryValue(name, data, lastError, &fault);
    // A record another user could have written is no answer either way.
    if (result == ERROR_UNTRUSTED_KEY)
        throw Exception(WithFault("Unable to read the value's buffer", fault), result, lastError, m_path,
                        std::wstring(name));
    return result == ERROR_SUCCESS;
}

std::shared_ptr<Value> Key::GetValue(std::wstring_view name)
{
    if (!ValueExists(name))
        throw Exception("No value exists with that Path", 0, 0, m_path, {});
    return std::make_shared<Value>(shared_from_this(), std::wstring(name));
}

bool Key::TryGetValue(std::wstring_view name, std::shared_ptr<Value>& value)
{
    if (!ValueExists(name))
        return false;
    value = std::make_shared<Value>(shared_from_this(), std::wstring(name));
    return true;
}

std::shared_ptr<Value> Key::NewValue(std::wstring_view name)
{
    return std::make_shared<Value>(shared_from_this(), std::wstring(name));
}

bool Key::DeleteValue(std::wstring_view name)
{
    int32_t lastError;
    std::string fault;
    const int32_t result = RemoveValue(name, lastError, &fault);
    if (result == ERROR_FILE_NOT_FOUND)
        return false;
    if (result != ERROR_SUCCESS)
        throw Exception(WithFault("Unable to delete the value", fault), result, lastError, m_path, std::wstring(name));
    return true;
}

ValueSet Key::ReadValues(const std::atomic<bool>* cancelFlag) const
{
    ValueSet set;
    if ((m_handle->access & KEY_QUERY_VALUE) == 0)
        throw Exception("Unable to read the values of the key " + Utf16ToUtf8Lossy(m_path), ERROR_ACCESS_DENIED, 0,
                        m_path, {});
    const fs::path dir = m_handle->Folder();
    if (dir.empty())
        return set;
    std::vector<StoredValue> values;
    int32_t lastError = 0;
    std::string fault;
    if (const int32_t result = LoadValues(m_handle->Root(), m_handle->Below(), values, lastError, &fault, cancelFlag);
        result != ERROR_SUCCESS)
        throw Exception(WithFault("Unable to read the values of the key " + Utf16ToUtf8Lossy(m_path), fault), result,
                        lastError, m_path, {});
    set.m_key = m_path;
    for (StoredValue& value : values)
        set.m_values.push_back({std::move(value.name), {value.type, {value.bytes.begin(), value.bytes.end()}}});
    return set;
}

std::vector<std::wstring> Key::SubKeyNames()
{
    if ((m_handle->access & KEY_ENUMERATE_SUB_KEYS) == 0)
        throw Exception("Unable to list the sub-keys", ERROR_ACCESS_DENIED, 0, m_path, {});
    std::vector<std::wstring> names;
    if (m_handle->Root().empty())
        return names;
    OpenFolder folder;
    int32_t lastError = 0;
    std::string unsafe;
    if (const int32_t result =
            OpenKeyFolder(m_handle->Root(), m_handle->Below(), std::nullopt, folder, lastError, unsafe))
        throw Exception(WithFault("Unable to list the sub-keys", unsafe), result, lastError, m_path, {});
    std::error_code error;
    for (fs::directory_iterator it(folder.Entry("."), error), end; !error && it != end; it.increment(error)) {
        std::wstring name;
        if (it->is_directory(error) && DecodeKeyComponent(it->path().filename().string(), name))
            names.push_back(std::move(name));
    }
    if (error)
        throw Exception("Unable to list the sub-keys", ResultFromErrno(error.value()), error.value(), m_path, {});
    std::sort(names.begin(), names.end());
    return names;
}

bool Key::DeleteKey(std::wstring_view subKey)
{
    if ((m_handle->access & KEY_CREATE_SUB_KEY) == 0)
        throw Exception("Unable to delete the key", ERROR_ACCESS_DENIED, 0, std::wstring(subKey), {});
    std::vector<std::string> components;
    try {
        components = SplitSubKey(subKey);
    } catch (const std::range_error&) {
        throw Exception("Unable to delete the key", ERROR_INVALID_PARAMETER, 0, std::wstring(subKey), {});
    }
    // An empty sub-key would name this key itself.
    if (m_handle->Root().empty() || components.empty())
        return false;
    // The folder that holds the key is reached as every key's is, so that
    // the removal happens in it, never through a link to elsewhere.
    fs::path parent = m_handle->Below();
    for (std::size_t i = 0; i + 1 < components.size(); ++i)
        parent /= components[i];
    OpenFolder folder;
    int32_t lastError = 0;
    std::string unsafe;
    if (const int32_t result = OpenKeyFolder(m_handle->Root(), parent, std::nullopt, folder, lastError, unsafe)) {
        if (result == ERROR_FILE_NOT_FOUND)
            return false;
        throw Exception(WithFault("Unable to delete the key", unsafe), result, lastError, std::wstring(subKey), {});
    }
    const fs::path dir = folder.Entry(components.back());
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(dir, error)))
        return false;
    fs::remove_all(dir, error);
    if (error)
        throw Exception("Unable to delete the key", ResultFromErrno(error.value()), error.value(), std::wstring(subKey),
                        {});
    return true;
}

// ---------------------------------------------------------------- Root keys

#define KEL_REGISTRY_ROOT(Type, Name, Kind) \
    Type::Type() : Key(Name, Kind) {} \
    const std::shared_ptr<Key>& Type::Instance() \
    { \
        static const std::shared_ptr<Key> instance = std::make_shared<Type>(); \
        return instance; \
    }

KEL_REGISTRY_ROOT(ClassesRootKey, L"HKEY_CLASSES_ROOT", RootKind::None)
KEL_REGISTRY_ROOT(CurrentConfigKey, L"HKEY_CURRENT_CONFIG", RootKind::None)
KEL_REGISTRY_ROOT(CurrentUserKey, L"HKEY_CURRENT_USER", RootKind::CurrentUser)
KEL_REGISTRY_ROOT(CurrentUserLocalSettingsKey, L"HKEY_CURRENT_USER_LOCAL_SETTINGS", RootKind::None)
KEL_REGISTRY_ROOT(DynDataKey, L"HKEY_DYN_DATA", RootKind::None)
KEL_REGISTRY_ROOT(LocalMachineKey, L"HKEY_LOCAL_MACHINE", RootKind::LocalMachine)
KEL_REGISTRY_ROOT(PerformanceDataKey, L"HKEY_PERFORMANCE_DATA", RootKind::None)
KEL_REGISTRY_ROOT(PerformanceNlsTextKey, L"HKEY_PERFORMANCE_NLSTEXT", RootKind::None)
KEL_REGISTRY_ROOT(PerformanceTextKey, L"HKEY_PERFORMANCE_TEXT", RootKind::None)
KEL_REGISTRY_ROOT(UsersKey, L"HKEY_USERS", RootKind::None)

#undef KEL_REGISTRY_ROOT

// ---------------------------------------------------------------- Value

Value::Value(std::shared_ptr<Key> key, std::wstring name) : m_key(std::move(key)), m_name(std::move(name)) {}

Key::RawData Value::Read()
{
    Key::RawData data;
    int32_t lastError;
    std::string fault;
    const int32_t result = m_key->QueryValue(m_name, data, lastError, &fault);
    if (result != ERROR_SUCCESS)
        throw Exception(WithFault("Unable to read the value's buffer", fault), result, lastError, m_key->Path(),
                        m_name);
    return data;
}

void Value::Write(uint32_t type, const std::vector<uint8_t>& bytes)
{
    int32_t lastError;
    std::string fault;
    const int32_t result = m_key->SetValue(m_name, type, bytes, lastError, &fault);
    if (result != ERROR_SUCCESS)
        throw Exception(WithFault("Unable to write the value's buffer", fault), result, lastError, m_key->Path(),
                        m_name);
}

std::wstring Value::GetString()
{
    const Key::RawData data = Read();
    std::wstring text = StringOf(data, m_key->Path(), m_name);
    m_type = data.type;
    return text;
}

// ---------------------------------------------------------------- ValueSet

const Key::RawData* ValueSet::Find(std::wstring_view name) const
{
    const std::wstring folded = Fold(name);
    for (const auto& [stored, data] : m_values)
        if (stored.size() == name.size() && Fold(stored) == folded)
            return &data;
    return nullptr;
}

std::optional<std::wstring> ValueSet::FindString(std::wstring_view name) const
{
    const Key::RawData* data = Find(name);
    if (data == nullptr)
        return std::nullopt;
    return StringOf(*data, m_key, std::wstring(name));
}

namespace {
std::vector<uint8_t> StringBytes(std::wstring_view text)
{
    const std::u16string units = ToUtf16Units(text);
    std::vector<uint8_t> bytes;
    bytes.reserve(2 * (units.size() + 1));
    for (char16_t u : units) {
        bytes.push_back(static_cast<uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

template <class T>
std::vector<uint8_t> NumberBytes(T number)
{
    std::vector<uint8_t> bytes(sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(number >> (8 * i));
    return bytes;
}

template <class T>
T BytesNumber(const std::vector<uint8_t>& bytes)
{
    T number = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        number |= static_cast<T>(bytes[i]) << (8 * i);
    return number;
}
}  // namespace

void Value::SetString(std::wstring_view text)
{
    const uint32_t type = m_type == REG_EXPAND_SZ ? REG_EXPAND_SZ : REG_SZ;
    Write(type, StringBytes(text));
    m_type = type;
}

void Value::SetExpandString(std::wstring_view text)
{
    Write(REG_EXPAND_SZ, StringBytes(text));
    m_type = REG_EXPAND_SZ;
}

template <class T>
T Value::ReadNumber(uint32_t type, const char* notThatType)
{
    const Key::RawData data = Read();
    if (data.type != type || data.bytes.size() != sizeof(T))
        throw Exception(notThatType, 0, 0, m_key->Path(), m_name);
    m_type = data.type;
    return BytesNumber<T>(data.bytes);
}

template <class T>
void Value::WriteNumber(uint32_t type, T number)
{
    Write(type, NumberBytes(number));
    m_type = type;
}

uint32_t Value::GetDword()
{
    return ReadNumber<uint32_t>(REG_DWORD, "Value is not a 32-bit number");
}

void Value::SetDword(uint32_t number)
{
    WriteNumber(REG_DWORD, number);
}

uint64_t Value::GetQword()
{
    return ReadNumber<uint64_t>(REG_QWORD, "Value is not a 64-bit number");
}

void Value::SetQword(uint64_t number)
{
    WriteNumber(REG_QWORD, number);
}

std::vector<uint8_t> Value::GetBinary()
{
    Key::RawData data = Read();
    m_type = data.type;
    return std::move(data.bytes);
}

void Value::SetBinary(const std::vector<uint8_t>& bytes)
{
    Write(REG_BINARY, bytes);
    m_type = REG_BINARY;
}

}  // namespace Orvalin::Registry
