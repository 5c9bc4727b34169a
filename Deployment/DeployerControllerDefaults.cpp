// Destination defaults: the default configured connection with its UI
// configurations, browse script and attribute rows, and the statement passes
// that put the destination's UI configuration keys, column keys, load types,
// load-script connections and templates, DDL templates and pre-load actions
// into application statements.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/AttributeItems.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlTemplateCom.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/RowSet.h"

namespace Orvalin::Deployment {

namespace {

// The configuration and script names double as lookup keys: the code below searches for them
// before creating anything. Changing one makes an existing object invisible, and a second default
// is then created under the new name.
const wchar_t* const DefaultConfiguredConnectionName = L"DefaultConfigConnection";
const wchar_t* const DefaultBrowseScriptName = L"DefaultBrowseScript";
const wchar_t* const DefaultConnectionConfigName = L"DefaultConnectionConfig";
const wchar_t* const DefaultLoadTableConfigName = L"DefaultLoadTableConfig";
const wchar_t* const DefaultColumnConfigName = L"DefaultColumnUiConfig";
const wchar_t* const NoneChoice = L"(None)";
// Goes with a connection's object key into OpenLinkedTemplate, both for the load-script template
// and for the DDL templates, so the two passes must keep sharing it.
constexpr int ConnectionOwnerTypeKey = 11;
constexpr int LoadScriptLinkKind = 131124;

// The big-data adapter and Sqoop attribute pairs of the default configured
// connection, each name and value followed by "[VQH]".
const wchar_t* const DefaultBigDataAttributes =
    L"CP_HGX_Context[VQH]hgx[VQH]CP_HGX_Host[VQH][VQH]CP_HGX_Port[VQH][VQH]CP_HGX_SqoopBaseTargetDir[VQH][VQH]"
    L"CP_Sqoop_ConnMgr[VQH][VQH]CP_Sqoop_ExportColumns[VQH]1[VQH]CP_Sqoop_OmitDriver[VQH]0[VQH]"
    L"CP_Sqoop_QualifyTable[VQH]1[VQH]";

// Names 38 columns: key, type, 12 ta_ind, 12 ta_text and 12 ta_val. A value row appended to this
// head must give 38 values in that order and close the parenthesis opened here.
const wchar_t* const TableAttributesInsertHead =
    L"insert into _VQ&DATABASE_vq_table_attributes"
    L"(ta_obj_key, ta_type, ta_ind_1, ta_ind_2, ta_ind_3, "
    L"ta_ind_4, ta_ind_5, ta_ind_6, ta_ind_7, ta_ind_8, ta_ind_9,  "
    L"ta_ind_10, ta_ind_11, ta_ind_12, ta_text_1, ta_text_2, "
    L"ta_text_3, ta_text_4, ta_text_5, ta_text_6, ta_text_7, "
    L"ta_text_8, ta_text_9, ta_text_10, ta_text_11, ta_text_12, "
    L"ta_val_1, ta_val_2, ta_val_3, ta_val_4, ta_val_5, "
    L"ta_val_6, ta_val_7, ta_val_8, ta_val_9, ta_val_10, ta_val_11, ta_val_12)"
    L"values (";

// Forwards each call to one CVqlMetaCom held for its own lifetime, so the controller's methods
// work against the IUiConfigAccess interface alone.
class MetaComUiConfigAccess : public DeployerController::IUiConfigAccess {
public:
    // The pointer is handed on, not the flag's present value, so the flag has to outlive this
    // object.
    explicit MetaComUiConfigAccess(const std::atomic<bool>* cancelFlag) { m_meta.cancelFlag = cancelFlag; }
    bool CountUiConfigs(const CString& name) override { return m_meta.CountUiConfigs(name); }
    int FindUiConfigKey(const CString& name) override { return m_meta.FindUiConfigKey(name); }
    bool InsertUiConfig(const CString& name, const CString& type, const CString& description,
                        const CString& configuration) override
    {
        return m_meta.InsertUiConfig(name, type, description, configuration);
    }
    bool FindScriptKey(const CString& name, int& key) override { return m_meta.FindScriptKey(name, key); }
    int LookupKeyByName(const CString& table, const CString& nameColumn, const CString& valueColumn,
                        const CString& name, const CString& ownerColumn, int ownerKey) override
    {
        return m_meta.LookupKeyByName(table, nameColumn, valueColumn, name, ownerColumn, ownerKey);
    }

private:
    CVqlMetaCom m_meta;
};

void ReplaceEveryOccurrence(CString& text, const CString& from, const CString& to)
{
    // An empty search text matches at every position, so the loop below would never end.
    if (from.empty())
        return;
    // The search resumes behind the inserted text. That lets a replacement contain the searched
    // text: doubling quotes turns a'b into a''b and stops, where a rescan from the same place
    // would find the new quote forever.
    for (std::size_t at = text.find(from); at != CString::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The decimal number a text starts with; 0 for a text that is not one.
int TargetKeyArgument(const CString& text)
{
    try {
        std::size_t used = 0;
        // Leading blanks and a sign are accepted and anything behind the digits is ignored, so
        // "42_x" gives 42.
        const long value = std::stol(text, &used, 10);
        return static_cast<int>(value);
    } catch (const std::exception&) {
        // Text without leading digits and numbers too large for a long both end here. The callers
        // take 0 to mean that there is no target to look up.
        return 0;
    }
}

// The connection row of that name (the last of several), if any.
std::optional<Dao::DbcConnectTableRow> ConnectionRowByName(IDeployerDataAccess& access, const CString& name)
{
    const auto table = access.GetDbcConnectTable();
    if (!table || name.empty())
        return std::nullopt;
    std::optional<Dao::DbcConnectTableRow> last;
    // Every match overwrites the one before, so with duplicate names the order in which
    // SelectByName delivers the rows decides the result.
    for (auto rows = table->SelectByName(name); !rows->AtEnd(); rows->MoveNext())
        last = rows->Current();
    return last;
}

// A counted attribute of the connection without the blanks in front: the
// default configured connection writes its load type as "= 0017; Script
// based load;", whose counted value starts with the blank after the ";".
CString ConnectionAttribute(const Dao::DbcConnectTableRow& row, const wchar_t* key)
{
    CString value = GeneralItems(Rdbms::ToWString(row.dc_attributes)).CountedText(key, std::wstring());
    // For a value of nothing but blanks the search gives npos and the erase empties the whole
    // string, so callers can test for "not set" with empty() alone.
    value.erase(0, value.find_first_not_of(L' '));
    return value;
}

// A default in the model can be unset in two ways, as an empty text or as the "(None)" entry; both
// must let the callers go on to their next fallback.
bool IsChosen(const CString& value)
{
    return !value.empty() && value != NoneChoice;
}

// Whether a load type name may stand for the load of the kind.
bool LoadKindAccepts(const CString& kind, const CString& loadTypeName)
{
    // Full names are compared, exactly and with case, because the caller keeps just the first
    // letter afterwards. "File load" is accepted for HOST_ and gives F; for ODBC_ it is refused,
    // and the caller falls back to O.
    static const wchar_t* const odbc[] = {
        L"Externally loaded", L"Integration Services load", L"Database link load", L"ODBC load",        L"Native ODBC",
        L"TPT load",          L"TPT Script load",           L"Apache Sqoop load",  L"Script based load"};
    static const wchar_t* const host[] = {L"Externally loaded", L"Integration Services load",
                                          L"File load",         L"Script based load",
                                          L"XML file load",     L"Native SSH"};
    const auto among = [&loadTypeName](const auto& names) {
        for (const wchar_t* name : names)
            if (loadTypeName == name)
                return true;
        return false;
    };
    if (kind == L"ODBC_")
        return among(odbc);
    if (kind == L"HOST_")
        return among(host);
    // A kind without a list, such as ELSE_, takes whatever load type the model names.
    return true;
}

}  // namespace

// Builds a new access object on each call and gives the caller ownership. It carries the
// controller's cancel flag with it.
std::unique_ptr<DeployerController::IUiConfigAccess> DeployerController::OpenUiConfigAccess()
{
    return std::make_unique<MetaComUiConfigAccess>(m_cancelFlag);
}

// Does not check whether the script exists already. Callers look the name up first, and read the
// key back by name afterwards because none is returned here.
void DeployerController::CreateDefaultBrowseScript(const std::vector<CString>& lines)
{
    InsertScriptWithLines(DefaultBrowseScriptName, lines);
}

// The default configured connection -------------------------------------------

void DeployerController::InsertDefaultConfigConnection()
{
    Dao::IDbcConnectTable::OptionalColumns columns;
    columns.dc_type = L"Z";
    columns.dc_method = L"IP";
    // Storing an empty string is not the same as leaving the optional unset: these columns count
    // as supplied, with empty text.
    for (std::optional<std::wstring>* empty :
         {&columns.dc_host_id, &columns.dc_dblink_id, &columns.dc_database_id, &columns.dc_odbc_source,
          &columns.dc_extract_userid, &columns.dc_extract_pwd, &columns.dc_admin_userid, &columns.dc_admin_pwd,
          &columns.dc_work_dir, &columns.dc_database_home, &columns.dc_pre_login_act, &columns.dc_login_prompt,
          &columns.dc_password_prompt, &columns.dc_post_login_act, &columns.dc_command_prompt,
          &columns.dc_telnet_attributes, &columns.dc_connect_string, &columns.dc_server})
        *empty = std::wstring();
    // ConnectionAttribute reads this format back. For a load type token naming this connection,
    // DefLoad~ yields a text starting with "Script", so ResolveLoadTypeTokens writes the letter S.
    columns.dc_attributes =
        L"DefLoad~= 0017; Script based load; OdbcDsnArch~= 2; 32; DefSch~= 000;; TptLoadScriptArch~= 2; 32;";
    columns.dc_db_type_ind = 0;
    columns.dc_authentication = L"DefODBCUser~= 1;";
    // A registry object the names read before do not know of.
    m_registryNames.reset();
    m_dataAccess->InsertConnection(DefaultConfiguredConnectionName, columns);
    // Must follow the insert, since it finds the new connection's key by looking up its name.
    InsertDefaultUiConfigs();
}

void DeployerController::InsertDefaultUiConfigs()
{
    // A missing connection is not noticed until all keys are checked together further down, so the
    // configurations and the script are created even then.
    const int connectionKey = m_dataAccess->GetObjectKey(DefaultConfiguredConnectionName);

    // Nothing done here counts in the deployment's summary.
    const std::unique_ptr<IUiConfigAccess> configs = OpenUiConfigAccess();
    DeploymentOptions options;
    InitialiseDeploymentOptions(options, m_dataAccess->GetRdbmsType(), m_model->IsXmlApplication());
    DeploymentCounts counters;
    ExecuteContext context;
    // The context holds pointers to these locals, which therefore have to stay in scope until the
    // last statement has run.
    context.Options = &options;
    context.Counters = &counters;

    int scriptKey = m_dataAccess->GetObjectKey(DefaultBrowseScriptName);
    // A configuration that already bears the default name is left as it is, so running this again
    // neither duplicates it nor overwrites changes made to it.
    if (!configs->CountUiConfigs(DefaultConnectionConfigName))
        configs->InsertUiConfig(DefaultConnectionConfigName, L"ConnectionProperties", L"",
                                CVqlMetaCom::DefaultConnectionUiConfigJson());
    if (!configs->CountUiConfigs(DefaultLoadTableConfigName))
        configs->InsertUiConfig(DefaultLoadTableConfigName, L"LoadTableProperties", L"",
                                CVqlMetaCom::DefaultLoadTableUiConfigJson());
    if (scriptKey < 1) {
        std::vector<CString> lines;
        CVqlMetaCom::ExampleBrowseScriptText(lines);
        CreateDefaultBrowseScript(lines);
    }

    // The keys are read after the inserts, and the results of the inserts are not looked at: one
    // that failed shows up here as a key below 1.
    const int connectionConfigKey = configs->FindUiConfigKey(DefaultConnectionConfigName);
    const int loadTableConfigKey = configs->FindUiConfigKey(DefaultLoadTableConfigName);
    // Read a second time because the script may have been created just above.
    scriptKey = m_dataAccess->GetObjectKey(DefaultBrowseScriptName);
    // The attribute rows store these keys, so unless all four are valid no row is written at all.
    // Whatever was created before this point stays.
    if (connectionKey < 1 || connectionConfigKey < 1 || loadTableConfigKey < 1 || scriptKey < 1) {
        Progress(L"Failed in setting the table attributes(vq_table_attributes) for default configured connection");
        return;
    }

    // Oracle rejects a closing semicolon in a single statement sent through its call interface;
    // the other databases get one.
    const CString terminator = m_dataAccess->IsOracle() ? L"" : L";";
    const CString key = std::to_wstring(connectionKey);
    // One row per ta_type, each with the 38 values the insert head expects. Row B carries the
    // big-data pairs in ta_text_1. Row N holds the connection and load table configuration keys in
    // ta_val_1 and ta_val_2. Row K has 'Windows' in ta_text_1 and the browse script key in
    // ta_val_1. The position alone decides the column, so adding or dropping a value shifts all
    // that follow.
    const CString rows[] = {
        key + L",'B', '', '', '', " + L"'', '', '', '', '', '', " + L" '', '', '', '" + DefaultBigDataAttributes +
            L"', '', " + L" '', '', '', '', '', " + L"'', '', '', '', '', " + L"0, 0, 0, 0, 0, " +
            L"0, 0, 0, 0, 0, 0, 0) ",
        key + L",'E', '', '', '', " + L"'', '', '', '', '', '', " + L" '', '', '', '', '', " +
            L" '', '', '', '', '', " + L"'', '', '', '', '', " + L"0, 0, 0, 0, 0, " + L"0, 0, 0, 0, 0, 0, 0) ",
        key + L",'N', '', '', '', " + L"'', '', '', '', '', '', " + L" '', '', '', '', '', " +
            L" '', '', '', '', '', " + L"'', '', '', '', '', " + std::to_wstring(connectionConfigKey) + L"," +
            std::to_wstring(loadTableConfigKey) + L"," + L"0, 0, 0, " + L"0, 0, 0, 0, 0, 0, 0) ",
        key + L",'K', '', '', '', " + L"'', '', '', '', '', '', " + L" '', '', '', 'Windows', '', " +
            L" '', '', '', '', '', " + L"'', '', '', '', '', " + std::to_wstring(scriptKey) + L"," + L"0, 0, 0, 0, " +
            L"0, 0, 0, 0, 0, 0, 0) ",
    };
    for (const CString& values : rows)
        ExecuteSqlOnRdbms(TableAttributesInsertHead + values + terminator, context);
}

// Pass 18: browse script and UI configuration tokens --------------------------

DeployerController::PassOutcome DeployerController::ResolveUiConfigurationTokens(CString& sql)
{
    static const wchar_t* const BrowseScriptToken = L"_VQ&SUB_BROWSESCRIPT_";
    // Ties a token to the default used when the named configuration does not exist. The JSON is a
    // function pointer, so the text is built only when the default really has to be inserted.
    struct ConfigKind {
        const wchar_t* token;
        const wchar_t* defaultName;
        const wchar_t* type;
        CString (*json)();
        const wchar_t* label;
    };
    static const ConfigKind kinds[] = {
        {L"_VQ&SUB_UICONFIG_CONN_", DefaultConnectionConfigName, L"ConnectionProperties",
         &CVqlMetaCom::DefaultConnectionUiConfigJson, L"Connection"},
        {L"_VQ&SUB_UICONFIG_LOAD_", DefaultLoadTableConfigName, L"LoadTableProperties",
         &CVqlMetaCom::DefaultLoadTableUiConfigJson, L"Load Table"},
        {L"_VQ&SUB_UICONFIG_COL_", DefaultColumnConfigName, L"ColumnProperties",
         &CVqlMetaCom::DefaultColumnUiConfigJson, L"Column"},
    };

    // The token text runs to the next comma; the name follows the token.
    const auto tokenText = [&sql](std::size_t at, const CString& token) {
        const std::size_t comma = sql.find(L',', at);
        // Gives the text to replace and the name within it. In "_VQ&SUB_UICONFIG_COL_Wide, 0"
        // these are "_VQ&SUB_UICONFIG_COL_Wide" and "Wide", and the comma stays in the statement.
        // Without a comma just the token is replaced and the name is empty. Both are copies, so
        // they survive the rewriting of sql.
        return std::pair{sql.substr(at, comma == CString::npos ? token.size() : comma - at),
                         comma == CString::npos ? CString() : sql.substr(at + token.size(), comma - at - token.size())};
    };

    std::unique_ptr<IUiConfigAccess> configs;
    // Opened at the first token found and then shared by the rest of the pass; a statement without
    // these tokens opens nothing.
    const auto access = [&]() -> IUiConfigAccess& {
        if (!configs)
            configs = OpenUiConfigAccess();
        return *configs;
    };

    if (const std::size_t at = sql.find(BrowseScriptToken); at != CString::npos) {
        const auto [text, name] = tokenText(at, BrowseScriptToken);
        int key = -1;
        // The named script is used only if the lookup succeeds and its key is positive. Otherwise
        // the default script stands in, and it is created first if it does not exist yet.
        if (!access().FindScriptKey(name, key) || key < 1) {
            key = m_dataAccess->GetObjectKey(DefaultBrowseScriptName);
            if (key < 1) {
                std::vector<CString> lines;
                CVqlMetaCom::ExampleBrowseScriptText(lines);
                CreateDefaultBrowseScript(lines);
                key = m_dataAccess->GetObjectKey(DefaultBrowseScriptName);
            }
        }
        // The name comes from the first token, and every equal token text in the statement
        // receives the same key.
        ReplaceEveryOccurrence(sql, text, std::to_wstring(key));
    }

    for (const ConfigKind& kind : kinds) {
        const std::size_t at = sql.find(kind.token);
        if (at == CString::npos)
            continue;
        const auto [text, name] = tokenText(at, kind.token);
        int key = -1;
        // The order of preference is the named configuration, then the existing default, then a
        // newly inserted default. Asking for the default before inserting keeps it single across
        // many statements.
        if (access().CountUiConfigs(name)) {
            key = access().FindUiConfigKey(name);
        } else if (access().CountUiConfigs(kind.defaultName)) {
            key = access().FindUiConfigKey(kind.defaultName);
        } else {
            access().InsertUiConfig(kind.defaultName, kind.type, L"", kind.json());
            key = access().FindUiConfigKey(kind.defaultName);
        }
        Trace(key == -1 ? CString(L"Setting up default ") + kind.label + L" Ui config faild"
                        : CString(L"Default ") + kind.label + L" Ui config created");
        ReplaceEveryOccurrence(sql, text, std::to_wstring(key));
    }
    // The statement goes on even when no key was found, with the number the lookup gave in place
    // of the token. The column key pass differs here: it drops the statement.
    return PassOutcome::Continue;
}

// Pass 19: column key markers ---------------------------------------------------

DeployerController::PassOutcome DeployerController::ResolveColumnKeyMarkers(CString& sql)
{
    // This text is the front of the _VQ_COL_KEY_NAME_ marker, one of the six that are all
    // required, so its absence settles that there is nothing to do.
    if (sql.find(L"_VQ_COL_KEY_") == CString::npos)
        return PassOutcome::Continue;
    struct Marker {
        const wchar_t* start;
        const wchar_t* end;
    };
    // The order matters, because the code below uses the values by index: 0 is the table, 1 its
    // name column, 2 the column holding the wanted key, 3 the owner column, 4 the owning object's
    // name and 5 the name to look up. The last entry is also the place where the key is written.
    static const Marker markers[] = {
        {L"_VQ_COL_TABLE_NAME_", L"_COL_TABLE_NAME_END_"}, {L"_VQ_COL_COLUMN_NAME_", L"_COL_COLUMN_NAME_END_"},
        {L"_VQ_COL_KEY_NAME_", L"_COL_KEY_NAME_END_"},     {L"_VQ_COL_OBJKEY_NAME_", L"_COL_OBJKEY_NAME_END_"},
        {L"_VQ_OBJECT_NAME_", L"_OBJECT_NAME_END_"},       {L"_VQ_COLUMN_KEY_", L"_VQ_COLUMN_KEY_END_"},
    };
    constexpr std::size_t MarkerCount = std::size(markers);

    CString values[MarkerCount];
    for (std::size_t i = 0; i < MarkerCount; ++i) {
        const CString start = markers[i].start;
        const std::size_t at = sql.find(start);
        if (at == CString::npos)
            continue;
        // The end marker is searched from behind its start. A marker that is missing or not closed
        // leaves its value empty, which makes the whole set incomplete.
        const std::size_t end = sql.find(markers[i].end, at + start.size());
        if (end != CString::npos)
            values[i] = sql.substr(at + start.size(), end - at - start.size());
    }
    const int objectKey = values[4].empty() ? -1 : m_dataAccess->GetObjectKey(values[4]);
    bool complete = objectKey > 0;
    for (const CString& value : values)
        complete = complete && !value.empty();
    // The lookup runs only with all six values and a positive object key. The access object is a
    // temporary that lives until the end of this statement.
    const int key = complete ? OpenUiConfigAccess()->LookupKeyByName(values[0], values[1], values[2], values[5],
                                                                     values[3], objectKey)
                             : -1;
    // Decided before sql is touched, so a dropped statement still has its markers in it.
    if (key == -1)
        return PassOutcome::DropStatement;

    // Five marker pairs are cut out together with their values, and the sixth becomes the key. Six
    // pairs standing in a row, with a key of 512, leave just "512".
    for (std::size_t i = 0; i < MarkerCount; ++i) {
        const CString pair = CString(markers[i].start) + values[i] + markers[i].end;
        const std::size_t at = sql.find(pair);
        if (at != CString::npos)
            sql.replace(at, pair.size(), i + 1 == MarkerCount ? CString(std::to_wstring(key)) : CString());
    }
    return PassOutcome::Continue;
}

// Pass 27: load types ----------------------------------------------------------

DeployerController::PassOutcome DeployerController::ResolveLoadTypeTokens(CString& sql)
{
    static const CString Token = L"_VQ&LOAD_TYPE_";
    static const CString OptionsToken = L"_VQ&LOAD_OPTIONS_";
    // The lambda settles the one token at the given position; RepeatTokenPass supplies the text
    // and that position.
    return RepeatTokenPass(sql, Token, [this](CString& text, std::size_t position) -> std::optional<PassOutcome> {
        const std::size_t after = position + Token.size();
        const CString head = text.substr(after, 5);
        const CString kind = head == L"ODBC_" || head == L"HOST_" ? head : CString(L"ELSE_");
        CString name;
        // Guards the substr below, which throws when its start lies behind the end of the text, as
        // it would for a token cut off at the end of the statement.
        if (after + 5 <= text.size()) {
            const std::size_t comma = text.find(L',', after + 5);
            name = text.substr(after + 5, comma == CString::npos ? CString::npos : comma - after - 5);
        }
        while (!name.empty() && name.front() == L'\'')
            name.erase(0, 1);
        // In '_VQ&LOAD_TYPE_ODBC_Sales', the text up to the comma includes the closing quote of
        // the SQL literal. Taking it off gives the connection name Sales, and it also keeps the
        // quote out of the replacement, so the result is 'O', with both quotes in place.
        while (!name.empty() && name.back() == L'\'')
            name.pop_back();

        CString letter;
        // The connection's own load type comes first and is taken without regard to the kind. The
        // model's default is asked next and must suit the kind; the fixed letters below come last,
        // so the letter is never empty when it is written.
        if (const auto row = ConnectionRowByName(*m_dataAccess, name))
            letter = ConnectionAttribute(*row, L"DefLoad~").substr(0, 1);
        const CString& defaultType = m_model->GetDefaultLoadTypeName();
        if (letter.empty() && IsChosen(defaultType) && LoadKindAccepts(kind, defaultType))
            letter = defaultType.substr(0, 1);
        if (letter.empty())
            letter = kind == L"ODBC_" ? L"O" : kind == L"HOST_" ? L"F" : L"D";

        ReplaceEveryOccurrence(text, Token + kind + name, letter);
        // Depends on the letter just chosen, so it cannot move up. Unless the letter is N on
        // Teradata, the options token is simply removed.
        ReplaceEveryOccurrence(text, OptionsToken,
                               letter == L"N" && m_dataAccess->IsTeradata() ? L"ROUTINE=0008;FastLoad;" : L"");
        return PassOutcome::Continue;
    });
}

// Pass 28: default load-script connection and template ---------------------------

DeployerController::PassOutcome DeployerController::ResolveDefaultLoadScriptTokens(CString& sql)
{
    static const CString ConnectionToken = L"_VQ&DEFAULT_LOAD_SCRIPT_CONNECTION_";
    static const CString TemplateToken = L"_VQ&DEFAULT_LOAD_SCRIPT_TEMPLATE_";

    if (const std::size_t at = sql.find(ConnectionToken); at != CString::npos) {
        CheckCancelled();
        Trace(L"Processing a " + ConnectionToken + L" token");
        Progress(L"Parsing " + ConnectionToken + L" tokens");
        const std::size_t comma = sql.find(L',', at + ConnectionToken.size());
        if (comma != CString::npos) {
            const CString name = sql.substr(at + ConnectionToken.size(), comma - at - ConnectionToken.size());
            // 0 stands for "none found" and is written into the statement as such, whereas the
            // template half below writes NULL values instead.
            std::int32_t key = 0;
            try {
                // Two steps by name: the connection in the token names its script connection in
                // DefLoadScriptCon~, and the object key of that second connection is the one
                // wanted.
                if (const auto row = ConnectionRowByName(*m_dataAccess, name)) {
                    const CString scriptConnection = ConnectionAttribute(*row, L"DefLoadScriptCon~");
                    if (!scriptConnection.empty())
                        if (const auto found = ConnectionRowByName(*m_dataAccess, scriptConnection))
                            key = found->dc_obj_key.Value();
                }
                const CString& chosen = m_model->GetDefaultLoadScriptConnection();
                if (key == 0 && IsChosen(chosen))
                    if (const auto found = ConnectionRowByName(*m_dataAccess, chosen))
                        key = found->dc_obj_key.Value();
            } catch (const std::exception& error) {
                // A failed lookup does not stop the deployment: it is traced, and the statement
                // continues with the key as it stood, 0 if nothing had been found.
                const std::string what = error.what();
                Trace(L"An error occurred while getting the default Script Connection for a Load Table.\n" +
                      CString(what.begin(), what.end()));
            }
            // The token and its name give way to the key and the comma is kept: with key 42, "7,
            // _VQ&DEFAULT_LOAD_SCRIPT_CONNECTION_Sales, 3" becomes "7, 42, 3".
            sql = sql.substr(0, at) + std::to_wstring(key) + sql.substr(comma);
        }
    }

    // Searched afresh because the replacement above may have changed the length of sql and moved
    // every later position.
    if (const std::size_t at = sql.find(TemplateToken); at != CString::npos) {
        CheckCancelled();
        Trace(L"Processing a " + TemplateToken + L" token");
        Progress(L"Parsing " + TemplateToken + L" tokens");
        const std::size_t comma = sql.find(L',', at + TemplateToken.size());
        if (comma == CString::npos)
            return PassOutcome::Continue;
        const CString name = sql.substr(at + TemplateToken.size(), comma - at - TemplateToken.size());
        std::int32_t key = 0;
        // A template linked to the connection goes before the model's default, which is asked only
        // while the key is still 0.
        if (const auto row = ConnectionRowByName(*m_dataAccess, name))
            if (const auto linked = m_dataAccess->OpenLinkedTemplate(row->dc_obj_key.Value(), ConnectionOwnerTypeKey,
                                                                     LoadScriptLinkKind))
                key = linked->GetKey();
        const CString& chosen = m_model->GetDefaultLoadScriptTemplate();
        if (key == 0 && IsChosen(chosen)) {
            std::vector<std::unique_ptr<IVqlTemplateCom>> templates;
            // With several templates of that name the last one is taken, as ConnectionRowByName
            // does for connections.
            if (m_dataAccess->FindTemplate(chosen, {}, templates) && !templates.empty() && templates.back())
                key = templates.back()->GetKey();
        }
        if (key != 0) {
            sql = sql.substr(0, at) + std::to_wstring(key) + sql.substr(comma);
        } else {
            // Without a template, the quoted value that follows must go as well.
            // "_VQ&DEFAULT_LOAD_SCRIPT_TEMPLATE_Sales, 'T', 3" becomes "NULL, NULL, 3", so the
            // number of values stays the same.
            const std::size_t open = sql.find(L'\'', comma);
            const std::size_t close = open == CString::npos ? CString::npos : sql.find(L'\'', open + 1);
            // Without a complete quoted value there is no pair to set to NULL, and the statement
            // is emptied. The same rule holds for the DDL templates.
            if (close == CString::npos)
                sql.clear();
            else
                sql = sql.substr(0, at) + L"NULL, NULL" + sql.substr(close + 1);
        }
    }
    return PassOutcome::Continue;
}

// Pass 29: default DDL templates --------------------------------------------------

void DeployerController::ResolveDefaultDdlTemplateToken(CString& sql, const CString& token, int linkKind)
{
    // Comes before the search, so a cancel is noticed for each DDL token even in statements that
    // contain none of them.
    CheckCancelled();
    const std::size_t at = sql.find(token);
    if (at == CString::npos)
        return;
    Trace(L"Processing a " + token + L" token");
    Progress(L"Parsing " + token + L" tokens");
    const std::size_t comma = sql.find(L',', at + token.size());
    if (comma == CString::npos)
        return;
    // The token ends in a target key, not a name. It is a key from before the deployment and has
    // to go through the model's mapping before it can be used on the destination.
    const int oldTargetKey = TargetKeyArgument(sql.substr(at + token.size(), comma - at - token.size()));

    std::int32_t templateKey = 0;
    if (oldTargetKey != 0)
        if (const std::optional<int> newTargetKey = m_model->FindTargetKeyMapping(oldTargetKey)) {
            // GetTarget receives the key inside the structure and fills in the rest, so targetKey
            // must be set first and connection.objKey is read only after success. If any step
            // fails, templateKey stays 0 and the NULL branch below applies.
            structVqlTarget target;
            target.targetKey = *newTargetKey;
            if (m_dataAccess->GetTarget(target))
                if (const auto linked =
                        m_dataAccess->OpenLinkedTemplate(target.connection.objKey, ConnectionOwnerTypeKey, linkKind))
                    templateKey = linked->GetKey();
        }

    if (templateKey != 0) {
        sql = sql.substr(0, at) + std::to_wstring(templateKey) + sql.substr(comma);
        return;
    }
    const std::size_t open = sql.find(L'\'', comma);
    const std::size_t close = open == CString::npos ? CString::npos : sql.find(L'\'', open + 1);
    if (close == CString::npos)
        sql.clear();
    else
        sql = sql.substr(0, at) + L"NULL, NULL" + sql.substr(close + 1);
}

DeployerController::PassOutcome DeployerController::ResolveDefaultDdlTemplates(CString& sql)
{
    // Each token has its own link kind, which selects the template linked to the same connection.
    // No token text is contained in another, so the order of the entries does not matter.
    static const std::pair<const wchar_t*, int> tokens[] = {
        {L"_VQ&DEFAULT_TABLE_CREATE_DDL_TEMPLATE_", 131123}, {L"_VQ&DEFAULT_VIEW_CREATE_DDL_TEMPLATE_", 131126},
        {L"_VQ&DEFAULT_TABLE_ALTER_DDL_TEMPLATE_", 131129},  {L"_VQ&DEFAULT_INDEX_CREATE_DDL_TEMPLATE_", 131127},
        {L"_VQ&DEFAULT_INDEX_DROP_DDL_TEMPLATE_", 131128},
    };
    for (const auto& [token, linkKind] : tokens)
        ResolveDefaultDdlTemplateToken(sql, token, linkKind);
    return PassOutcome::Continue;
}

// Pass 30: default pre-load action ---------------------------------------------------

DeployerController::PassOutcome DeployerController::ResolveDefaultPreLoadAction(CString& sql)
{
    static const CString Token = L"_VQ&DEFAULT_PRE_LOAD_ACTION_";
    const std::size_t at = sql.find(Token);
    if (at == CString::npos)
        return PassOutcome::Continue;
    CheckCancelled();
    Trace(L"Processing a " + Token + L" token");
    Progress(L"Parsing " + Token + L" tokens");
    const std::size_t comma = sql.find(L',', at + Token.size());
    if (comma == CString::npos)
        return PassOutcome::Continue;

    // Both stay empty if the target cannot be resolved; the action then becomes T below and no
    // pre-load text is inserted.
    CString action;
    CString text;
    const int oldTargetKey = TargetKeyArgument(sql.substr(at + Token.size(), comma - at - Token.size()));
    if (oldTargetKey != 0)
        if (const std::optional<int> newTargetKey = m_model->FindTargetKeyMapping(oldTargetKey)) {
            structVqlTarget target;
            target.targetKey = *newTargetKey;
            if (m_dataAccess->GetTarget(target)) {
                action = target.connection.attributeValues.defPreLoadAct.substr(0, 1);
                // E, B and N are kept and any other first letter is turned into T. An empty
                // setting is left alone here and gets its T after the lookup.
                if (!action.empty() && action != L"E" && action != L"B" && action != L"N")
                    action = L"T";
                // Just these two actions bring a text along; for T and N it stays empty and the
                // insert below changes nothing.
                if (action == L"E" || action == L"B") {
                    int found = 0;
                    m_dataAccess->GetTableAttributes(target.connection.objKey, 21, text, found);
                    // The text ends up inside an SQL string literal, so its quotes are doubled: x
                    // = 'A' becomes x = ''A''.
                    ReplaceEveryOccurrence(text, L"'", L"''");
                }
            }
        }
    if (action.empty())
        action = L"T";

    // The pre-load text goes between the empty quotes of the next value.
    const std::size_t nextComma = sql.find(L',', comma + 1);
    // The empty quotes count only if they come before the next comma, that is, if they belong to
    // the value right after the token. Otherwise a later empty value would receive the pre-load
    // text.
    const std::size_t quotes = sql.find(L"''", comma + 1);
    if (quotes != CString::npos && (nextComma == CString::npos || quotes < nextComma))
        sql.insert(quotes + 1, text);
    // Done after the insert, which changes sql only behind the comma and so leaves both positions
    // valid; the reverse order would shift the quotes. With action E and the text "delete from t",
    // "_VQ&DEFAULT_PRE_LOAD_ACTION_12, '', 5" becomes "'E', 'delete from t', 5".
    sql = sql.substr(0, at) + L"'" + action + L"'" + sql.substr(comma);
    return PassOutcome::Continue;
}

}  // namespace Orvalin::Deployment
