#pragma once
// The records one deployment keeps in its model (DeployerModel): objects,
// connection and target lines, name and key mappings, and the work the
// deployment engine postpones.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CommonLib/CString.h"
#include "MetaAccess/VqlRecords.h"

namespace Orvalin::Dao {
struct DbcDefaultTemplateTableRow;
}

namespace Orvalin::Deployment {

// The actions decided for an object at load time. Conflict-action entries
// refer to these texts rather than holding copies: each has one address in
// the whole program.
inline constexpr wchar_t ConflictActionCreate[] = L"create";
inline constexpr wchar_t ConflictActionDelete[] = L"delete";
inline constexpr wchar_t ConflictActionIgnore[] = L"ignore";
inline constexpr wchar_t ConflictActionRename[] = L"rename";
inline constexpr wchar_t ConflictActionUpdate[] = L"update";

struct NameMapping {
    CString From;
    CString To;
};

struct KeyMapping {
    int OldKey = 0;
    int NewKey = 0;
};

// Three keys an object had before it was replaced, each possibly absent.
using SavedKeys = std::array<std::optional<int>, 3>;

// An object the application brings or deletes.
struct ApplicationObject {
    int Key = -1;     // the object's key in the application; -1 in the delete list
    int NewKey = -1;  // its key in the destination; -1 until set
    int TypeKey = 0;  // repository object type key
    CString Name;
    int TargetDatabaseType = -1;
    int TableExists = -1;  // 1 when the replaced object's table exists on its target, 0 when not
    SavedKeys SavedProcedureKeys;
    SavedKeys SavedCubeKeys;  // connection, cube database, source
    bool TableExisted = false;
    // The repository record of the object replaced; none for any other. The
    // record is large: an application of many objects keeps only the few it
    // has, not one per object.
    std::shared_ptr<const structVqlObject> ExistingObject;
};

// A line of the application's connection file: key, type letter and name.
struct ConnectionLineRecord {
    CString Line;
    int ConnectionKey = -1;
    CString TypeLetter;
    CString ConnectionName;
    int DatabaseType = -1;
};

// A target line of the application's connection file.
struct TargetLineRecord {
    CString Line;
    int TargetKey = -1;
    int DatabaseType = -1;
    CString TargetName;
    CString Database;
    CString Schema;
    CString WorkUrl;
    CString WorkDir;
    CString TargetAttributes;  // each attribute followed by ";"
    // The target's connection line in the model's ConnectionLines; valid
    // while that entry exists.
    ConnectionLineRecord* Connection = nullptr;
};

// A job named by a "_VQ&JOBNAME#" token and how its name was resolved.
struct ApplicationJob {
    int Key = 0;
    CString Name;
    CString ResolvedName;
    std::optional<int> ExistingJobKey;
};

// A connection this deployment created.
struct NewConnection {
    int Key = 0;
    CString Name;
};

struct ConflictAction {
    std::wstring Name;
    std::wstring_view Action;  // one of the ConflictAction... texts
};

// The procedure (kind 1) or script (kind 3) being collected for a native
// load; kind -1 when none is.
struct PendingLoadItem {
    int Key = -1;
    int Kind = -1;
    CString Text;
};

struct ViewRetryItem {
    bool Flag = false;
    int Key = 0;
    CString Text;
};

struct ProcedureRetryItem {
    int Key = 0;
    CString Name;
    CString Text;
    bool Flag = false;
};

struct InitialisationSettings {
    bool Flag = false;
    int Value1 = 0;
    int Value2 = 0;
};

// A default-template row of a connection that is replaced, kept to be
// inserted again once the connection exists anew.
struct SavedDefaultTemplate {
    int ConnectionKey = 0;
    int TableTypeKey = 0;
    int TemplateKey = 0;
    std::optional<CString> ConnectionName;
    std::optional<CString> OperationType;
    std::optional<CString> TableSubType;
    CString RoutineType;
    CString TemplateName;

    bool operator==(const SavedDefaultTemplate&) const = default;
};

// The values of a default-template row as read from the repository; a NULL
// routine type or template name gives the empty text.
SavedDefaultTemplate ToSavedDefaultTemplate(const Dao::DbcDefaultTemplateTableRow& row);

}  // namespace Orvalin::Deployment
