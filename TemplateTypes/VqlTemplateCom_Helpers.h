#pragma once
// Conversions between template types, procedure types and script languages,
// and which template types may produce a routine or DDL of a given purpose on
// a given database type. Stateless; the tables behind it are constants.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "CommonLib/Enumerations.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ScriptRows.h"
#include "TemplateTypes/TemplateTypes.h"

namespace Orvalin {

class CVqlTemplateCom_Helpers {
public:
    // The eleven standard template types, "None" included.
    static const std::set<TemplateType>& StandardTemplateTypes();

    // The standard types and one user-defined type per script language row.
    // A NULL key fails ("Can't access null object"); a failure of the row set
    // itself ends the reading with the types read so far.
    static std::set<TemplateType> GetAllTemplateTypes(
        const std::shared_ptr<Dao::IRowSet<Dao::ScriptLanguageTableRow>>& scriptLanguages);

    // The analysis-services version texts of a tabular connection and the
    // number of the tabular program for each ("2016" runs VqlTab13).
    static const std::map<std::wstring, int>& TabularVersionNumbers();

    static OperationType MakeOperationType(wchar_t indicator, int category);
    // "Update Procedure", "Default Index Drop DDL Template", ...; nothing for
    // a value that is no operation type.
    static std::optional<std::wstring_view> GetOperationTypeName(OperationType operation);
    // The category of an object type's template links.
    static int GetOperationCategory(int objectTypeKey);

    // Procedure ('9'), Function ('4') and Block ('8') only.
    static std::optional<ProcedureType> GetProcedureTypeOfTemplateType(const TemplateType& type);
    // "W", "U", "O", "P" for the standard script types, "X" with the key and
    // name of a user-defined one, "None" for the rest. A user-defined type
    // without a key fails with a logic error.
    static ScriptLanguage GetScriptLanguageOfTemplateType(const TemplateType& type);
    // A stored header's type: a legacy letter gives "None" and the letter; any
    // other character the valid template type it stores, else "None".
    static std::pair<TemplateType, std::optional<wchar_t>> ParseStoredTemplateType(wchar_t stored,
                                                                                   std::int32_t scriptLanguageKey,
                                                                                   bool keyIsNull, std::wstring name);
    static std::set<TemplateType> GetUserDefinedTemplateTypes(const std::set<TemplateType>& types);

    // -1 (none) or 0 to 13.
    static bool IsVqDbType(int databaseType);
    // The template types that may serve `operation` on `databaseType`;
    // `routineKind` 1 asks for a script of an update or custom operation
    // (PowerShell, Unix and the user-defined script types; filter 1 drops the
    // PowerShell ones, 2 the Unix one), 0 for anything else. A database type
    // outside -1 to 13 matches only the rows for every database type.
    static std::set<TemplateType> GetValidTemplateTypes(int databaseType, OperationType operation,
                                                        const std::set<TemplateType>& userTypes, int routineKind,
                                                        int platformFilter);
};

}  // namespace Orvalin
