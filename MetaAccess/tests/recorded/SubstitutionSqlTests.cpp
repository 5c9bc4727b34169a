// What the token substitution of CVqlMetaCom sends through the recording
// driver in the four forms of the repository, and what it makes of the
// answers: the parameter and extended-property lookups, the token scan of
// both passes, and the three passes together.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "MetaAccess/VqlMetaCom.h"
#include "tests/stand/RecordedSql.h"
#include "tests/support/TestSql.h"

namespace Orvalin {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Statements = std::vector<std::wstring>;

// Runs the token substitution against canned database answers and checks both the text it returns
// and the SQL it sends. A test builds a RecordedSql, registers its answers, and ends them with
// NoRowsElsewhere as the fallback. StartSession then points the process-wide session values at
// that recorder, after which a CVqlMetaCom is made and called. The recorder has to exist before
// the session, which takes its Dsn, and TearDown clears the globals so that the next test starts
// without them.
struct SubstitutionForm {
    RecordedRdbms rdbms;
    int rdbmsType;
    CString prefix;
    CString terminator;
};

// Tests pick entries by position, 0 for SQL Server and 3 for Oracle, so a new form belongs at the
// end. Each prefix carries its own dot because the expected statements put it directly before a
// table name.
const SubstitutionForm kSubstitutionForms[] = {
    {RecordedRdbms::SqlServer, 2, L"dbo.", L";"},
    {RecordedRdbms::Db2, 3, L"DB2INST.", L";"},
    {RecordedRdbms::Teradata, 4, L"kelrepo.", L";"},
    {RecordedRdbms::Oracle, 5, L"kel_user.", L""},
};

class SubstitutionSql : public ::testing::Test {
protected:
    void TearDown() override { ResetMetaSessionGlobals(); }

    // The type number given to the session must fit the kind of recorder behind the Dsn; taking
    // both from one form keeps them in step.
    static void StartSession(const RecordedSql& sql, const SubstitutionForm& form)
    {
        InitialiseMetaSessionValues(
            {form.rdbmsType, sql.Dsn(), L"kel_user", L"pw", L"metadb", form.prefix, L"kel_user", 1});
    }

    // The statements without Oracle's session identifier calls.
    static Statements Sent(const RecordedSql& sql)
    {
        Statements sent;
        for (const auto& statement : sql.Statements())
            if (statement.find(L"DBMS_SESSION.set_identifier") == std::wstring::npos)
                sent.push_back(statement);
        return sent;
    }

    // A lookup rule: statements holding `pattern` answer one text row.
    static void Answer(RecordedSql& sql, const std::wstring& pattern, const std::optional<std::wstring>& value)
    {
        // A nullopt value answers one row holding NULL, which is not the same as no row: the token
        // is then replaced by nothing instead of being left in place.
        sql.When(pattern).Column(L"value", "varchar").Row({value});
    }

    // A column without a Row gives an empty result set, which the lookups report as not found.
    static void NoRowsElsewhere(RecordedSql& sql) { sql.Otherwise().Column(L"value", "varchar"); }
};

TEST_F(SubstitutionSql, LookupStatementsInEachForm)
{
    for (const SubstitutionForm& form : kSubstitutionForms) {
        SCOPED_TRACE(form.rdbmsType);
        RecordedSql sql(form.rdbms);
        NoRowsElsewhere(sql);
        StartSession(sql, form);
        CVqlMetaCom meta;
        // Starting at -1 shows that the lookup itself sets the 0.
        int found = -1;
        EXPECT_EQ(meta.LookupParameterValue(L"o'k", found), L"");
        EXPECT_EQ(found, 0);
        EXPECT_EQ(meta.LookupExtendedPropertyValue(L"v'ar", L"it's", found), L"");
        EXPECT_EQ(found, 0);

        const CString p = form.prefix;
        // Type 4, Teradata, trims with TRIM(BOTH FROM ...), the other forms with LTRIM and RTRIM.
        // In both, the quote of o'k must arrive doubled, as 'o''k'.
        const CString nameCondition =
            form.rdbmsType == 4 ? L"UPPER(TRIM(BOTH FROM dss_parameter_name)) = UPPER(TRIM(BOTH FROM 'o''k')) "
                                : L"UPPER(LTRIM(RTRIM(dss_parameter_name))) = UPPER(LTRIM(RTRIM('o''k'))) ";
        // The whole list is compared, so an extra statement fails as well as a changed blank. The
        // order inside COALESCE decides which value wins when several are set: the object's own
        // first, then src, tgt, scr and pro.
        EXPECT_EQ(
            Sent(sql),
            (Statements{
                L"SELECT dss_parameter_value FROM " + p + L"dss_parameter WHERE " + nameCondition + form.terminator,
                L"SELECT COALESCE(tab.epv_value, src.epv_value, tgt.epv_value, scr.epv_value, pro.epv_value, '') "
                L"FROM " +
                    p + L"vq_ext_prop_def def LEFT OUTER JOIN " + p +
                    L"vq_ext_prop_value tab ON tab.epv_obj_key = (SELECT oo_obj_key FROM " + p +
                    L"vq_obj_object WHERE UPPER(oo_name) = UPPER('it''s')) AND tab.epv_def_key = def.epd_key "
                    L"LEFT OUTER JOIN " +
                    p + L"vq_ext_prop_value src  ON src.epv_obj_key = (SELECT lt_connect_key FROM " + p +
                    L"vq_load_tab  WHERE UPPER(lt_table_name) = UPPER('it''s')) AND src.epv_def_key = def.epd_key "
                    L"LEFT OUTER JOIN " +
                    p + L"vq_ext_prop_value tgt ON tgt.epv_obj_key = (SELECT dc_obj_key FROM " + p +
                    L"vq_dbc_connect JOIN " + p + L"vq_dbc_target ON dt_connect_key = dc_obj_key JOIN " + p +
                    L"vq_obj_object ON oo_target_key = dt_target_key WHERE UPPER(oo_name) = UPPER('it''s')) AND "
                    L"tgt.epv_def_key = def.epd_key  LEFT OUTER JOIN " +
                    p + L"vq_ext_prop_value scr ON scr.epv_obj_key = (select sh_connect_key from " + p +
                    L"vq_scr_header where UPPER(sh_name) = UPPER('it''s')) AND scr.epv_def_key = def.epd_key LEFT "
                    L"OUTER JOIN " +
                    p + L"vq_ext_prop_value pro  ON pro.epv_obj_key = (SELECT  ph_connect_key FROM " + p +
                    L"vq_pro_header WHERE UPPER(ph_name) = UPPER('it''s'))  AND pro.epv_def_key = def.epd_key "
                    L"WHERE UPPER(def.epd_variable_name) = UPPER('v''ar')" +
                    form.terminator}));
    }
}

TEST_F(SubstitutionSql, TokensOfTheFirstTwoPasses)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    // The pattern includes the quotes and brackets around the name, so it matches the end of
    // RTRIM('ENV') and no longer name that merely contains ENV.
    Answer(sql, L"('ENV')", L"env value");
    Answer(sql, L"('NESTED')", L"$PENV$");
    Answer(sql, L"('NULLED')", std::nullopt);
    Answer(sql, L"UPPER('tok')", L"ext value");
    Answer(sql, L"UPPER('empty')", std::nullopt);
    NoRowsElsewhere(sql);
    StartSession(sql, kSubstitutionForms[0]);
    CVqlMetaCom meta;

    // An unknown token gives its closing dollar back to the scan. In $PX$PENV$ the name X has no
    // row, so $PX stays and the second dollar opens $PENV$, giving $PXenv value. A replaced value
    // is not scanned again, which is why NESTED leaves $PENV$ in the text.
    const struct Case {
        const wchar_t* text;
        const wchar_t* replaced;
    } parameterCases[] = {
        {L"$PENV$", L"env value"},
        {L"WHERE d = '$PENV$' AND e = '$PENV$'", L"WHERE d = 'env value' AND e = 'env value'"},
        {L"$PX$PENV$", L"$PXenv value"},
        {L"$P$", L"$P$"},
        {L"$PENV", L"$PENV"},
        {L"$PENV$ and $PENV", L"env value and $PENV"},
        {L"a$PNESTED$b", L"a$PENV$b"},
        {L"[$PNULLED$]", L"[]"},
        {L"$penv$ $Penv", L"$penv$ $Penv"},
        {L"$VQL_EXP_tok$", L"$VQL_EXP_tok$"},
        {L"", L""},
    };
    for (const Case& c : parameterCases)
        EXPECT_EQ(meta.ReplaceParameterTokens(c.text), c.replaced) << Utf16ToUtf8(c.text);

    // The same dollar rule holds here: after the unknown name none, its closing dollar opens the
    // tok token. This pass leaves $PENV$ alone, and the lower-case prefix is not recognised.
    const Case propertyCases[] = {
        {L"$VQL_EXP_tok$", L"ext value"},
        {L"$VQL_EXP_none$$VQL_EXP_tok$", L"$VQL_EXP_none$ext value"},
        {L"$VQL_EXP_none$VQL_EXP_tok$", L"$VQL_EXP_noneext value"},
        {L"<$VQL_EXP_empty$>", L"<>"},
        {L"$VQL_EXP_$", L"$VQL_EXP_$"},
        {L"$vql_exp_tok$ $PENV$", L"$vql_exp_tok$ $PENV$"},
    };
    for (const Case& c : propertyCases)
        EXPECT_EQ(meta.ExpandExtendedProperties(c.text, L"obj"), c.replaced) << Utf16ToUtf8(c.text);

    // Without an object name nothing is looked up.
    sql.ClearLog();
    EXPECT_EQ(meta.ExpandExtendedProperties(L"$VQL_EXP_tok$", L""), L"$VQL_EXP_tok$");
    EXPECT_TRUE(sql.Statements().empty());
    int found = -1;
    // Without an object name the variable's own name comes back, whereas a lookup that finds no
    // row returns empty text. Callers have to go by found, not by the text.
    EXPECT_EQ(meta.LookupExtendedPropertyValue(L"tok", L"", found), L"tok");
    EXPECT_EQ(found, 0);
}

// An extended property's value goes through the parameter pass, and both
// through the DDL pass.
TEST_F(SubstitutionSql, ThePassesInTheirOrder)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    // The value of tok holds tokens of both later passes: it becomes $PENV$.$TABLE$, then
    // $SCHEMA$.$TABLE$, then sales.fact_sales. Run in another order, the passes would leave some
    // of these tokens behind.
    Answer(sql, L"UPPER('tok')", L"$PENV$.$TABLE$");
    Answer(sql, L"('ENV')", L"$SCHEMA$");
    NoRowsElsewhere(sql);
    StartSession(sql, kSubstitutionForms[0]);
    CVqlMetaCom meta;
    structVqlObject object;
    object.objKey = 5;
    object.objType = 5;
    object.dbType = 2;
    object.name = L"fact_sales";
    object.schema = L"sales";
    object.qualifiedName = L"DW.sales.fact_sales";
    TargetSql text = KelTest::TestSql(L"CREATE TABLE $OBJECT$ -- $VQL_EXP_tok$ $MAXDISPLAYDATA$ $pENV$");
    meta.StringSubstitutions(object, text, false);
    EXPECT_EQ(text.Text(), L"CREATE TABLE DW.sales.fact_sales -- sales.fact_sales 100 $pENV$");

    // With the last argument true, $TABLE$ is still filled in, but $SCHEMA$ and $OBJECT$ stay as
    // tokens.
    text = KelTest::TestSql(L"$TABLE$ $VQL_EXP_tok$ $OBJECT$");
    meta.StringSubstitutions(object, text, true);
    EXPECT_EQ(text.Text(), L"fact_sales $SCHEMA$.fact_sales $OBJECT$");
}

// A lookup that fails leaves its token and writes no error row; its slot is
// back for the next one.
TEST_F(SubstitutionSql, AFailedLookupLeavesItsTokenQuietly)
{
    RecordedSql sql(RecordedRdbms::Oracle);
    sql.When(L"('BROKEN')").Error("42000", L"ORA-00942: table or view does not exist", 942);
    Answer(sql, L"('ENV')", L"v");
    NoRowsElsewhere(sql);
    StartSession(sql, kSubstitutionForms[3]);
    CVqlMetaCom meta;
    // Each round has one failing lookup, so a slot lost per failure would use up the pool after
    // MetaSlotCount rounds; three times that many go well past it. $PENV$ in the same text shows
    // that the scan carries on after the failure.
    for (int i = 0; i < 3 * CVqlMetaCom::MetaSlotCount; ++i)
        EXPECT_EQ(meta.ReplaceParameterTokens(L"$PBROKEN$ $PENV$"), L"$PBROKEN$ v");
    for (const auto& statement : sql.Statements())
        EXPECT_EQ(statement.find(L"VqWrkError"), std::wstring::npos) << Utf16ToUtf8(statement);
}

}  // namespace
}  // namespace Orvalin
