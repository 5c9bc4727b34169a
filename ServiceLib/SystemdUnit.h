#pragma once
// Scheduler services as systemd units, for the systemd back end: one unit
// file per service, <unit name>.service, in the system unit folder
// (/etc/systemd/system) when this program runs as root, else in the user's
// (~/.config/systemd/user).
//
//   [Unit]
//   Description=<display name>
//
//   [Service]
//   Type=simple
//   ExecStart=<the command line, each word quoted for systemd>
//   User=<account>                     (system units with an account only)
//   X-KelStartType=Auto|Manual|Disabled
//
//   [Install]
//   WantedBy=multi-user.target         (default.target for user units)
//
// systemd ignores keys beginning with "X-": the start type is kept there for
// the back end, which enables an Auto unit and disables the others. Boot and
// system start types have no meaning for a program of its own and are
// refused (ERROR_INVALID_PARAMETER); a Disabled service refuses to start
// (ERROR_SERVICE_DISABLED). What the file says means what the local back end
// does with the same service:
// - the program is a path, from "/" when it does not begin with "/" (the
//   local back end runs it from there), so that systemd never takes its
//   first character for a command prefix ("+", "-", "@", ":", "!") nor looks
//   a bare name up; a path that systemd cannot take as given (a control
//   character, a quote, a backslash) is refused (ERROR_INVALID_PARAMETER);
// - every argument is one quoted word, with C escapes for backslashes,
//   quotes and control characters, and "%" and "$" doubled;
// - the account is the local back end's: none for an empty one or
//   LocalSystem, "name" for "name" or ".\name"; a domain account or a name
//   no local user can have is refused (ERROR_INVALID_SERVICE_ACCOUNT);
// - the display name has "%" doubled; one that a description cannot show
//   as given (a control character, a blank at either end) is refused
//   (ERROR_INVALID_PARAMETER).
// No text of the service's ever ends a line with a backslash, which would
// join the next line to it.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvalin::Scm {

struct SystemdUnit {
    std::wstring displayName;
    // The program and its arguments as one command line (split as the
    // command interpreter splits lines).
    std::wstring commandLine;
    // Empty, or LocalSystem: the service runs as root (system units) or as
    // the user (user units).
    std::wstring account;
    uint32_t startType = 3;
};

// The folder of this program's units: /etc/systemd/system as root (a system
// unit), else $XDG_CONFIG_HOME/systemd/user, or $HOME/.config/systemd/user
// without it; empty when neither is set.
std::string SystemdUnitFolder(bool& systemUnit);

// The unit name of a service ("<escaped name>.service"): every character but
// ASCII letters, digits, ":", "_" and "." (not first) is written \xNN per
// UTF-8 byte, as systemd escapes names, so no service name makes a path.
std::string SystemdUnitName(std::wstring_view serviceName);

// The service name of a unit name: the ".service" suffix removed and every
// \xNN turned back into its byte; nothing for a name that does not end in
// ".service" or whose bytes are not UTF-8.
std::optional<std::wstring> ServiceNameOfUnit(std::string_view unitName);

// 0, or ERROR_INVALID_PARAMETER for a start type a unit cannot have.
uint32_t CheckUnitStartType(uint32_t startType);

// 0, or the error number of the first text of the unit that a unit file
// cannot say as it means (see above).
uint32_t CheckUnitTexts(const SystemdUnit& unit, bool systemUnit);

// The user a system unit of the account runs as, empty for none; 0 or
// ERROR_INVALID_SERVICE_ACCOUNT.
uint32_t UnitUser(std::wstring_view account, std::string& user);

// The unit file's text (`systemUnit`: a unit of the system manager).
// std::invalid_argument for a unit that CheckUnitTexts refuses.
std::string FormatUnitFile(const SystemdUnit& unit, bool systemUnit);

// The service a unit file describes; nothing when the text has no start-type
// key (a unit that is not one of ours).
std::optional<SystemdUnit> ParseUnitFile(std::string_view text);

// The words of the command line written for ExecStart: each in double
// quotes; the program as a path with "%" doubled, the arguments escaped.
std::string SystemdCommandLine(std::wstring_view commandLine);

// Enables (Auto) or disables (every other start type) a unit whose file
// lies in its unit folder, through systemctl. With `root` set, systemctl
// works on the unit folders below that folder and needs no running systemd.
// 0, or ERROR_GEN_FAILURE when systemctl cannot run or fails.
uint32_t ApplyUnitStartType(const std::string& unitName, uint32_t startType, bool systemUnit,
                            const std::optional<std::string>& root = std::nullopt);

}  // namespace Orvalin::Scm
