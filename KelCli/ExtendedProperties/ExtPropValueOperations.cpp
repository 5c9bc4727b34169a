#include "KelCli/ExtendedProperties/ExtPropValueOperations.h"

#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/ExtendedProperties/ExtPropDefTable.h"
#include "DaoLib/ExtendedProperties/ExtPropValueJoin.h"
#include "DaoLib/ExtendedProperties/ExtPropValueTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "RdbmsLib/IConnection.h"

namespace Orvalin::KelCli {

namespace {

constexpr std::int32_t ConnectionObjectType = 11;

bool IsFileSystemConnection(ConnectionType type)
{
    return type == ConnectionType::UnixLinux || type == ConnectionType::Windows || type == ConnectionType::Hadoop;
}

std::wstring ExtPropValueText(const Dao::ExtPropValueJoinRow& row)
{
    return Rdbms::ToWString(row.epv_value);
}

}  // namespace

std::pair<std::int32_t, std::int32_t> ExtPropValueOperations::FindObject(const std::wstring& objectName)
{
    const auto row = Dao::ZeroOrOneRow(m_repository.GetDataAccessLayer().GetObjObjectTable()->GetByName(objectName));
    if (!row) {
        throw std::runtime_error("No object exists named " + QuotedForMessage(objectName));
    }
    const std::int32_t key = row->oo_obj_key.Value();
    KEL_LOG(debug) << "Object [" << ToLogText(objectName) << "] has PK [" << key << "]";
    return {key, row->oo_type_key.IsNull() ? -1 : row->oo_type_key.Value()};
}

std::shared_ptr<Dao::IRowSet<Dao::ExtPropValueJoinRow>> ExtPropValueOperations::GetValueRows(
    const std::wstring& objectName)
{
    const auto [key, objectType] = FindObject(objectName);
    auto& layer = m_repository.GetDataAccessLayer();
    auto join = layer.GetExtPropValueJoin(m_repository.GetConnection()->CreateStatement());
    std::shared_ptr<Dao::IRowSet<Dao::ExtPropValueJoinRow>> rows;
    if (objectType == ConnectionObjectType) {
        KEL_LOG(debug) << "Object [" << ToLogText(objectName) << "] is a connection.";
        const auto connection = Dao::ZeroOrOneRow(
            layer.GetDbcConnectTable(m_repository.GetSecondConnection()->CreateStatement())->SelectByKey(key));
        if (!connection) {
            throw std::runtime_error("No Connection Objects exists named " + QuotedForMessage(objectName));
        }
        const std::int32_t databaseType = connection->dc_db_type_ind.IsNull() ? -1 : connection->dc_db_type_ind.Value();
        ThrowIfCancelled(m_cancelFlag);
        const wchar_t typeCode = Dao::StoredConnectionTypeCode(*connection);
        const std::optional<ConnectionType> type = ConnectionTypeFromCode(typeCode);
        if (!type || *type == ConnectionType::None) {
            throw std::runtime_error("Unexpected Connection Object type");
        }
        rows = IsFileSystemConnection(*type) ? join->GetForConnectionType(key, typeCode)
                                             : join->GetForDatabaseType(key, databaseType);
    } else {
        KEL_LOG(debug) << "Object [" << ToLogText(objectName) << "] is a plain table";
        rows = join->GetForObjectType(key, objectType);
    }
    ThrowIfCancelled(m_cancelFlag);
    return rows;
}

std::vector<ExtPropValueListItem> ExtPropValueOperations::ListAll(const std::wstring& objectName)
{
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<ExtPropValueListItem> items;
    for (auto rows = GetValueRows(objectName); !rows->AtEnd(); rows->MoveNext()) {
        cancellation.Check();
        ReportIfDue(m_progress, L"Transforming record set");
        const Dao::ExtPropValueJoinRow& row = std::as_const(*rows).Current();
        items.push_back({Rdbms::ToWString(row.epd_variable_name), ExtPropValueText(row)});
    }
    return items;
}

ExtPropValueRecord ExtPropValueOperations::Show(const std::wstring& objectName, const std::wstring& variableName)
{
    auto rows = GetValueRows(objectName);
    ThrowIfCancelled(m_cancelFlag);
    for (; !rows->AtEnd(); rows->MoveNext()) {
        const Dao::ExtPropValueJoinRow& row = std::as_const(*rows).Current();
        if (EqualsIgnoreUpperCase(Rdbms::ToWString(row.epd_variable_name), variableName)) {
            const std::wstring mask = Rdbms::ToWString(row.epd_mask);
            return {row.epd_key.Value(),
                    Rdbms::ToWString(row.epd_variable_name),
                    Rdbms::ToWString(row.epd_display_name),
                    Rdbms::ToWString(row.epd_desc),
                    ExtPropValueText(row),
                    mask == L"Y" || mask == L"y"};
        }
    }
    throw std::runtime_error("No Extended Property Value exists named " + QuotedForMessage(variableName) +
                             " for the object " + QuotedForMessage(objectName));
}

void ExtPropValueOperations::Modify(const std::wstring& objectName, const std::wstring& variableName,
                                    const std::wstring& value)
{
    const std::int32_t key = FindObject(objectName).first;
    auto& layer = m_repository.GetDataAccessLayer();
    auto values = layer.GetExtPropValueTable();
    // A value belongs to its definition: looked up and written in the turn a
    // delete of the definition takes, so that none is added to a definition
    // deleted meanwhile.
    NameTurn turn(m_repository, ExtPropDefinitionNamesTable);
    if (Dao::ZeroOrOneRow(values->GetByVariableName(key, variableName))) {
        values->UpdateByVariableName(key, variableName, value);
        turn.Commit();
        return;
    }
    const auto definition = layer.GetExtPropDefTable()->GetByVariableName(variableName);
    if (!definition) {
        throw std::runtime_error("No Extended Property Definition exists named " + QuotedForMessage(variableName));
    }
    values->Insert(key, definition->epd_key.Value(), value);
    turn.Commit();
}

void ExtPropValueOperations::Clear(const std::wstring& objectName, const std::wstring& variableName)
{
    const std::int32_t key = FindObject(objectName).first;
    NameTurn turn(m_repository, ExtPropDefinitionNamesTable);
    m_repository.GetDataAccessLayer().GetExtPropValueTable()->DeleteByVariableName(key, variableName);
    turn.Commit();
}

}  // namespace Orvalin::KelCli
