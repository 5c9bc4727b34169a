// Procedure reads: a procedure header with its target, connection and user,
// and the procedure's code line by line or whole.
#include <sqlext.h>

#include <cwctype>
#include <optional>
#include <string>

#include "CommonLib/MetaSession.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextConversion.h"
#include "MetaAccess/MetaAccessLog.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaStatementSlot.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlProcedureRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

namespace Orvalin {
namespace {

using namespace VqOdbc;

// Trims in place. Whatever iswspace accepts goes, tabs and line ends included, and text made only
// of blanks becomes empty.
void RemoveTrailingBlanks(CString& text)
{
    // The empty test must come first, because back() on an empty string is undefined.
    while (!text.empty() && std::iswspace(text.back()))
        text.pop_back();
}

// The selected procedure: by key when there is one, else by its name.
CString ProcedureWhere(const structVqlProcedure& procedure)
{
    // A key below 1 counts as no key, and when both key and name are set the key wins. Key 42
    // gives "WHERE ph_obj_key = 42 "; the trailing blank separates the clause from whatever is
    // appended.
    if (procedure.procKey >= 1)
        return L"WHERE ph_obj_key = " + std::to_wstring(procedure.procKey) + L" ";
    // The name stands inside a quoted literal, so it is escaped first; a bare quote in it would
    // end the literal early.
    return L"WHERE ph_name = '" + EscapeSqlQuotes(procedure.name) + L"' ";
}

// Database, schema and name joined for the procedure's database type; the
// parts are quoted when the target's encapsulation text is two double quotes.
void BuildProcedureNames(structVqlProcedure& procedure, const CString& encapsulation)
{
    const bool quote = encapsulation == L"\"\"";
    const bool sqlServerLike = procedure.dbType == 2 || procedure.dbType == 11;
    // Adds one qualifier and its dot. Trimming happens before the dot is added, so "sales  "
    // becomes "sales."; when the part is quoted, the closing quote is the last character and
    // blanks inside the quotes stay.
    const auto append = [quote](CString& name, const CString& part) {
        name += quote ? L"\"" + part + L"\"" : part;
        RemoveTrailingBlanks(name);
        name += L".";
    };
    CString qualified;
    if (!procedure.database.empty()) {
        append(qualified, procedure.database);
        // For these types an empty schema still keeps its place between two dots: database "sales"
        // and name "load" give "sales..load". For other types the same input gives "sales.load".
        if (procedure.schema.empty() && sqlServerLike)
            qualified += L".";
    }
    if (!procedure.schema.empty())
        append(qualified, procedure.schema);
    // The name itself is never quoted here, even when the parts before it are, so database "sales"
    // with quoting gives "sales" in quotes, a dot, then the bare name.
    qualified += procedure.name;
    procedure.qualifiedName = qualified;

    if (procedure.dbType == 6) {
        procedure.secondQualifiedName = procedure.name;
    } else if (sqlServerLike) {
        // This second form leaves out the database and is never quoted: schema "dbo" and name
        // "load" give "dbo.load", and without a schema just "load".
        CString second;
        if (!procedure.schema.empty()) {
            second = procedure.schema;
            RemoveTrailingBlanks(second);
            second += L".";
        }
        procedure.secondQualifiedName = second + procedure.name;
    } else {
        procedure.secondQualifiedName = procedure.qualifiedName;
    }
}

}  // namespace

// Fills the record in two reads. The first fetches the header with its target, connection and
// user, from which keys, database, schema and joined names are settled; the second only sets
// useProcedureConnection. The caller supplies procKey or name. The record is changed as the call
// proceeds and is not restored on failure, so its fields should be relied on only after true is
// returned.
bool CVqlMetaCom::GetProcedureInfo(structVqlProcedure& procedure)
{
    const int rdbmsType = GetMetaRepositoryRdbmsType();
    const CString prefix = MetaSchemaPrefix();
    const CString terminator = MetaStatementTerminator();
    // Derived fields are reset before anything can fail, so results of an earlier call on the same
    // record do not linger. procKey and name are left alone because they select the row.
    procedure.templateKey = 0;
    procedure.connectKey = 0;
    procedure.targetKey = 0;
    procedure.dbType = rdbmsType;
    procedure.connectionDbType = rdbmsType;
    procedure.terminator = terminator;
    procedure.database.clear();
    procedure.schema.clear();
    procedure.qualifiedName.clear();
    procedure.secondQualifiedName.clear();
    procedure.extraText1.clear();
    procedure.extraText2.clear();
    procedure.extraText3.clear();
    procedure.parameterPairs.clear();

    // Uses the same limit as ProcedureWhere: without this test a key of 0 and an empty name would
    // search for a procedure with an empty name.
    if (procedure.procKey < 1 && procedure.name.empty()) {
        lastError = L"No Procedure Key or Name Provided for call to Get Procedure Info";
        return false;
    }

    // Built once, before the read overwrites procKey and name, and used again by the attribute
    // query, so both reads select by the same condition.
    const CString where = ProcedureWhere(procedure);
    // The target, connection and user are left joined, so a procedure lacking them still yields a
    // row, while one without a vq_obj_object row is not found. A user key of 0 gives no user name;
    // a key with no matching user gives 'Unknown User'. The change state is 'Modified' only when
    // ph_updated is set and not earlier than ph_created.
    const CString sql =
        L"SELECT ph_obj_key, ph_name, ph_lock_ind, ph_type, ph_template_key, ph_connect_key, "
        L"dc_obj_key, dc_db_type_ind, dc_db_type_ind, "
        L"dt_target_key, dt_database, dt_schema, dt_tgt_attributes, "
        L"ph_purpose, ph_author, ph_status,"
        L"ph_created, ph_updated, ph_compiled, "
        L"CASE WHEN ph_user_key = 0 THEN NULL "
        L"         WHEN ua_name IS NULL THEN 'Unknown User'"
        L"         ELSE ua_name END,"
        L"CASE "
        L"WHEN ph_updated is NULL THEN 'Generated' "
        L"WHEN ph_created<=ph_updated THEN 'Modified' "
        L"ELSE 'Generated' "
        L"END, ph_doc_3 "
        L",dc_database_id, dc_name, dt_name "
        L"FROM " +
        prefix + L"vq_pro_header " + L"JOIN " + prefix + L"vq_obj_object ON ph_obj_key = oo_obj_key " + L"LEFT JOIN " +
        prefix + L"vq_dbc_target ON dt_target_key = oo_target_key " + L"LEFT JOIN " + prefix +
        L"vq_dbc_connect ON dc_obj_key = dt_connect_key " + L"LEFT OUTER JOIN " + prefix +
        L"vq_user_adm  ON ph_user_key = ua_user_key " + where + terminator;

    // Columns are matched to the select list by position, so a column added to or moved in the SQL
    // needs the same change here. The database type is selected twice and fills two entries.
    MetaBoundColumns columns;
    const std::size_t objKey = columns.AddInteger();
    const std::size_t name = columns.AddText(64);
    const std::size_t lockInd = columns.AddText(1);
    const std::size_t type = columns.AddText(1);
    const std::size_t templateKey = columns.AddInteger();
    const std::size_t connectKey = columns.AddInteger();
    const std::size_t connectionKey = columns.AddInteger();
    const std::size_t dbType = columns.AddInteger();
    const std::size_t connectionDbType = columns.AddInteger();
    const std::size_t targetKey = columns.AddInteger();
    const std::size_t database = columns.AddText(1024);
    const std::size_t schema = columns.AddText(1024);
    const std::size_t targetAttributes = columns.AddText(4000);
    const std::size_t purpose = columns.AddText(511);
    const std::size_t author = columns.AddText(64);
    const std::size_t status = columns.AddText(192);
    const std::size_t created = columns.AddText(19);
    const std::size_t updated = columns.AddText(19);
    const std::size_t compiled = columns.AddText(19);
    const std::size_t userName = columns.AddText(64);
    const std::size_t changeState = columns.AddText(63);
    const std::size_t doc3 = columns.AddText(4000);
    const std::size_t databaseId = columns.AddText(1024);
    const std::size_t connectionName = columns.AddText(64);
    const std::size_t targetName = columns.AddText(64);

    // What the last row said.
    int rows = 0;
    // Values that do not go straight into the record: the keys depend on the target and procedure
    // type, and the names serve as fallback or message text.
    int readTemplateKey = 0;
    int readConnectKey = 0;
    CString readDatabaseId;
    CString readConnectionName;
    CString readTargetName;
    structVqlTargetAttributes attributes;
    // A type of 0 means the row supplied none, and the repository's own type is used instead.
    const auto typeOrRepository = [&](std::size_t column) {
        const int value = columns.Integer(column);
        return value == 0 ? rdbmsType : value;
    };
    // Each row overwrites the one before, so if a name matches several procedures the last row
    // read is kept.
    const auto readRow = [&] {
        ++rows;
        procedure.procKey = columns.Integer(objKey);
        procedure.name = columns.Text(name);
        procedure.database = columns.Text(database);
        procedure.schema = columns.Text(schema);
        procedure.procType = columns.Text(type);
        procedure.targetKey = columns.Integer(targetKey);
        procedure.connectKey = columns.Integer(connectionKey);
        procedure.dbType = typeOrRepository(dbType);
        procedure.connectionDbType = typeOrRepository(connectionDbType);
        procedure.lockInd = columns.Text(lockInd);
        procedure.purpose = columns.Text(purpose);
        procedure.author = columns.Text(author);
        procedure.status = columns.Text(status);
        procedure.created = columns.Text(created);
        procedure.updated = columns.Text(updated);
        procedure.compiled = columns.Text(compiled);
        procedure.userName = columns.Text(userName);
        procedure.changeState = columns.Text(changeState);
        procedure.doc3 = columns.Text(doc3);
        readTemplateKey = columns.Integer(templateKey);
        readConnectKey = columns.Integer(connectKey);
        readDatabaseId = columns.Text(databaseId);
        readConnectionName = columns.Text(connectionName);
        readTargetName = columns.Text(targetName);
        attributes.tgtAttributes = columns.Text(targetAttributes);
    };
    if (RunMetaRead(sql, columns, {L"Attempt to find Procedure info has failed!\n"},
                    {L"Attempt to read Procedure info has failed!\n"}, readRow) != ReadOutcome::Done)
        return false;
    // A read that finds nothing still ends as Done, so the missing procedure has to be detected by
    // the row count.
    if (rows == 0) {
        lastError = L"The specified procedure could not be found.";
        return false;
    }

    procedure.templateKey = readTemplateKey;
    // With a target, connectKey stays the dc_obj_key found through it. Without one it comes from
    // the header: template key 12 and connect key 7 give 12 for a Bteq type and 7 for the others.
    if (procedure.targetKey == 0)
        procedure.connectKey = IsBteqProcedureType(procedure.procType) ? readTemplateKey : readConnectKey;
    // Has to run before attributes.encap is used below for the quoting choice and the joined
    // names.
    ParseTargetAttributes(attributes);
    const bool sqlServerLike = procedure.dbType == 2 || procedure.dbType == 11;
    // These labels tell a refusal message where a value came from, so each fallback below replaces
    // the label together with the value.
    const CString connection = L"the connection " + readConnectionName;
    const CString target = L"the target " + readTargetName + L" of " + connection;
    CString databaseField = L"the database (dt_database) of " + target;
    CString schemaField = L"the schema (dt_schema) of " + target;
    if (sqlServerLike && procedure.database.empty()) {
        procedure.database = readDatabaseId;
        databaseField = L"the database (dc_database_id) of " + connection;
    }
    // Without a target there is no dt_database or dt_schema to use: type 4 takes the repository's
    // database, every other type a default schema.
    if (procedure.targetKey < 1) {
        if (procedure.dbType == 4) {
            procedure.database = MetaDatabase();
            databaseField = L"the repository's database";
        } else {
            GetDefaultSchema(procedure.schema, procedure.dbType, -1);
            schemaField = L"the default schema";
        }
    }
    // The names of the procedure's DDL on its target, and of the database
    // its compilation may switch to, checked as an object's are.
    const TargetNameQuoting quoting =
        attributes.encap == L"\"\"" ? TargetNameQuoting::QuotedByProgram : TargetNameQuoting::AsItStands;
    // A copy, because take receives procedure.name as a modifiable reference while the messages
    // should keep naming the procedure as it was read.
    const CString rowName = procedure.name;
    const auto take = [&](TargetField field, const CString& label, CString& value, TargetNameQuoting as) {
        return TakeTargetField(field, static_cast<RdbmsType>(procedure.dbType), rowName, L"The procedure " + rowName,
                               label, value, as);
    };
    // The checks come after the fallbacks, so substituted values are checked too, and before the
    // names are joined from them. The first refusal skips the rest. The name is checked as it
    // stands because BuildProcedureNames adds no quotes to it.
    std::optional<CString> refusal =
        take(TargetField::ProcedureName, L"its name (ph_name)", procedure.name, TargetNameQuoting::AsItStands);
    if (!refusal)
        refusal = take(TargetField::ProcedureDatabase, databaseField, procedure.database, quoting);
    if (!refusal)
        refusal = take(TargetField::ProcedureSchema, schemaField, procedure.schema, quoting);
    if (refusal) {
        lastError = *refusal;
        MetaAccessLogError(lastError);
        return false;
    }
    BuildProcedureNames(procedure, attributes.encap);

    // Whether a block runs on the procedure's own connection: the last
    // attribute row decides; without one the record keeps what it had.
    const CString attributeSql = L"SELECT ta_ind_1 FROM " + prefix + L"vq_table_attributes " + L" JOIN " + prefix +
                                 L"vq_pro_header ON ph_obj_key=ta_obj_key " + where + terminator;
    // Taken only after the first read is finished. If no slot is held the call fails, although the
    // names are already filled in.
    MetaStatementSlot slot(*this);
    if (!slot.Held())
        return false;
    const SQLHSTMT statement = slot.Statement();
    // SQLExecDirectW takes a non-const pointer, hence a modifiable local buffer; the length passed
    // is in UTF-16 units, not bytes.
    std::u16string text = ToUtf16Units(attributeSql);
    const SQLRETURN executed =
        SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    // Has to outlive the fetch loop, since each SQLFetch writes into the bound buffer.
    MetaBoundColumns indicator;
    const std::size_t ind1 = indicator.AddText(1);
    indicator.Bind(statement);
    // A failed execution or fetch ends the rows as their end does; a failed
    // execution leaves nothing to fetch.
    const auto succeeded = [](SQLRETURN code) { return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO; };
    for (SQLRETURN code = succeeded(executed) ? SQLFetch(statement) : executed; succeeded(code);
         code = SQLFetch(statement))
        procedure.useProcedureConnection = indicator.Text(ind1) == L"Y";
    return true;
}

// Passes the code lines to onLine in pl_line_no order, each normalised first. A false result does
// not mean the handler was never called: lines read before a failure may already have been
// delivered.
bool CVqlMetaCom::ForEachProcedureLine(int procedureKey, const std::function<void(const CString&)>& onLine)
{
    // Calling an empty std::function would throw, so it is refused before any query is run.
    if (!onLine) {
        lastError = L"No line handler was given for the procedure code.";
        return false;
    }
    const CString sql = L"SELECT pl_line FROM " + MetaSchemaPrefix() + L"vq_pro_line " + L"WHERE pl_obj_key = " +
                        std::to_wstring(procedureKey) + L" " + L"ORDER BY pl_line_no" + MetaStatementTerminator();
    MetaBoundColumns columns;
    const std::size_t line = columns.AddText(4000);
    const ReadCheck check{L"Attempt to find Procedure code has failed", true, true};
    return RunMetaRead(sql, columns, check, check, [&] { onLine(NormalisedCodeLine(columns.Text(line))); }) ==
           ReadOutcome::Done;
}

// Joins the lines without adding a separator, so any line break in the result has to be part of
// the lines themselves.
CString CVqlMetaCom::GetVqlProcedureCode(long procedureKey)
{
    CString code;
    // On failure the lines gathered so far are dropped rather than returned as partial code. An
    // empty result alone therefore does not tell a failed read from a procedure without code.
    if (!ForEachProcedureLine(static_cast<int>(procedureKey), [&code](const CString& line) { code += line; }))
        return {};
    return code;
}

}  // namespace Orvalin
