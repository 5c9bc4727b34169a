#pragma once
// Settings store with the registry's model: keys holding sub-keys and typed,
// named values, reached through predefined root keys.
//
// Where it lives: each root key is a folder tree, one folder per key and a
// "values" file per folder.
//   HKEY_CURRENT_USER  -> $KEL_REGISTRY_USER_ROOT, else $XDG_CONFIG_HOME/kel/registry,
//                         else ~/.config/kel/registry
//   HKEY_LOCAL_MACHINE -> $KEL_REGISTRY_MACHINE_ROOT, else /etc/kel/registry
// The other predefined roots have no store: nothing exists below them.
// Key and value names match without regard to case. Writers take a lock on
// the key and replace its values file through a temporary file and a rename,
// so concurrent writers in any number of threads and processes lose nothing
// and readers never see a half-written file; a writer that waits for
// another's lock is ended by the program's cancel, before it writes. The
// folders and files made get fixed bits whatever the umask (0700 and 0600 for
// per-user keys and for a key that holds a password, 0755 and 0644 for other
// machine keys; a key's lock file is 0600 in every key, so that no other
// user can hold its writers), each folder made only below one found sound,
// and a key in a folder or file another user controls is refused when it is
// opened, read or written (ERROR_UNTRUSTED_KEY), never taken as it is.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Orvalin::Registry {

// Value types, numbered as the stored files record them.
enum ValueType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_QWORD = 11,
};

// Result codes carried by Exception.
enum ResultCode : int32_t {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_WRITE_FAULT = 29,
    ERROR_READ_FAULT = 30,
    ERROR_GEN_FAILURE = 31,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_DISK_FULL = 112,
    ERROR_BADDB = 1009,
    ERROR_BADKEY = 1010,
    // A key another user could have put in place, refused whole: one of its
    // folders from the store's root down, or its values file, is another
    // user's (root's excepted) or can be written by other users (a folder
    // with the sticky bit excepted), or a folder below the root is a link.
    // The exception's text names the key and what is wrong with which
    // folder or file. (An application-defined number.)
    ERROR_UNTRUSTED_KEY = 0x20000001,
};

// The kind of the listed wait (CommonLib/ListedWaits.h) of a writer for
// the lock of a key another writer holds.
inline constexpr std::string_view KeyLockWaitKind = "settings lock";

enum class Access : int32_t { Read = 0, Write = 1, ReadWrite = 2, Execute = 3, View32 = 4, View64 = 5, AllAccess = 6 };
enum class Option : int32_t { BackupRestore = 0, CreateLink = 1, NonVolatile = 2, Volatile = 3 };

// Access mask bits.
inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr uint32_t KEY_NOTIFY = 0x0010;
inline constexpr uint32_t KEY_CREATE_LINK = 0x0020;
inline constexpr uint32_t KEY_WOW64_64KEY = 0x0100;
inline constexpr uint32_t KEY_WOW64_32KEY = 0x0200;
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t KEY_EXECUTE = 0x20019;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;
// Options bits.
inline constexpr uint32_t REG_OPTION_NON_VOLATILE = 0x0;
inline constexpr uint32_t REG_OPTION_VOLATILE = 0x1;
inline constexpr uint32_t REG_OPTION_CREATE_LINK = 0x2;
inline constexpr uint32_t REG_OPTION_BACKUP_RESTORE = 0x4;

using AccessSet = std::set<Access>;
using OptionSet = std::set<Option>;

uint32_t AccessMask(const AccessSet& access);
uint32_t OptionsWord(const OptionSet& options);

class Exception : public std::runtime_error {
public:
    Exception(const std::string& message, int32_t resultCode, int32_t lastError, std::wstring key,
              std::wstring valueName);

    int32_t ResultCode() const { return m_resultCode; }
    // The errno value behind the failure, 0 when no system call failed.
    int32_t LastError() const { return m_lastError; }
    const std::wstring& Key() const { return m_key; }
    const std::wstring& ValueName() const { return m_valueName; }
    // The system's text for LastError(), empty when there is none.
    std::string SystemMessage() const;

private:
    int32_t m_resultCode;
    int32_t m_lastError;
    std::wstring m_key;
    std::wstring m_valueName;
};

class Value;
class ValueSet;

// An open key. Always held by shared ownership; values keep their key alive.
class Key : public std::enable_shared_from_this<Key> {
public:
    virtual ~Key();
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    // "Unable to open the key" with the result code and the sub-key name.
    std::shared_ptr<Key> OpenKey(std::wstring_view subKey, const OptionSet& options = {Option::NonVolatile},
                                 const AccessSet& access = {Access::ReadWrite});
    // Opens the sub-key, creating it and any missing keys on the way. Both
    // throw "Unable to open the key <path>: <what is wrong>" ("create")
    // for a key refused as ERROR_UNTRUSTED_KEY.
    std::shared_ptr<Key> CreateKey(std::wstring_view subKey, const OptionSet& options = {Option::NonVolatile},
                                   const AccessSet& access = {Access::ReadWrite});
    // False when the key is missing or cannot be opened; a key refused as
    // ERROR_UNTRUSTED_KEY throws as OpenKey does.
    bool KeyExists(std::wstring_view subKey, const OptionSet& options = {Option::NonVolatile},
                   const AccessSet& access = {Access::ReadWrite});
    bool TryOpenKey(std::wstring_view subKey, std::shared_ptr<Key>& key,
                    const OptionSet& options = {Option::NonVolatile}, const AccessSet& access = {Access::ReadWrite});

    // Every value of the key from one read of its values file, for a caller
    // that reads many of them and must tell a store it cannot read from
    // values that are not there: a values file that is no regular file (a
    // pipe, a link to a device), is damaged, cannot be read or changed while
    // it was read throws "Unable to read the values of the key <path>: "
    // followed by what is wrong with which file. The file is read as the
    // file module reads every file (CommonLib/FileAccess.h), the flag, when
    // given, looked at before every block; a missing values file is a key
    // without values.
    ValueSet ReadValues(const std::atomic<bool>* cancelFlag = nullptr) const;

    bool ValueExists(std::wstring_view name);
    // "No value exists with that Path" when the value does not exist.
    std::shared_ptr<Value> GetValue(std::wstring_view name);
    bool TryGetValue(std::wstring_view name, std::shared_ptr<Value>& value);
    // A value object for a value that may not exist yet (to write it).
    std::shared_ptr<Value> NewValue(std::wstring_view name);
    // Removes a value; false when it did not exist.
    bool DeleteValue(std::wstring_view name);

    // The names of the sub-keys, sorted, in small letters: the store keeps a
    // key's name only in that form, so a caller that needs the spelling it
    // was created with records it in a value of its own. "Unable to list the
    // sub-keys" when the key cannot be read.
    std::vector<std::wstring> SubKeyNames();
    // Removes a sub-key with everything below it; false when there was none.
    // "Unable to delete the key" when it cannot be removed.
    bool DeleteKey(std::wstring_view subKey);

    const std::wstring& Path() const { return m_path; }
    int32_t Disposition() const { return m_disposition; }

    // Raw typed access, used by Value.
    struct RawData {
        uint32_t type = REG_NONE;
        std::vector<uint8_t> bytes;
    };
    // Each returns the result code (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND for a
    // missing value, ...) and sets lastError to the errno behind a failure;
    // `fault`, when given, gets what is wrong with the key's values file,
    // naming it, when that is why (it is no regular file, is damaged, cannot
    // be read or changed while it was read).
    int32_t QueryValue(std::wstring_view name, RawData& data, int32_t& lastError, std::string* fault = nullptr) const;
    int32_t SetValue(std::wstring_view name, uint32_t type, const std::vector<uint8_t>& bytes, int32_t& lastError,
                     std::string* fault = nullptr);
    int32_t RemoveValue(std::wstring_view name, int32_t& lastError, std::string* fault = nullptr);

    struct Handle;

protected:
    // Root keys of the stores; the store folder is resolved on every call
    // (nothing is cached), so the redirection variables take effect at once.
    enum class RootKind { None, CurrentUser, LocalMachine };
    Key(std::wstring rootName, RootKind rootKind);

private:
    Key(std::wstring path, std::shared_ptr<const Handle> handle);
    // `fault`, when given, gets what is wrong with a key refused as
    // ERROR_UNTRUSTED_KEY.
    std::shared_ptr<Key> Open(std::wstring_view subKey, const OptionSet& options, const AccessSet& access, bool create,
                              int32_t& resultCode, int32_t& lastError, std::string* fault);
    // Open, with failure as the text of the Exception it throws on failure.
    std::shared_ptr<Key> OpenOrThrow(std::wstring_view subKey, const OptionSet& options, const AccessSet& access,
                                     bool create, const char* failure);

    std::wstring m_path;
    int32_t m_disposition = 1;
    std::shared_ptr<const Handle> m_handle;
};

class ClassesRootKey : public Key {
public:
    ClassesRootKey();
    static const std::shared_ptr<Key>& Instance();
};
class CurrentConfigKey : public Key {
public:
    CurrentConfigKey();
    static const std::shared_ptr<Key>& Instance();
};
class CurrentUserKey : public Key {
public:
    CurrentUserKey();
    static const std::shared_ptr<Key>& Instance();
};
class CurrentUserLocalSettingsKey : public Key {
public:
    CurrentUserLocalSettingsKey();
    static const std::shared_ptr<Key>& Instance();
};
class DynDataKey : public Key {
public:
    DynDataKey();
    static const std::shared_ptr<Key>& Instance();
};
class LocalMachineKey : public Key {
public:
    LocalMachineKey();
    static const std::shared_ptr<Key>& Instance();
};
class PerformanceDataKey : public Key {
public:
    PerformanceDataKey();
    static const std::shared_ptr<Key>& Instance();
};
class PerformanceNlsTextKey : public Key {
public:
    PerformanceNlsTextKey();
    static const std::shared_ptr<Key>& Instance();
};
class PerformanceTextKey : public Key {
public:
    PerformanceTextKey();
    static const std::shared_ptr<Key>& Instance();
};
class UsersKey : public Key {
public:
    UsersKey();
    static const std::shared_ptr<Key>& Instance();
};

// The values of one key as Key::ReadValues read them, names matched without
// regard to case.
class ValueSet {
public:
    // The value's type and data; null when the key has no such value.
    const Key::RawData* Find(std::wstring_view name) const;
    // The value's text as Value::GetString gives it ("Value is not a string"
    // for another type); nothing when the key has no such value.
    std::optional<std::wstring> FindString(std::wstring_view name) const;

private:
    friend class Key;
    std::wstring m_key;
    std::vector<std::pair<std::wstring, Key::RawData>> m_values;
};

// A named value of a key.
class Value {
public:
    Value(std::shared_ptr<Key> key, std::wstring name);

    // REG_SZ / REG_EXPAND_SZ only ("Value is not a string"); no expansion.
    std::wstring GetString();
    // Written under the type last read, REG_SZ when none was.
    void SetString(std::wstring_view text);
    // REG_DWORD ("Value is not a 32-bit number") and REG_QWORD ("Value is not a 64-bit number").
    uint32_t GetDword();
    void SetDword(uint32_t number);
    uint64_t GetQword();
    void SetQword(uint64_t number);
    std::vector<uint8_t> GetBinary();
    void SetBinary(const std::vector<uint8_t>& bytes);
    // Writes the string as REG_EXPAND_SZ.
    void SetExpandString(std::wstring_view text);

    uint32_t Type() const { return m_type; }
    const std::wstring& Name() const { return m_name; }
    const std::shared_ptr<Key>& GetKey() const { return m_key; }

private:
    Key::RawData Read();
    void Write(uint32_t type, const std::vector<uint8_t>& bytes);
    // A number stored as its little-endian bytes under the one type given.
    template <class T>
    T ReadNumber(uint32_t type, const char* notThatType);
    template <class T>
    void WriteNumber(uint32_t type, T number);

    std::shared_ptr<Key> m_key;
    std::wstring m_name;
    uint32_t m_type = REG_NONE;
};

}  // namespace Orvalin::Registry
