#include "Deployment/DeploymentOptions.h"

#include <stdexcept>

#include "CommonLib/CaseCompare.h"

namespace Orvalin::Deployment {

namespace {

constexpr int OptionsTeradataRdbmsType = 4;
constexpr int OptionsDb2RdbmsType = 3;

template <class T>
DeploymentOption<T> MakeDeploymentOption(std::wstring registryName, std::wstring xmlName, T value)
{
    return DeploymentOption<T>{std::move(registryName), std::move(xmlName), std::move(value)};
}

std::wstring JoinOptionName(std::initializer_list<std::wstring_view> pieces)
{
    std::wstring text;
    for (const std::wstring_view piece : pieces)
        text.append(piece);
    return text;
}

DeploymentObjectKindOptions ObjectKindOptionsOf(const DeploymentObjectKind& kind, bool isDb2)
{
    const std::wstring_view a = kind.RegistryName;
    const std::wstring_view x = kind.XmlName;
    DeploymentObjectKindOptions options;
    options.VersionNew =
        MakeDeploymentOption(JoinOptionName({L"App_Version_New_", a}), JoinOptionName({L"Version_New_", x}), false);
    options.VersionExisting = MakeDeploymentOption(JoinOptionName({L"App_Version_Existing_", a}),
                                                   JoinOptionName({L"Version_Existing_", x}), true);
    if (kind.NewAndExists) {
        options.New =
            MakeDeploymentOption(JoinOptionName({L"App_", a, L"_New"}), JoinOptionName({x, L"_New"}), TableViewCreate);
        options.Exists = MakeDeploymentOption(JoinOptionName({L"App_", a, L"_Exists"}), JoinOptionName({x, L"_Exists"}),
                                              DefaultExistsAction(kind.TypeKey, isDb2));
    }
    if (kind.IndexOptions) {
        options.IndexNew = MakeDeploymentOption(JoinOptionName({L"App_Index_", a, L"_New"}),
                                                JoinOptionName({L"Index_", x, L"_New"}), TableViewCreate);
        options.IndexExists = MakeDeploymentOption(JoinOptionName({L"App_Index_", a, L"_Exists"}),
                                                   JoinOptionName({L"Index_", x, L"_Exists"}), TableViewRecreate);
    }
    if (kind.ColumnDrop)
        options.ColumnDrop = MakeDeploymentOption(JoinOptionName({L"App_", a, L"_Column_Drop"}),
                                                  JoinOptionName({x, L"_Column_Drop"}), true);
    if (kind.AllowSuspectDdl)
        options.AllowSuspectDdl = MakeDeploymentOption(JoinOptionName({L"App_", a, L"_Allow_Suspect_Ddl"}),
                                                       JoinOptionName({x, L"_Allow_Suspect_Ddl"}), true);
    return options;
}

// The first of `texts`, compared whole in the Ascii form, gives its position.
template <std::size_t N>
std::optional<int> OptionTextPosition(const std::wstring& text, const std::array<std::wstring_view, N>& texts)
{
    for (std::size_t i = 0; i < N; ++i)
        if (EqualsIgnoreAsciiCase(text, texts[i]))
            return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace

void InitialiseDeploymentOptions(DeploymentOptions& options, int rdbmsType, bool generateUpdateRoutines)
{
    const bool teradata = rdbmsType == OptionsTeradataRdbmsType;
    options.ObjectKindOptions.clear();
    options.StorageIn.clear();
    options.StorageOut.clear();

    options.ApplyChanges = MakeDeploymentOption<bool>(L"App_Apply_Changes", L"Apply_Changes", true);
    options.CreateNewConnections =
        MakeDeploymentOption<bool>(L"App_Create_Connections", L"Create_new_Connections", true);
    options.CompileProcedures = MakeDeploymentOption<bool>(L"App_Compile_Procedures", L"Compile_Procedures", true);
    options.UseExistingConnections =
        MakeDeploymentOption<bool>(L"App_Map_Connections", L"Use_Existing_Connections", true);
    options.MapTargets = MakeDeploymentOption<bool>(L"App_Map_Targets", L"Map_Targets", true);
    options.ChooseSchedulerForEachJob =
        MakeDeploymentOption<bool>(L"Choose_Scheduler_For_Each_Job", L"Choose_Scheduler_For_Each_Job", false);
    options.MapScheduler = MakeDeploymentOption<bool>(L"Map_Scheduler", L"Map_Scheduler", true);
    options.AutoResolveStorage = MakeDeploymentOption<bool>(L"App_Map_Tablespace", L"Auto_Resolve_Storage", !teradata);
    options.LogDdl = MakeDeploymentOption<bool>(L"App_DDL_File", L"Log_DDL", false);
    options.NativeProcedureLoad = MakeDeploymentOption<bool>(L"App_Native_Load", L"Native_Procedure_Load", teradata);
    options.DdlCrlf = MakeDeploymentOption<bool>(L"App_DDL_CRLF", L"DDL_CRLF", true);
    options.PermanentStageHidden =
        MakeDeploymentOption<bool>(L"App_Permanent_Stage_Hidden", L"Permanent_Stage_Hidden", true);
    options.ImportGroupProjectRelationships =
        MakeDeploymentOption<bool>(L"Import_Group_Project_Relationships", L"Import_Group_Project_Relationships", true);
    options.GenerateUpdateRoutines =
        MakeDeploymentOption<bool>(L"Generate_Update_Routines", L"Generate_Update_Routines", generateUpdateRoutines);
    options.RowCountsOnLoad = MakeDeploymentOption<bool>(L"App_Row_Counts_On_Load", L"Row_Counts_On_Load", false);
    options.ParameterExists =
        MakeDeploymentOption<int>(L"App_Parameter_Exists", L"Parameter_Exists", ParameterJobRename);
    options.JobExists = MakeDeploymentOption<int>(L"App_Job_Exists", L"Job_Exists", ParameterJobRename);
    options.DdlEncoding = MakeDeploymentOption<int>(L"App_DDL_Encoding", L"DDL_Encoding", 2);
    options.DdlTerminator = MakeDeploymentOption<std::wstring>(L"App_DDL_Terminator", L"DDL_Terminator", L";");
    options.DdlFileName = MakeDeploymentOption<std::wstring>(L"App_DDL_FileName", L"DDL_FileName", L"");

    const bool isDb2 = rdbmsType == OptionsDb2RdbmsType;
    for (const DeploymentObjectKind& kind : DeploymentObjectKinds)
        options.ObjectKindOptions[kind.TypeKey] = ObjectKindOptionsOf(kind, isDb2);
}

int DefaultExistsAction(int typeKey, bool isDb2)
{
    for (const DeploymentObjectKind& kind : DeploymentObjectKinds) {
        if (kind.TypeKey != typeKey)
            continue;
        if (kind.RecreateByDefault)
            return TableViewRecreate;
        return isDb2 ? TableViewAlterReorganize : TableViewAlter;
    }
    throw std::runtime_error("Invalid object type");
}

std::optional<int> ParseTableViewOption(const std::wstring& text)
{
    static constexpr std::array<std::wstring_view, 5> texts{L"NOTHING", L"CREATE", L"ALTER", L"RECREATE",
                                                            L"ALTER + REORGANIZE"};
    return OptionTextPosition(text, texts);
}

std::optional<int> ParseParameterJobOption(const std::wstring& text)
{
    static constexpr std::array<std::wstring_view, 3> texts{L"Update", L"Retain", L"Rename"};
    return OptionTextPosition(text, texts);
}

std::optional<int> ParseDdlEncoding(const std::wstring& text)
{
    if (text.size() == 1 && text[0] >= L'0' && text[0] <= L'2')
        return text[0] - L'0';
    return std::nullopt;
}

bool IsYes(const std::wstring& text)
{
    return EqualsIgnoreAsciiCase(text, L"Yes");
}

}  // namespace Orvalin::Deployment
