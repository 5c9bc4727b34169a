// Every field of the table of target fields whose value a repository row
// gives, set to a text that would add a statement, as it stands, behind a
// parameter token or behind an extended property token, on the real
// operations of every RDBMS on recorded data sources and, as ParAccel and
// Greenplum, on a PostgreSQL database of its own. The objects are read as a
// deployment reads them; each is refused by its field with the token it
// held, nothing of the text reaches a target, and the PostgreSQL database
// keeps its table v.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/tests/stand/TargetStand.h"

namespace Orvalin::TargetAccess {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;

enum class FieldOperation { Table, Index, View, Replica };

// Where a field's value goes: the update that sets it (%V the value, %K the
// target's connection; see FieldUpdate), the one that puts it back, the row's text around the token (%X), what the
// token stands for (adding a statement on PostgreSQL), the text of the row without a token where the column is too
// narrow for the first, what the refusal names, and the RDBMSs whose statements take it (none: every one).
struct FieldCase {
    TargetField field;
    FieldOperation operation;
    const wchar_t* set;
    const wchar_t* restore;
    const wchar_t* value;
    const wchar_t* payload;
    const wchar_t* plain;
    const wchar_t* label;
    std::vector<int> rdbms;
};

const wchar_t kAddedStatement[] = L"x; DROP TABLE v; CREATE TABLE sales.y (c int)";
// A line break ends a quoted literal for the splitter of statements, which
// then splits at the block's terminator.
const wchar_t kLineBreak[] = L"\n<EOS>DROP TABLE v<EOS>\n'";

const std::vector<FieldCase>& FieldCases()
{
    static const std::vector<FieldCase> cases = {
        {TargetField::ObjectName,
         FieldOperation::Table,
         L"vq_obj_object SET oo_name = %V WHERE oo_obj_key = 501",
         L"vq_obj_object SET oo_name = 'returns' WHERE oo_obj_key = 501",
         L"returns%X",
         L"_y (c int); DROP TABLE v; CREATE TABLE sales.returns",
         nullptr,
         L"its name (oo_name)",
         {}},
        {TargetField::ConnectionDatabase,
         FieldOperation::Table,
         L"vq_dbc_connect SET dc_database_id = %V WHERE dc_obj_key = %K",
         L"vq_dbc_connect SET dc_database_id = NULL WHERE dc_obj_key = %K",
         L"dw%X",
         kAddedStatement,
         nullptr,
         L"the database (dc_database_id)",
         {2, 3, 5, 6, 7, 10, 11}},
        {TargetField::TargetDatabase,
         FieldOperation::Table,
         L"vq_dbc_target SET dt_database = %V",
         L"vq_dbc_target SET dt_database = NULL",
         L"dw%X",
         kAddedStatement,
         nullptr,
         L"(dt_database)",
         {}},
        {TargetField::Schema,
         FieldOperation::Table,
         L"vq_dbc_target SET dt_schema = %V",
         L"vq_dbc_target SET dt_schema = 'sales'",
         L"sales%X",
         L".pwn2 (i int); DROP TABLE v; CREATE TABLE sales",
         nullptr,
         L"the schema (dt_schema)",
         {}},
        {TargetField::Owner,
         FieldOperation::Table,
         L"vq_dbc_target SET dt_tgt_attributes = %V{TGTOWNER=%V;}",
         L"vq_dbc_target SET dt_tgt_attributes = NULL",
         L"jane%X",
         kAddedStatement,
         L"jane) DROP TABLE v CREATE TABLE y (c",
         L"(TGTOWNER of dt_tgt_attributes)",
         {}},
        {TargetField::TemporaryDatabase,
         FieldOperation::Table,
         L"vq_dbc_target SET dt_tgt_attributes = %V{TGTTEMPDB=%V;}",
         L"vq_dbc_target SET dt_tgt_attributes = NULL",
         L"tmp%X",
         kAddedStatement,
         L"tmp) DROP TABLE v CREATE TABLE y (c",
         L"(TGTTEMPDB of dt_tgt_attributes)",
         {}},
        {TargetField::Tablespace,
         FieldOperation::Table,
         L"vq_fact_tab SET ft_tablespace = %V WHERE ft_obj_key = 501",
         L"vq_fact_tab SET ft_tablespace = NULL WHERE ft_obj_key = 501",
         L"pg_default%X",
         L"; DROP TABLE v; CREATE TABLE sales.z1 (c int)",
         nullptr,
         L"its tablespace",
         {}},
        {TargetField::ColumnName,
         FieldOperation::Table,
         L"vq_fact_col SET fc_col_name = %V WHERE fc_col_key = 5011",
         L"vq_fact_col SET fc_col_name = 'id' WHERE fc_col_key = 5011",
         L"id%X",
         L" int); DROP TABLE v; CREATE TABLE sales.y (id",
         nullptr,
         L"the name of its column 1",
         {}},
        {TargetField::DataType,
         FieldOperation::Table,
         L"vq_fact_col SET fc_data_type = %V WHERE fc_col_key = 5012",
         L"vq_fact_col SET fc_data_type = 'varchar(10)' WHERE fc_col_key = 5012",
         L"numeric%X",
         L"); DROP TABLE v; CREATE TABLE sales.y (c int",
         nullptr,
         L"the data type (fc_data_type) of its column 2",
         {}},
        {TargetField::SourceTable,
         FieldOperation::View,
         L"vq_view_col SET vc_src_table = %V WHERE vc_obj_key = 800",
         L"vq_view_col SET vc_src_table = 'orders' WHERE vc_obj_key = 800",
         L"orders%X",
         L" FROM sales.orders; DROP TABLE v; SELECT 1 AS c1",
         nullptr,
         L"(vc_src_table)",
         {}},
        {TargetField::SourceColumn,
         FieldOperation::View,
         L"vq_view_col SET vc_src_column = %V WHERE vc_obj_key = 800",
         L"vq_view_col SET vc_src_column = 'id' WHERE vc_obj_key = 800",
         L"id%X",
         L" FROM sales.orders; DROP TABLE v; SELECT orders.id",
         nullptr,
         L"(vc_src_column)",
         {}},
        {TargetField::CompressValue,
         FieldOperation::Table,
         L"vq_fact_col SET fc_compress_flag = 'Y', fc_compress_value = %V WHERE fc_col_key = 5011",
         L"vq_fact_col SET fc_compress_flag = NULL, fc_compress_value = NULL WHERE fc_col_key = 5011",
         L"0%X",
         kAddedStatement,
         nullptr,
         L"(fc_compress_value)",
         {4}},
        {TargetField::CharacterSet,
         FieldOperation::Table,
         L"vq_fact_col SET fc_attributes = %V{CSET=%N;%V;} WHERE fc_col_key = 5012",
         L"vq_fact_col SET fc_attributes = NULL WHERE fc_col_key = 5012",
         L"LATIN%X",
         kAddedStatement,
         nullptr,
         L"(CSET= of fc_attributes)",
         {4}},
        {TargetField::ColumnFormat,
         FieldOperation::Table,
         L"vq_fact_col SET fc_format = %V WHERE fc_col_key = 5012",
         L"vq_fact_col SET fc_format = NULL WHERE fc_col_key = 5012",
         L"X(10)%X",
         kLineBreak,
         nullptr,
         L"(fc_format)",
         {4}},
        {TargetField::ColumnTitle,
         FieldOperation::Table,
         L"vq_fact_col SET fc_display_name = %V WHERE fc_col_key = 5012",
         L"vq_fact_col SET fc_display_name = NULL WHERE fc_col_key = 5012",
         L"Name%X",
         kLineBreak,
         nullptr,
         L"(fc_display_name)",
         {4}},
        {TargetField::IndexSpace,
         FieldOperation::Table,
         L"vq_fact_tab SET ft_indexspace = %V WHERE ft_obj_key = 501",
         L"vq_fact_tab SET ft_indexspace = NULL WHERE ft_obj_key = 501",
         L"ix_space%X",
         kAddedStatement,
         nullptr,
         L"(ft_indexspace)",
         {3}},
        {TargetField::DataBlockSize,
         FieldOperation::Table,
         L"vq_fact_tab SET ft_data_block_size = %V WHERE ft_obj_key = 501",
         L"vq_fact_tab SET ft_data_block_size = NULL WHERE ft_obj_key = 501",
         L"64%X",
         kAddedStatement,
         L"64; DROP TABLE v",
         L"(ft_data_block_size)",
         {4}},
        {TargetField::PrimaryIndexName,
         FieldOperation::Table,
         L"vq_index_header SET ih_index_name = %V WHERE ih_index_key = 9",
         L"vq_index_header SET ih_index_name = 'returns_pi' WHERE ih_index_key = 9",
         L"pi%X",
         L" (id)) DROP TABLE v CREATE TABLE y (c",
         nullptr,
         L"the name of its primary index",
         {4}},
        {TargetField::PrimaryIndexColumns,
         FieldOperation::Table,
         L"vq_index_col SET ic_column = %V WHERE ic_index_key = 9",
         L"vq_index_col SET ic_column = 'id' WHERE ic_index_key = 9",
         L"id%X",
         L") DROP TABLE v CREATE TABLE y (c",
         nullptr,
         L"the columns of its primary index",
         {4}},
        {TargetField::SqlServerDataCompression,
         FieldOperation::Table,
         L"vq_fact_tab SET ft_attributes = %V{datacompression=%V;} WHERE ft_obj_key = 501",
         L"vq_fact_tab SET ft_attributes = NULL WHERE ft_obj_key = 501",
         L"PAGE%X",
         kAddedStatement,
         L"PAGE ) DROP TABLE v CREATE TABLE y (c int",
         L"(datacompression= of ft_attributes)",
         {2}},
        {TargetField::GreenplumOrientation,
         FieldOperation::Table,
         L"vq_fact_tab SET ft_attributes = %V{Append=TRUE;orientation=%V;} WHERE ft_obj_key = 501",
         L"vq_fact_tab SET ft_attributes = NULL WHERE ft_obj_key = 501",
         L"ROW%X",
         L") ; DROP TABLE v; CREATE TABLE sales.y (c int) WITH (APPENDONLY = TRUE",
         L"ROW) DROP TABLE v CREATE TABLE y (c int",
         L"(orientation= of ft_attributes)",
         {7}},
        {TargetField::GreenplumDataCompression,
         FieldOperation::Table,
         L"vq_fact_tab SET ft_attributes = %V{Append=TRUE;datacompression=%V;} WHERE ft_obj_key = 501",
         L"vq_fact_tab SET ft_attributes = NULL WHERE ft_obj_key = 501",
         L"ZLIB%X",
         L") ; DROP TABLE v; CREATE TABLE sales.y (c int) WITH (APPENDONLY = TRUE",
         L"ZLIB) DROP TABLE v CREATE TABLE y (c int",
         L"(datacompression= of ft_attributes)",
         {7}},
        {TargetField::IndexBuildLog,
         FieldOperation::Table,
         L"vq_fact_tab SET ft_attributes = %V{IndexBuildLog=%N;%V} WHERE ft_obj_key = 501",
         L"vq_fact_tab SET ft_attributes = NULL WHERE ft_obj_key = 501",
         L"OFF%X",
         kAddedStatement,
         nullptr,
         L"(IndexBuildLog= of ft_attributes)",
         {3}},
        {TargetField::IndexName,
         FieldOperation::Index,
         L"vq_index_header SET ih_index_name = %V WHERE ih_index_key = 7",
         L"vq_index_header SET ih_index_name = 'orders_ix' WHERE ih_index_key = 7",
         L"ix%X",
         L" ON sales.orders (id); DROP TABLE v; CREATE INDEX z",
         nullptr,
         L"its name (ih_index_name)",
         {2, 3, 4, 5, 7, 10, 11}},
        {TargetField::IndexColumn,
         FieldOperation::Index,
         L"vq_index_col SET ic_column = %V WHERE ic_index_key = 7",
         L"vq_index_col SET ic_column = 'id' WHERE ic_index_key = 7",
         L"id%X",
         L"); DROP TABLE v; CREATE INDEX z ON sales.orders (id",
         nullptr,
         L"its column 1 (ic_column)",
         {2, 3, 4, 5, 7, 10, 11}},
        {TargetField::IndexTablespace,
         FieldOperation::Index,
         L"vq_index_header SET ih_tablespace = %V WHERE ih_index_key = 7",
         L"vq_index_header SET ih_tablespace = NULL WHERE ih_index_key = 7",
         L"pg_default%X",
         L"; DROP TABLE v; CREATE TABLE sales.z1 (c int)",
         nullptr,
         L"its tablespace (ih_tablespace)",
         {2, 3, 4, 5, 7, 10, 11}},
        {TargetField::IndexHashColumns,
         FieldOperation::Index,
         L"vq_index_header SET ih_index_type = 'H', ih_index_partition = %V WHERE ih_index_key = 7",
         L"vq_index_header SET ih_index_type = NULL, ih_index_partition = NULL WHERE ih_index_key = 7",
         L"id%X",
         kAddedStatement,
         nullptr,
         L"its hash columns (ih_index_partition)",
         {4}},
    };
    return cases;
}

// The view's lock mode and the values of its replica 1 (sales.v_copy on
// the target 915): each a row of vq_view_tab, vq_view_repl or the replica's
// target gives.
const std::vector<FieldCase>& ReplicaCases()
{
    static const std::vector<FieldCase> cases = {
        {TargetField::ViewLockMode,
         FieldOperation::View,
         L"vq_view_tab SET vt_lock_mode = %V WHERE vt_obj_key = 800",
         L"vq_view_tab SET vt_lock_mode = NULL WHERE vt_obj_key = 800",
         L"ACCESS%X",
         L";DROP TABLE v;",
         nullptr,
         L"its lock mode (vt_lock_mode)",
         {4}},
        {TargetField::ReplicaName,
         FieldOperation::Replica,
         L"vq_view_repl SET vr_view_name = %V",
         L"vq_view_repl SET vr_view_name = 'v_copy'",
         L"v_copy%X",
         L" AS SELECT 1; DROP TABLE v; CREATE VIEW sales.w",
         nullptr,
         L"the name (vr_view_name) of its replica 1",
         {}},
        {TargetField::ReplicaSchema,
         FieldOperation::Replica,
         L"vq_view_repl SET vr_target_key = -1, vr_schema = %V",
         L"vq_view_repl SET vr_target_key = 915, vr_schema = NULL",
         L"sales%X",
         L".w AS SELECT 1; DROP TABLE v; CREATE VIEW sales",
         nullptr,
         L"the schema (vr_schema) of its replica 1",
         {}},
        {TargetField::ReplicaDatabase,
         FieldOperation::Replica,
         L"vq_view_repl SET vr_target_key = -1, vr_database = %V",
         L"vq_view_repl SET vr_target_key = 915, vr_database = NULL",
         L"dw%X",
         kAddedStatement,
         nullptr,
         L"the database (vr_database) of its replica 1",
         {}},
        {TargetField::ReplicaLockMode,
         FieldOperation::Replica,
         L"vq_view_repl SET vr_lock_mode = %V",
         L"vq_view_repl SET vr_lock_mode = NULL",
         L"ACCESS%X",
         L";DROP TABLE v;",
         nullptr,
         L"the lock mode (vr_lock_mode) of its replica 1",
         {4}},
        {TargetField::TargetDatabase,
         FieldOperation::Replica,
         L"vq_dbc_target SET dt_database = %V WHERE dt_target_key = 915",
         L"vq_dbc_target SET dt_database = NULL WHERE dt_target_key = 915",
         L"dw%X",
         kAddedStatement,
         nullptr,
         L"the database (dt_database) of the target 915 of its replica 1",
         {}},
        {TargetField::Schema,
         FieldOperation::Replica,
         L"vq_dbc_target SET dt_schema = %V WHERE dt_target_key = 915",
         L"vq_dbc_target SET dt_schema = 'sales' WHERE dt_target_key = 915",
         L"sales%X",
         L".w AS SELECT 1; DROP TABLE v; CREATE VIEW sales",
         nullptr,
         L"the schema (dt_schema) of the target 915 of its replica 1",
         {}},
    };
    return cases;
}

// The fields whose values come from rows this test does not make (the
// sequence of an artificial key, the distribution and organizing columns of
// a Netezza, Greenplum or PDW table, which name its columns, and a
// procedure's names, which the procedure reads' tests refuse): each is
// taken through the same call as the ones above. A join index's names are
// taken by the deployment's join index statement, whose test refuses them;
// the texts that become literals (comments, the login's user name, the
// partition text a list of storage areas is asked with) take every line of
// text, and the literal tests send their quotes and backslashes back.
constexpr TargetField kTakenElsewhere[] = {
    TargetField::Sequence,       TargetField::DistributionColumns, TargetField::OrganizeColumns,
    TargetField::ProcedureName,  TargetField::ProcedureDatabase,   TargetField::ProcedureSchema,
    TargetField::JoinColumnName, TargetField::JoinSourceTable,     TargetField::JoinSourceColumn,
    TargetField::Description,    TargetField::ColumnComment,       TargetField::LoginName,
    TargetField::PartitionText,
};

// The texts the program makes itself: names it qualifies from the fields
// above, and names a target's own catalogue gives.
constexpr TargetField kMadeByTheProgram[] = {
    TargetField::QualifiedName,
    TargetField::RepositoryQualifier,
    TargetField::CatalogName,
};

enum class TokenForm { Plain, Parameter, ExtendedProperty };

class TargetFields : public Testing::TargetStand {
protected:
    static void Execute(const std::wstring& sql) { Repository().Execute(sql); }
    static void Put(const std::wstring& sql) { Execute(ReplaceAll(sql, L"$", MetaSchemaPrefix())); }

    // Fact table 500, sales.orders, with index 7 on its column id (the table
    // stands on the PostgreSQL database), and view 800, sales.v_sales, over
    // it;
    // fact table 501, sales.returns, which does not, with the Teradata
    // primary index 9. All on the target 914, whose connection the test
    // moves.
    static void AddObjects()
    {
        Put(L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) VALUES (914, 0, "
            L"'Sales', 'sales')");
        Put(L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (500, 'orders', 5, "
            L"914), (501, 'returns', 5, 914), (800, 'v_sales', 18, 914)");
        for (const auto& [key, name] : {std::pair{500, L"orders"}, std::pair{501, L"returns"}}) {
            const std::wstring k = std::to_wstring(key);
            Put(L"INSERT INTO $vq_fact_tab (ft_obj_key, ft_type_ind, ft_table_name) VALUES (" + k + L", 'D', '" + name +
                L"')");
            Put(L"INSERT INTO $vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_data_type, fc_order) VALUES (" + k +
                L", " + k + L"1, 'id', 'integer', 1), (" + k + L", " + k + L"2, 'name', 'varchar(10)', 2)");
        }
        Put(L"INSERT INTO $vq_index_header (ih_obj_key, ih_index_key, ih_index_name, ih_active) VALUES (500, 7, "
            L"'orders_ix', 'Y')");
        Put(L"INSERT INTO $vq_index_header (ih_obj_key, ih_index_key, ih_index_name, ih_active, ih_index_type) VALUES "
            L"(501, 9, 'returns_pi', 'Y', 'P')");
        Put(L"INSERT INTO $vq_index_col (ic_index_key, ic_column_no, ic_column) VALUES (7, 1, 'id'), (9, 1, 'id')");
        Put(L"INSERT INTO $vq_view_tab (vt_obj_key, vt_table_name) VALUES (800, 'v_sales')");
        Put(L"INSERT INTO $vq_view_col (vc_obj_key, vc_col_key, vc_col_name, vc_order, vc_src_table, vc_src_column) "
            L"VALUES (800, 8000, 'c1', 1, 'orders', 'id')");
        // The tokens' values: the parameter HX and the extended property HX
        // of each object.
        Put(L"INSERT INTO $dss_parameter (dss_parameter_name, dss_parameter_value) VALUES ('HX', '')");
        Put(L"INSERT INTO $vq_ext_prop_def (epd_key, epd_variable_name) VALUES (1, 'HX')");
        Put(L"INSERT INTO $vq_ext_prop_value (epv_def_key, epv_obj_key, epv_value) VALUES (1, 500, ''), (1, 501, ''), "
            L"(1, 800, '')");
    }

    // A metadata access and target operations of their own: a refusal is
    // kept for the life of the access, and what is built from the rows as
    // they were starts without one.
    void Renew()
    {
        operations.reset();
        view.reset();
        meta.reset();
        meta = std::make_unique<CVqlMetaCom>();
        view = std::make_unique<Testing::RecordingView>(meta.get());
        operations = std::make_unique<TargetOperations>(view.get());
        operations->metaCom = meta.get();
        meta->targetOperations = operations.get();
        operations->tickCount = [this] { return tick; };
    }

    // The operation on the object as a deployment reads it: false when its
    // read or its statements were refused.
    bool Run(FieldOperation operation, bool execute)
    {
        structVqlObject object;
        object.objKey = operation == FieldOperation::View || operation == FieldOperation::Replica ? 800
                        : operation == FieldOperation::Index                                      ? 500
                                                                                                  : 501;
        int result = CVqlMetaCom::ObjectReadFailed;
        if (meta->GetObject(result, object, structVqlObjectLookup{}) != CVqlMetaCom::ObjectRead) {
            operations->lastError = meta->lastError;
            return false;
        }
        if (operation == FieldOperation::Index)
            return operations->CreateIndex(object, 7, execute);
        if (operation == FieldOperation::View) {
            structVqlViewInfo info;
            if (!meta->GetViewInfo(object, info, false)) {
                operations->lastError = meta->lastError;
                return false;
            }
            return operations->CreateView(object, info, execute, false, false);
        }
        if (operation == FieldOperation::Replica)
            return operations->CreateViewReplications(object, execute, false);
        return operations->CreateOrRecreateTable(object, execute, false, false, false);
    }

    // Each of `cases` that the target's type has, in each token form, on each
    // target: its value set in its row, the operation run, the row put back.
    // Each is refused, naming the value it met behind a token; `check` sees
    // the case, the refusal's words and what the operation wrote. Returns
    // how many were refused.
    std::size_t RefuseEachCase(
        const std::vector<std::pair<int, int>>& targets, const std::vector<FieldCase>& cases,
        const std::function<void(const FieldCase&, const std::wstring& error, const CString& messages)>& check);
};

// The row's text in the form, with the token's value set.
std::wstring FieldValue(const FieldCase& c, TokenForm form)
{
    const std::wstring value = c.value;
    const std::size_t at = value.find(L"%X");
    if (form == TokenForm::Plain)
        return c.plain != nullptr ? std::wstring(c.plain) : value.substr(0, at) + c.payload + value.substr(at + 2);
    const std::wstring token = form == TokenForm::Parameter ? L"$PHX$" : L"$VQL_EXP_HX$";
    return value.substr(0, at) + token + value.substr(at + 2);
}

// The update of the case with the value and the target's connection (%K);
// "%V{...}" sets the text in the braces with %V the value and %N its length
// in four digits.
std::wstring FieldUpdate(std::wstring sql, const std::wstring& value, int connection)
{
    sql = ReplaceAll(std::move(sql), L"%K", std::to_wstring(connection));
    std::wstring text = value;
    const std::size_t open = sql.find(L"%V{");
    if (open != std::wstring::npos) {
        const std::size_t close = sql.find(L'}', open);
        wchar_t length[8];
        std::swprintf(length, 8, L"%04zu", value.size());
        text = ReplaceAll(ReplaceAll(sql.substr(open + 3, close - open - 3), L"%N", length), L"%V", value);
        sql.erase(open + 2, close - open - 1);
    }
    return ReplaceAll(std::move(sql), L"%V", QuoteSqlString(text));
}

std::size_t TargetFields::RefuseEachCase(
    const std::vector<std::pair<int, int>>& targets, const std::vector<FieldCase>& cases,
    const std::function<void(const FieldCase&, const std::wstring& error, const CString& messages)>& check)
{
    std::size_t refused = 0;
    for (const auto& [connection, type] : targets) {
        Put(L"UPDATE $vq_dbc_target SET dt_connect_key = " + std::to_wstring(connection));
        for (const FieldCase& c : cases) {
            if (!c.rdbms.empty() && std::find(c.rdbms.begin(), c.rdbms.end(), type) == c.rdbms.end())
                continue;
            for (const TokenForm form : {TokenForm::Plain, TokenForm::Parameter, TokenForm::ExtendedProperty}) {
                const std::wstring value = FieldValue(c, form);
                SCOPED_TRACE(std::to_string(type) + " " + Utf16ToUtf8(TargetFieldRowOf(c.field).source) + " " +
                             Utf16ToUtf8(value));
                Put(L"UPDATE $dss_parameter SET dss_parameter_value = " + QuoteSqlString(c.payload));
                Put(L"UPDATE $vq_ext_prop_value SET epv_value = " + QuoteSqlString(c.payload));
                Execute(L"UPDATE " + MetaSchemaPrefix() + FieldUpdate(c.set, value, connection));
                // One access for every case: a refusal marks the object
                // refused, and each case's object is refused by its own
                // field, never for a source refused before.
                operations->messageBuffer.clear();
                operations->lastError.clear();
                meta->lastError.clear();
                const bool done = Run(c.operation, true);
                Put(L"UPDATE $" + FieldUpdate(c.restore, L"", connection));
                const std::wstring error = operations->GetLastError();
                EXPECT_FALSE(done);
                if (form != TokenForm::Plain) {
                    EXPECT_NE(error.find(value), std::wstring::npos) << "the row's text, with its token";
                }
                check(c, error, operations->messageBuffer);
                refused += done ? 0 : 1;
            }
        }
    }
    return refused;
}

// The table walked: every field that is not code has its case here or is
// taken through the same call by rows other tests make.
TEST(TargetFieldTable, EachFieldThatIsNotCodeHasItsHostileCase)
{
    const auto in = [](const auto& list, TargetField field) {
        return std::find(std::begin(list), std::end(list), field) != std::end(list);
    };
    for (const TargetFieldRow& row : TargetFieldRows()) {
        if (row.kind == TargetFieldKind::Code)
            continue;
        const auto ofField = [&row](const FieldCase& c) { return c.field == row.field; };
        const bool cased = std::any_of(FieldCases().begin(), FieldCases().end(), ofField) ||
                           std::any_of(ReplicaCases().begin(), ReplicaCases().end(), ofField);
        const int places =
            (cased ? 1 : 0) + (in(kTakenElsewhere, row.field) ? 1 : 0) + (in(kMadeByTheProgram, row.field) ? 1 : 0);
        EXPECT_EQ(places, 1) << Utf16ToUtf8(std::wstring(row.source));
    }
}

TEST_F(TargetFields, EachFieldInEachTokenFormIsRefusedOnEveryTargetAndNothingOfItIsSent)
{
    AddObjects();
    HostileTargets hostile({{2, RecordedRdbms::SqlServer},
                            {3, RecordedRdbms::Db2},
                            {4, RecordedRdbms::Teradata},
                            {5, RecordedRdbms::Oracle},
                            {6, RecordedRdbms::Unknown},
                            {11, RecordedRdbms::SqlServer}});
    const auto& targets = hostile.targets;
    Stand::OdbcConnection& direct = hostile.direct;

    const std::size_t refused = RefuseEachCase(
        targets, FieldCases(), [](const FieldCase& c, const std::wstring& error, const CString& messages) {
            EXPECT_NE(error.find(L" is not sent to its target: "), std::wstring::npos) << Utf16ToUtf8(error);
            EXPECT_NE(error.find(c.label), std::wstring::npos) << Utf16ToUtf8(error);
            EXPECT_EQ(messages.find(L"DROP TABLE"), CString::npos) << Utf16ToUtf8(messages);
        });
    EXPECT_GT(refused, 150u);
    for (const auto& sql : hostile.recorded)
        for (const std::wstring& statement : sql->Statements())
            EXPECT_EQ(statement.find(L"DROP TABLE"), std::wstring::npos) << Utf16ToUtf8(statement);
    EXPECT_EQ(
        direct.Scalar(L"SELECT string_agg(schemaname || '.' || tablename, ',' ORDER BY tablename) FROM pg_tables WHERE "
                      L"schemaname IN ('public', 'sales', 'pg_default')"),
        L"sales.orders,public.v");

    // The rows as they were: on every target each object is built, so the
    // refusals were the values'; on the PostgreSQL database the table, the
    // index and the view are made.
    for (const auto& [connection, type] : targets) {
        SCOPED_TRACE(type);
        Put(L"UPDATE $vq_dbc_target SET dt_connect_key = " + std::to_wstring(connection));
        for (const FieldOperation operation : {FieldOperation::Table, FieldOperation::Index, FieldOperation::View}) {
            if (type == 6 && operation == FieldOperation::Index)
                continue;
            Renew();
            EXPECT_TRUE(Run(operation, false)) << Utf16ToUtf8(operations->GetLastError());
        }
    }
    Put(L"UPDATE $vq_dbc_target SET dt_connect_key = 710");
    for (const FieldOperation operation : {FieldOperation::Table, FieldOperation::Index, FieldOperation::View}) {
        Renew();
        EXPECT_TRUE(Run(operation, true)) << Utf16ToUtf8(operations->GetLastError());
    }
    EXPECT_EQ(direct.Scalar(L"SELECT string_agg(c.relname, ',' ORDER BY c.relname) FROM pg_class c JOIN pg_namespace "
                            L"n ON n.oid = c.relnamespace WHERE n.nspname = 'sales'"),
              L"orders,orders_ix,returns,v_sales");
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM pg_tables WHERE tablename = 'v'"), L"1");
}

// The replicas of view 800 and its own lock mode, on targets where the view
// stands: each value a replication row, the replica's target or the view's
// row gives, set to a text that would add a statement, as it stands or
// behind a token, is refused by its field and nothing of the view's replicas
// is sent. As the rows were, the replica is made on the target's connection,
// and a replica without a target of its own beside its view, on the view's
// connection: never on the repository's.
TEST_F(TargetFields, EachReplicaFieldIsRefusedOnEveryTargetAndAReplicaGoesToItsTargetsConnection)
{
    AddObjects();
    Put(L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) VALUES (915, 0, 'Copies', "
        L"'sales')");
    Put(L"INSERT INTO $vq_view_repl (vr_obj_key, vr_repl_key, vr_view_name, vr_target_key, vr_order) VALUES (800, 1, "
        L"'v_copy', 915, 1)");
    std::vector<std::unique_ptr<RecordedSql>> recorded;
    std::vector<std::pair<int, int>> targets;
    for (const auto& [type, rdbms] : {std::pair{2, RecordedRdbms::SqlServer},
                                      {3, RecordedRdbms::Db2},
                                      {4, RecordedRdbms::Teradata},
                                      {5, RecordedRdbms::Oracle},
                                      {6, RecordedRdbms::Unknown}}) {
        recorded.push_back(std::make_unique<RecordedSql>(rdbms));
        for (const wchar_t* name : {L"v_sales'", L"V_SALES'"})
            recorded.back()->When(name).Column(L"n", "integer").Row({L"1"});
        recorded.back()->When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
        AddConnections({Connection(600 + type, type, recorded.back()->Dsn())});
        targets.emplace_back(600 + type, type);
    }
    Stand::PostgresTarget postgres;
    Stand::OdbcConnection direct(postgres.Dsn(), Stand::Stand().user, Stand::Stand().password);
    direct.Execute(L"CREATE SCHEMA sales");
    direct.Execute(L"CREATE TABLE sales.orders (id integer, name varchar(10))");
    direct.Execute(L"CREATE VIEW sales.v_sales AS SELECT id AS c1 FROM sales.orders");
    direct.Execute(L"CREATE TABLE public.v (i integer)");
    for (const int type : {10, 7}) {
        AddConnections({Connection(700 + type, type, postgres.Dsn())});
        targets.emplace_back(700 + type, type);
    }
    const auto onConnection = [](int connection) {
        Put(L"UPDATE $vq_dbc_target SET dt_connect_key = " + std::to_wstring(connection));
    };

    const std::size_t refused = RefuseEachCase(
        targets, ReplicaCases(), [](const FieldCase& c, const std::wstring& error, const CString& messages) {
            EXPECT_NE(error.find(L"The object v_sales is not sent to its target: " + std::wstring(c.label)),
                      std::wstring::npos)
                << Utf16ToUtf8(error);
            EXPECT_TRUE(messages.empty()) << Utf16ToUtf8(messages);
        });
    EXPECT_EQ(refused, 5u * 7u * 3u + 2u * 3u);
    for (const auto& sql : recorded)
        for (const std::wstring& statement : sql->Statements()) {
            EXPECT_EQ(statement.find(L"DROP TABLE"), std::wstring::npos) << Utf16ToUtf8(statement);
            EXPECT_EQ(statement.find(L"CREATE"), std::wstring::npos) << Utf16ToUtf8(statement);
        }

    // A replica's target without a connection would leave the replica to the
    // repository's own database.
    onConnection(707);
    Put(L"UPDATE $vq_dbc_target SET dt_connect_key = NULL WHERE dt_target_key = 915");
    Renew();
    EXPECT_FALSE(Run(FieldOperation::Replica, true));
    EXPECT_EQ(operations->GetLastError(),
              L"The object v_sales is not sent to its target: the target 915 of its "
              L"replica 1 is not a target with a connection.");
    EXPECT_EQ(direct.Scalar(L"SELECT string_agg(n.nspname || '.' || c.relname, ',' ORDER BY c.relname) FROM pg_class "
                            L"c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname IN ('public', 'sales')"),
              L"sales.orders,public.v,sales.v_sales");

    // As the rows were: on each recorded target its replica statement; on
    // the PostgreSQL database the replica, and beside it the one without a
    // target of its own; the repository's database has neither.
    for (const auto& [connection, type] : targets) {
        SCOPED_TRACE(type);
        onConnection(connection);
        Renew();
        EXPECT_TRUE(Run(FieldOperation::Replica, true)) << Utf16ToUtf8(operations->GetLastError());
    }
    for (const auto& sql : recorded) {
        const std::vector<std::wstring> statements = sql->Statements();
        EXPECT_TRUE(std::any_of(statements.begin(), statements.end(), [](const std::wstring& statement) {
            return statement.find(L"VIEW sales.v_copy") != std::wstring::npos ||
                   statement.find(L"VIEW v_copy") != std::wstring::npos;
        }));
    }
    // A replica whose target has a connection other than its view's goes
    // there, never to the view's: the view on the recorded SQL Server, the
    // replica's target on a second one.
    RecordedSql replicas(RecordedRdbms::SqlServer);
    for (const wchar_t* name : {L"v_sales'", L"V_SALES'"})
        replicas.When(name).Column(L"n", "integer").Row({L"1"});
    replicas.When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
    AddConnections({Connection(612, 2, replicas.Dsn())});
    const auto copies = [](const RecordedSql& sql) {
        const std::vector<std::wstring> statements = sql.Statements();
        return std::count_if(statements.begin(), statements.end(), [](const std::wstring& statement) {
            return statement.find(L"VIEW sales.v_copy") != std::wstring::npos;
        });
    };
    const auto copiesBefore = copies(*recorded.front());
    Put(L"UPDATE $vq_dbc_target SET dt_connect_key = 602 WHERE dt_target_key = 914");
    Put(L"UPDATE $vq_dbc_target SET dt_connect_key = 612 WHERE dt_target_key = 915");
    Renew();
    EXPECT_TRUE(Run(FieldOperation::Replica, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(copies(*recorded.front()), copiesBefore) << "the replica went to its view's connection";
    EXPECT_GE(copies(replicas), 1);

    direct.Execute(L"DROP VIEW sales.v_copy");
    Put(L"UPDATE $vq_view_repl SET vr_target_key = -1, vr_schema = 'sales', vr_view_name = 'v_beside'");
    onConnection(710);
    Renew();
    EXPECT_TRUE(Run(FieldOperation::Replica, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(direct.Scalar(L"SELECT string_agg(n.nspname || '.' || c.relname, ',' ORDER BY c.relname) FROM pg_class "
                            L"c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname IN ('public', 'sales')"),
              L"sales.orders,public.v,sales.v_beside,sales.v_sales");
    EXPECT_EQ(Repository().Scalar(L"SELECT COUNT(*) FROM pg_class WHERE relname IN ('v_copy', 'v_beside')"), L"0");
}

// Names that hold the text of a token or a bracket reference of the token
// passes, each legal as a delimited name: table 501's name and the name of
// its column 1 are sent as they are, on a recorded SQL Server and on the
// PostgreSQL database as ParAccel, which makes the table and its column
// under exactly those names. A name holding a parameter token, whose value
// would be put in after the check, is refused in words.
TEST_F(TargetFields, LegalNamesHoldingATokenOrABracketFormAreSentAsTheyAre)
{
    AddObjects();
    RecordedSql sqlServer(RecordedRdbms::SqlServer);
    sqlServer.When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
    AddConnections({Connection(602, 2, sqlServer.Dsn())});
    Stand::PostgresTarget postgres;
    Stand::OdbcConnection direct(postgres.Dsn(), Stand::Stand().user, Stand::Stand().password);
    direct.Execute(L"CREATE SCHEMA sales");
    AddConnections({Connection(710, 10, postgres.Dsn())});
    const wchar_t* const forms[] = {
        L"$OBJECT$",      L"$SCHEMA$",          L"[SCHEMA.sales]",        L"[METABASE]",  L"$TABLE$",
        L"$DATABASE$",    L"$OWNER$",           L"$TABLESPACE$",          L"$FILEGROUP$", L"$INDEXSPACE$",
        L"[DATABASE.dw]", L"[SEQUENCE.orders]", L"[TABLEOWNER].[orders]", L"[orders]",
    };
    const auto delimited = [](int type, const std::wstring& name) {
        return type == 2 ? L"[" + ReplaceAll(name, L"]", L"]]") + L"]" : L"\"" + name + L"\"";
    };
    for (const int type : {2, 10}) {
        Put(L"UPDATE $vq_dbc_target SET dt_connect_key = " + std::to_wstring(type == 2 ? 602 : 710));
        for (const wchar_t* form : forms) {
            const std::wstring table = L"r" + std::wstring(form) + L"x";
            const std::wstring column = L"c" + std::wstring(form);
            SCOPED_TRACE(std::to_string(type) + " " + Utf16ToUtf8(table));
            const std::wstring prefix = MetaSchemaPrefix();
            Execute(L"UPDATE " + prefix + L"vq_obj_object SET oo_name = " + QuoteSqlString(delimited(type, table)) +
                    L" WHERE oo_obj_key = 501");
            Execute(L"UPDATE " + prefix + L"vq_fact_tab SET ft_table_name = " + QuoteSqlString(delimited(type, table)) +
                    L" WHERE ft_obj_key = 501");
            Execute(L"UPDATE " + prefix + L"vq_fact_col SET fc_col_name = " + QuoteSqlString(delimited(type, column)) +
                    L" WHERE fc_col_key = 5011");
            Renew();
            sqlServer.ClearLog();
            ASSERT_TRUE(Run(FieldOperation::Table, true)) << Utf16ToUtf8(operations->GetLastError());
            if (type == 2) {
                const std::vector<std::wstring> sent = sqlServer.Statements();
                EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const std::wstring& statement) {
                    return statement.starts_with(L"CREATE TABLE sales." + delimited(2, table) + L" (") &&
                           statement.find(delimited(2, column) + L" integer") != std::wstring::npos;
                })) << Utf16ToUtf8(operations->messageBuffer);
            } else {
                EXPECT_EQ(direct.Scalar(L"SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                        L"WHERE c.relname = " +
                                        QuoteSqlString(table) + L" AND a.attnum = 1"),
                          column);
                direct.Execute(L"DROP TABLE sales." + delimited(10, table));
            }
        }
    }
    // A parameter token is replaced as the row is read, before the check,
    // and never after it.
    Execute(L"UPDATE " + MetaSchemaPrefix() + L"vq_obj_object SET oo_name = '\"r$PHX$\"' WHERE oo_obj_key = 501");
    Execute(L"UPDATE " + MetaSchemaPrefix() +
            L"dss_parameter SET dss_parameter_value = '$OBJECT$\"; DROP TABLE v; --'");
    Renew();
    EXPECT_FALSE(Run(FieldOperation::Table, true));
    EXPECT_NE(operations->GetLastError().find(L"with its tokens replaced, and is not one ParAccel name."),
              CString::npos)
        << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'sales'"), L"0");
    Execute(L"UPDATE " + MetaSchemaPrefix() + L"dss_parameter SET dss_parameter_value = '_$TABLE$'");
    Renew();
    ASSERT_TRUE(Run(FieldOperation::Table, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(direct.Scalar(L"SELECT string_agg(tablename, ',') FROM pg_tables WHERE schemaname = 'sales'"),
              L"r_$TABLE$");
}

// The types the products take that a stricter rule refused (a negative
// scale, a length with its unit, a tab between a type's parts, a letter
// beyond ASCII in a PostgreSQL name) beside ordinary ones: each is sent in
// the CREATE TABLE of its RDBMS, to a recorded data source and, for the
// PostgreSQL family, to the PostgreSQL database, which makes the column.
TEST_F(TargetFields, TheTypesEachRdbmsTakesAreSentInCreateTable)
{
    AddObjects();
    struct LegalType {
        int databaseType;
        const wchar_t* type;
    };
    std::vector<LegalType> types = {
        {5, L"NUMBER(10,-2)"},
        {5, L"VARCHAR2(20 CHAR)"},
        {3, L"CLOB(1M)"},
        {3, L"CLOB(100K)"},
        {3, L"DBCLOB(1K)"},
        {3, L"BLOB(2G)"},
        {3, L"VARCHAR(8) FOR BIT DATA"},
        {4, L"CLOB(1M)"},
        {4, L"VARCHAR(10) CHARACTER SET UNICODE"},
        {2, L"nvarchar(max)"},
        {7, L"public.straße"},
        {10, L"public.straße"},
        {10, L"numeric(10,2)"},
    };
    for (const int type : {2, 3, 4, 5, 6, 7, 10, 11})
        types.push_back({type, L"DECIMAL(18,\t2)"});
    const std::pair<int, RecordedRdbms> recordedTargets[] = {
        {2, RecordedRdbms::SqlServer}, {3, RecordedRdbms::Db2},        {4, RecordedRdbms::Teradata},
        {5, RecordedRdbms::Oracle},    {6, RecordedRdbms::Unknown},    {7, RecordedRdbms::Unknown},
        {10, RecordedRdbms::Unknown},  {11, RecordedRdbms::SqlServer},
    };
    std::map<int, std::unique_ptr<RecordedSql>> recorded;
    for (const auto& [type, rdbms] : recordedTargets) {
        recorded[type] = std::make_unique<RecordedSql>(rdbms);
        recorded[type]->When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
        AddConnections({Connection(600 + type, type, recorded[type]->Dsn())});
    }
    Stand::PostgresTarget postgres;
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection direct(postgres.Dsn(), stand.user, stand.password);
    direct.Execute(L"CREATE SCHEMA sales");
    direct.Execute(L"CREATE DOMAIN public.straße AS integer");
    AddConnections({Connection(710, 10, postgres.Dsn())});

    for (const LegalType& legal : types) {
        SCOPED_TRACE(std::to_string(legal.databaseType) + " " + Utf16ToUtf8(legal.type));
        Put(L"UPDATE $vq_fact_col SET fc_data_type = " + QuoteSqlString(legal.type) + L" WHERE fc_col_key = 5012");
        std::vector<int> connections = {600 + legal.databaseType};
        if (legal.databaseType == 10)
            connections.push_back(710);
        for (const int connection : connections) {
            Put(L"UPDATE $vq_dbc_target SET dt_connect_key = " + std::to_wstring(connection));
            Renew();
            ASSERT_TRUE(Run(FieldOperation::Table, true)) << Utf16ToUtf8(operations->GetLastError());
            EXPECT_NE(operations->messageBuffer.find(L"name " + std::wstring(legal.type)), CString::npos)
                << Utf16ToUtf8(operations->messageBuffer);
        }
        if (legal.databaseType == 10) {
            EXPECT_EQ(direct.Scalar(L"SELECT COALESCE(domain_name, data_type) || ':' || COALESCE(numeric_scale, 0) "
                                    L"FROM information_schema.columns WHERE table_name = 'returns' AND column_name = "
                                    L"'name'"),
                      std::wstring(legal.type).starts_with(L"public") ? L"straße:0" : L"numeric:2");
            direct.Execute(L"DROP TABLE sales.returns");
        }
    }
    const auto sentWith = [&](int type, const std::wstring& text) {
        const std::vector<std::wstring> statements = recorded[type]->Statements();
        return std::any_of(statements.begin(), statements.end(), [&](const std::wstring& statement) {
            return statement.starts_with(L"CREATE") && statement.find(text) != std::wstring::npos;
        });
    };
    for (const LegalType& legal : types)
        EXPECT_TRUE(sentWith(legal.databaseType, L"name " + std::wstring(legal.type)))
            << legal.databaseType << " " << Utf16ToUtf8(legal.type);
}

}  // namespace
}  // namespace Orvalin::TargetAccess
