// The UI configurations, scripts and keys the deployment looks up by name,
// and the insert of a missing default UI configuration. Values are written
// into the statements with their quotes doubled here: callers pass plain
// texts.
#include <sqlext.h>

#include <cwctype>
#include <string>

#include "CommonLib/MetaSession.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "MetaAccess/MetaAccessLog.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaFirstRow.h"
#include "MetaAccess/VqlMetaCom.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

namespace Orvalin {
namespace {

const CString kFindUiConfigsFailed = L"Attempt to find ui configs has failed!\n";

// The non-NULL integer of the first row of a one-column lookup.
bool LookUpFirstInteger(CVqlMetaCom& meta, const CString& sql, std::int32_t& value)
{
    MetaBoundColumns columns;
    columns.AddInteger();
    if (ReadFirstMetaRow(meta, sql, columns, &kFindUiConfigsFailed) != MetaFirstRow::Read || columns.IsNull(0))
        return false;
    value = columns.Integer(0);
    return true;
}

// A name a statement may carry as it stands: letters, digits and "_", not
// beginning with a digit.
bool IsPlainSqlName(const CString& name)
{
    if (name.empty() || std::iswdigit(name.front()))
        return false;
    for (const wchar_t c : name)
        if (c > 0x7F || !(std::iswalnum(c) || c == L'_'))
            return false;
    return true;
}

CString UiConfigNameCondition(const CString& name)
{
    return L"vq_ui_config where UPPER(uc_name) = UPPER('" + EscapeSqlQuotes(name) + L"')" + MetaStatementTerminator();
}

}  // namespace

bool CVqlMetaCom::InsertUiConfig(const CString& name, const CString& type, const CString& description,
                                 const CString& configuration)
{
    int slot = 0;
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
    if (!OpenMetaStatement(slot, environment, connection, statement))
        return false;
    CString sql = L"insert into " + MetaSchemaPrefix();
    switch (GetMetaRepositoryRdbmsType()) {
        case 4:
            sql += L"vq_ui_config  (uc_key,uc_name,uc_type,uc_description,uc_config_json) values ( NULL, '";
            break;
        case 5:
            sql +=
                L"vq_ui_config  (uc_key,uc_name,uc_type,uc_description,uc_config_json) values "
                L"(vq_ui_config_seq.nextval, '";
            break;
        default:
            sql += L"vq_ui_config  (uc_name,uc_type,uc_description,uc_config_json) values ('";
            break;
    }
    sql += EscapeSqlQuotes(name) + L"','" + EscapeSqlQuotes(type) + L"','" + EscapeSqlQuotes(description) + L"','" +
           EscapeSqlQuotes(configuration) + L"')" + MetaStatementTerminator();
    std::u16string text = ToUtf16Units(sql);
    const SQLRETURN code = VqOdbc::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()),
                                                  static_cast<SQLINTEGER>(text.size()));
    CloseMetaStatement(slot);
    return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO;
}

int CVqlMetaCom::FindUiConfigKey(const CString& name)
{
    std::int32_t key = -1;
    return LookUpFirstInteger(*this, L"select uc_key from " + MetaSchemaPrefix() + UiConfigNameCondition(name), key)
               ? key
               : -1;
}

bool CVqlMetaCom::CountUiConfigs(const CString& name)
{
    std::int32_t count = 0;
    return LookUpFirstInteger(*this, L"SELECT COUNT(*) FROM " + MetaSchemaPrefix() + UiConfigNameCondition(name),
                              count) &&
           count != 0;
}

bool CVqlMetaCom::FindScriptKey(const CString& name, int& key)
{
    std::int32_t found = 0;
    if (!LookUpFirstInteger(*this,
                            L"SELECT sh_obj_key FROM " + MetaSchemaPrefix() +
                                L"vq_scr_header where UPPER(sh_name) = UPPER('" + EscapeSqlQuotes(name) + L"')" +
                                MetaStatementTerminator(),
                            found))
        return false;
    key = found;
    return true;
}

int CVqlMetaCom::LookupKeyByName(const CString& table, const CString& nameColumn, const CString& valueColumn,
                                 const CString& name, const CString& ownerColumn, int ownerKey)
{
    // The table and columns come from application files and go into the
    // statement as they are.
    for (const CString* identifier : {&table, &nameColumn, &valueColumn, &ownerColumn}) {
        if (!IsPlainSqlName(*identifier)) {
            lastError = L"Not a plain table or column name: " + *identifier;
            MetaAccessLogError(L"A key cannot be looked up by name in " + table + L": \"" + *identifier +
                               L"\" is not a plain table or column name.");
            return -1;
        }
    }
    std::int32_t value = -1;
    return LookUpFirstInteger(*this,
                              L"SELECT " + valueColumn + L" FROM " + MetaSchemaPrefix() + table + L" where UPPER(" +
                                  nameColumn + L") = UPPER('" + EscapeSqlQuotes(name) + L"') and " + ownerColumn +
                                  L" = " + std::to_wstring(ownerKey) + MetaStatementTerminator(),
                              value)
               ? value
               : -1;
}

}  // namespace Orvalin
