#pragma once
// A scheduler's configuration file: the settings the scheduler program reads
// when it starts, one INI file per scheduler named after its service,
//   <folder>/VqlSched_<service name>.ini
// in the "Scheduler" folder of the product data folder unless the caller
// names another folder. The file ends with the password line, the scrambled
// password as raw bytes and a bare line feed; the scheduler program reads it
// only from files whose "Version" is above 4001000.
//
// Layout of a file without a password (lines end in CR LF):
//   [Service]
//   Name=Nightly
//   Service Login=System Account
//   ...                      (Display ... Version, always all of them)
//
//   [Odbc]
//   ODBC=...
//   User=...
//   Ins Schema=...
//   DSN Architecture=64
//   Password=
// With a password, the last line is instead "Password=" + scrambled + LF.
#include <sys/types.h>

#include <boost/program_options/variables_map.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "CommonLib/Enumerations.h"
#include "KelCli/Commands/Scheduler/SchedulerArguments.h"

namespace Orvalin::KelCli {

struct SchedulerConfiguration {
    std::optional<std::wstring> HostName;
    std::optional<std::wstring> IpService;
    std::optional<std::wstring> SchedulerName;
    std::optional<std::wstring> WorkDirectory;
    std::optional<std::wstring> ServiceName;
    // 0 the local system account, 1 a specific user.
    std::optional<int32_t> LoginMode;
    std::optional<std::wstring> LoginName;
    std::optional<std::wstring> DisplayName;
    std::optional<std::wstring> LogFile;
    std::optional<std::wstring> TnsService;
    std::optional<std::wstring> MetaDatabase;
    std::optional<std::wstring> Version;
    std::optional<std::wstring> OdbcDsn;
    std::optional<Architecture> DsnArchitecture;
    std::optional<std::wstring> User;
    // In clear in memory only.
    std::optional<std::wstring> Password;
    std::optional<std::wstring> InsSchema;
    std::optional<int32_t> ApiMode;
    std::optional<int32_t> LogLevel;
    std::optional<int32_t> LogGenerations;
    std::optional<int32_t> MaxJobs;
    std::optional<int32_t> RefreshInterval;
    std::optional<int32_t> CleanHour;

    // An empty folder is the "Scheduler" folder. A service name that holds
    // "/" or a control character names no file of the folder and fails with
    // "The service name "<name>" cannot name a configuration file".
    //
    // Every operation reaches the folder through the walk and the rule of
    // the program's folders (OpenProductFolder), reading as writing: a
    // folder another user could change is refused by name (UnsafeFolderError).
    // A file is read only through the one door of every file that steers a
    // command (OpenTrustedFile): a link, a pipe or a file another user could
    // have written is refused by name (UnsafeFileError), never followed,
    // waited on or read.
    static bool Exists(const std::wstring& serviceName, const std::wstring& folder);
    // The file's path, checked as above.
    static std::wstring FilePath(const std::wstring& serviceName, const std::wstring& folder);
    static SchedulerConfiguration Read(const std::wstring& serviceName, const std::wstring& folder);
    // Replaces any earlier file, which must pass the door as a read's does;
    // creates the folder when it is missing. The bytes written.
    static std::string Write(const SchedulerConfiguration& record, const std::wstring& folder);
    // False when there was no file.
    static bool Remove(const std::wstring& serviceName, const std::wstring& folder);

    // A configuration file as the door read it: its name in the folder, its
    // bytes and its permission bits.
    struct FileCopy {
        std::string name;
        std::string bytes;
        mode_t mode = 0644;
    };
    // Nothing when the scheduler has no file; refused as Read refuses.
    static std::optional<FileCopy> Copy(const std::wstring& serviceName, const std::wstring& folder);
    // The undo of a write that turned out to be in vain: when the
    // scheduler's file is still, as the door reads it, the `written` bytes,
    // the earlier file is put back as it was read (its bits too), or the
    // file is removed when there was none. Anything else is left as it is
    // (false): only what this command wrote is undone, and only with what
    // it read through the door.
    static bool PutBack(const std::wstring& serviceName, const std::wstring& folder,
                        const std::optional<FileCopy>& earlier, const std::string& written);
    // The record the "add" and "modify" options describe; an option counts as
    // given when the map holds it.
    static SchedulerConfiguration FromOptions(const SchedulerArguments& arguments,
                                              const boost::program_options::variables_map& options);
    // Copies every field this record lacks and the other has.
    void FillMissingFrom(const SchedulerConfiguration& other);

    static std::wstring DefaultDisplayName(const std::wstring& serviceName);
    static std::wstring DefaultLogFileName(const std::wstring& serviceName);
};

// Case-sensitive, as schedulers are told from other services by it.
bool StartsWithCompanyName(std::wstring_view text);

// The value converter of these files: the password entry's raw bytes are not
// UTF-8, so they never go through its decoder.
std::wstring ConvertSchedulerIniValue(const std::string& key, const std::string& rawValue);

struct IniPasswordLineText {
    bool failed = true;
    // The scrambled text, one character per byte; empty for a line that
    // holds no password ("Password=" and the line end).
    std::wstring text;
};
// The scrambled text of the file's password line.
IniPasswordLineText ReadIniPasswordLine(const std::wstring& path);
// Appends the password line to an existing file; false when the file cannot
// be opened or the password has no scrambled form in bytes.
bool AppendIniPasswordLine(const std::wstring& path, const std::wstring& password);

}  // namespace Orvalin::KelCli
