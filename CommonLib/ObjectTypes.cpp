#include "CommonLib/ObjectTypes.h"
#include "CommonLib/CaseCompare.h"

#include <array>
#include <atomic>
#include <stdexcept>
#include <utility>

#include "CommonLib/Enumerations.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin {
namespace {

// Membership of a key in the key sets the predicates ask about.
enum KeySet : unsigned {
    TableMetadata = 1u << 0,  // metadata table ends in "_tab" (69 aside)
    Table = 1u << 1,          // table-metadata keys without views and exports
    View = 1u << 2,
    CreatedInTarget = 1u << 3,
    JoinFlag = 1u << 4,  // column table has a join flag column
    Commented = 1u << 5,
    FactDimModel = 1u << 6,
    UpdateRoutine = 1u << 7,
    CustomRoutine = 1u << 8,
};

struct ObjectTypeRow {
    int key;
    std::wstring_view shortName;
    std::wstring_view displayName;
    std::wstring_view stem;  // empty: no metadata table
    unsigned sets;
};

constexpr unsigned kModel =
    TableMetadata | Table | CreatedInTarget | Commented | FactDimModel | UpdateRoutine | CustomRoutine;

constexpr ObjectTypeRow kObjectTypes[] = {
    {1, L"Procedure", L"Procedure", L"", CreatedInTarget},
    {2, L"FactKpi", L"KPI Fact Table", L"fact",
     TableMetadata | Table | CreatedInTarget | Commented | UpdateRoutine | CustomRoutine},
    {3, L"Script", L"Host Script", L"", 0},
    {4, L"Template", L"Template", L"", 0},
    {5, L"Fact", L"Fact Table", L"fact", kModel | JoinFlag},
    {6, L"Dim", L"Dimension", L"dim", kModel | JoinFlag},
    {7, L"Stage", L"Stage Table", L"stage",
     TableMetadata | Table | CreatedInTarget | JoinFlag | Commented | UpdateRoutine | CustomRoutine},
    {8, L"Load", L"Load Table", L"load", TableMetadata | Table | CreatedInTarget | Commented},
    {9, L"Agg", L"Aggregate", L"agg",
     TableMetadata | Table | CreatedInTarget | JoinFlag | Commented | UpdateRoutine | CustomRoutine},
    {10, L"Index", L"Index", L"", CreatedInTarget},
    {11, L"Connect", L"Connection", L"", 0},
    {12, L"DimView", L"Dimension View", L"dim", TableMetadata | View | CreatedInTarget | Commented},
    {13, L"Export", L"Export", L"export", TableMetadata},
    {14, L"Group", L"Group", L"", 0},
    {15, L"Cube", L"Cube", L"", 0},
    {16, L"CubeVirtual", L"Cube Virtual", L"", 0},
    {17, L"Report", L"Report", L"", 0},
    {18, L"View", L"View", L"view", TableMetadata | View | CreatedInTarget | JoinFlag | Commented | CustomRoutine},
    {19, L"File", L"File", L"", 0},
    {20, L"Join", L"Join Index", L"join", TableMetadata | Table | CreatedInTarget | JoinFlag},
    {21, L"Retro", L"Retro", L"retro", TableMetadata | Table | JoinFlag | Commented},
    {22, L"RetroCopy", L"Retro Copy", L"retro", TableMetadata | Table | CreatedInTarget | Commented},
    {23, L"OlapCube", L"OLAP Cube", L"olap_mgp", 0},
    {24, L"OlapDim", L"OLAP Dimension", L"olap_dim", 0},
    {25, L"OlapRole", L"OLAP Role", L"", 0},
    {26, L"Ods", L"Data Store", L"ods",
     TableMetadata | Table | CreatedInTarget | JoinFlag | Commented | UpdateRoutine | CustomRoutine},
    {27, L"Normal", L"EDW 3NF", L"normal", kModel | JoinFlag},
    {28, L"Hub", L"Hub", L"normal", kModel},
    {29, L"Satellite", L"Satellite", L"normal", kModel},
    {30, L"Link", L"Link", L"normal", kModel},
    {31, L"Custom1", L"CUSTOM 1", L"normal", kModel},
    {32, L"Custom2", L"CUSTOM 2", L"normal", kModel},
    {33, L"", L"", L"", 0},
    {SourceMappingObjectTypeKey, L"", L"", L"source_mapping", 0},
};

// Second short name of key 14.
constexpr std::wstring_view kProjectShortName = L"Project";

constexpr int kKeyedTableObjectTypes[] = {5, 6, 7, 9, 26, 27, 28, 29, 30, 31, 32};

struct SubTypeRow {
    int key;
    // SQL Server (2), DB2 (3), Teradata (4), Oracle (5), any other type.
    std::wstring_view codes[5];
};
constexpr SubTypeRow kSubTypes[] = {
    {5, {L"DRWE", L"DRW", L"D", L"DRWE", L"D"}},
    {6, {L"DCPRTMW", L"DCPRTMW", L"DCPRHTW", L"DCPRTMW", L"DCPRTMW"}},
    {7, {L"SDW", L"SDW", L"SDW", L"SDW", L"SDW"}},
    {9, {L"ASW", L"ASW", L"DFJSW", L"ASW", L"ASW"}},
    {12, {L"VFOWU", L"VFOWU", L"VFOWU", L"VFOWU", L"VFOWU"}},
    {18, {L"VWU", L"VWU", L"VWUF", L"VWU", L"VWU"}},
    {20, {L"J", L"J", L"J", L"J", L"J"}},
    {21, {L"DCW", L"DCW", L"DCW", L"DCW", L"DCW"}},
    {22, {L"DCW", L"DCW", L"DCW", L"DCW", L"DCW"}},
    {26, {L"DH", L"DH", L"DH", L"DH", L"DH"}},
    {31, {L"DH", L"DH", L"DH", L"DH", L"DH"}},
    {32, {L"DH", L"DH", L"DH", L"DH", L"DH"}},
    {27, {L"NH", L"NH", L"NH", L"NH", L"NH"}},
    {28, {L"D", L"D", L"D", L"D", L"D"}},
    {30, {L"D", L"D", L"D", L"D", L"D"}},
    {29, {L"H", L"H", L"H", L"H", L"H"}},
};

const ObjectTypeRow* FindRow(int key)
{
    for (const auto& row : kObjectTypes)
        if (row.key == key)
            return &row;
    return nullptr;
}

bool InSet(int key, unsigned set)
{
    const auto* row = FindRow(key);
    return row && (row->sets & set) != 0;
}

const ObjectTypeRow& TableRow(int key)
{
    const auto* row = FindRow(key);
    if (!row || row->stem.empty())
        throw std::logic_error("Object type does not correspond to a table in the MetaData repository");
    return *row;
}

std::atomic<const INamingDefaultsLookup*> g_namingDefaults{nullptr};
std::atomic<NamingDefaultsSource> g_namingDefaultsSource{nullptr};

// The look-up every display name goes through: the registered one, else the
// one the program's source reads, else none.
const INamingDefaultsLookup* NamingDefaultsLookup()
{
    if (const auto* lookup = g_namingDefaults.load())
        return lookup;
    if (const NamingDefaultsSource source = g_namingDefaultsSource.load())
        return &source();
    return nullptr;
}

}  // namespace

// Names ---------------------------------------------------------------------

int ParseObjectTypeShortName(std::wstring_view text)
{
    if (EqualsIgnoreAsciiCase(text, kProjectShortName))
        return 14;
    for (const auto& row : kObjectTypes)
        if (!row.shortName.empty() && EqualsIgnoreAsciiCase(row.shortName, text))
            return row.key;
    throw std::out_of_range("Invalid ObjectType");
}

int ParseObjectTypeShortName(std::string_view utf8)
{
    return ParseObjectTypeShortName(Utf8ToUtf16(utf8));
}

CString ObjectTypeName(int key)
{
    if (key < 1 || key > 33)
        return std::to_wstring(key);
    ObjectTypeNameEntries entries = GetObjectTypeNameEntries(static_cast<std::size_t>(key));
    if (!entries.name)
        throw std::invalid_argument("Invalid argument");
    if (entries.custom && !entries.custom->empty() && *entries.custom != L"Unused")
        return std::move(*entries.custom);
    return std::move(*entries.name);
}

std::optional<std::wstring_view> DefaultObjectTypeDisplayName(int key)
{
    if (key < 1 || key > 33)
        return std::nullopt;
    return FindRow(key)->displayName;
}

const INamingDefaultsLookup* RegisterNamingDefaultsLookup(const INamingDefaultsLookup* lookup)
{
    return g_namingDefaults.exchange(lookup);
}

NamingDefaultsSource RegisterNamingDefaultsSource(NamingDefaultsSource source)
{
    return g_namingDefaultsSource.exchange(source);
}

std::wstring ObjectTypeDisplayName(int key)
{
    if (key == -1 || key == 0)
        return {};
    if (const auto* lookup = NamingDefaultsLookup())
        return lookup->DisplayName(key);
    if (auto name = DefaultObjectTypeDisplayName(key))
        return std::wstring(*name);
    throw std::out_of_range("Invalid object type");
}

std::optional<int> ObjectTypeFromDisplayName(std::wstring_view name)
{
    if (const auto* lookup = NamingDefaultsLookup())
        return lookup->KeyFromDisplayName(name);
    for (int key = 1; key <= 33; ++key)
        if (EqualsIgnoreAsciiCase(*DefaultObjectTypeDisplayName(key), name))
            return key;
    return std::nullopt;
}

// Repository metadata tables -------------------------------------------------

std::wstring ObjectTypeTableStem(int key)
{
    return std::wstring(TableRow(key).stem);
}

std::wstring ObjectTypeInitials(int key)
{
    const std::wstring_view stem = TableRow(key).stem;
    std::wstring initials;
    bool atStart = true;
    for (wchar_t c : stem) {
        if (c == L'_') {
            atStart = true;
        } else if (atStart) {
            initials += c;
            atStart = false;
        }
    }
    return initials;
}

std::wstring MetaTableName(int key)
{
    const std::wstring stem = ObjectTypeTableStem(key);
    if (key == 23 || key == 24)
        return L"vq_" + stem;
    return L"vq_" + stem + L"_tab";
}

std::wstring MetaTableColumnPrefix(int key)
{
    const std::wstring initials = ObjectTypeInitials(key);
    if (key == 23 || key == 24)
        return initials;
    return initials + L"t";
}

std::wstring MetaColumnTableName(int key)
{
    const std::wstring stem = ObjectTypeTableStem(key);
    if (key == 23)
        return L"vq_olap_mgp_mea";
    if (key == 24)
        return L"vq_olap_dim_att";
    return L"vq_" + stem + L"_col";
}

std::wstring MetaColumnPrefix(int key)
{
    const std::wstring initials = ObjectTypeInitials(key);
    if (key == 23)
        return L"omm";
    if (key == 24)
        return L"oda";
    return initials + L"c";
}

bool ObjectTypeHasJoinFlag(int key)
{
    return HasJoinFlagColumn(key);
}

bool ObjectTypeTakesSourceMappings(int rdbmsType, int key)
{
    return IsKeyedTableObjectType(rdbmsType, key);
}

// Predicates -----------------------------------------------------------------

bool IsExportObjectType(int key)
{
    return key == 13;
}

bool IsExportOnSqlServerOrOracle(int key)
{
    const int type = GetMetaRepositoryRdbmsType();
    return key == 13 && (type == 2 || type == 5);
}

bool IsLoadObjectType(int key)
{
    return key == 8;
}
bool IsStageOrIndexObjectType(int key)
{
    return key == 7 || key == 10;
}
bool IsViewObjectType(int key)
{
    return InSet(key, View);
}
bool IsTableObjectType(int key)
{
    return InSet(key, Table);
}
bool HasObjectTableMetadata(int key)
{
    return InSet(key, TableMetadata);
}
bool IsCreatedInTargetObjectType(int key)
{
    return InSet(key, CreatedInTarget);
}
bool HasJoinFlagColumn(int key)
{
    return key <= 27 && InSet(key, JoinFlag);
}
bool IsFactDimensionOrModelObjectType(int key)
{
    return InSet(key, FactDimModel);
}

bool IsKeyedTableObjectType(int databaseType, int key)
{
    if (databaseType == 9 || databaseType == 12)
        return false;
    for (int keyed : kKeyedTableObjectTypes)
        if (keyed == key)
            return true;
    return false;
}

std::span<const int> GetKeyedTableObjectTypes()
{
    return kKeyedTableObjectTypes;
}

bool SupportsUpdateRoutine(int databaseType, int key)
{
    if (databaseType == 12)
        return false;
    return InSet(key, UpdateRoutine) || (key == 18 && databaseType == 4);
}

bool SupportsCustomRoutine(int databaseType, int key)
{
    return databaseType != 12 && InSet(key, CustomRoutine);
}

bool SupportsTargetScripts(int databaseType)
{
    const int repository = GetMetaRepositoryRdbmsType();
    return (repository == 2 || repository == 5) && databaseType == 13;
}

bool SupportsObjectComments(int databaseType, int key)
{
    databaseType = ResolveDatabaseType(databaseType);
    if (databaseType == 11 || databaseType == 12)
        return false;
    return InSet(key, Commented);
}

bool SupportsComments(int databaseType, int key)
{
    return SupportsObjectComments(databaseType, key);
}

bool IsOracleFactOrLoadObjectType(int databaseType, int key)
{
    return key == 8 || (databaseType == 5 && (key == 2 || key == 3 || key == 5));
}

int ObjectTypeStorageClass(int key)
{
    if (InSet(key, TableMetadata) || key == SourceMappingObjectTypeKey)
        return 1;
    return key == 11 ? 2 : 0;
}

TemplateUsage MakeTemplateUsage(wchar_t code, short storageClass)
{
    const bool known = (storageClass == 1 && ((code >= L'1' && code <= L'5') || (code >= L'7' && code <= L'9'))) ||
                       (storageClass == 2 && (code == L'3' || code == L'4' || (code >= L'6' && code <= L'9')));
    return known ? TemplateUsage{code, storageClass} : TemplateUsage{};
}

std::wstring ObjectSubTypeCodes(int databaseType, int key)
{
    databaseType = ResolveDatabaseType(databaseType);
    const int column = databaseType >= 2 && databaseType <= 5 ? databaseType - 2 : 4;
    for (const auto& row : kSubTypes)
        if (row.key == key)
            return std::wstring(row.codes[column]);
    return {};
}

bool IsSqlServerDb2OrOracle(int databaseType)
{
    databaseType = ResolveDatabaseType(databaseType);
    return databaseType == 2 || databaseType == 3 || databaseType == 5;
}

bool IsSequenceKeyDatabase(int databaseType)
{
    databaseType = ResolveDatabaseType(databaseType);
    return databaseType == 5 || databaseType == 6 || databaseType == 7 || databaseType == 10;
}

}  // namespace Orvalin
