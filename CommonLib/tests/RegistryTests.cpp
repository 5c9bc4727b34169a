#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "CommonLib/FileAccess.h"
#include "CommonLib/ListedWaits.h"
#include "CommonLib/Registry.h"
#include "CommonLib/tests/OtherUser.h"
#include "CommonLib/tests/PipeRescue.h"
#include "CommonLib/tests/RefusalTexts.h"
#include "CommonLib/tests/TempDir.h"
#include "tests/support/Patience.h"

namespace Orvalin::Registry {
namespace {

namespace fs = std::filesystem;
using Testing::TempDir;

template <class F>
Exception CaughtBy(F&& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e;
    }
    ADD_FAILURE() << "no Registry::Exception";
    return Exception("none", -1, -1, L"", L"");
}

class RegistryStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("KEL_REGISTRY_USER_ROOT", (m_dir / "user").c_str(), 1);
        setenv("KEL_REGISTRY_MACHINE_ROOT", (m_dir / "machine").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("KEL_REGISTRY_USER_ROOT");
        unsetenv("KEL_REGISTRY_MACHINE_ROOT");
    }
    std::shared_ptr<Key> AppKey() { return CurrentUserKey::Instance()->CreateKey(L"Software\\Kel\\Settings"); }

    TempDir m_dir;
};

TEST_F(RegistryStore, CreateWriteAndReadBackThroughNewObjects)
{
    auto key = AppKey();
    EXPECT_EQ(key->Path(), L"HKEY_CURRENT_USER\\Software\\Kel\\Settings");
    EXPECT_EQ(key->Disposition(), 1);
    key->NewValue(L"Name")->SetString(L"caf\u00E9 \U0001F600");
    key->NewValue(L"Count")->SetDword(42);
    key->NewValue(L"Big")->SetQword(0x1122334455667788ull);
    key->NewValue(L"Blob")->SetBinary({0, 1, 2, 255});
    key->NewValue(L"")->SetString(L"default value");

    // Fresh objects, names in other case: the store, not memory, answers.
    auto again = CurrentUserKey::Instance()->OpenKey(L"SOFTWARE\\kel\\settings");
    EXPECT_EQ(again->Path(), L"HKEY_CURRENT_USER\\SOFTWARE\\kel\\settings");
    EXPECT_EQ(again->GetValue(L"name")->GetString(), L"caf\u00E9 \U0001F600");
    EXPECT_EQ(again->GetValue(L"Count")->GetDword(), 42u);
    EXPECT_EQ(again->GetValue(L"Big")->GetQword(), 0x1122334455667788ull);
    EXPECT_EQ(again->GetValue(L"Blob")->GetBinary(), (std::vector<uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(again->GetValue(L"")->GetString(), L"default value");
    EXPECT_TRUE(fs::exists(m_dir / "user" / "software" / "kel" / "settings" / "values.reg"));

    // Step by step opening gives the same key.
    auto software = CurrentUserKey::Instance()->OpenKey(L"Software");
    auto kel = software->OpenKey(L"Kel");
    EXPECT_EQ(kel->OpenKey(L"Settings")->GetValue(L"Count")->GetDword(), 42u);

    // Overwriting keeps one value.
    again->GetValue(L"COUNT")->SetDword(7);
    EXPECT_EQ(key->GetValue(L"count")->GetDword(), 7u);
    EXPECT_TRUE(key->DeleteValue(L"Count"));
    EXPECT_FALSE(key->DeleteValue(L"Count"));
    EXPECT_FALSE(key->ValueExists(L"Count"));
}

TEST_F(RegistryStore, MissingKeysAndValues)
{
    auto key = AppKey();
    const Exception open = CaughtBy([&] { key->OpenKey(L"Missing\\Deeper"); });
    EXPECT_STREQ(open.what(), "Unable to open the key");
    EXPECT_EQ(open.ResultCode(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(open.Key(), L"Missing\\Deeper");
    EXPECT_EQ(open.ValueName(), L"");
    EXPECT_EQ(open.SystemMessage(), "No such file or directory");

    std::shared_ptr<Key> out;
    EXPECT_FALSE(key->TryOpenKey(L"Missing", out));
    EXPECT_FALSE(out);
    EXPECT_FALSE(key->KeyExists(L"Missing"));
    EXPECT_TRUE(CurrentUserKey::Instance()->TryOpenKey(L"Software\\Kel", out));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Path(), L"HKEY_CURRENT_USER\\Software\\Kel");

    const Exception value = CaughtBy([&] { key->GetValue(L"Nothing"); });
    EXPECT_STREQ(value.what(), "No value exists with that Path");
    EXPECT_EQ(value.ResultCode(), 0);
    EXPECT_EQ(value.LastError(), 0);
    EXPECT_EQ(value.Key(), key->Path());
    EXPECT_EQ(value.ValueName(), L"");
    std::shared_ptr<Value> found;
    EXPECT_FALSE(key->TryGetValue(L"Nothing", found));
    EXPECT_FALSE(found);

    // A value object for a value removed meanwhile reports the read failure.
    auto vanishing = key->NewValue(L"Gone");
    const Exception read = CaughtBy([&] { vanishing->GetString(); });
    EXPECT_STREQ(read.what(), "Unable to read the value's buffer");
    EXPECT_EQ(read.ResultCode(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(read.ValueName(), L"Gone");

    // Roots without a store hold nothing.
    for (const auto& root : {ClassesRootKey::Instance(), UsersKey::Instance(), CurrentConfigKey::Instance(),
                             PerformanceDataKey::Instance(), DynDataKey::Instance()}) {
        EXPECT_FALSE(root->KeyExists(L"Software")) << std::string(root->Path().begin(), root->Path().end());
        EXPECT_FALSE(root->ValueExists(L"x"));
        EXPECT_THROW(root->CreateKey(L"Software"), Exception);
    }
    EXPECT_EQ(PerformanceNlsTextKey::Instance()->Path(), L"HKEY_PERFORMANCE_NLSTEXT");
    EXPECT_EQ(CurrentUserLocalSettingsKey::Instance()->Path(), L"HKEY_CURRENT_USER_LOCAL_SETTINGS");
    EXPECT_EQ(PerformanceTextKey::Instance()->Path(), L"HKEY_PERFORMANCE_TEXT");
}

TEST_F(RegistryStore, TypedReadsRefuseOtherTypes)
{
    auto key = AppKey();
    key->NewValue(L"Number")->SetDword(1);
    key->NewValue(L"Text")->SetString(L"x");
    const Exception notString = CaughtBy([&] { key->GetValue(L"Number")->GetString(); });
    EXPECT_STREQ(notString.what(), "Value is not a string");
    EXPECT_EQ(notString.ResultCode(), 0);
    EXPECT_EQ(notString.Key(), key->Path());
    EXPECT_EQ(notString.ValueName(), L"Number");
    EXPECT_STREQ(CaughtBy([&] { key->GetValue(L"Text")->GetDword(); }).what(), "Value is not a 32-bit number");
    EXPECT_STREQ(CaughtBy([&] { key->GetValue(L"Number")->GetQword(); }).what(), "Value is not a 64-bit number");
}

TEST_F(RegistryStore, StringDataForms)
{
    auto key = AppKey();
    int32_t lastError = 0;
    // Without a terminating 0 every character is kept; a lone terminator reads as empty.
    ASSERT_EQ(key->SetValue(L"NoNul", REG_SZ, {'a', 0, 'b', 0}, lastError), ERROR_SUCCESS);
    ASSERT_EQ(key->SetValue(L"Empty", REG_SZ, {0, 0}, lastError), ERROR_SUCCESS);
    ASSERT_EQ(key->SetValue(L"Odd", REG_SZ, {'a', 0, 'b'}, lastError), ERROR_SUCCESS);
    ASSERT_EQ(key->SetValue(L"Expand", REG_EXPAND_SZ, {'%', 0, 'H', 0, '%', 0, 0, 0}, lastError), ERROR_SUCCESS);
    EXPECT_EQ(key->GetValue(L"NoNul")->GetString(), L"ab");
    EXPECT_EQ(key->GetValue(L"Empty")->GetString(), L"");
    EXPECT_EQ(key->GetValue(L"Odd")->GetString(), L"a");

    // A value read as expandable is written back expandable, a new one plain.
    auto expand = key->GetValue(L"Expand");
    EXPECT_EQ(expand->Type(), REG_NONE);
    EXPECT_EQ(expand->GetString(), L"%H%");  // never expanded
    EXPECT_EQ(expand->Type(), REG_EXPAND_SZ);
    expand->SetString(L"%PATH%");
    Key::RawData raw;
    ASSERT_EQ(key->QueryValue(L"Expand", raw, lastError), ERROR_SUCCESS);
    EXPECT_EQ(raw.type, REG_EXPAND_SZ);
    auto fresh = key->NewValue(L"Fresh");
    fresh->SetString(L"ab");
    ASSERT_EQ(key->QueryValue(L"Fresh", raw, lastError), ERROR_SUCCESS);
    EXPECT_EQ(raw.type, REG_SZ);
    EXPECT_EQ(raw.bytes, (std::vector<uint8_t>{'a', 0, 'b', 0, 0, 0}));
}

TEST_F(RegistryStore, ValueKeepsItsKeyAlive)
{
    std::shared_ptr<Value> value;
    std::weak_ptr<Key> watch;
    {
        auto key = AppKey();
        key->NewValue(L"Kept")->SetString(L"yes");
        value = key->GetValue(L"Kept");
        watch = key;
    }
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(value->GetString(), L"yes");
    EXPECT_EQ(value->GetKey()->Path(), L"HKEY_CURRENT_USER\\Software\\Kel\\Settings");
    value.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(RegistryStore, ReadOnlyAccessRefusesWrites)
{
    AppKey();
    auto readOnly =
        CurrentUserKey::Instance()->OpenKey(L"Software\\Kel\\Settings", {Option::NonVolatile}, {Access::Read});
    const Exception write = CaughtBy([&] { readOnly->NewValue(L"x")->SetString(L"y"); });
    EXPECT_STREQ(write.what(), "Unable to write the value's buffer");
    EXPECT_EQ(write.ResultCode(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(write.ValueName(), L"x");
    auto writeOnly = CurrentUserKey::Instance()->OpenKey(L"Software\\Kel\\Settings", {}, {Access::Write});
    writeOnly->NewValue(L"w")->SetDword(1);
    EXPECT_FALSE(writeOnly->ValueExists(L"w"));  // no query right
    EXPECT_TRUE(readOnly->ValueExists(L"w"));
}

TEST_F(RegistryStore, FolderPermissionsAreHonoured)
{
    auto key = AppKey();
    key->NewValue(L"Visible")->SetDword(5);
    const fs::path dir = m_dir / "user" / "software" / "kel" / "settings";
    for (fs::path p = dir; p != m_dir.Path().parent_path(); p = p.parent_path())
        ::chmod(p.c_str(), 0755);
    ::chmod(dir.c_str(), 0555);
    ::chmod((dir / "values.reg").c_str(), 0644);

    // Read access works, write access is refused; checked as an ordinary user.
    auto checks = [] {
        auto root = CurrentUserKey::Instance();
        bool ok = true;
        try {
            root->OpenKey(L"Software\\Kel\\Settings");
            ok = false;
        } catch (const Exception& e) {
            ok = ok && e.ResultCode() == ERROR_ACCESS_DENIED && e.LastError() == EACCES;
        }
        auto readOnly = root->OpenKey(L"Software\\Kel\\Settings", {}, {Access::Read});
        ok = ok && readOnly->GetValue(L"Visible")->GetDword() == 5;
        try {
            root->CreateKey(L"Software\\Kel\\Settings\\Child");
            ok = false;
        } catch (const Exception& e) {
            ok = ok && e.ResultCode() == ERROR_ACCESS_DENIED;
        }
        return ok;
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(checks());
    } else {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(dropped && checks() ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ::chmod(dir.c_str(), 0755);
}

// The per-user store keeps passwords in scrambled form: nobody but its owner
// may read it. The machine store is there for every user to read, except its
// keys that hold a password (a service's account password), whose scrambled
// form the library itself could turn back.
TEST_F(RegistryStore, PerUserKeysAreTheOwnersAloneAndMachineKeysReadableByAll)
{
    const mode_t umaskBefore = ::umask(022);
    AppKey()->NewValue(L"Password")->SetString(L"scrambled");
    LocalMachineKey::Instance()->CreateKey(L"SYSTEM\\Kel")->NewValue(L"Shared")->SetDword(1);
    const auto service = LocalMachineKey::Instance()->CreateKey(L"SYSTEM\\Kel\\Service");
    service->NewValue(L"ImagePath")->SetString(L"/bin/true");
    const auto extract = LocalMachineKey::Instance()->CreateKey(L"SYSTEM\\Kel\\Connection");
    extract->NewValue(L"ExtractPwd")->SetString(L"scrambled");
    ::umask(umaskBefore);

    const auto mode = [](const fs::path& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return status.st_mode & 07777;
    };
    const fs::path user = m_dir / "user";
    for (const fs::path& folder :
         {user, user / "software", user / "software" / "kel", user / "software" / "kel" / "settings"})
        EXPECT_EQ(mode(folder), 0700u) << folder;
    EXPECT_EQ(mode(user / "software" / "kel" / "settings" / "values.reg"), 0600u);
    EXPECT_EQ(mode(user / "software" / "kel" / "settings" / ".lock"), 0600u);
    const fs::path machine = m_dir / "machine" / "system" / "kel";
    EXPECT_EQ(mode(machine), 0755u);
    EXPECT_EQ(mode(machine / "values.reg"), 0644u);
    EXPECT_EQ(mode(machine / "service"), 0755u);
    EXPECT_EQ(mode(machine / "service" / "values.reg"), 0644u);
    service->NewValue(L"Password")->SetString(L"scrambled");
    for (const fs::path& key : {machine / "service", machine / "connection"}) {
        EXPECT_EQ(mode(key), 0700u) << key;
        EXPECT_EQ(mode(key / "values.reg"), 0600u) << key;
    }
    EXPECT_EQ(service->GetValue(L"Password")->GetString(), L"scrambled");
}

mode_t ModeOf(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Whatever the umask, every folder the store makes (from the first missing
// one above its root down to the key) and the key's values and lock files
// get the bits of their key: the umask never opens a key to others, nor
// closes a machine key to its readers.
TEST_F(RegistryStore, FoldersAndFilesTakeTheirKeysBitsWhateverTheUmask)
{
    const struct {
        const char* what;
        const char* variable;
        std::shared_ptr<Key> (*root)();
        const wchar_t* value;
        mode_t folders, keyFolder, values, lock;
    } kinds[] = {
        {"per-user key", "KEL_REGISTRY_USER_ROOT", [] { return CurrentUserKey::Instance(); }, L"Name", 0700, 0700, 0600,
         0600},
        {"per-user key with a password", "KEL_REGISTRY_USER_ROOT", [] { return CurrentUserKey::Instance(); },
         L"Password", 0700, 0700, 0600, 0600},
        // The lock file holds nothing, but is its owner's alone in every key:
        // whoever can open it can hold the key's writers.
        {"machine key", "KEL_REGISTRY_MACHINE_ROOT", [] { return LocalMachineKey::Instance(); }, L"ImagePath", 0755,
         0755, 0644, 0600},
        {"machine key with a password", "KEL_REGISTRY_MACHINE_ROOT", [] { return LocalMachineKey::Instance(); },
         L"Password", 0755, 0700, 0600, 0600},
    };
    for (const mode_t mask : {0000, 0022, 0077}) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(kind.what) + ", umask 0" + std::to_string(mask / 8 % 8) +
                         std::to_string(mask % 8));
            const fs::path top = m_dir / "store";
            const fs::path root = top / "kel" / "registry";
            fs::remove_all(top);
            // A root named with a last "/" names the same folders.
            setenv(kind.variable, (root.string() + (mask == 0022 ? "/" : "")).c_str(), 1);
            const mode_t before = ::umask(mask);
            const auto key = kind.root()->CreateKey(L"SYSTEM\\Services\\M0");
            key->NewValue(kind.value)->SetString(L"x");
            ::umask(before);
            const fs::path folder = root / "system" / "services" / "m0";
            for (const fs::path& made : {top, top / "kel", root, root / "system", root / "system" / "services"})
                EXPECT_EQ(ModeOf(made), kind.folders) << made;
            EXPECT_EQ(ModeOf(folder), kind.keyFolder);
            EXPECT_EQ(ModeOf(folder / "values.reg"), kind.values);
            EXPECT_EQ(ModeOf(folder / ".lock"), kind.lock);
            EXPECT_EQ(kind.root()->OpenKey(L"SYSTEM\\Services\\M0")->GetValue(kind.value)->GetString(), L"x");
        }
    }
}

// What a refused key gives each way in: its opening, its presence, the
// read of its values, of one value and of whether a value is there, and a
// write, every one ERROR_UNTRUSTED_KEY with a text that names what is wrong
// with which folder or file; the write changes nothing.
void ExpectRefusedEveryWay(const std::shared_ptr<Key>& root, const std::wstring& subKey,
                           const std::shared_ptr<Key>& opened, const fs::path& valuesFile, const std::string& fault)
{
    const auto refused = [&](const std::function<void()>& use, const char* what) {
        const Exception e = CaughtBy(use);
        EXPECT_EQ(e.ResultCode(), ERROR_UNTRUSTED_KEY) << what;
        EXPECT_THAT(std::string(e.what()), ::testing::EndsWith(": " + fault)) << what;
    };
    const std::string before = Testing::ReadBytes(valuesFile);
    refused([&] { root->OpenKey(subKey); }, "open");
    refused([&] { root->CreateKey(subKey); }, "create");
    refused([&] { root->KeyExists(subKey); }, "exists");
    refused([&] { opened->ReadValues(); }, "read values");
    refused([&] { opened->NewValue(L"ImagePath")->GetString(); }, "read a value");
    refused([&] { opened->ValueExists(L"ImagePath"); }, "value exists");
    refused([&] { opened->NewValue(L"ImagePath")->SetString(L"/bin/false"); }, "write");
    EXPECT_EQ(Testing::ReadBytes(valuesFile), before);
}

// A key is taken only from folders and a values file that no other user
// controls: a folder from the store's root down, or the values file, that
// other users can write (a folder without the sticky bit), or a link in
// place of a key's folder, is refused by name. A folder with the sticky bit
// keeps each user to their own entries, and is sound.
TEST_F(RegistryStore, AKeyOthersCanWriteIsRefusedByName)
{
    const auto root = LocalMachineKey::Instance();
    const auto opened = root->CreateKey(L"SYSTEM\\Services\\M0");
    opened->NewValue(L"ImagePath")->SetString(L"/bin/true");
    const fs::path store = m_dir / "machine";
    const fs::path services = store / "system" / "services";
    const fs::path folder = services / "m0";
    const fs::path file = folder / "values.reg";
    const auto folderOpen = [](const fs::path& path) { return Testing::OthersCanWriteText(true, path); };
    // A group's write bit is refused for a group of others (which root can
    // give the folder or file), not for the owner's group alone.
    const bool groupOfOthers = ::geteuid() == 0 || !IsPrivateGroupOf(::geteuid(), ::getegid());
    const struct {
        const char* what;
        fs::path changed;
        mode_t mode;
        std::string fault;
        bool group;
    } cases[] = {
        {"the store's root open to all", store, 0777, folderOpen(store), false},
        {"the services folder open to all", services, 0777, folderOpen(services), false},
        {"the services folder open to its group", services, 0775, folderOpen(services), true},
        {"the key's folder open to others", folder, 0757, folderOpen(folder), false},
        {"the values file open to all", file, 0666, Testing::OthersCanWriteText(false, file), false},
        {"the values file open to its group", file, 0664, Testing::OthersCanWriteText(false, file), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.group && !groupOfOthers)
            continue;
        const mode_t was = ModeOf(c.changed);
        ASSERT_EQ(::chmod(c.changed.c_str(), c.mode), 0);
        if (c.group && ::geteuid() == 0) {
            ASSERT_EQ(::chown(c.changed.c_str(), static_cast<uid_t>(-1), 65534), 0);
        }
        ExpectRefusedEveryWay(root, L"SYSTEM\\Services\\M0", opened, file, c.fault);
        ::chmod(c.changed.c_str(), was);
        if (c.group && ::geteuid() == 0) {
            ASSERT_EQ(::chown(c.changed.c_str(), static_cast<uid_t>(-1), 0), 0);
        }
        EXPECT_EQ(opened->GetValue(L"ImagePath")->GetString(), L"/bin/true");
    }

    // A link in place of the key's folder is never followed.
    fs::rename(folder, services / "elsewhere");
    fs::create_directory_symlink(services / "elsewhere", folder);
    ExpectRefusedEveryWay(root, L"SYSTEM\\Services\\M0", opened, file, Testing::LinkText(folder));
    fs::remove(folder);
    fs::rename(services / "elsewhere", folder);

    // Sticky folders open to all are sound: nobody can move another's entry.
    ASSERT_EQ(::chmod(services.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(store.c_str(), 01777), 0);
    EXPECT_EQ(root->OpenKey(L"SYSTEM\\Services\\M0")->GetValue(L"ImagePath")->GetString(), L"/bin/true");
    opened->NewValue(L"ImagePath")->SetString(L"/bin/true 2");
    EXPECT_EQ(opened->ReadValues().FindString(L"ImagePath"), L"/bin/true 2");
}

// Write that the mode bits do not show is write all the same: an access
// control list that lets another user write the values file, the key's
// folder or a folder above it, and a group write bit of root's group when
// another account has that group as its own (seen in a mount namespace of a
// child's, with a passwd of the test's), are refused by name every way in.
// A list whose mask takes the write away is sound. Needs root.
TEST_F(RegistryStore, WriteThatTheModeBitsDoNotShowIsRefusedByName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the test lets uid 65534 write, and sees an account of root's group";
    if (!Testing::RootsGroupIsRootsAlone())
        GTEST_SKIP() << "root's group is no group of root's alone here";
    const auto root = LocalMachineKey::Instance();
    const auto opened = root->CreateKey(L"SYSTEM\\Services\\M0");
    opened->NewValue(L"ImagePath")->SetString(L"/bin/true");
    const fs::path services = m_dir / "machine" / "system" / "services";
    const fs::path folder = services / "m0";
    const fs::path file = folder / "values.reg";
    const std::string other = ::getpwuid(Testing::OtherUserId)->pw_name;
    const auto listText = [&](const fs::path& path, bool isFolder) {
        return Testing::Named(isFolder, path) +
               " can be written by other users through its access control list (user " + other + ")" +
               (isFolder ? " and has no sticky bit" : "") + ": take away their write (setfacl -x u:" + other + " \"" +
               path.string() + "\")";
    };
    for (const auto& [changed, isFolder] :
         {std::pair{file, false}, std::pair{folder, true}, std::pair{services, true}}) {
        SCOPED_TRACE(changed);
        const mode_t was = ModeOf(changed);
        ASSERT_TRUE(Testing::SetAccessList(changed, {{false, Testing::OtherUserId, 7}}));
        ExpectRefusedEveryWay(root, L"SYSTEM\\Services\\M0", opened, file, listText(changed, isFolder));
        // The mask decides what the entry lets through.
        ASSERT_TRUE(Testing::SetAccessList(changed, {{false, Testing::OtherUserId, 7}}, 5));
        EXPECT_EQ(root->OpenKey(L"SYSTEM\\Services\\M0")->GetValue(L"ImagePath")->GetString(), L"/bin/true");
        ASSERT_EQ(::removexattr(changed.c_str(), "system.posix_acl_access"), 0);
        ASSERT_EQ(::chmod(changed.c_str(), was), 0);
    }

    const KelTest::FileBindings accounts = Testing::AccountsWith(m_dir.Path(), Testing::AccountOfRootsGroup, "");
    for (const auto& [changed, isFolder] : {std::pair{file, false}, std::pair{folder, true}}) {
        SCOPED_TRACE(changed);
        const mode_t was = ModeOf(changed);
        ASSERT_EQ(::chmod(changed.c_str(), was | S_IWGRP), 0);
        EXPECT_EQ(root->OpenKey(L"SYSTEM\\Services\\M0")->GetValue(L"ImagePath")->GetString(), L"/bin/true")
            << "root's group is root's alone on the machine itself";
        const std::string fault = Testing::OthersCanWriteText(isFolder, changed);
        // Each way in refused with the text, and the record as it was.
        EXPECT_TRUE(Testing::WithBoundFiles(accounts, [&] {
            const auto refused = [&](const std::function<void()>& use) {
                try {
                    use();
                } catch (const Exception& e) {
                    return e.ResultCode() == ERROR_UNTRUSTED_KEY && std::string(e.what()).ends_with(": " + fault);
                }
                return false;
            };
            return refused([&] { root->OpenKey(L"SYSTEM\\Services\\M0"); }) && refused([&] { opened->ReadValues(); }) &&
                   refused([&] { opened->NewValue(L"ImagePath")->SetString(L"/bin/false"); });
        }));
        EXPECT_EQ(opened->GetValue(L"ImagePath")->GetString(), L"/bin/true");
        ASSERT_EQ(::chmod(changed.c_str(), was), 0);
    }
}

// A key whose folder or values file another user owns, or that another user
// put in place of a folder they could move aside, is refused by name; one
// root owns is sound for every user. Needs root, to make files another
// user's.
TEST_F(RegistryStore, AKeyAnotherUserOwnsIsRefusedByName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the test gives folders and files to another user (uid 65534)";
    const auto root = LocalMachineKey::Instance();
    const auto opened = root->CreateKey(L"SYSTEM\\Services\\M0");
    opened->NewValue(L"ImagePath")->SetString(L"/bin/true");
    const fs::path services = m_dir / "machine" / "system" / "services";
    const fs::path folder = services / "m0";
    const fs::path file = folder / "values.reg";
    for (const fs::path& given : {services, folder}) {
        SCOPED_TRACE(given);
        ASSERT_EQ(::chown(given.c_str(), 65534, 65534), 0);
        ExpectRefusedEveryWay(root, L"SYSTEM\\Services\\M0", opened, file,
                              Testing::AnotherUsersTextForRoot(true, given));
        ASSERT_EQ(::chown(given.c_str(), 0, 0), 0);
    }
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ExpectRefusedEveryWay(root, L"SYSTEM\\Services\\M0", opened, file, Testing::AnotherUsersTextForRoot(false, file));
    ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);

    // Another user's key folder put in place of root's, with a record that
    // names their program.
    fs::rename(folder, services / "aside");
    fs::create_directory(folder);
    Testing::WriteBytes(file, Testing::ReadBytes(services / "aside" / "values.reg"));
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    ExpectRefusedEveryWay(root, L"SYSTEM\\Services\\M0", opened, file, Testing::AnotherUsersTextForRoot(true, folder));
    fs::remove_all(folder);
    fs::rename(services / "aside", folder);

    // Root's key is sound for another user too, who may read it.
    ::chmod(m_dir.Path().c_str(), 0755);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        try {
            ok = ok && LocalMachineKey::Instance()
                               ->OpenKey(L"SYSTEM\\Services\\M0", {}, {Access::Read})
                               ->GetValue(L"ImagePath")
                               ->GetString() == L"/bin/true";
        } catch (...) {
            ok = false;
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(RegistryStore, NamesNeverLeaveTheStore)
{
    auto root = CurrentUserKey::Instance();
    auto odd = root->CreateKey(L"..\\..\\a/b\\.hidden\\values.reg\\%41");
    odd->NewValue(L"../v")->SetString(L"inside");
    EXPECT_EQ(root->OpenKey(L"..\\..\\A/B\\.HIDDEN\\VALUES.REG\\%41")->GetValue(L"../V")->GetString(), L"inside");
    // Everything stayed below the user root.
    for (const auto& entry : fs::recursive_directory_iterator(m_dir.Path())) {
        const std::string relative = fs::relative(entry.path(), m_dir.Path()).string();
        EXPECT_EQ(relative.rfind("user", 0), 0u) << relative;
    }
    // Empty parts of a sub-key name are ignored.
    EXPECT_TRUE(root->KeyExists(L"..\\\\..\\a/b\\"));
}

TEST_F(RegistryStore, DamagedValuesFileIsReportedNotGuessed)
{
    auto key = AppKey();
    key->NewValue(L"x")->SetString(L"y");
    Testing::WriteBytes(m_dir / "user" / "software" / "kel" / "settings" / "values.reg", "garbage\n");
    EXPECT_FALSE(key->ValueExists(L"x"));
    const Exception read = CaughtBy([&] { key->NewValue(L"x")->GetString(); });
    EXPECT_EQ(read.ResultCode(), ERROR_BADDB);
    // Writing does not silently replace what it cannot read.
    EXPECT_EQ(CaughtBy([&] { key->NewValue(L"z")->SetString(L"w"); }).ResultCode(), ERROR_BADDB);
}

// A values file that is no regular file, or a link (never followed), is
// refused at once, naming it, by every read and write, never waited on or
// read without end; one that is damaged is named with its line. ReadValues tells such a key from one
// without values.
TEST_F(RegistryStore, AValuesFileThatCannotBeReadIsNamedAndNeverWaitedOn)
{
    auto key = AppKey();
    key->NewValue(L"x")->SetString(L"y");
    const fs::path file = m_dir / "user" / "software" / "kel" / "settings" / "values.reg";
    EXPECT_EQ(key->ReadValues().FindString(L"X"), L"y");
    EXPECT_EQ(key->ReadValues().FindString(L"absent"), std::nullopt);
    const std::string notAFile = "The file system item " + file.string() + " is not a file";
    const struct {
        const char* what;
        std::function<void()> make;
        std::string fault;
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, notAFile},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); },
         "The file \"" + file.string() + "\" is a link: take it away, or put the file itself in its place"},
        {"a folder", [&] { fs::create_directory(file); }, notAFile},
        {"damaged", [&] { Testing::WriteBytes(file, "KELREG1\n1 n78 d79\nnonsense\n"); },
         "Line 3 of the file \"" + file.string() + "\" is not what the settings store writes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file);
        c.make();
        const Testing::PipeRescue rescue(file, std::chrono::seconds(5));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(std::string(CaughtBy([&] { key->ReadValues(); }).what()),
                  "Unable to read the values of the key HKEY_CURRENT_USER\\Software\\Kel\\Settings: " + c.fault);
        EXPECT_EQ(std::string(CaughtBy([&] { key->NewValue(L"x")->GetString(); }).what()),
                  "Unable to read the value's buffer: " + c.fault);
        EXPECT_EQ(std::string(CaughtBy([&] { key->NewValue(L"z")->SetString(L"w"); }).what()),
                  "Unable to write the value's buffer: " + c.fault);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        fs::remove(file);
    }
}

TEST_F(RegistryStore, RootLocations)
{
    LocalMachineKey::Instance()->CreateKey(L"Software\\Kel")->NewValue(L"Where")->SetString(L"machine");
    EXPECT_TRUE(fs::exists(m_dir / "machine" / "software" / "kel" / "values.reg"));
    EXPECT_FALSE(CurrentUserKey::Instance()->KeyExists(L"Software\\Kel"));

    unsetenv("KEL_REGISTRY_USER_ROOT");
    setenv("XDG_CONFIG_HOME", (m_dir / "xdg").c_str(), 1);
    CurrentUserKey::Instance()->CreateKey(L"K");
    EXPECT_TRUE(fs::is_directory(m_dir / "xdg" / "kel" / "registry" / "k"));
    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    setenv("HOME", (m_dir / "home").c_str(), 1);
    CurrentUserKey::Instance()->CreateKey(L"K");
    EXPECT_TRUE(fs::is_directory(m_dir / "home" / ".config" / "kel" / "registry" / "k"));
    if (home)
        setenv("HOME", savedHome.c_str(), 1);
}

TEST(RegistryMasks, AccessAndOptions)
{
    EXPECT_EQ(AccessMask({}), 0u);
    EXPECT_EQ(AccessMask({Access::Read}), KEY_READ);
    EXPECT_EQ(AccessMask({Access::Write}), KEY_WRITE);
    EXPECT_EQ(AccessMask({Access::ReadWrite}), KEY_READ | KEY_WRITE);
    EXPECT_EQ(AccessMask({Access::Execute}), KEY_EXECUTE);
    EXPECT_EQ(AccessMask({Access::Read, Access::View32}), KEY_READ | KEY_WOW64_32KEY);
    EXPECT_EQ(AccessMask({Access::View64}), KEY_WOW64_64KEY);
    EXPECT_EQ(AccessMask({Access::AllAccess}), KEY_ALL_ACCESS);
    EXPECT_EQ(OptionsWord({}), 0u);
    EXPECT_EQ(OptionsWord({Option::NonVolatile}), REG_OPTION_NON_VOLATILE);
    EXPECT_EQ(OptionsWord({Option::Volatile, Option::BackupRestore}), REG_OPTION_VOLATILE | REG_OPTION_BACKUP_RESTORE);
    EXPECT_EQ(OptionsWord({Option::CreateLink}), REG_OPTION_CREATE_LINK);
}

// Many writers of different values in one key, in threads and in processes:
// every value written must be there afterwards.
TEST_F(RegistryStore, ConcurrentWritersLoseNothing)
{
    AppKey();
    constexpr int kThreads = 6, kProcesses = 3, kPerWriter = 30;
    auto writeMany = [](const std::wstring& prefix) {
        auto key = CurrentUserKey::Instance()->OpenKey(L"Software\\Kel\\Settings");
        for (int i = 0; i < kPerWriter; ++i)
            key->NewValue(prefix + std::to_wstring(i))->SetDword(static_cast<uint32_t>(i));
    };
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            try {
                writeMany(L"process" + std::to_wstring(p) + L"-");
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(writeMany, L"thread" + std::to_wstring(t) + L"-");
    for (auto& thread : threads)
        thread.join();
    for (pid_t pid : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto key = CurrentUserKey::Instance()->OpenKey(L"Software\\Kel\\Settings", {}, {Access::Read});
    for (int i = 0; i < kPerWriter; ++i) {
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(key->GetValue(L"thread" + std::to_wstring(t) + L"-" + std::to_wstring(i))->GetDword(),
                      static_cast<uint32_t>(i));
        for (int p = 0; p < kProcesses; ++p)
            EXPECT_EQ(key->GetValue(L"process" + std::to_wstring(p) + L"-" + std::to_wstring(i))->GetDword(),
                      static_cast<uint32_t>(i));
    }
    // No temporary files are left behind.
    for (const auto& entry : fs::directory_iterator(m_dir / "user" / "software" / "kel" / "settings"))
        EXPECT_EQ(entry.path().extension(), entry.path().filename() == ".lock" ? "" : ".reg") << entry.path();
}

// A key's lock file is its owner's alone in every key, so that no other user
// can take the lock and hold the key's writers (one an earlier version left
// open to others is closed to them at the next write); a writer that waits
// for a lock another writer holds is ended by the cancel within a look, and
// writes nothing. The other user's row needs root.
TEST_F(RegistryStore, NoOtherUserCanHoldAKeysWritersAndAWaitForItsLockEndsAtTheCancel)
{
    const auto key = LocalMachineKey::Instance()->CreateKey(L"SYSTEM\\CurrentControlSet\\Services\\LockT");
    key->NewValue(L"ImagePath")->SetString(L"/bin/true");
    const fs::path folder = m_dir / "machine" / "system" / "currentcontrolset" / "services" / "lockt";
    const fs::path lock = folder / ".lock";
    EXPECT_EQ(ModeOf(lock), 0600u);
    ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
    key->NewValue(L"Start")->SetDword(3);
    EXPECT_EQ(ModeOf(lock), 0600u);
    if (::geteuid() == 0) {
        ::chmod(m_dir.Path().c_str(), 0755);
        // The key's values are there for every user to read; its lock is not.
        EXPECT_TRUE(Testing::AsOtherUser([&] {
            const int values = ::open((folder / "values.reg").c_str(), O_RDONLY | O_CLOEXEC);
            const int taken = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
            return values >= 0 && taken < 0 && errno == EACCES;
        }));
        // In a key folder with the sticky bit, a lock file another user put
        // there first is refused by name, whatever its bits.
        for (const mode_t bits : {0644, 0666}) {
            SCOPED_TRACE(bits);
            ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
            fs::remove(lock);
            Testing::WriteBytes(lock, "");
            ASSERT_EQ(::chmod(lock.c_str(), bits), 0);
            ASSERT_EQ(::chown(lock.c_str(), Testing::OtherUserId, Testing::OtherUserId), 0);
            const Exception e = CaughtBy([&] { key->NewValue(L"ImagePath")->SetString(L"/bin/false"); });
            EXPECT_EQ(e.ResultCode(), ERROR_UNTRUSTED_KEY);
            EXPECT_THAT(std::string(e.what()), ::testing::EndsWith(Testing::AnotherUsersTextForRoot(false, lock)));
            fs::remove(lock);
            ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        }
        EXPECT_EQ(key->GetValue(L"ImagePath")->GetString(), L"/bin/true");
        key->NewValue(L"Start")->SetDword(3);
    }

    const int held = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::future<std::string> write = std::async(std::launch::async, [&] {
        try {
            key->NewValue(L"ImagePath")->SetString(L"/bin/false");
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    });
    bool cancelled = false;
    EXPECT_TRUE(KelTest::WaitUntil([&] {
        return (cancelled = CancelListedWaits({}, KeyLockWaitKind) == 1) ||
               write.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    const auto cancel = std::chrono::steady_clock::now();
    EXPECT_EQ(write.get(), "Operation has been cancelled");
    EXPECT_LT(std::chrono::steady_clock::now() - cancel, std::chrono::seconds(1));
    EXPECT_TRUE(cancelled);
    ::close(held);
    EXPECT_EQ(key->GetValue(L"ImagePath")->GetString(), L"/bin/true");
}

// A key's folders are made one at a time, each only below one found sound:
// a store root another user owns or others can write into, or a link in
// place of a folder below the root, is refused before anything is made
// (the link's target stays empty), as opening the key refuses it. The row
// of another user's root needs root.
TEST_F(RegistryStore, NoKeyIsMadeThroughAFolderAnotherUserControlsOrALink)
{
    const fs::path store = m_dir / "machine";
    TempDir victim;
    const struct {
        const char* what;
        bool needsRoot;
        std::function<void()> plant;
        std::string fault;
    } cases[] = {
        {"a link below the root", false,
         [&] {
             fs::create_directories(store);
             fs::create_directory_symlink(victim.Path(), store / "system");
         },
         Testing::LinkText(store / "system")},
        {"a link below a root others can write into", false,
         [&] {
             fs::create_directories(store / "system");
             fs::create_directory_symlink(victim.Path(), store / "system" / "currentcontrolset");
             ASSERT_EQ(::chmod(store.c_str(), 0777), 0);
         },
         Testing::OthersCanWriteText(true, store)},
        {"a link in a root another user owns", true,
         [&] {
             fs::create_directories(store);
             fs::create_directory_symlink(victim.Path(), store / "system");
             ASSERT_EQ(::lchown((store / "system").c_str(), Testing::OtherUserId, Testing::OtherUserId), 0);
             ASSERT_EQ(::chown(store.c_str(), Testing::OtherUserId, Testing::OtherUserId), 0);
         },
         Testing::AnotherUsersTextForRoot(true, store)},
    };
    const auto tried = Testing::CasesThisUserCanSetUp(cases);
    for (const auto& c : tried) {
        SCOPED_TRACE(c.what);
        fs::remove_all(store);
        c.plant();
        for (const bool create : {true, false}) {
            const Exception e = CaughtBy([&] {
                const auto root = LocalMachineKey::Instance();
                create ? root->CreateKey(L"SYSTEM\\CurrentControlSet\\Services\\Z")
                       : root->OpenKey(L"SYSTEM\\CurrentControlSet\\Services\\Z");
            });
            EXPECT_EQ(e.ResultCode(), ERROR_UNTRUSTED_KEY) << create;
            EXPECT_THAT(std::string(e.what()), ::testing::EndsWith(": " + c.fault)) << create;
        }
        EXPECT_TRUE(fs::is_empty(victim.Path()));
    }
    if (tried.size() < 3)
        GTEST_SKIP() << "the row of another user's root needs root (to give the folder to uid 65534)";
}

}  // namespace
}  // namespace Orvalin::Registry
