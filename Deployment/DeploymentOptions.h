#pragma once
// The option set that steers one deployment: what happens to DDL, connections,
// targets, schedulers and storage, and per object kind what happens to new
// and existing tables, indexes and columns. Each option carries the name of
// its settings-store value and of its element in an XML options file.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvalin::Deployment {

template <class T>
struct DeploymentOption {
    std::wstring RegistryName;
    std::wstring XmlName;
    T Value{};

    bool operator==(const DeploymentOption&) const = default;
};

// Table/view actions (New, Exists, IndexNew, IndexExists).
inline constexpr int TableViewNothing = 0;
inline constexpr int TableViewCreate = 1;
inline constexpr int TableViewAlter = 2;
inline constexpr int TableViewRecreate = 3;
inline constexpr int TableViewAlterReorganize = 4;

// Parameter/job actions (ParameterExists, JobExists).
inline constexpr int ParameterJobUpdate = 0;
inline constexpr int ParameterJobRetain = 1;
inline constexpr int ParameterJobRename = 2;

// The options of one object kind; each exists only for the kinds that the
// object-kind table gives it to.
struct DeploymentObjectKindOptions {
    std::optional<DeploymentOption<int>> New;
    std::optional<DeploymentOption<bool>> VersionNew;
    std::optional<DeploymentOption<int>> IndexNew;
    std::optional<DeploymentOption<int>> Exists;
    std::optional<DeploymentOption<bool>> VersionExisting;
    std::optional<DeploymentOption<int>> IndexExists;
    std::optional<DeploymentOption<bool>> ColumnDrop;
    std::optional<DeploymentOption<bool>> AllowSuspectDdl;

    bool operator==(const DeploymentObjectKindOptions&) const = default;
};

using StorageOptionList = std::vector<std::shared_ptr<DeploymentOption<std::wstring>>>;

struct DeploymentOptions {
    std::map<int, DeploymentObjectKindOptions> ObjectKindOptions;  // by object type key
    DeploymentOption<bool> ApplyChanges;
    DeploymentOption<bool> CreateNewConnections;
    DeploymentOption<bool> CompileProcedures;
    DeploymentOption<bool> UseExistingConnections;
    DeploymentOption<bool> MapTargets;
    DeploymentOption<bool> ChooseSchedulerForEachJob;
    DeploymentOption<bool> MapScheduler;
    DeploymentOption<bool> AutoResolveStorage;
    DeploymentOption<bool> LogDdl;
    DeploymentOption<bool> NativeProcedureLoad;
    DeploymentOption<bool> DdlCrlf;
    DeploymentOption<bool> PermanentStageHidden;
    DeploymentOption<bool> ImportGroupProjectRelationships;
    DeploymentOption<bool> GenerateUpdateRoutines;
    DeploymentOption<bool> RowCountsOnLoad;
    DeploymentOption<int> ParameterExists;  // parameter/job action
    DeploymentOption<int> JobExists;        // parameter/job action
    DeploymentOption<int> DdlEncoding;      // 0, 1 or 2
    DeploymentOption<std::wstring> DdlTerminator;
    DeploymentOption<std::wstring> DdlFileName;
    // Storage name mappings: the entries of equal position pair an
    // application name (In) with its destination name (Out).
    StorageOptionList StorageIn;
    StorageOptionList StorageOut;
};

// The fifteen flag options, in member order: both option sources read them
// in this order.
inline constexpr std::array<DeploymentOption<bool> DeploymentOptions::*, 15> DeploymentFlagOptions{
    &DeploymentOptions::ApplyChanges,
    &DeploymentOptions::CreateNewConnections,
    &DeploymentOptions::CompileProcedures,
    &DeploymentOptions::UseExistingConnections,
    &DeploymentOptions::MapTargets,
    &DeploymentOptions::ChooseSchedulerForEachJob,
    &DeploymentOptions::MapScheduler,
    &DeploymentOptions::AutoResolveStorage,
    &DeploymentOptions::LogDdl,
    &DeploymentOptions::NativeProcedureLoad,
    &DeploymentOptions::DdlCrlf,
    &DeploymentOptions::PermanentStageHidden,
    &DeploymentOptions::ImportGroupProjectRelationships,
    &DeploymentOptions::GenerateUpdateRoutines,
    &DeploymentOptions::RowCountsOnLoad,
};

// One row of the object-kind table.
struct DeploymentObjectKind {
    int TypeKey;
    std::wstring_view RegistryName;
    std::wstring_view XmlName;
    bool NewAndExists;  // New and Exists options
    bool IndexOptions;  // IndexNew and IndexExists
    bool ColumnDrop;
    bool AllowSuspectDdl;
    bool RecreateByDefault;  // Exists defaults to RECREATE whatever the RDBMS
};

// Every object kind that has deployment options, in their fixed order.
inline constexpr std::array<DeploymentObjectKind, 24> DeploymentObjectKinds{{
    {8, L"Load", L"Load", true, true, false, false, true},
    {7, L"Stage", L"Stage", true, true, true, false, true},
    {99, L"PermStage", L"PermStage", true, true, true, false, false},
    {6, L"Dim", L"Model", true, true, true, false, false},
    {12, L"DimView", L"ModelView", true, false, false, false, true},
    {26, L"ODS", L"ODS", true, true, true, false, false},
    {27, L"Normal", L"Normal", true, true, true, false, false},
    {28, L"Hub", L"Hub", true, true, true, false, false},
    {29, L"Satellite", L"Satellite", true, true, true, false, false},
    {30, L"Link", L"Link", true, true, true, false, false},
    {31, L"Custom1", L"Custom1", true, true, true, false, false},
    {32, L"Custom2", L"Custom2", true, true, true, false, false},
    {5, L"Fact", L"Fact", true, true, true, false, false},
    {9, L"Agg", L"Agg", true, true, true, false, false},
    {18, L"View", L"View", true, false, false, false, true},
    {20, L"Join", L"Join", true, true, false, false, true},
    {15, L"Cube", L"Cube", false, false, false, false, true},
    {21, L"Retro", L"Retro", false, false, false, false, true},
    {23, L"OlapCube", L"OlapCube", false, false, false, false, true},
    {24, L"OlapDim", L"OlapDim", false, false, false, false, true},
    {13, L"Export", L"Export", false, false, false, false, true},
    {1, L"Procedure", L"Procedure", false, false, false, false, true},
    {3, L"Script", L"Script", false, false, false, false, true},
    {4, L"Template", L"Template", false, false, false, false, true},
}};

// Fills every member with its names and default for a repository of that
// RDBMS type (2 SQL Server, 3 Db2, 4 Teradata, 5 Oracle);
// GenerateUpdateRoutines takes the third argument.
void InitialiseDeploymentOptions(DeploymentOptions& options, int rdbmsType, bool generateUpdateRoutines);

// The default Exists action of an object kind: RECREATE for the kinds marked
// so, else ALTER + REORGANIZE on Db2 and ALTER elsewhere. std::runtime_error
// "Invalid object type" for a type key outside the table.
int DefaultExistsAction(int typeKey, bool isDb2);

// The option texts, whole and in any letter case; nothing for any other text.
std::optional<int> ParseTableViewOption(const std::wstring& text);     // "NOTHING" ... "ALTER + REORGANIZE"
std::optional<int> ParseParameterJobOption(const std::wstring& text);  // "Update", "Retain", "Rename"
// "0", "1" or "2" exactly.
std::optional<int> ParseDdlEncoding(const std::wstring& text);
// "Yes" in any letter case.
bool IsYes(const std::wstring& text);

}  // namespace Orvalin::Deployment
