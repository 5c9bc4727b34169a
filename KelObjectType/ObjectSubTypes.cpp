#include "KelObjectType/ObjectSubTypes.h"

#include <array>
#include <initializer_list>
#include <map>
#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/ObjectTypes.h"

namespace Orvalin {
namespace {

using OT = ObjectType;
using ST = ObjectSubType;

// Orders below every repository type.
constexpr std::int32_t kAnyRepositoryType = -1;
constexpr std::int32_t kTeradata = static_cast<std::int32_t>(MetadataRepositoryType::Teradata);

using EntryList = std::vector<ObjectSubTypeEntry>;
using SubTypeTable = std::map<wchar_t, std::map<std::int32_t, EntryList>>;

struct TableRow {
    wchar_t code;
    std::int32_t repositoryKey;
    std::initializer_list<ObjectSubTypeEntry> entries;
};

const SubTypeTable& Table()
{
    static const SubTypeTable table = [] {
        const TableRow rows[] = {
            {L'\0',
             kTeradata,
             {{OT::Dim, L"Model Table", ST::ModelTable},
              {OT::View, L"Model Table", ST::ModelTable},
              {OT::DimView, L"Model Table", ST::ModelTable}}},
            {L'\0',
             kAnyRepositoryType,
             {{OT::Export, L"Export", ST::Export},
              {OT::Retro, L"Definition", ST::Definition},
              {OT::RetroCopy, L"Definition", ST::Definition},
              {OT::Ods, L"Data Store", ST::DataStore},
              {OT::Normal, L"EDW 3NF", ST::Normalized},
              {OT::Hub, L"Hub", ST::Hub},
              {OT::Satellite, L"Satellite", ST::Satellite},
              {OT::Link, L"Link", ST::Link},
              {OT::Custom1, L"Custom1", ST::Custom1},
              {OT::Custom2, L"Custom2", ST::Custom2},
              {OT::Load, L"Load Table", ST::LoadTable},
              {OT::Stage, L"Stage", ST::Stage},
              {OT::Fact, L"Fact", ST::Fact},
              {OT::FactKpi, L"KPI", ST::Kpi},
              {OT::Join, L"Join Index", ST::JoinIndex},
              {OT::Agg, L"Aggregate", ST::Aggregate},
              {OT::Dim, L"Dimension", ST::Dimension},
              {OT::View, L"View", ST::View},
              {OT::DimView, L"View", ST::View}}},
            {L'A', kAnyRepositoryType, {{OT::Agg, L"Aggregate", ST::Aggregate}}},
            {L'C',
             kAnyRepositoryType,
             {{OT::Retro, L"Copy", ST::Copy},
              {OT::RetroCopy, L"Copy", ST::Copy},
              {OT::Dim, L"Changing Dimension", ST::ChangingDimension},
              {OT::View, L"Changing Dimension", ST::ChangingDimension},
              {OT::DimView, L"Changing Dimension", ST::ChangingDimension}}},
            {L'D',
             kTeradata,
             {{OT::Dim, L"Model Table", ST::ModelTable},
              {OT::View, L"Model Table", ST::ModelTable},
              {OT::DimView, L"Model Table", ST::ModelTable}}},
            {L'D',
             kAnyRepositoryType,
             {{OT::Retro, L"Definition", ST::Definition},
              {OT::RetroCopy, L"Definition", ST::Definition},
              {OT::Ods, L"Data Store", ST::DataStore},
              {OT::Hub, L"Detail", ST::Detail},
              {OT::Satellite, L"Detail", ST::Detail},
              {OT::Link, L"Detail", ST::Detail},
              {OT::Custom1, L"Detail", ST::Detail},
              {OT::Custom2, L"Detail", ST::Detail},
              {OT::Stage, L"Data Vault Stage", ST::DataVaultStage},
              {OT::Fact, L"Detail", ST::Detail},
              {OT::FactKpi, L"Detail", ST::Detail},
              {OT::Agg, L"Dimension Join Table", ST::DimensionJoinTable},
              {OT::Dim, L"Dimension", ST::Dimension},
              {OT::View, L"Dimension View", ST::DimensionView},
              {OT::DimView, L"Dimension", ST::Dimension}}},
            {L'E',
             kAnyRepositoryType,
             {{OT::Fact, L"Exchange Partition", ST::ExchangePartition},
              {OT::FactKpi, L"Exchange Partition", ST::ExchangePartition}}},
            {L'F',
             kAnyRepositoryType,
             {{OT::Export, L"File export", ST::FileExport},
              {OT::Agg, L"Fact Join Table", ST::FactJoinTable},
              {OT::Dim, L"Fact View", ST::FactView},
              {OT::View, L"Fact View", ST::FactView},
              {OT::DimView, L"Fact View", ST::FactView}}},
            {L'H',
             kAnyRepositoryType,
             {{OT::Ods, L"History", ST::History},
              {OT::Normal, L"History", ST::History},
              {OT::Hub, L"History", ST::History},
              {OT::Satellite, L"History", ST::History},
              {OT::Link, L"History", ST::History},
              {OT::Custom1, L"History", ST::History},
              {OT::Custom2, L"History", ST::History},
              {OT::Dim, L"History Table", ST::HistoryTable},
              {OT::View, L"History Table", ST::HistoryTable},
              {OT::DimView, L"History Table", ST::HistoryTable}}},
            {L'I', kAnyRepositoryType, {{OT::Export, L"Integration Services export", ST::IntegrationServicesExport}}},
            {L'J',
             kAnyRepositoryType,
             {{OT::Join, L"Join Index", ST::JoinIndex}, {OT::Agg, L"Join Table", ST::JoinTable}}},
            {L'M',
             kTeradata,
             {{OT::Dim, L"Model Table", ST::ModelTable},
              {OT::View, L"Model View", ST::ModelView},
              {OT::DimView, L"Model View", ST::ModelView}}},
            {L'M',
             kAnyRepositoryType,
             {{OT::Dim, L"Mapping Table", ST::MappingTable},
              {OT::View, L"Mapping View", ST::MappingView},
              {OT::DimView, L"Mapping View", ST::MappingView}}},
            {L'N', kAnyRepositoryType, {{OT::Normal, L"Normalized", ST::Normalized}}},
            {L'O',
             kAnyRepositoryType,
             {{OT::Dim, L"Other Table View", ST::OtherTableView},
              {OT::View, L"Other Table View", ST::OtherTableView},
              {OT::DimView, L"Other Table View", ST::OtherTableView}}},
            {L'P',
             kAnyRepositoryType,
             {{OT::Fact, L"Detail", ST::Detail},
              {OT::FactKpi, L"Detail", ST::Detail},
              {OT::Dim, L"Previous Dimension", ST::PreviousDimension},
              {OT::View, L"Previous Dimension", ST::PreviousDimension},
              {OT::DimView, L"Previous Dimension", ST::PreviousDimension}}},
            {L'Q', kAnyRepositoryType, {{OT::Fact, L"Rollup", ST::Rollup}, {OT::FactKpi, L"Rollup", ST::Rollup}}},
            {L'R',
             kAnyRepositoryType,
             {{OT::Fact, L"Rollup", ST::Rollup},
              {OT::FactKpi, L"Rollup", ST::Rollup},
              {OT::Dim, L"Ranged Dimension", ST::RangedDimension},
              {OT::View, L"Ranged Dimension", ST::RangedDimension},
              {OT::DimView, L"Ranged Dimension", ST::RangedDimension}}},
            {L'S',
             kAnyRepositoryType,
             {{OT::Export, L"Script based export", ST::ScriptBasedExport},
              {OT::Stage, L"Stage", ST::Stage},
              {OT::Fact, L"KPI", ST::Kpi},
              {OT::FactKpi, L"KPI", ST::Kpi},
              {OT::Agg, L"Summary", ST::Summary}}},
            {L'T',
             kTeradata,
             {{OT::Dim, L"Time", ST::Time}, {OT::View, L"Time", ST::Time}, {OT::DimView, L"Time", ST::Time}}},
            {L'T',
             kAnyRepositoryType,
             {{OT::Dim, L"Time Dimension", ST::TimeDimension},
              {OT::View, L"Time Dimension", ST::TimeDimension},
              {OT::DimView, L"Time Dimension", ST::TimeDimension}}},
            {L'U',
             kAnyRepositoryType,
             {{OT::Dim, L"User Defined View", ST::UserDefinedView},
              {OT::View, L"User Defined View", ST::UserDefinedView},
              {OT::DimView, L"User Defined View", ST::UserDefinedView}}},
            {L'V',
             kAnyRepositoryType,
             {{OT::Dim, L"Dimension View", ST::DimensionView},
              {OT::View, L"View", ST::View},
              {OT::DimView, L"Dimension View", ST::DimensionView}}},
            {L'W',
             kAnyRepositoryType,
             {{OT::Retro, L"Work Table", ST::WorkTable},
              {OT::RetroCopy, L"Work Table", ST::WorkTable},
              {OT::Stage, L"Work Table", ST::WorkTable},
              {OT::Fact, L"Work Table", ST::WorkTable},
              {OT::FactKpi, L"Work Table", ST::WorkTable},
              {OT::Agg, L"Work Table", ST::WorkTable},
              {OT::Dim, L"Work Table", ST::WorkTable},
              {OT::View, L"Work View", ST::WorkView},
              {OT::DimView, L"Work View", ST::WorkView}}},
        };
        SubTypeTable built;
        for (const auto& row : rows)
            built[row.code][row.repositoryKey] = EntryList(row.entries);
        return built;
    }();
    return table;
}

constexpr std::int32_t kRepositoryTypes[] = {2, 3, 4, 5};

// Per object type 0..33, per repository type 2..5: the codes in offer order.
// The lists are the common utilities' sub type code texts, one code a character.
using CodeLists = std::array<std::array<std::vector<wchar_t>, 4>, ObjectTypeRowCount>;

const CodeLists& Lists()
{
    static const CodeLists lists = [] {
        CodeLists built;
        for (std::int32_t key = 0; key < ObjectTypeRowCount; ++key)
            for (std::size_t r = 0; r < 4; ++r) {
                const std::wstring codes = ObjectSubTypeCodes(kRepositoryTypes[r], key);
                built[key][r].assign(codes.begin(), codes.end());
            }
        return built;
    }();
    return lists;
}

std::array<wchar_t, ObjectTypeRowCount> StartingDefaultCodes()
{
    std::array<wchar_t, ObjectTypeRowCount> codes{};
    const std::pair<ObjectType, wchar_t> defaults[] = {
        {OT::FactKpi, L'S'}, {OT::Script, L'W'},    {OT::Fact, L'D'},      {OT::Dim, L'D'},     {OT::Stage, L'S'},
        {OT::Load, L'D'},    {OT::Agg, L'A'},       {OT::DimView, L'V'},   {OT::Export, L'F'},  {OT::View, L'V'},
        {OT::Join, L'J'},    {OT::Retro, L'D'},     {OT::RetroCopy, L'D'}, {OT::Ods, L'D'},     {OT::Normal, L'N'},
        {OT::Hub, L'D'},     {OT::Satellite, L'H'}, {OT::Link, L'D'},      {OT::Custom1, L'D'}, {OT::Custom2, L'D'},
    };
    for (const auto& [type, code] : defaults)
        codes[static_cast<std::size_t>(type)] = code;
    return codes;
}

std::array<wchar_t, ObjectTypeRowCount> g_defaultCodes = StartingDefaultCodes();

void CheckObjectType(ObjectType objectType)
{
    const auto key = static_cast<std::int32_t>(objectType);
    if (key < 1 || key > 33)
        throw std::out_of_range("Invalid object type");
}

const ObjectSubTypeEntry* FindEntry(const EntryList& list, ObjectType objectType)
{
    for (const auto& entry : list)
        if (entry.objectType == objectType)
            return &entry;
    return nullptr;
}

constexpr const char* kInvalidCombination = "Combination of meta repo type, object type and sub object type is invalid";

}  // namespace

std::optional<ObjectSubTypeEntry> LookupObjectSubType(wchar_t code, MetadataRepositoryType repositoryType,
                                                      ObjectType objectType)
{
    CheckObjectType(objectType);
    const SubTypeTable& table = Table();
    auto byCode = table.find(code);
    if (byCode == table.end())
        byCode = table.find(NoObjectSubTypeCode);
    const auto& lists = byCode->second;
    if (auto own = lists.find(static_cast<std::int32_t>(repositoryType)); own != lists.end())
        if (const auto* entry = FindEntry(own->second, objectType))
            return *entry;
    if (auto common = lists.find(kAnyRepositoryType); common != lists.end())
        if (const auto* entry = FindEntry(common->second, objectType))
            return *entry;
    return std::nullopt;
}

const std::vector<wchar_t>& GetObjectSubTypesForRepositoryType(MetadataRepositoryType repositoryType,
                                                               ObjectType objectType)
{
    CheckObjectType(objectType);
    const auto type = static_cast<std::int32_t>(repositoryType);
    if (type < 2 || type > 5)
        throw std::out_of_range("Invalid metadata repository type");
    return Lists()[static_cast<std::size_t>(objectType)][static_cast<std::size_t>(type - 2)];
}

ObjectSubType GetObjectSubType(MetadataRepositoryType repositoryType, ObjectType objectType, wchar_t code)
{
    const auto entry = LookupObjectSubType(code, repositoryType, objectType);
    if (!entry)
        throw std::runtime_error(kInvalidCombination);
    return entry->subType;
}

wchar_t GetObjectSubTypeCode(MetadataRepositoryType repositoryType, ObjectType objectType, ObjectSubType subType)
{
    std::vector<wchar_t> found;
    for (wchar_t code : GetObjectSubTypesForRepositoryType(repositoryType, objectType)) {
        const auto entry = LookupObjectSubType(code, repositoryType, objectType);
        if (entry && entry->subType == subType)
            found.push_back(code);
    }
    if (found.empty())
        throw std::runtime_error(kInvalidCombination);
    if (found.size() > 1)
        throw std::runtime_error("Combination of meta repo type, object type and sub object type is ambiguous");
    return found.front();
}

std::optional<wchar_t> FindObjectSubTypeCodeByName(MetadataRepositoryType repositoryType, ObjectType objectType,
                                                   std::wstring_view displayName)
{
    CheckObjectType(objectType);
    for (const auto& [code, lists] : Table()) {
        if (code == NoObjectSubTypeCode)
            continue;
        for (std::int32_t key : {static_cast<std::int32_t>(repositoryType), kAnyRepositoryType}) {
            const auto list = lists.find(key);
            if (list == lists.end())
                continue;
            for (const auto& entry : list->second)
                if (entry.objectType == objectType && EqualsIgnoreAsciiCase(entry.displayName, displayName))
                    return code;
        }
    }
    return std::nullopt;
}

wchar_t DefaultObjectSubTypeCode(ObjectType objectType)
{
    const auto index = static_cast<std::uint32_t>(objectType);
    if (index >= static_cast<std::uint32_t>(ObjectTypeRowCount))
        throw std::out_of_range("Invalid object type");
    return g_defaultCodes[index];
}

void ApplyRepositoryDefaultObjectSubTypeCodes(std::int32_t repositoryRdbmsType)
{
    const bool teradata = repositoryRdbmsType == kTeradata;
    g_defaultCodes[static_cast<std::size_t>(OT::Dim)] = teradata ? L'M' : L'D';
    g_defaultCodes[static_cast<std::size_t>(OT::Agg)] = teradata ? L'S' : L'A';
    g_defaultCodes[static_cast<std::size_t>(OT::Stage)] = L'D';
}

void ResetDefaultObjectSubTypeCodes()
{
    g_defaultCodes = StartingDefaultCodes();
}

}  // namespace Orvalin
