// What the procedure reads, the code-line store and the template object send
// through the recording driver in the four forms of the repository, and what
// they make of the rows that come back: the INSERT batches of each RDBMS with
// their splits and row checks, the procedure header with its names, the code
// read back, and the template header, links, save and delete statements.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/Repository/RepositoryLog.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlProcedureRecords.h"
#include "MetaAccess/VqlTemplateCom.h"
#include "tests/stand/RecordedSql.h"

namespace Orvalin {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;

// One repository form as a test needs it: the driver the recorder imitates, the numeric type the
// session is started with, and the three strings that InCodeForm puts into an expected statement.
// The two identifiers must belong to the same RDBMS, because the first shapes the recorder and the
// second the SQL that is built.
struct CodeForm {
    RecordedRdbms rdbms;
    int rdbmsType;
    CString prefix;
    // Empty for Oracle, so an expected text ending in %T simply ends there, while the other forms
    // close it with a semicolon.
    CString terminator;
    CString now;
};

const CodeForm kCodeForms[] = {
    {RecordedRdbms::SqlServer, 2, L"dbo.", L";", L"getdate()"},
    {RecordedRdbms::Db2, 3, L"DB2INST.", L";", L"current timestamp"},
    {RecordedRdbms::Teradata, 4, L"DW.", L";", L"current_timestamp"},
    {RecordedRdbms::Oracle, 5, L"kel_user.", L"", L"sysdate"},
};

// The reference points into the static table, so a caller may keep it. An unknown number throws,
// which fails the calling test instead of letting it go on with the wrong dialect.
const CodeForm& FormOf(int rdbmsType)
{
    for (const CodeForm& form : kCodeForms)
        if (form.rdbmsType == rdbmsType)
            return form;
    throw std::logic_error("no such form");
}

// "$" stands for the schema prefix, "%T" for the terminator, "%N" for the
// current time.
CString InCodeForm(const CodeForm& form, const CString& text)
{
    // The marks are replaced one after the other, so an expected text must not hold a literal $,
    // %T or %N. A percent sign before another character survives, as in the LIKE pattern 'd''%' of
    // the template search.
    return ReplaceAll(ReplaceAll(ReplaceAll(text, L"$", form.prefix), L"%T", form.terminator), L"%N", form.now);
}

// Compared as a whole statement, with the Teradata prefix written out, so it must equal the probe
// to the character. If the two differed, SentStatements would let the probe through and the
// Teradata comparisons would fail.
const CString kProbe = L"call DW.Vq_Procedure_Save(0,'CHECKIT','','','','','','','','','',?,?);";

// The tests share process-wide session globals. Each one creates a recorder, scripts its answers,
// starts a session on the recorder's DSN, calls the code and compares the logged statements as
// whole strings, so spacing and order count as much as content.
class CodeLineSql : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so the next test does not inherit a session that names a
    // recorder already destroyed.
    void TearDown() override { ResetMetaSessionGlobals(); }

    // The recorder has to exist first, because the session takes its DSN from it.
    static void StartSession(const RecordedSql& sql, const CodeForm& form)
    {
        // These values come back in expected names: metadb stands before the procedure name in the
        // Teradata and Db2 cases without a target, and kel_user in the Oracle case.
        InitialiseMetaSessionValues(
            {form.rdbmsType, sql.Dsn(), L"kel_user", L"pw", L"metadb", form.prefix, L"kel_user", 1});
    }

    // The statements without Oracle's session identifier calls and the
    // Teradata save procedure's probe.
    static std::vector<CString> SentStatements(const RecordedSql& sql)
    {
        // The sending order is kept, so comparing the whole vector also catches a missing, doubled
        // or swapped statement.
        std::vector<CString> sent;
        for (const auto& statement : sql.Statements())
            if (statement.find(L"DBMS_SESSION.set_identifier") == CString::npos && statement != kProbe)
                sent.push_back(statement);
        return sent;
    }

    // Every statement of the batches answers one row inserted.
    static void AnswerInserts(RecordedSql& sql, int statements, const CString& pattern = L"INSERT INTO")
    {
        // Limiting the answer to one use lets a second call of this helper script the next batch,
        // as the test of the split does with its two batches.
        sql.When(pattern).Times(1).RowCount(1);
        // Starts at 1 because the line above already gave the first result: two statements make
        // one RowCount and one NextResult.
        for (int i = 1; i < statements; ++i)
            sql.NextResult().RowCount(1);
    }
};

TEST_F(CodeLineSql, TwoLinesInEachForm)
{
    // One INSERT per line in a single batch: the statements are parted by a semicolon and CR LF,
    // and the last ends in the semicolon alone.
    const CString sqlServer =
        L"INSERT INTO $vq_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (12,1,'a\n');\r\n"
        L"INSERT INTO $vq_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (12,2,'b''c');";
    // A single INSERT fed by a union, with FROM DUAL behind each row of constants and no
    // terminator at the end.
    const CString oracle =
        L"INSERT INTO $vq_pro_line (pl_obj_key, pl_line_no, pl_line) SELECT 12,1,'a\n' FROM DUAL "
        L"UNION ALL SELECT 12,2,'b''c' FROM DUAL";
    // Each row of constants is selected from the object table under the object's own key, which
    // yields one row when that key is there once and none when it is absent.
    const CString db2 =
        L"INSERT INTO $vq_pro_line (pl_obj_key, pl_line_no, pl_line) SELECT 12,1,'a\n' FROM "
        L"$vq_obj_object WHERE oo_obj_key = 12 UNION ALL SELECT 12,2,'b''c' FROM $vq_obj_object WHERE "
        L"oo_obj_key = 12;";
    // Teradata gets the text of SQL Server with another table name. The replacement is done while
    // the $ marks are still in place, so InCodeForm later adds the DW. prefix.
    const CString teradata = ReplaceAll(sqlServer, L"vq_pro_line", L"vq_zt_pro_line");
    for (const CodeForm& form : kCodeForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        // The same two results of one row are scripted for each form, also for Oracle and Db2,
        // whose expected text is a single statement.
        AnswerInserts(sql, 2);
        StartSession(sql, form);
        CVqlMetaCom meta;
        ASSERT_TRUE(meta.SaveCodeLines(12, L"a\nb'c", CVqlMetaCom::ProcedureCode)) << Utf16ToUtf8(meta.lastError);
        const CString expected = form.rdbmsType == 2   ? sqlServer
                                 : form.rdbmsType == 3 ? db2
                                 : form.rdbmsType == 4 ? teradata
                                                       : oracle;
        // SentStatements has dropped the identifier calls of Oracle and the Teradata probe, so one
        // expected element means that both lines went out together.
        EXPECT_EQ(SentStatements(sql), std::vector<CString>{InCodeForm(form, expected)});
        // Only Teradata asks for the fast save, and the recorder answers 0.
        const auto all = sql.Statements();
        // Counted in the unfiltered log, since SentStatements would hide the probe. A count of 1
        // also shows that one save asks just once.
        EXPECT_EQ(std::count(all.begin(), all.end(), kProbe), form.rdbmsType == 4 ? 1 : 0);
        EXPECT_FALSE(meta.IsFastSaveAvailable());
    }
}

// Covers the joints between the rows of a union and the way Db2 spreads a longer code over several
// statements. The joint is UNION ALL with two blanks behind it before a middle line and with one
// blank before the last, and the texts are compared with that difference.
TEST_F(CodeLineSql, UnionFormsJoinLinesAndDb2SendsLaterLinesAlone)
{
    // Oracle: one line is one statement; later lines are joined, the last
    // with the shorter joint.
    RecordedSql oracle(RecordedRdbms::Oracle);
    StartSession(oracle, FormOf(5));
    CVqlMetaCom meta;
    // The blanks around the code are gone in the stored literal: the two in front and the two
    // behind select 1 do not reach the table.
    ASSERT_TRUE(meta.SaveCodeLines(7, L"  select 1  ", CVqlMetaCom::ScriptCode));
    // Three line breaks give three rows, not four: the break at the end closes line z and opens no
    // empty line after it.
    ASSERT_TRUE(meta.SaveCodeLines(7, L"x\ny\nz\n", CVqlMetaCom::TemplateCode));
    EXPECT_EQ(SentStatements(oracle),
              (std::vector<CString>{
                  L"INSERT INTO kel_user.vq_scr_line (sl_obj_key, sl_line_no, sl_line) SELECT 7,1,'select 1' FROM DUAL",
                  L"INSERT INTO kel_user.vq_tem_line (tl_obj_key, tl_line_no, tl_line) SELECT 7,1,'x\n' FROM DUAL "
                  L"UNION ALL  SELECT 7,2,'y\n' FROM DUAL UNION ALL SELECT 7,3,'z\n' FROM DUAL"}));
    // The test changes the repository halfway, so the Oracle session is dropped here; TearDown
    // would come too late for the Db2 part.
    ResetMetaSessionGlobals();

    // Db2: ten lines in the first statement, then each line alone but the
    // last, which joins the one before it.
    RecordedSql db2(RecordedRdbms::Db2);
    StartSession(db2, FormOf(3));
    CVqlMetaCom db2Meta;
    CString code;
    for (int n = 1; n <= 13; ++n)
        code += L"l" + std::to_wstring(n) + L"\n";
    ASSERT_TRUE(db2Meta.SaveCodeLines(7, L"select 1", CVqlMetaCom::ScriptCode));
    EXPECT_EQ(SentStatements(db2), std::vector<CString>{L"INSERT INTO DB2INST.vq_scr_line (sl_obj_key, sl_line_no, "
                                                        L"sl_line) SELECT 7,1,'select 1' FROM DB2INST.vq_obj_object "
                                                        L"WHERE oo_obj_key = 7;"});
    // Drops the one-line save from the log, so the comparison below sees the statements of the
    // long code alone.
    db2.ClearLog();
    ASSERT_TRUE(db2Meta.SaveCodeLines(5, code, CVqlMetaCom::ProcedureCode));
    // The row for line n without joint or terminator, so it fits all three statements; for 11 it
    // is SELECT 5,11,'l11\n' with the FROM and WHERE of the object.
    const auto select = [](int n) {
        return L"SELECT 5," + std::to_wstring(n) + L",'l" + std::to_wstring(n) +
               L"\n' FROM DB2INST.vq_obj_object WHERE oo_obj_key = 5";
    };
    const CString head = L"INSERT INTO DB2INST.vq_pro_line (pl_obj_key, pl_line_no, pl_line) ";
    CString first = head + select(1);
    for (int n = 2; n <= 10; ++n)
        first += L" UNION ALL  " + select(n);
    // The terminator stands behind the third statement alone; the first two are sent without one.
    EXPECT_EQ(SentStatements(db2),
              (std::vector<CString>{first, head + select(11), head + select(12) + L" UNION ALL " + select(13) + L";"}));
}

// Builds the expected batches by the same length rule as the store and then compares the seam
// between them: the first batch's total length and last statement, and the second one's first and
// last statement.
TEST_F(CodeLineSql, ABatchReachingHalfAMillionCharactersIsSplit)
{
    // Lines of 3,000 characters: the batch is run before it would reach
    // 500,000 characters, and its rows are counted.
    const CString line(3000, L'x');
    CString code;
    for (int n = 0; n < 200; ++n)
        code += line + L"\n";
    const CString head = L"INSERT INTO dbo.vq_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (";
    // The last statement is returned without its separator, so the caller adds the closing
    // semicolon itself.
    const auto statement = [&](int n, bool last) {
        return head + L"3," + std::to_wstring(n) + L",'" + line + L"\n')" + (last ? L"" : L";\r\n");
    };
    std::size_t length = 0;
    int firstBatch = 0;
    while ((length + statement(firstBatch + 1, false).size()) * 2 < 1000000)
        length += statement(++firstBatch, false).size();
    ASSERT_LT(firstBatch, 199);

    RecordedSql sql(RecordedRdbms::SqlServer);
    // One answer for each batch, with as many results as it has statements, because the store
    // compares the rows inserted and a short count fails the save.
    AnswerInserts(sql, firstBatch);
    AnswerInserts(sql, 200 - firstBatch);
    StartSession(sql, FormOf(2));
    CVqlMetaCom meta;
    ASSERT_TRUE(meta.SaveCodeLines(3, code, CVqlMetaCom::ProcedureCode)) << Utf16ToUtf8(meta.lastError);
    const auto sent = SentStatements(sql);
    ASSERT_EQ(sent.size(), 2u);
    // The length counts the separator behind the last statement too, so a batch cut in the middle
    // of the code still ends in a semicolon and CR LF.
    EXPECT_EQ(sent[0].size(), length);
    const CString lastOfFirst = statement(firstBatch, false);
    EXPECT_EQ(sent[0].substr(sent[0].size() - lastOfFirst.size()), lastOfFirst);
    EXPECT_EQ(sent[1].substr(0, statement(firstBatch + 1, false).size()), statement(firstBatch + 1, false));
    // The end of the code closes with a bare semicolon, without the CR LF found at the seam.
    const CString last = statement(200, true) + L";";
    EXPECT_EQ(sent[1].substr(sent[1].size() - last.size()), last);
}

// Each failure has its own text: too few rows, a driver error and a kind the store does not know.
// The loop sends the same two lines for each case and varies the script and the kind.
TEST_F(CodeLineSql, FailuresOfTheLineStore)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*script)(RecordedSql&);
        int kind;
        bool saved;
        // The beginning of the message only; what follows it, such as the driver's own words, is
        // left out of the comparison.
        CString error;
    };
    // In the first case no statement fails, but the results report 1 and 0 rows for two lines, so
    // the sum of 1 falls short and the save is refused. The third case scripts nothing, because
    // the kind itself is turned down.
    const Case cases[] = {
        {"a short row count", [](RecordedSql& sql) { sql.When(L"INSERT").RowCount(1).NextResult().RowCount(0); },
         CVqlMetaCom::ProcedureCode, false,
         L"Attempt to insert procedure line has failed, not all rows saved. Please retry to save.\n"},
        {"a failing insert", [](RecordedSql& sql) { sql.When(L"INSERT").Error("23000", L"duplicate key"); },
         CVqlMetaCom::ScriptCode, false, L"Attempt to insert script line has failed!\n"},
        {"an unknown kind", [](RecordedSql&) {}, 2, false, L"Invalid code kind 2 for saving code lines."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql(RecordedRdbms::SqlServer);
        c.script(sql);
        StartSession(sql, FormOf(2));
        CVqlMetaCom meta;
        EXPECT_EQ(meta.SaveCodeLines(4, L"a\nb\n", c.kind), c.saved);
        // Cuts the message to the length of the expected text, so both cases that end at a line
        // break may have more behind it.
        EXPECT_EQ(meta.lastError.substr(0, c.error.size()), c.error);
    }

    // The last batch's failure carries the driver's text; code of white
    // space only stores nothing.
    RecordedSql sql(RecordedRdbms::SqlServer);
    sql.When(L"INSERT").Error("23000", L"duplicate key");
    StartSession(sql, FormOf(2));
    CVqlMetaCom meta;
    // A single line, so the first batch is also the last one.
    EXPECT_FALSE(meta.SaveCodeLines(4, L"a", CVqlMetaCom::TemplateCode));
    EXPECT_NE(meta.lastError.find(L"Attempt to insert template line has failed!\n duplicate key"), CString::npos)
        << Utf16ToUtf8(meta.lastError);
    // Without this the INSERT that just failed would still be in the log and the check for no
    // statements could not hold.
    sql.ClearLog();
    EXPECT_TRUE(meta.SaveCodeLines(4, L"  \t ", CVqlMetaCom::TemplateCode));
    EXPECT_TRUE(SentStatements(sql).empty());
}

// Reads one procedure by name and then its code in each form. Two header rows are returned on
// purpose, with different values in nearly every field, so the checks show which row and which
// column each field comes from.
TEST_F(CodeLineSql, ProcedureInfoAndCode)
{
    for (const CodeForm& form : kCodeForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        // Twenty-five columns in the order of the SELECT. The connection's type appears twice
        // there; the second copy is called dc_db_type_ind2 here, and it is the one left NULL in
        // the second row, from which connectionDbType falls back to the repository.
        sql.When(L"FROM " + form.prefix + L"vq_pro_header JOIN")
            .Column(L"ph_obj_key", "integer")
            .Column(L"ph_name", "varchar")
            .Column(L"ph_lock_ind", "varchar")
            .Column(L"ph_type", "varchar")
            .Column(L"ph_template_key", "integer")
            .Column(L"ph_connect_key", "integer")
            .Column(L"dc_obj_key", "integer")
            .Column(L"dc_db_type_ind", "integer")
            .Column(L"dc_db_type_ind2", "integer")
            .Column(L"dt_target_key", "integer")
            .Column(L"dt_database", "varchar")
            .Column(L"dt_schema", "varchar")
            .Column(L"dt_tgt_attributes", "varchar")
            .Column(L"ph_purpose", "varchar")
            .Column(L"ph_author", "varchar")
            .Column(L"ph_status", "varchar")
            .Column(L"ph_created", "timestamp")
            .Column(L"ph_updated", "timestamp")
            .Column(L"ph_compiled", "timestamp")
            .Column(L"user", "varchar")
            .Column(L"change", "varchar")
            .Column(L"ph_doc_3", "varchar")
            .Column(L"dc_database_id", "varchar")
            .Column(L"dc_name", "varchar")
            .Column(L"dt_name", "varchar")
            // A BTEQ script without target, then a procedure on a SQL Server
            // target whose database is the connection's.
            .Row({L"40",
                  L"load_it",
                  L"N",
                  L"T",
                  L"8",
                  L"9",
                  {},
                  {},
                  {},
                  {},
                  {},
                  {},
                  {},
                  L"p",
                  L"me",
                  L"s",
                  L"2024-01-02 03:04:05.678",
                  {},
                  {},
                  {},
                  L"Generated",
                  L"d3",
                  {},
                  {},
                  {}})
            .Row({L"41",
                  L"upd_x",
                  L"Y",
                  L"P",
                  L"8",
                  L"9",
                  L"3",
                  L"2",
                  {},
                  L"5",
                  {},
                  L"stage ",
                  L"TGTENCAP=\"\";",
                  L"p",
                  L"me",
                  L"s",
                  L"2024-01-02 03:04:05",
                  L"2024-01-03 00:00:00",
                  {},
                  L"Unknown User",
                  L"Modified",
                  L"d3",
                  L"sales",
                  L"Warehouse",
                  L"dw"});
        // Two rows that contradict each other, N and then Y, so the flag shows that the later one
        // counts.
        sql.When(L"SELECT ta_ind_1").Column(L"ta_ind_1", "varchar").Row({L"N"}).Row({L"Y"});
        // Line ends of each sort: LF, CR LF, an empty text, NULL and none at all.
        sql.When(L"WHERE pl_obj_key = 41")
            .Column(L"pl_line", "varchar")
            .Row({L"a\n"})
            .Row({L"b\r\n"})
            .Row({L""})
            .Row({std::nullopt})
            .Row({L"c"});
        StartSession(sql, form);
        CVqlMetaCom meta;

        structVqlProcedure procedure;
        // With neither key nor name the read fails, yet it has already filled in the terminator
        // and the type of the repository. The statement list further down holds just two entries,
        // so this call sends nothing.
        EXPECT_FALSE(meta.GetProcedureInfo(procedure));
        EXPECT_EQ(meta.lastError, L"No Procedure Key or Name Provided for call to Get Procedure Info");
        EXPECT_EQ(procedure.terminator, form.terminator);
        EXPECT_EQ(procedure.dbType, form.rdbmsType);

        // The key is still 0, so the search goes by name, and the quote must be doubled in the
        // WHERE. The read then replaces this name with the stored upd_x.
        procedure.name = L"o'k";
        ASSERT_TRUE(meta.GetProcedureInfo(procedure)) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(procedure.procKey, 41) << "the last row";
        EXPECT_EQ(procedure.name, L"upd_x");
        EXPECT_EQ(procedure.targetKey, 5);
        // With a target the key of its connection, 3 from dc_obj_key, is taken and not the 9 in
        // ph_connect_key; the next test shows the case without a target.
        EXPECT_EQ(procedure.connectKey, 3);
        EXPECT_EQ(procedure.templateKey, 8);
        EXPECT_EQ(procedure.dbType, 2);
        EXPECT_EQ(procedure.connectionDbType, form.rdbmsType) << "NULL is the repository's";
        EXPECT_EQ(procedure.database, L"sales") << "the connection's database on SQL Server";
        // The first name puts quotes around database and schema and keeps the blank at the end of
        // the schema. The second has no database and no quotes, and there the schema is trimmed.
        EXPECT_EQ(procedure.qualifiedName, L"\"sales\".\"stage \".upd_x");
        EXPECT_EQ(procedure.secondQualifiedName, L"stage.upd_x");
        EXPECT_EQ(procedure.created, L"2024-01-02 03:04:05");
        EXPECT_EQ(procedure.userName, L"Unknown User");
        EXPECT_EQ(procedure.changeState, L"Modified");
        EXPECT_EQ(procedure.lockInd, L"Y");
        EXPECT_TRUE(procedure.useProcedureConnection) << "the last attribute row";

        // Compared literally, including the runs of blanks inside the CASE expressions and the
        // missing blanks after some commas.
        const CString header =
            L"SELECT ph_obj_key, ph_name, ph_lock_ind, ph_type, ph_template_key, ph_connect_key, dc_obj_key, "
            L"dc_db_type_ind, dc_db_type_ind, dt_target_key, dt_database, dt_schema, dt_tgt_attributes, ph_purpose, "
            L"ph_author, ph_status,ph_created, ph_updated, ph_compiled, CASE WHEN ph_user_key = 0 THEN NULL          "
            L"WHEN ua_name IS NULL THEN 'Unknown User'         ELSE ua_name END,CASE WHEN ph_updated is NULL THEN "
            L"'Generated' WHEN ph_created<=ph_updated THEN 'Modified' ELSE 'Generated' END, ph_doc_3 ,dc_database_id, "
            L"dc_name, dt_name "
            L"FROM $vq_pro_header JOIN $vq_obj_object ON ph_obj_key = oo_obj_key LEFT JOIN $vq_dbc_target ON "
            L"dt_target_key = oo_target_key LEFT JOIN $vq_dbc_connect ON dc_obj_key = dt_connect_key LEFT OUTER JOIN "
            L"$vq_user_adm  ON ph_user_key = ua_user_key ";
        // Shared by both statements. The blank at its end stays in front of the terminator, so on
        // Oracle the statement ends in that blank.
        const CString where = L"WHERE ph_name = 'o''k' ";
        EXPECT_EQ(SentStatements(sql),
                  (std::vector<CString>{InCodeForm(form, header + where + L"%T"),
                                        InCodeForm(form,
                                                   L"SELECT ta_ind_1 FROM $vq_table_attributes  JOIN "
                                                   L"$vq_pro_header ON ph_obj_key=ta_obj_key " +
                                                       where + L"%T")}));

        // The code read back: every line ends in CR LF, an empty one stays empty.
        sql.ClearLog();
        // Five rows give three lines: the empty text and the NULL add nothing, not even a blank
        // line, while a, b and c each get exactly one CR LF whatever ending they were stored with.
        EXPECT_EQ(meta.GetVqlProcedureCode(41), L"a\r\nb\r\nc\r\n");
        EXPECT_EQ(SentStatements(sql),
                  std::vector<CString>{InCodeForm(form,
                                                  L"SELECT pl_line FROM $vq_pro_line WHERE pl_obj_key = 41 ORDER BY "
                                                  L"pl_line_no%T")});
    }
}

// The columns of target and connection are all NULL here, so the name is built from the session's
// values. Both qualified names are then the same, unlike in the case with a target.
TEST_F(CodeLineSql, AProcedureWithoutTargetTakesItsNamesFromTheRepository)
{
    struct Case {
        int rdbmsType;
        CString type;
        int connectKey;
        CString qualifiedName;
        CString secondQualifiedName;
    };
    // The stored row has template key 8 and connect key 9. Type T takes the 8 as its connection
    // key and the types P, B and F take the 9. The name is led by dbo on SQL Server, by metadb on
    // Teradata and Db2, and by kel_user on Oracle.
    const Case cases[] = {
        {2, L"P", 9, L"dbo.p1", L"dbo.p1"},
        {4, L"T", 8, L"metadb.p1", L"metadb.p1"},
        {5, L"B", 9, L"kel_user.p1", L"kel_user.p1"},
        {3, L"F", 9, L"metadb.p1", L"metadb.p1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rdbmsType);
        RecordedSql sql(FormOf(c.rdbmsType).rdbms);
        sql.When(L"vq_pro_header JOIN");
        // The names c1 to c25 are made up, so the read has to go by position. Columns 1 and 5 to
        // 10 are the integers: the procedure key, the template and connect keys, the connection
        // with its two types, and the target.
        for (int i = 1; i <= 25; ++i)
            sql.Column(L"c" + std::to_wstring(i), i == 1 || (i >= 5 && i <= 10) ? "integer" : "varchar");
        sql.Row({L"40", L"p1", L"N", c.type, L"8", L"9", {}, {}, {}, {}, {}, {}, {},
                 {},    {},    {},   {},     {},   {},   {}, {}, {}, {}, {}, {}});
        StartSession(sql, FormOf(c.rdbmsType));
        CVqlMetaCom meta;
        structVqlProcedure procedure;
        procedure.procKey = 40;
        // Set beforehand to show that the read does not reset it: the attribute query has no
        // scripted rows, so nothing overwrites the value.
        procedure.useProcedureConnection = true;
        ASSERT_TRUE(meta.GetProcedureInfo(procedure)) << Utf16ToUtf8(meta.lastError);
        EXPECT_EQ(procedure.connectKey, c.connectKey) << "the template key of a BTEQ script";
        EXPECT_EQ(procedure.qualifiedName, c.qualifiedName);
        EXPECT_EQ(procedure.secondQualifiedName, c.secondQualifiedName);
        EXPECT_TRUE(procedure.useProcedureConnection) << "no attribute row leaves it";
        // The attribute query is sent although the procedure has no target, and it uses the key
        // because the caller gave one.
        EXPECT_EQ(sql.Statements().back(),
                  InCodeForm(FormOf(c.rdbmsType),
                             L"SELECT ta_ind_1 FROM $vq_table_attributes  JOIN $vq_pro_header ON "
                             L"ph_obj_key=ta_obj_key WHERE ph_obj_key = 40 %T"));
    }

    RecordedSql missing(RecordedRdbms::SqlServer);
    // A result with a column but no row: the query succeeds, and the empty answer is what gives
    // the message of a procedure not found.
    missing.When(L"vq_pro_header JOIN").Column(L"ph_obj_key", "integer");
    StartSession(missing, FormOf(2));
    CVqlMetaCom meta;
    structVqlProcedure procedure;
    procedure.procKey = 77;
    EXPECT_FALSE(meta.GetProcedureInfo(procedure));
    EXPECT_EQ(meta.lastError, L"The specified procedure could not be found.");
}

// A procedure's names go into its DDL on the target, its database into the
// switch its compilation may make: one that is not one name there fails the
// read, naming the connection, the field and the value.
TEST_F(CodeLineSql, AProcedureWhoseTargetNameIsNotOneNameIsRefused)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    sql.When(L"vq_pro_header JOIN");
    for (int i = 1; i <= 25; ++i)
        sql.Column(L"c" + std::to_wstring(i), i == 1 || (i >= 5 && i <= 10) ? "integer" : "varchar");
    // A procedure on a SQL Server target (5) of the connection (3) whose
    // database is the connection's.
    std::vector<std::optional<std::wstring>> row(25);
    // The indexes count from 0, so 22 is dc_database_id, 23 dc_name and 24 dt_name. Cells 10 and
    // 11, the target's own database and schema, stay NULL, so the connection's database is the one
    // used. The first element spells out its type, which lets the others be bare braces.
    for (const auto& [column, value] : {std::pair<std::size_t, const wchar_t*>{0, L"41"},
                                        {1, L"upd_x"},
                                        {2, L"N"},
                                        {3, L"P"},
                                        {4, L"8"},
                                        {5, L"9"},
                                        {6, L"3"},
                                        {7, L"2"},
                                        {9, L"5"},
                                        {22, L"sales; DROP TABLE t"},
                                        {23, L"Warehouse"},
                                        {24, L"dw"}})
        row[column] = value;
    sql.Row(row);
    StartSession(sql, FormOf(2));
    CVqlMetaCom meta;
    structVqlProcedure procedure;
    procedure.procKey = 41;
    EXPECT_FALSE(meta.GetProcedureInfo(procedure));
    EXPECT_EQ(meta.lastError,
              L"The procedure upd_x is not sent to its target: the database (dc_database_id) of the "
              L"connection Warehouse, \"sales; DROP TABLE t\", is not one SQL Server name.");
    // The refusal comes before a name is built, so the caller is left with an empty one and not
    // with a half-checked one.
    EXPECT_TRUE(procedure.qualifiedName.empty());
}

// The template statements ----------------------------------------------------

// The header row of a template: th_name, th_type, th_author, th_purpose,
// th_created, th_updated, th_user_key, th_status, th_script_language_key,
// ta_ind_1, ta_val_1, sl_name.
void AnswerTemplateHeader(RecordedSql& sql, const CString& key, const std::vector<std::optional<std::wstring>>& row)
{
    sql.When(L"ON sl_key = th_script_language_key WHERE th_obj_key = " + key);
    for (const auto& [name, type] :
         std::vector<std::pair<const wchar_t*, const char*>>{{L"th_name", "varchar"},
                                                             {L"th_type", "varchar"},
                                                             {L"th_author", "varchar"},
                                                             {L"th_purpose", "varchar"},
                                                             {L"th_created", "varchar"},
                                                             {L"th_updated", "varchar"},
                                                             {L"th_user_key", "integer"},
                                                             {L"th_status", "varchar"},
                                                             {L"th_script_language_key", "integer"},
                                                             {L"ta_ind_1", "varchar"},
                                                             {L"ta_val_1", "integer"},
                                                             {L"sl_name", "varchar"}})
        sql.Column(name, type);
    sql.Row(row);
}

// Columns of a template link read: object key and type (when withObject),
// twelve indicators, twelve values.
RecordedSql& LinkColumns(RecordedSql& sql, bool withObject)
{
    if (withObject)
        sql.Column(L"ta_obj_key", "integer").Column(L"oo_type_key", "integer");
    for (int n = 1; n <= 12; ++n)
        sql.Column(L"ta_ind_" + std::to_wstring(n), "varchar");
    for (int n = 1; n <= 12; ++n)
        sql.Column(L"ta_val_" + std::to_wstring(n), "integer");
    return sql;
}

// Builds a row for LinkColumns from short lists. With 500 and 6 leading, the indicators 1, 2, 1
// and the values 30, 30, 99 fill cells 3 to 5 and 15 to 17 of 26, and the rest are NULL. The lists
// are taken by value because they are padded here.
std::vector<std::optional<std::wstring>> LinkRow(std::vector<std::optional<std::wstring>> leading,
                                                 std::vector<std::optional<std::wstring>> indicators,
                                                 std::vector<std::optional<std::wstring>> values)
{
    // Fills up with NULL; a list longer than twelve would be cut.
    indicators.resize(12);
    values.resize(12);
    leading.insert(leading.end(), indicators.begin(), indicators.end());
    leading.insert(leading.end(), values.begin(), values.end());
    return leading;
}

// Writes the twelve numbered columns as SQL: ta_val_ with OR between and = 30 behind gives
// ta_val_1 = 30 OR ta_val_2 = 30 and so on to 12.
CString Numbered(const CString& name, const CString& separator, const CString& after = L"")
{
    CString text;
    for (int n = 1; n <= 12; ++n)
        text += (n == 1 ? L"" : separator) + name + std::to_wstring(n) + after;
    return text;
}

// Follows template 30 through its life: found by name, opened, asked for its links, changed, saved
// and deleted. Two objects refer to it, 500 through an attribute row and 600 through a source
// mapping, so both ways of storing links are read and rewritten.
TEST_F(CodeLineSql, TemplateStatementsInEachForm)
{
    for (const CodeForm& form : kCodeForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        // The user, status, language and indicator cells are NULL; saving must write the first
        // three back as NULL, while the missing indicator becomes W.
        AnswerTemplateHeader(sql, L"30",
                             {L"ddl'x", L"6", L"me", L"it's", L"2024-01-01", L"2024-01-02", {}, {}, {}, {}, L"4", {}});
        AnswerTemplateHeader(sql, L"31", {L"old", L"P", L"me", {}, {}, {}, L"3", L"ok", {}, L"W", {}, {}});
        // Who refers to template 30. Object 500 has it under operations 1 and 2, and its third
        // pair points to 99 and is no link to 30. Source mapping 600 has it under 2 alone, since
        // its first value is NULL. That makes the three links expected below.
        LinkColumns(sql.When(L"UNION ALL SELECT sma_source_mapping_key"), true)
            .Row(LinkRow({L"500", L"6"}, {L"1", L"2", L"1"}, {L"30", L"30", L"99"}))
            .Row(LinkRow({L"600", L"69"}, {L"1", L"2"}, {{}, L"30"}));
        // The full link row of object 500, read before it is rewritten. Operation 1 occurs twice,
        // with 30 and with 77; the first pair counts, so 77 is dropped, and once the links to 30
        // are gone only operation 4 with 12 is left to store.
        LinkColumns(sql.When(L"ta_type = 'L' AND ta_obj_key = 500"), false)
            .Row(LinkRow({}, {L"1", L"2", L"1", L"4"}, {L"30", L"30", L"77", L"12"}));
        LinkColumns(sql.When(L"WHERE sma_source_mapping_key = 600"), false).Row(LinkRow({}, {L"1", L"2"}, {{}, L"30"}));
        // Keys 31, NULL and 30: the NULL is passed over, so two templates are found, in the order
        // of the rows and not of the keys.
        sql.When(L"SELECT th_obj_key").Column(L"th_obj_key", "integer").Row({L"31"}).Row({{}}).Row({L"30"});
        AnswerInserts(sql, 2,
                      L"INSERT INTO " + form.prefix + (form.rdbmsType == 4 ? L"vq_zt_tem_line" : L"vq_tem_line"));
        StartSession(sql, form);
        CVqlMetaCom meta;

        // Finding opens every match in name order.
        std::vector<std::unique_ptr<IVqlTemplateCom>> found;
        // The types are given as 13, -1, 4 and appear sorted in the IN list. The quote of the
        // pattern is doubled, while its percent sign stays a wildcard.
        ASSERT_TRUE(meta.FindTemplates(L"d'%", {13, -1, 4}, found)) << Utf16ToUtf8(meta.lastError);
        ASSERT_EQ(found.size(), 2u);
        // The search is the first statement; opening each match sends further ones after it.
        EXPECT_EQ(SentStatements(sql).front(),
                  InCodeForm(form,
                             L"SELECT th_obj_key FROM $vq_tem_header INNER JOIN $vq_table_attributes ON "
                             L"ta_obj_key = th_obj_key AND ta_type = 'F' AND ta_val_1 IN (-1,4,13) WHERE th_name "
                             L"LIKE 'd''%' ORDER BY th_name%T"));
        EXPECT_EQ(found[0]->GetLegacyType(), L'P');
        EXPECT_EQ(found[0]->GetDatabaseType(), -1) << "a legacy template has none";
        EXPECT_EQ(found[0]->GetUserKey(), 3);
        EXPECT_EQ(found[1]->GetName(), L"ddl'x");
        // The second match is key 30 as well, so closing it leaves the object opened next as the
        // sole one on that template.
        found.clear();

        auto opened = CVqlTemplateCom::Open(meta, 30);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->GetTemplateType(), TemplateType(L'6'));
        EXPECT_EQ(opened->GetDatabaseType(), 4);
        EXPECT_FALSE(opened->IsReadOnly()) << "no 'F' row reads as writable";

        std::set<TemplateLink> links;
        ASSERT_TRUE(opened->GetTemplateLinks(links));
        EXPECT_EQ(links, (std::set<TemplateLink>{{OperationType::UpdateRoutine, 6, 500},
                                                 {OperationType::CustomRoutine, 6, 500},
                                                 {OperationType::CustomRoutine, 69, 600}}));

        // A new name and code, written as the template goes away; then it is
        // deleted with its links.
        ASSERT_TRUE(opened->SetName(L"new'name"));
        ASSERT_TRUE(opened->SetCode(L"x\ny"));
        // Without permission to remove links the deletion is refused with Linked. The log is
        // cleared after it, so the reads behind this answer do not show up in the saved list.
        EXPECT_EQ(opened->Delete(false), IVqlTemplateCom::Linked);
        sql.ClearLog();
        ASSERT_TRUE(opened->Save()) << Utf16ToUtf8(meta.lastError);
        const std::vector<CString> saved = SentStatements(sql);
        sql.ClearLog();
        EXPECT_EQ(opened->Delete(true), IVqlTemplateCom::Deleted) << Utf16ToUtf8(meta.lastError);
        const std::vector<CString> deleted = SentStatements(sql);
        opened.reset();

        // On Teradata the new lines go to another table than the one the old lines are deleted
        // from; the DELETE names vq_tem_line in all forms.
        const CString tail = form.rdbmsType == 4 ? L"vq_zt_tem_line" : L"vq_tem_line";
        // The order matters: the old lines are deleted before the new ones are inserted, or line
        // numbers would meet twice. The header is written as a whole, with the unchanged purpose
        // quoted again as it''s, and the creation time is not touched.
        EXPECT_EQ(
            saved,
            (std::vector<CString>{
                InCodeForm(form, L"UPDATE $vq_obj_object SET oo_name = 'new''name' WHERE oo_obj_key = 30%T"),
                InCodeForm(form,
                           L"UPDATE $vq_tem_header SET th_purpose = 'it''s', th_author = 'me', th_name = "
                           L"'new''name', th_updated = %N, th_type = '6', th_user_key = NULL, th_status = "
                           L"NULL, th_script_language_key = NULL WHERE th_obj_key = 30%T"),
                InCodeForm(form,
                           L"UPDATE $vq_table_attributes SET ta_ind_1 = 'W', ta_val_1 = 4 WHERE ta_type "
                           L"= 'F' AND ta_obj_key = 30%T"),
                InCodeForm(form, L"DELETE FROM $vq_tem_line WHERE tl_obj_key = 30%T"),
                InCodeForm(form, form.rdbmsType == 5 ? L"INSERT INTO $" + tail +
                                                           L" (tl_obj_key, tl_line_no, tl_line) SELECT 30,1,'x\n' "
                                                           L"FROM DUAL UNION ALL SELECT 30,2,'y' FROM DUAL"
                                 : form.rdbmsType == 3 ? L"INSERT INTO $" + tail +
                                                             L" (tl_obj_key, tl_line_no, tl_line) SELECT 30,1,'x\n' "
                                                             L"FROM $vq_obj_object WHERE oo_obj_key = 30 UNION ALL "
                                                             L"SELECT 30,2,'y' FROM $vq_obj_object WHERE "
                                                             L"oo_obj_key = 30;"
                                                       : L"INSERT INTO $" + tail +
                                                             L" (tl_obj_key, tl_line_no, tl_line) VALUES "
                                                             L"(30,1,'x\n');\r\nINSERT INTO $" +
                                                             tail +
                                                             L" (tl_obj_key, tl_line_no, tl_line) VALUES "
                                                             L"(30,2,'y');")}));

        // Both halves of the union need the same 26 columns. A source mapping has just two
        // template columns, so its half supplies the constants 69, '1' and '2' and fills each
        // group of twelve with ten NULLs.
        const CString linksSelect =
            L"SELECT ta_obj_key, oo_type_key, " + Numbered(L"ta_ind_", L", ") + L", " + Numbered(L"ta_val_", L", ") +
            L" FROM $vq_table_attributes JOIN $vq_obj_object ON ta_obj_key = oo_obj_key WHERE ta_type = 'L' AND (" +
            Numbered(L"ta_val_", L" OR ", L" = 30") +
            L") UNION ALL SELECT sma_source_mapping_key, 69, '1', '2', CAST(NULL AS CHAR(1)), CAST(NULL AS CHAR(1)), "
            L"CAST(NULL AS CHAR(1)), CAST(NULL AS CHAR(1)), CAST(NULL AS CHAR(1)), CAST(NULL AS CHAR(1)), CAST(NULL "
            L"AS CHAR(1)), CAST(NULL AS CHAR(1)), CAST(NULL AS CHAR(1)), CAST(NULL AS CHAR(1)), "
            L"sma_update_template_key, sma_custom_template_key, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            L"NULL FROM $vq_source_mapping_att WHERE sma_update_template_key = 30 OR sma_custom_template_key = 30%T";
        // Used twice in the read of a source mapping, to bring the two indicators and the two
        // template keys up to twelve each.
        const CString tenNull = L", NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL";
        // All links are read before the first write. Then the referring objects are rewritten, and
        // after that the template's own rows go, from the object table to the default templates.
        // The source mapping is changed by a MERGE, so it works whether or not its attribute row
        // exists.
        EXPECT_EQ(
            deleted,
            (std::vector<CString>{
                InCodeForm(form, linksSelect),
                InCodeForm(form, L"SELECT " + Numbered(L"ta_ind_", L", ") + L", " + Numbered(L"ta_val_", L", ") +
                                     L" FROM $vq_table_attributes WHERE ta_type = 'L' AND ta_obj_key = 500%T"),
                InCodeForm(form, L"SELECT '1', '2'" + tenNull +
                                     L", CASE WHEN sma_update_template_key = 0 THEN NULL ELSE sma_update_template_key "
                                     L"END, CASE WHEN sma_custom_template_key = 0 THEN NULL ELSE "
                                     L"sma_custom_template_key END" +
                                     tenNull + L" FROM $vq_source_mapping_att WHERE sma_source_mapping_key = 600%T"),
                // The object keeps its other links; of two pairs of one operation
                // type the first counted.
                InCodeForm(form, L"DELETE FROM $vq_table_attributes WHERE ta_type = 'L' AND ta_obj_key = 500%T"),
                InCodeForm(form,
                           L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) VALUES "
                           L"(500, 'L', '4', 12)%T"),
                InCodeForm(
                    form,
                    L"MERGE INTO $vq_source_mapping_att tgt USING (SELECT * FROM $vq_source_mapping_tab LEFT JOIN "
                    L"$vq_source_mapping_att ON smt_source_mapping_key = sma_source_mapping_key WHERE "
                    L"smt_source_mapping_key = 600) src ON (tgt.sma_source_mapping_key = smt_source_mapping_key "
                    L"AND src.sma_source_mapping_key IS NOT NULL) WHEN MATCHED THEN UPDATE SET "
                    L"sma_update_template_key = NULL, sma_custom_template_key = NULL WHEN NOT MATCHED THEN "
                    L"INSERT (sma_source_mapping_key, sma_update_template_key, sma_custom_template_key) VALUES "
                    L"(smt_source_mapping_key, NULL, NULL)%T"),
                InCodeForm(form, L"DELETE FROM $vq_obj_object WHERE oo_obj_key = 30%T"),
                InCodeForm(form, L"DELETE FROM $vq_tem_header WHERE th_obj_key = 30%T"),
                InCodeForm(form, L"DELETE FROM $vq_table_attributes WHERE ta_obj_key = 30%T"),
                InCodeForm(form, L"DELETE FROM $vq_tem_line WHERE tl_obj_key = 30%T"),
                InCodeForm(form, L"DELETE FROM $vq_dbc_default_template WHERE ddt_template_key = 30%T"),
            }));
    }
}

// The refusals: headers that do not open, a read-only template, wrong arguments for search and
// links, and at the end a template whose code is emptied. All run in one SQL Server session, so
// the log is cleared before each statement check that needs it.
TEST_F(CodeLineSql, TemplateFindsAndHeadersThatDoNotOpen)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    // A stored type that is neither a template type nor a legacy letter, and
    // a database type out of range.
    AnswerTemplateHeader(sql, L"40", {L"bad", L"Z", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}});
    // The type 6 is valid, so it is the 14 that keeps this one from opening; the same number is
    // turned down by the search further down.
    AnswerTemplateHeader(sql, L"41", {L"far", L"6", {}, {}, {}, {}, {}, {}, {}, L"R", L"14", {}});
    // The type x goes with a script language, so key 7 and the joined name Python together form
    // the template type.
    AnswerTemplateHeader(sql, L"42", {L"py", L"x", {}, {}, {}, {}, {}, {}, L"7", L"R", L"-1", L"Python"});
    StartSession(sql, FormOf(2));
    CVqlMetaCom meta;
    EXPECT_FALSE(CVqlTemplateCom::Open(meta, 40));
    EXPECT_FALSE(CVqlTemplateCom::Open(meta, 41));
    EXPECT_FALSE(CVqlTemplateCom::Open(meta, 0));
    EXPECT_FALSE(CVqlTemplateCom::Open(meta, 43)) << "no row";
    const auto python = CVqlTemplateCom::Open(meta, 42);
    ASSERT_TRUE(python);
    EXPECT_EQ(python->GetTemplateType(), TemplateType::UserDefined(7, L"Python"));
    EXPECT_TRUE(python->IsReadOnly());
    // The refused openings come earlier in the log; the last statement belongs to template 42.
    EXPECT_EQ(sql.Statements().back(),
              L"SELECT th_name, th_type, th_author, th_purpose, th_created, th_updated, th_user_key, th_status, "
              L"th_script_language_key, ta_ind_1, ta_val_1, sl_name FROM dbo.vq_tem_header LEFT JOIN "
              L"dbo.vq_table_attributes ON ta_obj_key = th_obj_key AND ta_type = 'F' LEFT JOIN dbo.vq_script_language "
              L"ON sl_key = th_script_language_key WHERE th_obj_key = 42;");

    // The code is read once, its lines right-trimmed; a read-only template
    // takes no change and cannot be saved or deleted.
    sql.When(L"SELECT tl_line").Column(L"tl_line", "varchar").Row({L"a  "}).Row({{}}).Row({L"b\r"});
    sql.ClearLog();
    bool loaded = false;
    EXPECT_EQ(python->GetCode(&loaded), L"a\n\nb\n");
    EXPECT_TRUE(loaded);
    EXPECT_EQ(python->GetCode(), L"a\n\nb\n");
    // A single statement after two calls of GetCode shows that the second was answered from the
    // text already held.
    EXPECT_EQ(sql.Statements(), std::vector<CString>{L"SELECT tl_line FROM dbo.vq_tem_line WHERE tl_obj_key = 42 "
                                                     L"ORDER BY tl_line_no ASC;"});
    EXPECT_FALSE(python->SetCode(L"c"));
    EXPECT_FALSE(python->SetName(L"other"));
    python->SetStatus(L"checked");
    EXPECT_FALSE(python->Save());
    EXPECT_EQ(python->Delete(true), IVqlTemplateCom::DeleteFailed);

    // Changes that cannot be saved when the template goes away leave an
    // error record in the program log.
    std::vector<std::string> errors;
    // The hook holds a reference to the local list, so it must be taken out again while that list
    // still lives.
    KelCli::SetRepositoryLogHooks({[&errors](KelCli::RepositoryLogLevel level, const std::string& text) {
                                       if (level == KelCli::RepositoryLogLevel::Error)
                                           errors.push_back(text);
                                   },
                                   {},
                                   {}});
    auto readOnly = CVqlTemplateCom::Open(meta, 42);
    ASSERT_TRUE(readOnly);
    readOnly->SetUserKey(4);
    // Closing the object is what tries to store the changed user key. It has no caller to report
    // to, so the refusal can be seen in the log alone.
    readOnly.reset();
    // The template opened as python is still alive and is closed at the end of the test, after the
    // hook is gone, so nothing from it can reach the list compared next.
    KelCli::SetRepositoryLogHooks({});
    EXPECT_EQ(errors, std::vector<std::string>{"The changes of the template py (key 42) could not be saved when it "
                                               "was closed: The template py is read-only."});

    std::vector<std::unique_ptr<IVqlTemplateCom>> found;
    EXPECT_FALSE(meta.FindTemplates(L"%", {14}, found));
    EXPECT_EQ(meta.lastError, L"Invalid database type 14 for finding templates.");
    sql.When(L"SELECT th_obj_key").Column(L"th_obj_key", "integer");
    sql.ClearLog();
    // No types given means no IN condition at all, so templates of any database type match. An
    // answer without rows is a success with an empty list.
    ASSERT_TRUE(meta.FindTemplates(L"%", {}, found));
    EXPECT_EQ(sql.Statements(),
              std::vector<CString>{L"SELECT th_obj_key FROM dbo.vq_tem_header INNER JOIN dbo.vq_table_attributes ON "
                                   L"ta_obj_key = th_obj_key AND ta_type = 'F' WHERE th_name LIKE '%' ORDER BY "
                                   L"th_name;"});
    // A null entry is enough, since it is the size of the list that is refused and not its
    // content.
    found.push_back(nullptr);
    EXPECT_FALSE(meta.FindTemplates(L"%", {}, found)) << "the list must be empty";

    // Links: a source mapping takes only update and custom procedures; an
    // operation type of nothing opens nothing.
    EXPECT_FALSE(meta.WriteTemplateLinks(5, 69, {{OperationType::CreateDDL, 3}}));
    EXPECT_FALSE(meta.WriteTemplateLinks(0, 6, {}));
    TemplateLinkMap links;
    EXPECT_FALSE(meta.ReadTemplateLinks(0, 6, links));
    EXPECT_TRUE(meta.ReadTemplateLinks(5, 1, links)) << "a procedure has no template links";
    EXPECT_FALSE(CVqlTemplateCom::OpenLinked(meta, 5, 6, OperationType::Unknown));
    // More links than the attribute row holds are refused before the old
    // ones are deleted.
    TemplateLinkMap every;
    // Tries the codes 1 to 9 in both categories and keeps those that name an operation type, which
    // gives at most 18 links.
    for (const int category : {1, 2})
        for (const wchar_t code : std::wstring_view(L"123456789"))
            if (const OperationType type = MakeOperationType(code, category); type != OperationType::Unknown)
                every.emplace(type, 3);
    // An attribute row has twelve pairs, so with twelve or fewer links the refusal below would not
    // be reached.
    ASSERT_GT(every.size(), 12u);
    sql.ClearLog();
    EXPECT_FALSE(meta.WriteTemplateLinks(5, 6, every));
    // An empty log shows that the count is checked before the DELETE, so the links already stored
    // survive the refusal.
    EXPECT_TRUE(sql.Statements().empty());

    // Code set before the stored text was read counts as a change: empty
    // code deletes every line and stores none.
    AnswerTemplateHeader(sql, L"44", {L"ddl", L"6", {}, {}, {}, {}, {}, {}, {}, L"W", L"2", {}});
    auto ddl = CVqlTemplateCom::Open(meta, 44);
    ASSERT_TRUE(ddl);
    // The stored code has not been read at this point, so there is nothing to compare with, and
    // even an empty text has to count as a change.
    ASSERT_TRUE(ddl->SetCode(L""));
    // The two dirty flags are asked of the concrete class; the reference cast throws if the object
    // is of another type.
    EXPECT_TRUE(dynamic_cast<CVqlTemplateCom&>(*ddl).IsCodeDirty());
    EXPECT_FALSE(dynamic_cast<CVqlTemplateCom&>(*ddl).IsHeaderDirty());
    sql.ClearLog();
    ASSERT_TRUE(ddl->Save()) << Utf16ToUtf8(meta.lastError);
    // The header is unchanged, so the three UPDATE statements of a full save are missing, and with
    // no lines to store no INSERT follows the DELETE.
    EXPECT_EQ(sql.Statements(), std::vector<CString>{L"DELETE FROM dbo.vq_tem_line WHERE tl_obj_key = 44;"});
}

}  // namespace
}  // namespace Orvalin
