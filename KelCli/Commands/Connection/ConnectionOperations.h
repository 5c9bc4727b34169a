#pragma once
// The work behind the "connection" verbs, on the connected repository. A
// connection is an object of type 11 in vq_obj_object plus a vq_dbc_connect
// row of the same key; its further settings live in its "E" and "L"
// vq_table_attributes rows and its default templates in
// vq_dbc_default_template. Add, modify and delete also take an automatic
// version unless told not to.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "DaoLib/Common/RepositoryColumnLists.h"
#include "KelCli/Commands/Connection/ConnectionDefaultTemplates.h"
#include "KelCli/Commands/Connection/ConnectionOptionValues.h"
#include "KelObjectType/ObjectTypeCatalogue.h"

namespace Orvalin::KelCli {

class IDataAccessLayer;
class IMetadataRepository;
class ProgressSequence;

// The connection of the name in any letter case; fails with "No connection
// exists named" and the quoted name.
Dao::DbcConnectTableRow RequireConnection(IDataAccessLayer& layer, const std::wstring& name);

// What keeps a connection from being deleted or renamed without --force.
struct ConnectionUsage {
    bool IsMetadataRepository = false;
    bool HasLoadTables = false;
};

// Everything "connection show" prints of one connection.
struct ConnectionShowRecord {
    ConnectionOptionValues Values;
    std::vector<std::wstring> TargetNames;
    DefaultTemplates Templates;
};

class ConnectionOperations {
public:
    ConnectionOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag);

    // Every check runs before the first write; the writes are one
    // transaction, so a failure part-way leaves nothing behind.
    void Add(ConnectionOptionValues& values, bool disableVersioning);
    // What the values do not name stays as stored (the method among them).
    void Modify(ConnectionOptionValues& values, bool disableVersioning);
    void Delete(const std::wstring& name, bool disableVersioning);
    // False when the new name is the connection's name as it stands, letter
    // case included: nothing was changed.
    bool Rename(const std::wstring& oldName, const std::wstring& newName);

    // The names of every connection in the order the database gives them
    // (a NULL name as empty); fails with "Operation has been cancelled" when
    // cancelled.
    std::vector<std::wstring> ListAll(ProgressSequence& progress);

    // Fails unless the name is a connection's.
    ConnectionUsage GetUsage(const std::wstring& name);
    // Whether the connection's general attributes carry the repository flag
    // as an item of their own.
    bool IsMetadataRepositoryConnection(const std::wstring& name);

    // The one-letter dc_type code; none when no type was given and none is required.
    static std::optional<std::wstring> CheckConnectionTypeRules(const ConnectionOptionValues& values,
                                                                bool typeRequired);
    std::optional<std::int32_t> ResolveDataTypeMappingSetKey(const ConnectionOptionValues& values);

    // The connection read back into a values record, with its targets and
    // default templates; the readers' defaults depend on the repository.
    ConnectionShowRecord Show(const std::wstring& name, const RepositoryIdentity& repository);

    void SetDefaultTemplate(const std::wstring& connectionName, ObjectType objectType, ObjectSubType subType,
                            OperationType operation, const std::wstring& templateName);
    void ClearDefaultTemplate(const std::wstring& connectionName, ObjectType objectType, ObjectSubType subType,
                              OperationType operation);
    // The one-character sub type code of a combination the connection can
    // have; fails otherwise.
    std::wstring CheckDefaultTemplateCombination(const Dao::DbcConnectTableRow& connection, ObjectType objectType,
                                                 ObjectSubType subType, OperationType operation);

private:
    Dao::DbcConnectOptionalColumnValues BuildColumns(ConnectionOptionValues& values, bool typeRequired,
                                                     bool defaultMethod);
    void TakeVersion(std::int32_t key, const std::wstring& name, const std::wstring& description);

    IMetadataRepository& m_repository;
    const std::atomic<bool>& m_cancelFlag;
};

}  // namespace Orvalin::KelCli
