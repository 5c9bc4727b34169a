#pragma once
// Process-wide facts about the connected metadata repository, recorded by the
// metadata access layer when it starts a session and read by the utilities:
// the repository's RDBMS type (what a database type of 0 means), the object
// type name list and the table of characters forbidden in object names.
#include <string_view>
#include <vector>

#include "CommonLib/CString.h"

namespace Orvalin {

// Records everything a repository session start sets up: the RDBMS type, the
// object type name list (keys 1 to 32 with their default display names, entry
// 33 empty) and the forbidden object-name characters.
void InitialiseMetaSessionGlobals(int repositoryRdbmsType);
// Forgets all of it again (as before the first connection).
void ResetMetaSessionGlobals();

int GetMetaRepositoryRdbmsType();
void SetMetaRepositoryRdbmsType(int rdbmsType);
// databaseType, or the repository's type when databaseType is 0.
int ResolveDatabaseType(int databaseType);

// 34 entries indexed by object type key once filled; empty before.
std::vector<CString> GetObjectTypeNameList();
void FillObjectTypeNameList();

// The forbidden characters in table order, without the terminating 0; empty
// until filled.
std::wstring GetForbiddenObjectNameCharacters();
void FillForbiddenObjectNameCharacters();

}  // namespace Orvalin
