#pragma once
// Process-wide facts about the connected metadata repository, recorded when
// a repository session starts and read by the utilities and the metadata
// access layer: the repository's RDBMS type (what a database type of 0
// means), its login and naming, the object type name lists and the table of
// characters forbidden in object names.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "CommonLib/CString.h"

namespace Orvalin {

// How long a connect to the repository may wait for its server (the login
// time-out): a server that accepts the connection and never answers fails
// the connect then.
inline constexpr int RepositoryLoginTimeoutSeconds = 30;

// The login and naming of a repository session: what the metadata access
// layer connects with and writes before every repository table name.
struct MetaSessionValues {
    int rdbmsType = 0;  // 2 SQL Server, 3 DB2, 4 Teradata, 5 Oracle
    CString dsn;
    CString userName;  // also the Oracle session identifier
    CString password;
    CString database;
    CString schemaPrefix;  // "dbo.", "<database>.", "<user>."
    CString vqUser;        // the user the template engine and Teradata look-ups name
    int architecture = 0;  // 0 = 32-bit, 1 = 64-bit ODBC
    bool operator==(const MetaSessionValues&) const = default;
};

// Records everything a repository session start sets up: the RDBMS type, the
// object type name lists (keys 1 to 32 with their default display names,
// entry 33 empty; every custom name "Unused") and the forbidden object-name
// characters.
void InitialiseMetaSessionGlobals(int repositoryRdbmsType);
// The same, with the session's login and naming.
void InitialiseMetaSessionValues(const MetaSessionValues& values);
// Forgets all of it again (as before the first connection).
void ResetMetaSessionGlobals();

// What a session start replaces, for one that fails (or a connection that
// stood in for the repository while it lived) to put back.
struct MetaSessionSnapshot {
    MetaSessionValues values;
};
MetaSessionSnapshot CaptureMetaSession();
void RestoreMetaSession(const MetaSessionSnapshot& snapshot);

int GetMetaRepositoryRdbmsType();
void SetMetaRepositoryRdbmsType(int rdbmsType);
// databaseType, or the repository's type when databaseType is 0.
int ResolveDatabaseType(int databaseType);

MetaSessionValues GetMetaSessionValues();
CString MetaDsn();
CString MetaUserName();
CString MetaPassword();
CString MetaDatabase();
CString MetaSchemaPrefix();
CString MetaVqUser();
int MetaArchitecture();
// ";", but empty on an Oracle repository.
CString MetaStatementTerminator();

// 34 entries indexed by object type key once filled; empty before.
std::vector<CString> GetObjectTypeNameList();
void FillObjectTypeNameList();
// The custom names of the object types: 34 entries, "Unused" once filled.
// ObjectTypeName prefers an entry that is neither empty nor "Unused".
std::vector<CString> GetCustomObjectTypeNameList();
// Keys 1..33 of a filled list; others are ignored.
void SetCustomObjectTypeName(int key, const CString& name);
// The entries of one key in both lists, read in one turn without copying the
// lists; an entry is absent where its list is too short for the key.
struct ObjectTypeNameEntries {
    std::optional<CString> name;
    std::optional<CString> custom;
};
ObjectTypeNameEntries GetObjectTypeNameEntries(std::size_t key);

// The forbidden characters in table order, without the terminating 0; empty
// until filled.
std::wstring GetForbiddenObjectNameCharacters();
void FillForbiddenObjectNameCharacters();

}  // namespace Orvalin
