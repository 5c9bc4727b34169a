#pragma once
// What a validation of a repository found, and everything an upgrade has to
// do about it. "repository validate" prints it and may save it as an XML
// file; "repository upgrade" applies it, fresh or read back from that file.
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Orvalin::KelCli {

enum class ValidateResult : std::int32_t { UpToDate = 0, OldMetaVersion = 1, RequiresUpgrade = 2 };

// "UpToDate", "OldMetaVersion" or "RequiresUpgrade".
const wchar_t* ValidateResultText(ValidateResult result);

// A column's name and data type text.
using ColumnResult = std::pair<std::wstring, std::wstring>;
// Table name (plain code-unit order) to the table's columns in the order
// they were found.
using ColumnResults = std::map<std::wstring, std::vector<ColumnResult>>;

struct ValidateState {
    std::vector<std::wstring> InformationalMessages;
    std::vector<std::wstring> WarningMessages;
    std::vector<std::wstring> TablesToAdd;
    std::vector<std::wstring> TablesToCopy;
    std::vector<std::wstring> ViewsToDrop;
    std::vector<std::wstring> NonCubeAlterStatements;
    std::vector<std::wstring> CubeAlterStatements;
    std::vector<std::wstring> SequencesToAdd;
    std::vector<std::wstring> ProceduresToAdd;
    std::vector<std::wstring> ProceduresToUpdate;
    std::vector<std::wstring> IndexesToUpdate;
    ColumnResults ColumnsAdded;
    ColumnResults ColumnsUpdated;
    ColumnResults ColumnsDropped;
    std::optional<ValidateResult> Result;
    bool ResetProcedureTargets = false;
    bool DropTableJoins = false;
    bool ApplyCubeFix = false;

    bool operator==(const ValidateState&) const = default;

    // Kept and logged (info and warning level).
    void AddInformational(const std::wstring& text);
    void AddWarning(const std::wstring& text);

    // Whether any list of things to change, or any column map, holds an
    // entry; messages and flags do not count.
    bool RequiresChanges() const;

    // Writes the state as an indented validate-state XML file, replacing
    // any file of that path.
    void Save(const std::wstring& path) const;
    // Reads a file written by Save (or by an earlier version of it); the
    // state comes back whole or not at all. The read ends at a set cancel
    // flag.
    static ValidateState Load(const std::wstring& path, const std::atomic<bool>& cancelFlag);
};

}  // namespace Orvalin::KelCli
