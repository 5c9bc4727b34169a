#include "KelCli/Commands/Target/ConnectionTargetOperations.h"

#include <optional>
#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/Connections/DbcTargetTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Objects/ObjTypeTable.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "KelCli/Commands/Connection/ConnectionOperations.h"
#include "KelCli/Commands/Connection/ConnectionOptionValues.h"
#include "KelCli/Commands/Connection/ConnectionTexts.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "KelObjectType/ObjectTypeConfig.h"

namespace Orvalin::KelCli {

namespace {

std::int32_t ConnectionKey(IDataAccessLayer& layer, const std::wstring& connectionName)
{
    return RequireConnection(layer, connectionName).dc_obj_key.Value();
}

std::optional<Dao::DbcTargetTableRow> FindTarget(IDataAccessLayer& layer, std::int32_t connectionKey,
                                                 const std::wstring& name)
{
    return Dao::ZeroOrOneRow(layer.GetDbcTargetTable()->GetByConnectionKeyAndName(connectionKey, name));
}

[[noreturn]] void FailTarget(const char* text, const std::wstring& targetName, const std::wstring& connectionName)
{
    throw std::runtime_error(text + QuotedForMessage(targetName) + " on the connection " +
                             QuotedForMessage(connectionName));
}

Dao::DbcTargetTableRow RequireTarget(IDataAccessLayer& layer, std::int32_t connectionKey,
                                     const std::wstring& targetName, const std::wstring& connectionName)
{
    auto row = FindTarget(layer, connectionKey, targetName);
    if (!row) {
        FailTarget("No target exists named ", targetName, connectionName);
    }
    return *row;
}

Dao::DbcTargetOptionalColumnValues Columns(const TargetValues& values, const std::optional<std::wstring>& attributes)
{
    Dao::DbcTargetOptionalColumnValues columns;
    columns.dt_database = values.Database;
    columns.dt_schema = values.Schema;
    columns.dt_work_url = values.WorkUrl;
    columns.dt_work_dir = values.WorkDir;
    columns.dt_tgt_attributes = attributes;
    return columns;
}

}  // namespace

TargetValues MakeTargetValues(const TargetArguments& arguments, const boost::program_options::variables_map& variables)
{
    TargetValues values;
    values.ConnectionName = arguments.ConnectionName;
    values.TargetName = arguments.Name;
    values.Database = OptionIfSet(variables, "database", arguments.Database);
    values.Schema = OptionIfSet(variables, "schema", arguments.Schema);
    values.WorkUrl = OptionIfSet(variables, "work-url", arguments.WorkUrl);
    values.WorkDir = OptionIfSet(variables, "work-dir", arguments.WorkDir);
    values.Owner = OptionIfSet(variables, "owner", arguments.Owner);
    values.DbEncapsulation = OptionIfSet(variables, "db-encap", arguments.DbEncapsulation);
    values.TempDatabase = OptionIfSet(variables, "temp-db", arguments.TempDatabase);
    values.Colour = OptionIfSet(variables, "tree-colour", arguments.Colour.value);
    return values;
}

ConnectionTargetOperations::ConnectionTargetOperations(IMetadataRepository& repository,
                                                       const std::atomic<bool>& cancelFlag, ProgressSequence& progress)
    : m_repository(repository), m_cancelFlag(cancelFlag), m_progress(progress)
{}

void ConnectionTargetOperations::Add(const TargetValues& values)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    // The connection and the name are looked up and the target inserted in
    // one turn, the one a delete of the connection takes: no target is
    // added to a connection deleted meanwhile.
    NameTurn turn(m_repository, ObjectNamesTable);
    const std::int32_t key = ConnectionKey(layer, values.ConnectionName);
    if (FindTarget(layer, key, values.TargetName)) {
        FailTarget("A target already exists named ", values.TargetName, values.ConnectionName);
    }
    layer.GetDbcTargetTable()->Insert(key, values.TargetName, Columns(values, WriteTargetAttributes(values)));
    turn.Commit();
}

void ConnectionTargetOperations::Modify(const TargetValues& values)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    NameTurn turn(m_repository, ObjectNamesTable);
    const std::int32_t key = ConnectionKey(layer, values.ConnectionName);
    const Dao::DbcTargetTableRow row = RequireTarget(layer, key, values.TargetName, values.ConnectionName);
    std::optional<std::wstring> attributes = WriteTargetAttributes(values);
    if (const auto storedText = Rdbms::ToOptionalWString(row.dt_tgt_attributes)) {
        TargetValues stored;
        TargetValues given;
        ReadTargetAttributes(stored, *storedText);
        ReadTargetAttributes(given, *attributes);
        for (auto member : {&TargetValues::Owner, &TargetValues::DbEncapsulation, &TargetValues::TempDatabase}) {
            if (given.*member) {
                stored.*member = given.*member;
            }
        }
        if (given.Colour) {
            stored.Colour = given.Colour;
        }
        attributes = WriteTargetAttributes(stored);
    }
    layer.GetDbcTargetTable()->Update(row.dt_target_key.Value(), Columns(values, attributes));
    turn.Commit();
}

void ConnectionTargetOperations::Delete(const std::wstring& connectionName, const std::wstring& targetName)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    // Looked up in the turn: a delete that finds the target gone says so.
    NameTurn turn(m_repository, ObjectNamesTable);
    const std::int32_t key = ConnectionKey(layer, connectionName);
    RequireTarget(layer, key, targetName, connectionName);
    layer.GetDbcTargetTable()->DeleteByConnectionKeyAndName(key, targetName);
    turn.Commit();
}

std::vector<std::wstring> ConnectionTargetOperations::ListAll(const std::wstring& connectionName)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    const std::int32_t key = ConnectionKey(layer, connectionName);
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<std::wstring> names;
    for (auto rows = layer.GetDbcTargetTable()->GetByConnectionKey(key); !rows->AtEnd(); rows->MoveNext()) {
        const std::wstring name = Rdbms::ToOptionalWString(rows->Current().dt_name).value_or(L"");
        m_progress.ReportIfDue(L"Reading the target " + name);
        cancellation.Check();
        names.push_back(name);
    }
    return names;
}

TargetValues ConnectionTargetOperations::Show(const std::wstring& connectionName, const std::wstring& targetName)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    const std::int32_t key = ConnectionKey(layer, connectionName);
    const Dao::DbcTargetTableRow row = RequireTarget(layer, key, targetName, connectionName);
    TargetValues values;
    values.ConnectionName = connectionName;
    values.TargetName = Rdbms::ToOptionalWString(row.dt_name).value_or(L"");
    values.Database = Rdbms::ToOptionalWString(row.dt_database);
    values.Schema = Rdbms::ToOptionalWString(row.dt_schema);
    values.WorkUrl = Rdbms::ToOptionalWString(row.dt_work_url);
    values.WorkDir = Rdbms::ToOptionalWString(row.dt_work_dir);
    if (const auto attributes = Rdbms::ToOptionalWString(row.dt_tgt_attributes)) {
        ReadTargetAttributes(values, *attributes);
    }
    return values;
}

void ConnectionTargetOperations::Rename(const std::wstring& connectionName, const std::wstring& oldName,
                                        const std::wstring& newName)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    NameTurn turn(m_repository, ObjectNamesTable);
    const std::int32_t key = ConnectionKey(layer, connectionName);
    RequireTarget(layer, key, oldName, connectionName);
    if (FindTarget(layer, key, newName)) {
        FailTarget("A target already exists named ", newName, connectionName);
    }
    layer.GetDbcTargetTable()->Rename(key, oldName, newName);
    turn.Commit();
}

TargetUsage ConnectionTargetOperations::GetUsage(const std::wstring& connectionName, const std::wstring& targetName)
{
    TargetUsage usage;
    usage.IsDefaultTargetLocation = IsObjectTypeDefaultTarget(connectionName, targetName);
    usage.IsInUse =
        m_repository.GetDataAccessLayer().GetObjObjectTable()->CountObjectsUsingTarget(connectionName, targetName) != 0;
    return usage;
}

bool ConnectionTargetOperations::IsObjectTypeDefaultTarget(const std::wstring& connectionName,
                                                           const std::wstring& targetName)
{
    CancellationCheck cancellation(m_cancelFlag);
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    const std::int32_t key = ConnectionKey(layer, connectionName);
    const std::int32_t targetKey = RequireTarget(layer, key, targetName, connectionName).dt_target_key.Value();
    for (const auto& config : KelObjectType::LoadObjectTypeConfigs(layer.GetObjTypeTable())) {
        cancellation.Check();
        if (config.ObjTgtKey == targetKey) {
            return true;
        }
    }
    return false;
}

}  // namespace Orvalin::KelCli
