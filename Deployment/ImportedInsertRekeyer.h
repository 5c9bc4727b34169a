#pragma once
// The re-keying of an application's INSERTs of objects, object columns,
// source mappings and source mapping columns, so that an application
// deployed into a repository that already holds objects and source mappings
// keeps its rows consistent.
//
// During the engine's first pass over the statements the re-keyer remembers
// every inserted object with its columns and every source mapping with its
// columns, and has name conflicts of source mappings resolved; just before a
// statement runs it gives a remembered source mapping the key of the mapping
// it replaces (or of the repository's mapping of that name), puts in new
// names and resolves the parent tokens; just after, it records the keys the
// repository gave. All key expressions come from the repository's dialect
// (Deployment/DeploymentMetaRepo.h).
//
// Names read from a statement are kept as the statement writes them, as SQL
// literal texts with their quotes doubled; they are made plain where they
// leave the statements: in the repository look-ups, in the questions to the
// resolver and to the caller's KeyForName.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Deployment/DeploymentMetaRepo.h"
#include "Deployment/DeploymentRegex.h"
#include "Deployment/IDeployerView.h"

namespace Orvalin::Dao {
class ISourceMappingTabTable;
class ISourceMappingParentJoin;
}  // namespace Orvalin::Dao

namespace Orvalin::SourceMapping {

using Deployment::NameInUse;

struct DuplicateNamesAnswer {
    std::optional<std::wstring> Name;
    std::optional<std::wstring> ShortName;
    std::int32_t Result = 0;  // 1: the user cancelled; anything else: go on

    bool operator==(const DuplicateNamesAnswer&) const = default;
};

// Answers the name conflicts of source mappings; the deployment engine
// implements it.
class IDuplicateNamesResolver {
public:
    virtual ~IDuplicateNamesResolver() = default;
    virtual DuplicateNamesAnswer ResolveDuplicateNames(const NameInUse& name, const NameInUse& shortName) = 0;
};

struct ImportedColumn {
    std::int32_t Key = -1;
    std::wstring Name;
};

struct ImportedSourceMappingColumn {
    std::wstring ParentColumn;
    std::wstring SourceTable;
    std::wstring SourceColumn;
};

struct ImportedSourceMapping {
    std::int32_t Key = -1;
    std::wstring Name;
    std::wstring NewName;
    std::wstring ShortName;
    std::wstring NewShortName;
    std::vector<ImportedSourceMappingColumn> Columns;
};

struct ImportedObject {
    std::int32_t Key = -1;
    std::wstring Name;
    std::int32_t Type = -1;  // the oo_type_key written; -1 when unusable
    std::vector<ImportedColumn> Columns;
    std::vector<ImportedSourceMapping> SourceMappings;
};

struct InsertedObjectColumn {
    bool Found = false;
    std::int32_t ObjectKey = 0;
    std::int32_t ObjectType = 0;
    std::wstring ColumnName;
};

// The key a source mapping of that name had before its parent object was
// replaced in this deployment, if any.
using KeyForName = std::function<std::optional<std::int32_t>(const std::wstring& name)>;

class ImportedInsertRekeyer {
public:
    // rdbmsType: 2 SQL Server, 3 Db2, 4 Teradata, 5 Oracle; any other code
    // throws std::logic_error "Invalid metadata repository type". The
    // resolver outlives the re-keyer.
    ImportedInsertRekeyer(std::int32_t rdbmsType, std::shared_ptr<Dao::ISourceMappingTabTable> sourceMappingTable,
                          std::shared_ptr<Dao::ISourceMappingParentJoin> parentJoin, IDuplicateNamesResolver& resolver);
    ~ImportedInsertRekeyer();
    ImportedInsertRekeyer(const ImportedInsertRekeyer&) = delete;
    ImportedInsertRekeyer& operator=(const ImportedInsertRekeyer&) = delete;

    // First pass: 0 go on, 1 the resolver answered cancel.
    std::int32_t ParseLineAndStore(const std::wstring& statement);
    // The first remembered object's key; 0 when no object of that name is remembered.
    std::int32_t FindObjectKey(const std::wstring& name) const;
    // Valid until the next object is remembered.
    const ImportedObject* FindObject(const std::wstring& name) const;

    // Before a statement runs.
    std::wstring RewriteInsert(const std::wstring& statement, const KeyForName& keyForName);
    std::wstring ResolveSourceMappingParentTokens(const std::wstring& statement) const;
    std::wstring ResolveSourceMappingColumnTokens(const std::wstring& statement, const std::wstring& objectName) const;
    // The source mapping INSERT's key, parent key, name and short name
    // written anew with the current mapping key and the new names.
    std::wstring ReplaceSourceMappingValues(const std::wstring& statement, const std::wstring& newName,
                                            const std::wstring& newShortName) const;

    // After a statement ran.
    void SetObjectKey(const std::wstring& objectName, std::int32_t key);
    InsertedObjectColumn FindInsertedObjectColumn(const std::wstring& statement, const std::wstring& objectName,
                                                  bool numericObjectKey) const;
    void SetColumnKey(const std::wstring& objectName, const std::wstring& columnName, std::int32_t key);
    std::optional<std::wstring> FindInsertedSourceMappingName(const std::wstring& statement) const;
    void SetSourceMappingKey(const std::wstring& objectName, const std::wstring& sourceMappingName, std::int32_t key);
    void SetLastInsertedMappingKey(std::int32_t key);

    const std::vector<ImportedObject>& Objects() const { return m_objects; }
    std::optional<std::int32_t> CurrentMappingKey() const { return m_currentMappingKey; }

private:
    struct Patterns;

    std::vector<std::wstring> MatchKeyedValues(const std::wstring& statement, const Deployment::Regex& pattern) const;
    bool StoreObject(const std::wstring& statement);
    bool StoreObjectColumn(const std::wstring& statement);
    // 0 handled, 1 not a source mapping of the last object, 2 cancelled.
    std::int32_t StoreSourceMapping(const std::wstring& statement);
    void StoreSourceMappingColumn(const std::wstring& statement);
    std::wstring RewriteSourceMappingInsert(const std::wstring& statement, const KeyForName& keyForName);
    ImportedObject* FindObjectByName(const std::wstring& name);
    bool NameIsRemembered(const std::wstring& name, bool shortName) const;

    std::unique_ptr<IDeploymentMetaRepo> m_dialect;
    std::shared_ptr<Dao::ISourceMappingTabTable> m_sourceMappingTable;
    std::shared_ptr<Dao::ISourceMappingParentJoin> m_parentJoin;
    IDuplicateNamesResolver& m_resolver;
    std::vector<ImportedObject> m_objects;
    // Each object's place in m_objects by its name's UpperCaseKey.
    std::unordered_map<std::u16string, std::size_t> m_objectsByName;
    std::optional<std::int32_t> m_currentMappingKey;
    std::int32_t m_lastInsertedMappingKey = 0;
    std::unique_ptr<const Patterns> m_patterns;
};

}  // namespace Orvalin::SourceMapping
