#include "KelCli/Commands/Connection/ConnectionDefaultTemplates.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/Connections/DbcDefaultTemplateTable.h"
#include "DaoLib/Objects/ObjTypeTable.h"
#include "KelObjectType/ObjectSubTypes.h"
#include "KelObjectType/ObjectTypeCatalogue.h"

namespace Orvalin::KelCli {

namespace {

constexpr std::int32_t LoadTableType = 8;
constexpr std::int32_t ExportType = 13;
constexpr std::int32_t ViewType = 18;
constexpr std::int32_t TeradataRepository = 4;

// An object type number as the rows hold it: outside -1..33 it counts as -1.
std::int32_t TypeNumber(const Dao::IntegerColumn& column)
{
    const std::int32_t value = column.Value();
    return value < -1 || value > 33 ? -1 : value;
}

}  // namespace

wchar_t OperationCode(OperationType operation)
{
    return static_cast<wchar_t>(static_cast<std::int32_t>(operation) & 0xFF);
}

bool SameSubTypeCode(const std::wstring& stored, wchar_t code)
{
    return EqualsIgnoreAsciiCase(std::wstring_view(stored), std::wstring_view(&code, 1));
}

DefaultTemplates::DefaultTemplates(std::int32_t repositoryType, const Dao::DbcConnectTableRow& connection,
                                   Dao::IObjTypeTable& objectTypes, Dao::IDbcDefaultTemplateTable& defaultTemplates)
{
    const auto connectionType = ConnectionTypeFromCode(Dao::StoredConnectionTypeCode(connection));
    if (connectionType != ConnectionType::Database && connectionType != ConnectionType::Odbc) {
        return;
    }
    if (connection.dc_db_type_ind.IsNull() || connection.dc_db_type_ind.Value() == -1) {
        return;
    }

    std::vector<std::int32_t> types;
    for (auto rows = objectTypes.GetPositionedInKeyRange(std::make_pair(1, 33)); !rows->AtEnd(); rows->MoveNext()) {
        types.push_back(TypeNumber(rows->Current().ot_type_key));
    }
    std::erase_if(types, [](std::int32_t t) { return t == 23 || t == 24 || t == 25; });

    std::vector<Dao::DbcDefaultTemplateTableRow> stored;
    for (auto rows = defaultTemplates.GetByConnectionKey(connection.dc_obj_key.Value()); !rows->AtEnd();
         rows->MoveNext()) {
        stored.push_back(rows->Current());
    }

    const auto metaType = static_cast<MetadataRepositoryType>(repositoryType);
    const auto addOperation = [&](std::int32_t t, OperationType operation, bool (*test)(const ObjectTypeInfo&, bool)) {
        // Numbers the list may hold but no object type has are passed by.
        if (t < 1 || std::find(types.begin(), types.end(), t) == types.end()) {
            return;
        }
        const auto objectType = static_cast<ObjectType>(t);
        if (!test(GetObjectTypeInfo(objectType), repositoryType == TeradataRepository && t == ViewType)) {
            return;
        }
        std::vector<wchar_t> codes = GetObjectSubTypesForRepositoryType(metaType, objectType);
        if (codes.empty()) {
            codes.push_back(NoObjectSubTypeCode);
        }
        const std::wstring operationCode(1, OperationCode(operation));
        for (const wchar_t code : codes) {
            DefaultTemplateEntry entry{OperationTypeToString(operation), std::nullopt, std::nullopt};
            for (const auto& row : stored) {
                if (TypeNumber(row.ddt_table_type_key) == t &&
                    SameSubTypeCode(Rdbms::ToOptionalWString(row.ddt_table_subtype).value_or(L""), code) &&
                    Rdbms::ToOptionalWString(row.ddt_operation_type).value_or(L"") == operationCode) {
                    entry.TemplateKey = row.ddt_template_key.Value();
                    entry.TemplateName = Rdbms::ToOptionalWString(row.th_name).value_or(L"");
                    break;
                }
            }
            m_map[t][code][operation] = std::move(entry);
        }
    };

    addOperation(LoadTableType, OperationType::CustomRoutine,
                 [](const ObjectTypeInfo& info, bool) { return info.HasPostRoutine; });
    addOperation(ExportType, OperationType::ExportScript,
                 [](const ObjectTypeInfo& info, bool) { return info.HasScript; });
    std::erase_if(types, [](std::int32_t t) { return t == LoadTableType || t == ExportType; });
    for (const std::int32_t t : std::vector<std::int32_t>(types)) {
        addOperation(t, OperationType::UpdateRoutine, [](const ObjectTypeInfo& info, bool teradataView) {
            return teradataView || info.HasUpdateRoutine;
        });
        addOperation(t, OperationType::CustomRoutine,
                     [](const ObjectTypeInfo& info, bool) { return info.HasCustomRoutine; });
    }
}

bool DefaultTemplates::Contains(std::int32_t objectType, wchar_t subTypeCode, OperationType operation) const
{
    const auto type = m_map.find(objectType);
    if (type == m_map.end()) {
        return false;
    }
    const auto subType = type->second.find(subTypeCode);
    return subType != type->second.end() && subType->second.count(operation) != 0;
}

}  // namespace Orvalin::KelCli
