// What routine generation's data access sends, through the recording driver
// in every RDBMS form: the order of the statements that version, delete and
// add a routine, and how the owner look-ups read their answers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/RetentionDate.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/CoreRows.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/Rows/SourceMappingRows.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "Routine/RepositoryDataAccessLayer.h"
#include "Routine/RoutineOperation.h"
#include "Routine/RoutineOwner.h"
#include "Routine/RoutineTypeDataAccess.h"

namespace Orvalin::Routine {
namespace {

// StoreText takes its cancel flag by reference, so the tests need a named one; being const and
// false, it lets a text be written to its last line.
const std::atomic<bool> NotCancelled{false};

using Dao::Testing::AllForms;
using Dao::Testing::ErrorOf;
using Dao::Testing::RdbmsForm;
using Dao::Testing::RecordedFactory;
using Dao::Testing::SqlServerForm;
using Statements = std::vector<std::wstring>;
using Rows = std::vector<std::vector<std::optional<std::wstring>>>;

// A recorded repository with routine generation's layer over the program's.
struct Recorded {
    // The program's layer is given the address of f.factory, and routine generation's layer is
    // built over the program's layer, so each member must be constructed after the one it leans
    // on.
    explicit Recorded(const RdbmsForm& form) : f(form), programLayer(&f.factory), layer(programLayer) {}

    // The statements sent since `before`.
    Statements Since(std::size_t before) const
    {
        // The list is held in one variable so that both iterators come from the same vector.
        // `before` is a count taken earlier from the same recorder and must not exceed the present
        // one; Since(0) gives the whole history of this Recorded.
        const auto all = f.sql.Statements();
        return Statements(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }

    // Members are constructed in the order of declaration, whatever the initialiser list says:
    // moving the factory below the layers would hand them an object that does not exist yet.
    // Destruction runs the other way, so the layers go before what they use.
    RecordedFactory f;
    KelCli::DataAccessLayer programLayer;
    RepositoryDataAccessLayer layer;
};

// A statement reduced to its verb and the repository table it names first,
// without the schema prefix: the order of the steps, in every form alike.
std::wstring Shape(const std::wstring& statement, const std::wstring& prefix)
{
    // A statement without a blank is its own verb, since substr then receives npos and takes the
    // whole text.
    const std::wstring verb = statement.substr(0, statement.find(L' '));
    // The first table named is the one written to: in INSERT ... SELECT the target stands before
    // the source, so copying a header shows as the _v table and not as the table it is read from.
    const std::size_t table = statement.find(prefix + L"vq_");
    // Statements that name no prefixed repository table come back whole. The expected identity
    // query on SYSDUMMY1 and the sequence query on dual in VersionNumberShapes count on this.
    if (table == std::wstring::npos)
        return statement;
    // With the prefix dbo., "INSERT INTO dbo.vq_obj_versions (ov_version_no" becomes "INSERT
    // vq_obj_versions": the prefix is skipped and the name ends at the blank before the bracket.
    const std::size_t start = table + prefix.size();
    const std::size_t end = statement.find_first_of(L" (;", start);
    // If the name runs to the end of the statement, `end` is npos; the count is then still larger
    // than what is left, and substr cuts it down to the rest.
    return verb + L" " + statement.substr(start, end - start);
}

Statements Shapes(const Statements& statements, const std::wstring& prefix)
{
    // One shape for each statement in the order sent, so comparing the result with a list checks
    // the number and order of steps as well as their tables.
    Statements shapes;
    for (const auto& statement : statements)
        shapes.push_back(Shape(statement, prefix));
    return shapes;
}

// The statements that draw a new version number, shaped.
Statements VersionNumberShapes(int rdbmsType)
{
    switch (rdbmsType) {
        case 2:
            // The identity is read in the request that made it.
            return {L"INSERT vq_version_sequence"};
        // Here the number takes a second request, and that request names no repository table, so
        // its expected shape is the full text.
        case 3:
            return {L"INSERT vq_version_sequence", L"SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1;"};
        // The number is inserted and then read back from the same table, which is why both shapes
        // name it; AnswerVersionNumber answers the MAX(vs_sequence) query for this.
        case 4:
            return {L"INSERT vq_version_sequence", L"SELECT vq_version_sequence"};
        // A form with any number not listed above is expected to draw from a sequence in one
        // statement, without an insert.
        default:
            return {L"SELECT vq_version_seq.nextval FROM dual"};
    }
}

// Gives the live table. The version test appends _v to get the table that keeps the copies.
std::wstring HeaderTable(RoutineType type)
{
    return type == RoutineType::Procedure ? L"vq_pro_header" : L"vq_scr_header";
}

// Teradata keeps procedure lines in a table of its own.
std::wstring LineTable(RoutineType type, const RdbmsForm& form)
{
    // The routine type is asked before the form because script lines are in vq_scr_line in
    // Teradata too; the special table below concerns procedures alone.
    if (type == RoutineType::Script)
        return L"vq_scr_line";
    return form.rdbmsType == 4 ? L"vq_zt_pro_line" : L"vq_pro_line";
}

// Each form asks for its new number in its own words, so answers for the four ways are laid down
// together and a test need not know which one will be used. They share the value 81, which the
// tests then look for in the statements that follow.
void AnswerVersionNumber(RecordedFactory& f)
{
    f.AnswerInteger(L"SELECT SCOPE_IDENTITY()", {L"81"});
    f.AnswerInteger(L"IDENTITY_VAL_LOCAL", {L"81"});
    f.AnswerInteger(L"SELECT MAX(vs_sequence)", {L"81"});
    f.AnswerInteger(L"vq_version_seq.nextval", {L"81"});
}

// Checks the steps by their shapes in each form and for both routine types. The wording of the
// version row, with its quotes and date, is left to the next test, which looks at one form only.
TEST(RoutineTypeSql, AddingAVersionCopiesHeaderLinesAttributesThenRecordsIt)
{
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        for (const auto type : {RoutineType::Procedure, RoutineType::Script}) {
            Recorded r(form);
            AnswerVersionNumber(r.f);
            r.f.ChangesTouchARow();
            CreateRoutineTypeDataAccess(type)->AddVersion(r.layer, 5, L"p'x", 7, L"o'neil");
            // Drawing the number takes one or two statements depending on the form, and four
            // inserts follow, so a full history has five or six entries. The number has to come
            // first because each later insert carries it.
            Statements expected = VersionNumberShapes(form.rdbmsType);
            for (const std::wstring& shape : {HeaderTable(type) + L"_v", LineTable(type, form) + L"_v",
                                              std::wstring(L"vq_table_attributes_v"), std::wstring(L"vq_obj_versions")})
                expected.push_back(L"INSERT " + shape);
            const Statements sent = r.Since(0);
            // Comparing the whole history also shows that nothing is sent between or after the
            // steps, such as an update of the live header.
            EXPECT_EQ(Shapes(sent, form.prefix), expected);
            // Every copy is of this routine under the new number.
            for (std::size_t i = sent.size() - 4; i < sent.size() - 1; ++i) {
                // The copies are the three statements before the last one: with five sent, indexes
                // 1 to 3. They select the new number as a literal in the first column. The last
                // statement is left out because it inserts plain VALUES and has no SELECT.
                EXPECT_NE(sent[i].find(L"SELECT 81, "), std::wstring::npos) << sent[i];
                // The column's own prefix is left off so that one search fits the header, line and
                // attribute tables, whose key columns begin differently (ph_, sh_, pl_, sl_, ta_).
                EXPECT_NE(sent[i].find(L"_obj_key = 5"), std::wstring::npos) << sent[i];
            }
        }
    }
}

TEST(RoutineTypeSql, TheVersionRowNamesTheRoutineItsUserAndTenYears)
{
    Recorded r(SqlServerForm);
    AnswerVersionNumber(r.f);
    r.f.ChangesTouchARow();
    // The date depends on the day of the run, so it is worked out here with AutoVersionRetention
    // and not written as a fixed text.
    const RetentionDate keep = AutoVersionRetention(std::time(nullptr));
    // Without a user the description stays at its bare form; the quote in the routine name must
    // arrive doubled in the statement.
    CreateRoutineTypeDataAccess(RoutineType::Script)->AddVersion(r.layer, 5, L"p'x", 7, std::nullopt);
    // Month and day are written without leading zeros: 5 March 2036 would read 2036/3/5. The
    // expected text has to follow this, since it is compared character by character.
    const std::wstring date =
        std::to_wstring(keep.Year) + L"/" + std::to_wstring(keep.Month) + L"/" + std::to_wstring(keep.Day);
    // The version row is the last statement of AddVersion. 81 is the drawn number, 5 the routine,
    // 3 the object type of a script and 7 the routine's target key; the detail is an empty text
    // and not NULL.
    EXPECT_EQ(r.Since(0).back(),
              L"INSERT INTO dbo.vq_obj_versions (ov_version_no, ov_obj_key, ov_obj_name, ov_obj_type_key, "
              L"ov_version_description, ov_version_detail, ov_creation_date, ov_retain_till_date, ov_target_key) "
              L"VALUES (81, 5, 'p''x', 3, 'Auto version on regeneration', '', GETDATE(), CONVERT(DATETIME, '" +
                  date + L"', 111), 7);");
}

// Compares full statements, so a wrong key column or a missing condition fails here, which a shape
// would not show. Procedures and scripts differ in the first two deletions and share the other
// three.
TEST(RoutineTypeSql, DeletingRemovesHeaderLinesAttributesObjectAndProjects)
{
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        for (const auto type : {RoutineType::Procedure, RoutineType::Script}) {
            Recorded r(form);
            r.f.ChangesTouchARow();
            CreateRoutineTypeDataAccess(type)->Delete(r.layer, 42);
            const bool procedure = type == RoutineType::Procedure;
            // The $ leaves the place of the schema prefix to SqlIn, so one list serves each form.
            // On Teradata the table of procedure lines changes but its key column is still
            // pl_obj_key, so the condition depends on the routine type alone.
            EXPECT_EQ(r.Since(0),
                      Dao::Testing::SqlIn(
                          form, Statements{procedure ? L"DELETE FROM $vq_pro_header WHERE ph_obj_key = 42"
                                                     : L"DELETE FROM $vq_scr_header WHERE sh_obj_key = 42",
                                           L"DELETE FROM $" + LineTable(type, form) +
                                               (procedure ? L" WHERE pl_obj_key = 42" : L" WHERE sl_obj_key = 42"),
                                           L"DELETE FROM $vq_table_attributes WHERE ta_obj_key = 42",
                                           L"DELETE FROM $vq_obj_object WHERE oo_obj_key = 42",
                                           L"DELETE FROM $vq_obj_pro_map WHERE opm_obj_key = 42"}));
        }
    }
}

TEST(RoutineTypeSql, NewHeadersTakeTheTemplateTypeAndDefaults)
{
    Recorded r(SqlServerForm);
    r.f.ChangesTouchARow();
    // The layer is passed to each call, so one data access object of each type can serve several
    // routines and calls in this test.
    const auto procedure = CreateRoutineTypeDataAccess(RoutineType::Procedure);
    const auto script = CreateRoutineTypeDataAccess(RoutineType::Script);
    // With the three texts missing, the name upd_x is expected twice, as name and as purpose, and
    // the connection key 0 is written as 0 and not as NULL.
    procedure->AddHeader(r.layer, 5, L"upd_x", 0, TemplateType(TemplateTypeCode::Function), std::nullopt, std::nullopt,
                         std::nullopt);
    // A user-defined template type stores the letter X together with its language key 4; the
    // language's name is not among the values. The texts given here replace the defaults, and the
    // author's quote is doubled.
    script->AddHeader(r.layer, 6, L"scr_x", 9, TemplateType::UserDefined(4, L"Perl"), L"why", L"o'neil", L"done");
    const Statements sent = r.Since(0);
    // An assertion and not an expectation, because the next checks index both statements.
    ASSERT_EQ(sent.size(), 2u);
    // The search starts at VALUES, so the column list is not pinned here. A procedure row ends
    // with the connection key, while a script row has the language key after it.
    EXPECT_NE(sent[0].find(L"VALUES (5, 'upd_x', 'upd_x', 'F', 0, GETDATE(), NULL, NULL, 'auto created', "
                           L"'new procedure', 0)"),
              std::wstring::npos)
        << sent[0];
    EXPECT_NE(sent[1].find(L"VALUES (6, 'scr_x', 'why', 'X', 0, GETDATE(), NULL, NULL, 'o''neil', 'done', 9, 4)"),
              std::wstring::npos)
        << sent[1];

    // A procedure cannot come from a script template; nothing is written.
    const std::size_t before = r.f.sql.Statements().size();
    // The failure carries a wide message in a field of its own, so it is caught by type and
    // compared directly. An exception of another type leaves the test body and fails the test.
    try {
        procedure->AddHeader(r.layer, 5, L"upd_x", 0, TemplateType(TemplateTypeCode::WindowsScript), std::nullopt,
                             std::nullopt, std::nullopt);
        ADD_FAILURE() << "no failure";
    } catch (const GenerateRoutineFailureInfo& failure) {
        EXPECT_EQ(failure.message, L"Failed to get a procedure type for the template type.");
    }
    // The type letter is worked out before a statement is sent, so a refused template type leaves
    // no header behind.
    EXPECT_EQ(r.Since(before), Statements{});

    // `before` can be used again, because the refused call added nothing to the history.
    procedure->UpdateType(r.layer, 5, TemplateType(TemplateTypeCode::Block));
    // Both script updates write the language key along with the letter. Going from a user-defined
    // type to a Unix script therefore clears the old key; were only the letter written, a stale
    // language would stay on the header.
    script->UpdateType(r.layer, 6, TemplateType(TemplateTypeCode::UnixScript));
    script->UpdateType(r.layer, 6, TemplateType::UserDefined(4, L"Perl"));
    EXPECT_EQ(r.Since(before),
              (Statements{L"UPDATE dbo.vq_pro_header SET ph_type = 'B' WHERE ph_obj_key = 5;",
                          L"UPDATE dbo.vq_scr_header SET sh_type = 'U', sh_script_language_key = NULL WHERE "
                          L"sh_obj_key = 6;",
                          L"UPDATE dbo.vq_scr_header SET sh_type = 'X', sh_script_language_key = 4 WHERE "
                          L"sh_obj_key = 6;"}));
}

TEST(RoutineTypeSql, TextIsReplacedLineByLine)
{
    Recorded r(SqlServerForm);
    r.f.ChangesTouchARow();
    const auto script = CreateRoutineTypeDataAccess(RoutineType::Script);
    script->EraseText(r.layer, 6);
    // The text gives two lines: the first keeps its carriage return and line feed, and "exit",
    // which ends without a line feed, gets one. The quotes around a are doubled in the SQL and so
    // are not part of what is stored.
    script->StoreText(r.layer, 6, "echo 'a'\r\nexit", NotCancelled);
    EXPECT_EQ(r.Since(0), (Statements{L"DELETE FROM dbo.vq_scr_line WHERE sl_obj_key = 6;",
                                      L"INSERT INTO dbo.vq_scr_line (sl_obj_key, sl_line_no, sl_line) VALUES (6, 1, "
                                      L"'echo ''a''\r\n');",
                                      L"INSERT INTO dbo.vq_scr_line (sl_obj_key, sl_line_no, sl_line) VALUES (6, 2, "
                                      L"'exit\n');"}));
    const std::size_t before = r.f.sql.Statements().size();
    // An empty text sends nothing, not even one empty line, so a routine erased before such a call
    // is left with no lines.
    script->StoreText(r.layer, 6, "", NotCancelled);
    EXPECT_EQ(r.Since(before), Statements{});
}

const std::wstring ObjectColumns = L"oo_obj_key, oo_name, oo_type_key, oo_group_key, oo_project_key";

// Runs FindRoutineOwner over what exists and what is asked for. The number of queries counts as
// much as the result: it shows that a hit among the objects ends the search, and that a given type
// keeps the other table from being read.
TEST(RoutineOwnerSql, ObjectsFirstThenSourceMappingsAsTheTypeAllows)
{
    // `object` and `mapping` say which rows exist, `found` and `queries` what must come of it.
    // With no type and only a mapping, the object query finds nothing and a second one follows: 2.
    // With an object asked for, the same data gives none after 1 query, as there is no falling
    // back.
    const struct {
        const char* name;
        std::optional<RoutineOwnerType> type;
        bool object;
        bool mapping;
        const char* found;
        std::size_t queries;
    } cases[] = {
        {"both exist, type absent", std::nullopt, true, true, "object", 1},
        {"only a mapping, type absent", std::nullopt, false, true, "mapping", 2},
        {"both exist, mapping asked for", RoutineOwnerType::SourceMapping, true, true, "mapping", 1},
        {"only a mapping, object asked for", RoutineOwnerType::Object, false, true, "none", 1},
        {"neither", std::nullopt, false, false, "none", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded r(SqlServerForm);
        // Values are given by column position: key, name, type. An empty list is an answer of no
        // rows, which the look-up takes as not found.
        r.f.Answer<Dao::ObjObjectTableRow>(L"FROM dbo.vq_obj_object",
                                           c.object ? Rows{{L"11", L"Sales", L"5"}} : Rows{});
        r.f.AnswerNamed<Dao::SourceMappingTabTableRow>(
            L"vq_source_mapping_tab",
            c.mapping
                ? std::vector<std::map<std::wstring, std::optional<std::wstring>>>{{{L"smt_source_mapping_key", L"21"},
                                                                                    {L"smt_table_name", L"sales"}}}
                : std::vector<std::map<std::wstring, std::optional<std::wstring>>>{});
        GenerateRoutineOptions options;
        options.routineOwnerType = c.type;
        // Keeps this value when the look-up fails, so a failure can be compared with the table
        // like the other outcomes.
        std::string found = "none";
        try {
            // The quote in the name shows that both queries escape it; the loop at the end checks
            // each statement sent.
            const RoutineOwner owner = FindRoutineOwner(r.layer, options, L"sa'les");
            found = owner.Object() ? "object" : "mapping";
            EXPECT_EQ(owner.GetKey(), owner.Object() ? 11 : 21);
            // An object reports the type from its row, here 5, while a source mapping has no such
            // column in this row and reports the fixed type 69.
            EXPECT_EQ(owner.GetObjectTypeKey(), owner.Object() ? 5 : 69);
        } catch (const GenerateRoutineFailureInfo& failure) {
            EXPECT_EQ(failure.message, L"Could not find the routine owner.");
        }
        EXPECT_EQ(found, c.found);
        const Statements sent = r.Since(0);
        EXPECT_EQ(sent.size(), c.queries);
        for (const auto& statement : sent)
            EXPECT_NE(statement.find(L"UPPER('sa''les')"), std::wstring::npos) << statement;
    }

    // The names differ only in case and the comparison is made in upper case, so both rows match.
    // The look-up must then fail and not take the first.
    Recorded twice(SqlServerForm);
    twice.f.Answer<Dao::ObjObjectTableRow>(L"FROM dbo.vq_obj_object", {{L"11", L"Sales", L"5"}, {L"12", L"SALES"}});
    EXPECT_EQ(ErrorOf([&] { FindRoutineOwner(twice.layer, {}, L"sales"); }), Dao::MoreThanOneRowMessage);
}

// The last argument, 5, is the repository's own type. It is the answer whenever the connection's
// type is 0, NULL or there is no connection; only the Teradata case, with 4, overrides it.
TEST(RoutineOwnerSql, TargetDatabaseTypeFallsBackToTheRepositorysOwn)
{
    const struct {
        const char* name;
        Rows connection;
        std::int32_t databaseType;
    } cases[] = {
        {"a Teradata connection", {{L"3", L"4"}}, 4},
        {"a local connection", {{L"3", L"0"}}, 5},
        // The type column is nullable; NULL is taken as 0.
        {"a connection without a type", {{L"3", std::nullopt}}, 5},
        {"no connection", {}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded r(SqlServerForm);
        r.f.Answer<Dao::GetConnectionDbTypeFromTargetKeyJoinRow>(L"dt_target_key", c.connection);
        Dao::ObjObjectTableRow target;
        // The object's key is set but its target key is left NULL, which leads to the query for
        // target 0. One query is still sent, so the fallback rests on its answer and not on a
        // check beforehand.
        target.oo_obj_key.Set(11);
        EXPECT_EQ(GetTargetDatabaseType(target, r.layer, 5), c.databaseType);
        // A NULL target key looks for target 0.
        ASSERT_EQ(r.Since(0).size(), 1u);
        EXPECT_NE(r.Since(0)[0].find(L"dt_target_key = 0"), std::wstring::npos) << r.Since(0)[0];
    }
}

TEST(RoutineOwnerSql, LoadTablesLinkThroughScriptAndProcedureKeys)
{
    Recorded r(SqlServerForm);
    r.f.ChangesTouchARow();
    // Load tables have no update or build columns: the script key serves as the update link and
    // the procedure key as the build link. This row links script 30 and no procedure.
    r.f.Answer(L"lt_script_key", 3, {{L"9", L"30", std::nullopt}});
    // The columns after the key are build, then update, so this fact table has no build routine
    // and update routine 40.
    r.f.Answer(L"ft_build_key", 3, {{L"8", std::nullopt, L"40"}});
    Dao::ObjObjectTableRow load;
    load.oo_obj_key.Set(9);
    load.oo_type_key.Set(8);
    Dao::ObjObjectTableRow fact;
    fact.oo_obj_key.Set(8);
    fact.oo_type_key.Set(5);
    const RoutineOwner loadOwner(load);
    const RoutineOwner factOwner(fact);
    EXPECT_EQ(loadOwner.GetLinkedUpdateRoutineKey(r.layer), 30);
    // A NULL link is read as 0, the same value that stands for no routine.
    EXPECT_EQ(loadOwner.GetLinkedBuildRoutineKey(r.layer), 0);
    EXPECT_EQ(factOwner.GetLinkedUpdateRoutineKey(r.layer), 40);
    EXPECT_EQ(factOwner.GetLinkedBuildRoutineKey(r.layer), 0);
    // Taken after the reads, so that the comparison below holds the four updates alone.
    const std::size_t before = r.f.sql.Statements().size();
    loadOwner.SetLinkedUpdateRoutineKey(r.layer, 31);
    loadOwner.SetLinkedBuildRoutineKey(r.layer, 32);
    factOwner.SetLinkedUpdateRoutineKey(r.layer, 41);
    Dao::SourceMappingTabTableRow mapping;
    mapping.smt_source_mapping_key.Set(21);
    // A source mapping is addressed by its own key, not by an object key, and its links are kept
    // in vq_source_mapping_tab itself.
    RoutineOwner(mapping).SetLinkedBuildRoutineKey(r.layer, 51);
    EXPECT_EQ(r.Since(before), (Statements{L"UPDATE dbo.vq_load_tab SET lt_script_key = 31\nWHERE lt_obj_key = 9;",
                                           L"UPDATE dbo.vq_load_tab SET lt_procedure_key = 32\nWHERE lt_obj_key = 9;",
                                           L"UPDATE dbo.vq_fact_tab SET ft_update_key = 41\nWHERE ft_obj_key = 8;",
                                           L"UPDATE dbo.vq_source_mapping_tab SET smt_build_key = 51 WHERE "
                                           L"smt_source_mapping_key = 21;"}));

    // A missing row is an error, unlike a NULL link in a row that exists. The owner built above
    // can be asked again because the layer is an argument.
    Recorded empty(SqlServerForm);
    empty.f.Answer(L"lt_script_key", 3, {});
    EXPECT_EQ(ErrorOf([&] { loadOwner.GetLinkedUpdateRoutineKey(empty.layer); }), Dao::NoRowMessage);
}

// Follows the two look-ups behind a mapping's base name: its parent object gives the object type,
// and that type names the rule whose prefix is taken off.
TEST(RoutineOwnerSql, SourceMappingBaseNamesUseTheirTargetTypesNaming)
{
    Recorded r(SqlServerForm);
    r.f.Answer<Dao::ObjObjectTableRow>(L"oo_obj_key = 6", {{L"6", L"dim_customer", L"6"}});
    // The rule gives the prefix src_ and no suffix. The name of the rule is in capitals here while
    // the query asks for dim_source in upper case, so the spelling of the case does not matter.
    r.f.Answer<Dao::MetaNamesTableRow>(L"vq_meta_names", {{L"DIM_SOURCE", L"N", L"src_", std::nullopt, L"B"}});
    Dao::SourceMappingTabTableRow mapping;
    mapping.smt_parent_obj_key.Set(6);
    mapping.smt_table_name = Dao::TextColumn(L"src_sales_12");
    // src_sales_12 loses src_ by the rule, and its numbered tail _12 is kept apart from the base
    // name, leaving sales. The tail is returned so that a routine name can put it back.
    EXPECT_EQ(GetSourceMappingBaseName(r.layer, mapping), (RoutineBaseName{L"sales", L"_12"}));
    const Statements sent = r.Since(0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].find(L"UPPER('dim_source')"), std::wstring::npos) << sent[1];

    // Without a naming row the name keeps its prefix.
    Recorded bare(SqlServerForm);
    bare.f.Answer<Dao::ObjObjectTableRow>(L"oo_obj_key = 6", {{L"6", L"dim_customer", L"6"}});
    bare.f.Answer<Dao::MetaNamesTableRow>(L"vq_meta_names", {});
    EXPECT_EQ(GetSourceMappingBaseName(bare.layer, mapping), (RoutineBaseName{L"src_sales", L"_12"}));

    // A target of an object type without naming rows: "Invalid object type".
    Recorded odd(SqlServerForm);
    odd.f.Answer<Dao::ObjObjectTableRow>(L"oo_obj_key = 6", {{L"6", L"x", L"69"}});
    // The parent's type is 69, for which there is no naming rule to ask for, so this ends in an
    // exception and not in an unchanged name as for a missing row.
    EXPECT_EQ(ErrorOf([&] { GetSourceMappingBaseName(odd.layer, mapping); }), "Invalid object type");
}

class ScriptConnectionSql : public testing::Test {
protected:
    // The repository type is set through a free function and outlives the Recorded of a case.
    // Putting it back here, and not at the end of the test body, also covers a test that stops
    // early, so that later tests do not inherit the last case's type.
    ~ScriptConnectionSql() override { SetMetaRepositoryRdbmsType(0); }
};

// A connection is returned when four things hold together: the repository is not Teradata, the
// target's database type is 13, the attributes have the item, and the name found belongs to an
// object of type 11. Each case giving 0 breaks one of them, or has no such object.
TEST_F(ScriptConnectionSql, OnlyANamedConnectionObjectOfACustomTarget)
{
    // Values in the attribute text follow their length: Remote has 6 characters. In the last case
    // the 28 characters after "Note~=28;" are "DefUpdateScriptCon~=6;Remote", so the item lies
    // within the note's value, and a plain search for its name would wrongly find it.
    const struct {
        const char* name;
        int repository;
        std::int32_t databaseType;
        const wchar_t* attributes;
        Rows object;
        std::int32_t connection;
    } cases[] = {
        {"the named connection",
         2,
         13,
         L"DataWarehouse;DefUpdateScriptCon~=6;Remote;",
         {{L"77", L"Remote", L"11"}},
         77},
        {"on Oracle too", 5, 13, L"DefUpdateScriptCon~=6;Remote;", {{L"77", L"Remote", L"11"}}, 77},
        {"a Teradata repository", 4, 13, L"DefUpdateScriptCon~=6;Remote;", {{L"77", L"Remote", L"11"}}, 0},
        {"not a custom target", 2, 2, L"DefUpdateScriptCon~=6;Remote;", {{L"77", L"Remote", L"11"}}, 0},
        {"a table of that name", 2, 13, L"DefUpdateScriptCon~=6;Remote;", {{L"77", L"Remote", L"5"}}, 0},
        {"no such object", 2, 13, L"DefUpdateScriptCon~=6;Remote;", {}, 0},
        {"no default script connection", 2, 13, L"DataWarehouse;", {{L"77", L"", L"11"}}, 0},
        // A note's text is no item of the connection.
        {"inside another value", 2, 13, L"Note~=28;DefUpdateScriptCon~=6;Remote;", {{L"77", L"Remote", L"11"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, before the look-up that depends on it. The recording form stays
        // SQL Server throughout; only this setting makes a case an Oracle or Teradata one.
        SetMetaRepositoryRdbmsType(c.repository);
        Recorded r(SqlServerForm);
        // The look-up walks from the object's target 4 to connection 3, reads that connection's
        // attributes and then seeks the object they name. The key 3 is thus a step on the way for
        // scripts, but the result itself for procedures.
        r.f.AnswerNamed<Dao::DbcTargetTableRow>(L"FROM dbo.vq_dbc_target",
                                                {{{L"dt_target_key", L"4"}, {L"dt_connect_key", L"3"}}});
        r.f.AnswerNamed<Dao::DbcConnectTableRow>(L"FROM dbo.vq_dbc_connect",
                                                 {{{L"dc_obj_key", L"3"}, {L"dc_attributes", c.attributes}}});
        r.f.Answer<Dao::ObjObjectTableRow>(L"FROM dbo.vq_obj_object", c.object);
        Dao::ObjObjectTableRow target;
        target.oo_obj_key.Set(8);
        target.oo_type_key.Set(5);
        target.oo_target_key.Set(4);
        const auto script = CreateRoutineTypeDataAccess(RoutineType::Script);
        EXPECT_EQ(script->DetermineConnection(r.layer, target, c.databaseType), c.connection);
        // A procedure on SQL Server takes its target's connection.
        EXPECT_EQ(CreateRoutineTypeDataAccess(RoutineType::Procedure)->DetermineConnection(r.layer, target, 2), 3);
    }
}

TEST(RoutineOperationSql, TemplateLinksOfObjectsAndSourceMappings)
{
    Recorded r(SqlServerForm);
    Dao::SourceMappingTabTableRow mapping;
    mapping.smt_source_mapping_key.Set(21);
    const RoutineOwner owner(mapping);
    const auto load = CreateRoutineOperationDataAccess(RoutineOperation::Load);
    // The operation is refused for a source mapping before anything is read, as the empty history
    // below confirms.
    EXPECT_EQ(ErrorOf([&] { load->FindLinkedTemplateKey(r.layer, owner); }),
              "Load-script template links are not present in source mappings.");
    EXPECT_EQ(r.Since(0), Statements{});
    // The post-load link of a mapping is read from a custom template key, a single column, and its
    // value is returned as the template's key.
    r.f.Answer(L"sma_custom_template_key", 1, {{L"15"}});
    EXPECT_EQ(CreateRoutineOperationDataAccess(RoutineOperation::PostLoad)->FindLinkedTemplateKey(r.layer, owner), 15);
}

}  // namespace
}  // namespace Orvalin::Routine
