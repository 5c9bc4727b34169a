// Connections and targets: a target with its connection, a connection with
// its decoded attribute texts, chosen ODBC login and target keys, the
// Teradata default database of an object's target, the adapter service's
// shared secret and the two connection-and-target lists.
#include <sqlext.h>

#include <optional>

#include <cwctype>
#include <exception>
#include <string>

#include "CommonLib/AttributeItems.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/NumberText.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextConversion.h"
#include "MetaAccess/ITargetOperations.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaSqlText.h"
#include "MetaAccess/VqlMetaCom.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

namespace Orvalin {
namespace {

using namespace VqOdbc;

constexpr int TeradataDatabaseType = 4;
constexpr int MultidimensionalDatabaseType = 9;
constexpr int TabularDatabaseType = 12;
constexpr int OtherDatabaseType = 1;

CString WithoutTrailingSpace(CString text)
{
    while (!text.empty() && std::iswspace(text.back()))
        text.pop_back();
    return text;
}

// The value of a "NAME=value;" item of a target attribute text: from the "="
// to the next ";"; empty when there is no ";".
CString TargetAttributeValue(const CString& text, std::wstring_view name)
{
    const std::size_t at = text.find(name);
    if (at == CString::npos)
        return {};
    const std::size_t start = at + name.size();
    const std::size_t end = text.find(L';', start);
    if (end == CString::npos)
        return {};
    return text.substr(start, end - start);
}

const CString kTargetNotFound = L"The specified target could not be found.";
const CString kConnectionNotFound = L"The specified connection could not be found.";
const CString kFindTargetFailed = L"Attempt to find object target info has failed!\n";

}  // namespace

void ParseTargetAttributes(structVqlTargetAttributes& attributes)
{
    attributes.owner.clear();
    attributes.tempDb.clear();
    attributes.encap.clear();
    attributes.color = 0;
    const CString& text = attributes.tgtAttributes;
    if (text.empty())
        return;
    for (const auto& [name, field] :
         {std::pair{L"TGTOWNER=", &attributes.owner}, std::pair{L"TGTTEMPDB=", &attributes.tempDb},
          std::pair{L"TGTENCAP=", &attributes.encap}}) {
        CString value = TargetAttributeValue(text, name);
        if (!value.empty())
            *field = std::move(value);
    }
    const CString color = TargetAttributeValue(text, L"TGTCOLOR=");
    if (!color.empty())
        attributes.color = LeadingDecimal(std::wstring_view(color));
}

bool CVqlMetaCom::GetTarget(structVqlTarget& target)
{
    target.name.clear();
    target.database.clear();
    target.schema.clear();
    target.workUrl.clear();
    target.workDir.clear();
    target.targetAttributes.tgtAttributes.clear();
    target.connection.objKey = 0;
    target.connection.name.clear();

    if (target.targetKey > 0) {
        const CString sql = SqlFunctionPlaceholders(
            L"SELECT dt_name, %VQCOALESCE%(dt_connect_key,0) , dt_database,dt_schema,dt_work_url, dt_work_dir, "
            L"dt_tgt_attributes FROM " +
                MetaSchemaPrefix() + L"vq_dbc_target WHERE dt_target_key = " + std::to_wstring(target.targetKey) +
                L" " + MetaStatementTerminator(),
            -1);
        MetaBoundColumns columns;
        const std::size_t name = columns.AddText(64);
        const std::size_t connectionKey = columns.AddInteger();
        const std::size_t database = columns.AddText(1024);
        const std::size_t schema = columns.AddText(1024);
        const std::size_t workUrl = columns.AddText(1024);
        const std::size_t workDir = columns.AddText(1024);
        const std::size_t attributes = columns.AddText(4000);
        int rows = 0;
        const auto readRow = [&] {
            ++rows;
            target.name = columns.Text(name);
            target.connection.objKey = columns.Integer(connectionKey);
            target.database = columns.Text(database);
            target.schema = columns.Text(schema);
            target.workUrl = columns.Text(workUrl);
            target.workDir = columns.Text(workDir);
            target.targetAttributes.tgtAttributes = columns.Text(attributes);
        };
        if (RunMetaRead(sql, columns, {kFindTargetFailed}, {L"Attempt to read target info has failed!\n"}, readRow) !=
            ReadOutcome::Done)
            return false;
        if (rows == 0) {
            lastError = kTargetNotFound;
            return false;
        }
    }

    ParseTargetAttributes(target.targetAttributes);
    if (!GetConnection(target.connection, false))
        return false;
    if (target.targetAttributes.tempDb.empty())
        target.targetAttributes.tempDb = target.database;
    return true;
}

bool CVqlMetaCom::GetConnection(structVqlConnection& connection, bool /*unused*/)
{
    enum class Lookup { ByKey, ByName, DataWarehouse };
    const Lookup lookup = connection.objKey >= 1     ? Lookup::ByKey
                          : !connection.name.empty() ? Lookup::ByName
                                                     : Lookup::DataWarehouse;
    const int rdbmsType = GetMetaRepositoryRdbmsType();
    structVqlCredentials& credentials = connection.credentials;
    connection.dbTypeInd = 0;
    connection.connectionType = 0;
    connection.wizardSetKey = 0;
    connection.databaseType = rdbmsType;
    connection.targetKeys.clear();
    for (CString* text : {&connection.method,
                          &connection.hostId,
                          &connection.dblinkId,
                          &connection.databaseId,
                          &connection.odbcSource,
                          &connection.workDir,
                          &connection.databaseHome,
                          &connection.preLoginAct,
                          &connection.loginPrompt,
                          &connection.passwordPrompt,
                          &connection.postLoginAct,
                          &connection.commandPrompt,
                          &connection.server,
                          &connection.telnetAttributes,
                          &connection.attributeValues.attributes,
                          &connection.connectValues.connectString,
                          &credentials.extractUserId,
                          &credentials.extractPwd,
                          &credentials.adminUserId,
                          &credentials.adminPwd,
                          &credentials.authentication})
        text->clear();

    CString condition;
    switch (lookup) {
        case Lookup::ByKey:
            condition = L"WHERE dc_obj_key = " + std::to_wstring(connection.objKey) + L" ";
            break;
        case Lookup::ByName:
            connection.name = ToUpperCase(connection.name);
            condition = L"WHERE UPPER(dc_name) = '" + EscapeSqlQuotes(connection.name) + L"' ";
            break;
        case Lookup::DataWarehouse:
            // A first cut: the rows read keep only those whose attributes
            // carry the mark as an item of their own.
            condition = L"WHERE dc_attributes LIKE '%DataWarehouse;%' ";
            break;
    }
    const CString sql = SqlFunctionPlaceholders(
        L"SELECT dc_obj_key, dc_name, dc_type, dc_method, dc_host_id, dc_dblink_id, dc_database_id, dc_odbc_source, "
        L"dc_extract_userid, dc_extract_pwd, dc_admin_userid, dc_admin_pwd, dc_work_dir, dc_database_home, "
        L"dc_pre_login_act, dc_login_prompt, dc_password_prompt, dc_post_login_act, dc_command_prompt, "
        L"dc_telnet_attributes, dc_attributes, dc_connect_string, dc_server, dc_wizard_set_key, dc_db_type_ind, "
        L"dc_authentication FROM " +
            MetaSchemaPrefix() + L"vq_dbc_connect " + condition + MetaStatementTerminator(),
        -1);

    // The columns in select-list order, with the text each goes to.
    MetaBoundColumns columns;
    const std::size_t objKey = columns.AddInteger();
    const std::pair<std::size_t, CString*> texts[] = {
        {columns.AddText(64), &connection.name},
        {columns.AddText(1), nullptr},  // dc_type: the connection type
        {columns.AddText(64), &connection.method},
        {columns.AddText(64), &connection.hostId},
        {columns.AddText(1024), &connection.dblinkId},
        {columns.AddText(1024), &connection.databaseId},
        {columns.AddText(64), &connection.odbcSource},
        {columns.AddText(1024), &credentials.extractUserId},
        {columns.AddText(1024), &credentials.extractPwd},
        {columns.AddText(1024), &credentials.adminUserId},
        {columns.AddText(1024), &credentials.adminPwd},
        {columns.AddText(256), &connection.workDir},
        {columns.AddText(256), &connection.databaseHome},
        {columns.AddText(64), &connection.preLoginAct},
        {columns.AddText(64), &connection.loginPrompt},
        {columns.AddText(64), &connection.passwordPrompt},
        {columns.AddText(64), &connection.postLoginAct},
        {columns.AddText(64), &connection.commandPrompt},
        {columns.AddText(4000), &connection.telnetAttributes},
        {columns.AddText(4000), &connection.attributeValues.attributes},
        {columns.AddText(4000), &connection.connectValues.connectString},
        {columns.AddText(4000), &connection.server},
    };
    const std::size_t type = texts[1].first;
    const std::size_t attributes = texts[19].first;
    const std::size_t wizardSetKey = columns.AddInteger();
    const std::size_t dbTypeInd = columns.AddInteger();
    const std::size_t authentication = columns.AddText(4000);

    int rows = 0;
    const auto readRow = [&] {
        if (lookup == Lookup::DataWarehouse && !MarksRepositoryConnection(columns.Text(attributes)))
            return;
        ++rows;
        connection.objKey = columns.Integer(objKey);
        for (const auto& [index, field] : texts) {
            if (field != nullptr)
                *field = columns.Text(index);
        }
        connection.connectionType = ConnectionTypeFromCodeText(columns.Text(type));
        connection.wizardSetKey = columns.Integer(wizardSetKey);
        connection.dbTypeInd = columns.Integer(dbTypeInd);
        credentials.authentication = columns.Text(authentication);
    };
    if (RunMetaRead(sql, columns, {kFindTargetFailed}, {L"Attempt to read connection info has failed!\n"}, readRow) !=
        ReadOutcome::Done)
        return false;
    if (rows == 0) {
        lastError = kConnectionNotFound;
        return false;
    }

    // The effective database type: the analysis servers are
    // Multidimensional unless Tabular, the shells and Hadoop are Other, and
    // no type is the repository's.
    connection.databaseType = connection.dbTypeInd;
    if ((connection.connectionType == 5 || connection.connectionType == 6) &&
        connection.databaseType != TabularDatabaseType) {
        connection.dbTypeInd = MultidimensionalDatabaseType;
        connection.databaseType = MultidimensionalDatabaseType;
    }
    if (connection.connectionType == 3 || connection.connectionType == 4 || connection.connectionType == 7)
        connection.databaseType = OtherDatabaseType;
    if (connection.databaseType == 0)
        connection.databaseType = rdbmsType;

    try {
        DecodeAuthentication(connection.databaseType, credentials);
    } catch (const std::exception& failure) {
        lastError = WideFromExceptionText(failure.what());
        return false;
    }
    // The Teradata wallet logs on to Teradata only.
    if (credentials.defOdbcUser == 2 && connection.databaseType != TeradataDatabaseType)
        credentials.defOdbcUser = 1;
    if (credentials.defOdbcUser == 2) {
        credentials.odbcUser = credentials.tdWalletUserPlain;
        credentials.odbcPassword = credentials.tdWalletRef;
    } else {
        credentials.odbcUser = credentials.extractUserIdPlain;
        credentials.odbcPassword = credentials.extractPwdPlain;
    }
    DecodeConnectionAttributes(connection);
    DecodeConnectString(connection.connectValues);

    // The shell and, as the connection commands write it, the plain
    // "SSHPATH~=<path>;" item.
    connection.telnetType.clear();
    connection.sshPath.clear();
    const std::size_t semicolon = connection.telnetAttributes.find(L';');
    if (semicolon != CString::npos) {
        connection.telnetType = connection.telnetAttributes.substr(0, semicolon);
        const AttributeItems items = TelnetItems(connection.telnetAttributes);
        if (const AttributeItem* path = items.Find(SshPathKey); path != nullptr && path->Closed)
            connection.sshPath = path->Head;
    }
    return ReadTargetKeys(connection);
}

bool CVqlMetaCom::ReadTargetKeys(structVqlConnection& connection)
{
    const CString sql = L"SELECT dt_target_key FROM " + MetaSchemaPrefix() + L"vq_dbc_target WHERE dt_connect_key = " +
                        std::to_wstring(connection.objKey) + L" " + MetaStatementTerminator();
    MetaBoundColumns columns;
    const std::size_t key = columns.AddInteger();
    return RunMetaRead(sql, columns, {kFindTargetFailed}, {L"Attempt to read connection targets has failed!\n"}, [&] {
               if (!columns.IsNull(key))
                   connection.targetKeys.insert(columns.Integer(key));
           }) == ReadOutcome::Done;
}

void CVqlMetaCom::DecodeConnectionAttributes(structVqlConnection& connection)
{
    structVqlConnectionAttributes& a = connection.attributeValues;
    const AttributeItems items = GeneralItems(a.attributes);
    const auto counted = [&items](std::wstring_view key) { return items.CountedText(key, CString()); };
    const auto architecture = [&counted](std::wstring_view key) {
        return static_cast<std::int32_t>(
            TryParseArchitecture(std::wstring_view(counted(key))).value_or(Architecture::Bits32));
    };

    a.isDataWarehouse = items.HasFlag(DataWarehouseFlag);
    for (const auto& [key, field] :
         {std::pair{L"Notes~", &a.notes}, std::pair{L"DefLoad~", &a.defLoad},
          std::pair{L"DefLoadScriptCon~", &a.defLoadScriptCon},
          std::pair{L"DefUpdateScriptCon~", &a.defUpdateScriptCon}, std::pair{L"DefPreLoadAct~", &a.defPreLoadAct},
          std::pair{L"DisplayDataSQL~", &a.displayDataSql}, std::pair{L"RowCountSQL~", &a.rowCountSql},
          std::pair{L"RowCountSQLBulk~", &a.rowCountSqlBulk}, std::pair{L"DropTableSQL~", &a.dropTableSql},
          std::pair{L"DropViewSQL~", &a.dropViewSql}, std::pair{L"TruncateSQL~", &a.truncateSql},
          std::pair{L"DBServer~", &a.dbServer}, std::pair{L"DBPort~", &a.dbPort}, std::pair{L"FuncSet~", &a.funcSet},
          std::pair{L"LoadHosts~", &a.loadHosts}})
        *field = counted(key);
    a.loadPortStart = items.Number(LoadPortStartKey, -1);
    a.loadPortEnd = items.Number(LoadPortEndKey, -1);
    a.ssisStageDb = counted(L"SSISStageDB~");
    a.ssisUseColName = items.HasFlag(SsisUseColNameFlag);
    a.odbcDsnArch = architecture(OdbcDsnArchKey);

    // Without an item of its own the default schema follows from the
    // database type: Oracle's is the login's, Db2's and Teradata's the
    // repository's database on the repository's data source, else the login's.
    if (items.HasKey(DefSchKey)) {
        a.defSch = counted(DefSchKey);
    } else if (connection.databaseType == 5) {
        a.defSch = connection.credentials.odbcUser;
    } else if (connection.databaseType == 3 || connection.databaseType == TeradataDatabaseType) {
        a.defSch = connection.odbcSource == MetaDsn() ? MetaDatabase() : connection.credentials.odbcUser;
    } else {
        a.defSch.clear();
    }
    if (a.loadPortEnd < a.loadPortStart)
        a.loadPortEnd = a.loadPortStart;

    if (connection.connectionType == 3 || connection.connectionType == 7) {
        const CString upperName = ToUpperCase(connection.name);
        const int rdbmsType = GetMetaRepositoryRdbmsType();
        CString shell;
        if (rdbmsType == 3 || rdbmsType == 5)
            shell = upperName.find(L"LINUX") != CString::npos ? L"/bin/sh" : L"/bin/ksh";
        else
            shell = upperName.find(L"UNIX") != CString::npos ? L"/bin/ksh" : L"/bin/sh";
        a.scriptShell = items.CountedText(ScriptShellKey, shell);
    }
    a.tptHadoopHost = counted(L"TPTHadoopHost~");
    a.tptOdbcSource = counted(L"TptODBCSource~");
    a.tptLoadScriptArch = architecture(TptLoadScriptArchKey);
    a.msasDbClientVersion = counted(L"MsasDbClientVersion~");
    a.createIndexes = !items.HasFlag(DoNotCreateIndexesFlag);
    a.createProcsInTableTgt = items.HasFlag(CreateProcsInTableTgtFlag);
}

bool CVqlMetaCom::GetTeradataDefaultDatabase(structVqlObject& object)
{
    if (object.dbType != TeradataDatabaseType)
        return true;
    const CString vqUser = MetaVqUser();
    if (targetOperations == nullptr) {
        lastError = L"No target database operations are linked with the metadata access.";
        return false;
    }
    const std::optional<TargetSql> user = TargetFieldSql(RdbmsType::Teradata, TargetField::LoginName, vqUser);
    if (!user) {
        lastError = L"The user name of the repository's login, \"" + vqUser +
                    L"\", is no text the target takes: the default database is not asked.";
        return false;
    }
    const TargetSql sql =
        L"SELECT CASE WHEN DefaultDataBase IS NULL THEN UserName ELSE DefaultDataBase END FROM DBC.Users where "
        L"UserName = " +
        *user + (MetaStatementTerminator().empty() ? TargetSql(L" ") : TargetSql(L" ;"));
    int slot = 0;
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
    if (!targetOperations->AcquireConnection(object.connectionKey, slot, environment, connection, statement))
        return false;

    const SQLRETURN code = targetOperations->ExecuteOnTarget(statement, sql);
    if (!targetOperations->CheckOdbcResult(slot, code, sql.Text(), L"Attempt to find default database has failed!\n",
                                           false, true, true, false, true)) {
        MetaBoundColumns columns;
        const std::size_t database = columns.AddText(30);
        columns.Bind(statement);
        // The last row wins; the loop ends at the end of the data or at the
        // first fetch that fails.
        for (SQLRETURN fetched = SQLFetch(statement); fetched == SQL_SUCCESS || fetched == SQL_SUCCESS_WITH_INFO;
             fetched = SQLFetch(statement))
            object.database = columns.Text(database);
        if (object.database.empty())
            object.database = vqUser;
        object.database = WithoutTrailingSpace(object.database);
    }
    targetOperations->ReleaseConnection(slot);
    return true;
}

bool CVqlMetaCom::GetSharedSecret(std::int32_t& secretId, CString& secret)
{
    const CString sql = L"SELECT ta_val_1 AS secret_id, ta_text_1 AS secret   FROM " + MetaSchemaPrefix() +
                        L"vq_table_attributes  WHERE ta_type = 'Z'    AND ta_obj_key = 0";
    MetaBoundColumns columns;
    const std::size_t id = columns.AddInteger();
    const std::size_t text = columns.AddText(4000);
    int rows = 0;
    const ReadCheck check{L"latest shared secret lookup failed", true};
    if (RunMetaRead(sql, columns, check, check, [&] {
            ++rows;
            secretId = columns.Integer(id);
            secret = columns.Text(text);
        }) != ReadOutcome::Done)
        return false;
    if (rows == 0) {
        lastError = L"No shared secret found";
        return false;
    }
    lastError.clear();
    return true;
}

namespace {

CString ConnectionTargetSelect(const CString& prefix)
{
    return L"SELECT dc_obj_key, dc_type, COALESCE(dt_target_key, 0) TargetKey, COALESCE(dc_db_type_ind, 0) "
           L"DatabaseType, dc_name, COALESCE(dt_name, '<NoTarget>') TargetName, dc_attributes, dt_database, dt_schema "
           L"FROM " +
           prefix + L"vq_dbc_connect ";
}

}  // namespace

bool CVqlMetaCom::ListConnectionsAndTargets(std::vector<ConnectionTargetEntry>& entries)
{
    const CString prefix = MetaSchemaPrefix();
    return SelectConnectionTargets(entries, ConnectionTargetSelect(prefix) + L"LEFT JOIN " + prefix +
                                                L"vq_dbc_target ON dt_connect_key = dc_obj_key ORDER BY dc_name, "
                                                L"dt_name" +
                                                MetaStatementTerminator());
}

bool CVqlMetaCom::ListDatabaseConnectionTargets(std::vector<ConnectionTargetEntry>& entries, bool keepTabular,
                                                bool keepConnectionsWithoutTargets)
{
    const CString prefix = MetaSchemaPrefix();
    CString sql = ConnectionTargetSelect(prefix);
    if (keepConnectionsWithoutTargets)
        sql += L"LEFT ";
    sql += L"JOIN " + prefix + L"vq_dbc_target ON dt_connect_key = dc_obj_key  WHERE dc_type NOT IN (";
    // UNIX/Linux, Windows, Analysis Server 2000, Hadoop and Microsoft
    // Analysis Server 2005+.
    const int excluded[] = {3, 4, 6, 7, 5};
    for (std::size_t i = 0; i < std::size(excluded); ++i)
        sql += (i == 0 ? L"'" : L", '") + ConnectionTypeCodeText(excluded[i]) + L"'";
    sql += L") ";
    if (keepTabular)
        sql += L"OR (dc_type = '" + ConnectionTypeCodeText(5) + L"' AND dc_db_type_ind = " +
               std::to_wstring(TabularDatabaseType) + L") ";
    return SelectConnectionTargets(entries, sql + L"ORDER BY dc_name, dt_name" + MetaStatementTerminator());
}

bool CVqlMetaCom::SelectConnectionTargets(std::vector<ConnectionTargetEntry>& entries, const CString& sql)
{
    MetaBoundColumns columns;
    const std::size_t connectionKey = columns.AddInteger();
    const std::size_t type = columns.AddText(1);
    const std::size_t targetKey = columns.AddInteger();
    const std::size_t databaseType = columns.AddInteger();
    const std::size_t connectionName = columns.AddText(63);
    const std::size_t targetName = columns.AddText(63);
    const std::size_t attributes = columns.AddText(4000);
    const std::size_t database = columns.AddText(127);
    const std::size_t schema = columns.AddText(127);
    const int rdbmsType = GetMetaRepositoryRdbmsType();
    const ReadCheck check{L"Unable to select connections/targets", true, true};
    bool emptied = false;
    const auto readRow = [&] {
        if (!emptied) {
            entries.clear();
            emptied = true;
        }
        ConnectionTargetEntry entry;
        entry.connectionKey = columns.Integer(connectionKey);
        entry.connectionType = ConnectionTypeFromCodeText(columns.Text(type));
        entry.targetKey = columns.Integer(targetKey);
        entry.databaseType = columns.Integer(databaseType);
        entry.connectionName = columns.Text(connectionName);
        entry.targetName = columns.Text(targetName);
        entry.database = columns.Text(database);
        entry.schema = columns.Text(schema);
        entry.connectionTargetName = entry.connectionName + L":" + entry.targetName;
        entry.isForeignDatabase = entry.databaseType >= 1 && entry.databaseType != rdbmsType;
        entry.isDataWarehouse = MarksRepositoryConnection(columns.Text(attributes));
        entries.push_back(std::move(entry));
    };
    const ReadOutcome outcome = RunMetaRead(sql, columns, check, check, readRow);
    if (outcome == ReadOutcome::Done && !emptied)
        entries.clear();
    return outcome == ReadOutcome::Done;
}

}  // namespace Orvalin
