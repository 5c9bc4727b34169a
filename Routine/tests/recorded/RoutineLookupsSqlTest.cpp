// The look-ups of routine generation through the recording driver: check-outs,
// a load script's connection, the storage of an existing procedure, routine
// names and the three ways to a template.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/AttributeRows.h"
#include "DaoLib/Rows/CoreRows.h"
#include "DaoLib/Rows/LoadStageRows.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/Rows/ScriptRows.h"
#include "DaoLib/Rows/SourceMappingRows.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "Routine/RepositoryDataAccessLayer.h"
#include "Routine/RoutineLookups.h"
#include "Routine/RoutineNaming.h"
#include "Routine/RoutineOperation.h"
#include "Routine/RoutineOwner.h"
#include "Routine/RoutineTemplates.h"

namespace Orvalin::Routine {
namespace {

using Dao::Testing::ErrorOf;
using Dao::Testing::RecordedFactory;
using Dao::Testing::SqlServerForm;
using Rows = std::vector<std::vector<std::optional<std::wstring>>>;
using Named = std::vector<std::map<std::wstring, std::optional<std::wstring>>>;

// The recorder for this file's tests, in the SQL Server form only. Each case makes a new one, so
// that answers and sent statements do not carry over from case to case.
struct LookupRecorded {
    LookupRecorded() : f(SqlServerForm), programLayer(&f.factory), layer(programLayer) {}
    std::size_t Sent() const { return f.sql.Statements().size(); }
    // Searches the whole history by exact, case-sensitive text. A false result is used as proof
    // that a table was not read, so the text must be one the look-up would surely send.
    bool SentAbout(const std::wstring& text) const
    {
        for (const auto& statement : f.sql.Statements())
            if (statement.find(text) != std::wstring::npos)
                return true;
        return false;
    }

    // The order of these three matters: each later one is built over the one before it.
    RecordedFactory f;
    KelCli::DataAccessLayer programLayer;
    RepositoryDataAccessLayer layer;
};

// The failure text a call ends with, or the text of another exception.
template <typename Call>
std::string FailureOf(Call call)
{
    // The routine failure has its own handler, placed first, because its text is in a wide field
    // and not in what(). Other exceptions are marked "other: ", so a test cannot take one kind for
    // the other even when the messages agree.
    try {
        call();
    } catch (const GenerateRoutineFailureInfo& failure) {
        return Utf16ToUtf8(failure.message);
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    // Callers compare with this exact text to learn that the call went through, so it must not
    // change alone.
    return "no error";
}

// A type or target that is not given stays NULL in the row and is not set to 0; several tests
// depend on that difference.
Dao::ObjObjectTableRow Object(std::int32_t key, const std::wstring& name, std::optional<std::int32_t> type,
                              std::optional<std::int32_t> target = std::nullopt)
{
    Dao::ObjObjectTableRow row;
    row.oo_obj_key.Set(key);
    row.oo_name = Dao::TextColumn(name);
    if (type)
        row.oo_type_key.Set(*type);
    if (target)
        row.oo_target_key.Set(*target);
    return row;
}

// A check-out blocks when its user is not the one given. With no user given it counts as
// another's, names are compared without regard to case, and a user row that is missing is an error
// and not an answer.
TEST(RoutineLookupsSql, CheckOutsOfOtherUsersOnly)
{
    // Outcomes are texts so that true, false and a failure's message fit in one column.
    const struct {
        const char* name;
        Named checkout;
        std::optional<std::wstring> user;
        const char* outcome;
    } cases[] = {
        {"no check-out", {}, L"ann", "false"},
        {"a check-out, no user given", {{{L"oc_obj_key", L"8"}, {L"oc_user_key", L"2"}}}, std::nullopt, "true"},
        {"the user's own in another case", {{{L"oc_obj_key", L"8"}, {L"oc_user_key", L"2"}}}, L"ANN", "false"},
        {"another user's", {{{L"oc_obj_key", L"8"}, {L"oc_user_key", L"2"}}}, L"bob", "true"},
        {"a user that is gone", {{{L"oc_obj_key", L"8"}, {L"oc_user_key", L"3"}}}, L"ann", Dao::NoRowMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LookupRecorded r;
        r.f.AnswerNamed<Dao::ObjCheckoutTableRow>(L"vq_obj_checkout", c.checkout);
        // The check-out holds a user key, so the name has to be looked up: 2 leads to ann, and 3
        // has no row, as for a user since removed.
        r.f.AnswerNamed<Dao::UserAdmTableRow>(L"ua_user_key = 2", {{{L"ua_user_key", L"2"}, {L"ua_name", L"ann"}}});
        r.f.AnswerNamed<Dao::UserAdmTableRow>(L"ua_user_key = 3", {});
        EXPECT_EQ(Dao::Testing::OutcomeOf([&] { return IsCheckedOutByAnotherUser(r.layer, 8, c.user); }), c.outcome);
    }
}

TEST(RoutineLookupsSql, RoutineTypesOfTemplateTypesAndObjects)
{
    // Functions and blocks become procedures, Windows and user-defined scripts become scripts. The
    // remaining types, the default one included, must fail and not fall into either kind.
    const struct {
        TemplateType type;
        const char* outcome;
    } cases[] = {
        {TemplateType(TemplateTypeCode::Function), "procedure"},
        {TemplateType(TemplateTypeCode::Block), "procedure"},
        {TemplateType(TemplateTypeCode::WindowsScript), "script"},
        {TemplateType::UserDefined(3, L"Perl"), "script"},
        {TemplateType(TemplateTypeCode::Ddl), "Could not determine the routine type for the template type."},
        {TemplateType(TemplateTypeCode::Utility), "Could not determine the routine type for the template type."},
        {TemplateType(TemplateTypeCode::Alter), "Could not determine the routine type for the template type."},
        {TemplateType(), "Could not determine the routine type for the template type."},
    };
    for (const auto& c : cases) {
        std::string outcome;
        // The lambda writes the outcome only when the call returns, so after a failure it is still
        // empty and takes the failure's text.
        const std::string failure = FailureOf(
            [&] { outcome = DetermineRoutineType(c.type) == RoutineType::Procedure ? "procedure" : "script"; });
        if (failure != "no error")
            outcome = failure;
        EXPECT_EQ(outcome, c.outcome) << Utf16ToUtf8(c.type.DisplayName());
    }

    EXPECT_EQ(GetRoutineTypeOfObject(Object(1, L"p", 1)), RoutineType::Procedure);
    EXPECT_EQ(GetRoutineTypeOfObject(Object(1, L"s", 3)), RoutineType::Script);
    // Another object type, or none at all, gives no routine type and does not fail, so callers can
    // ask this of objects that are no routines.
    EXPECT_EQ(GetRoutineTypeOfObject(Object(1, L"t", 5)), std::nullopt);
    EXPECT_EQ(GetRoutineTypeOfObject(Object(1, L"n", std::nullopt)), std::nullopt);
    const auto modify = ExistingRoutineMode::VersionAndModify;
    // The last argument is the object type of the routine to be made. Modifying keeps an existing
    // routine of that type, but one of another type has to be deleted, since a script's rows
    // cannot become a procedure's.
    EXPECT_FALSE(ShouldDeleteExistingRoutine(Object(1, L"p", 1), modify, 1));
    EXPECT_TRUE(ShouldDeleteExistingRoutine(Object(1, L"s", 3), modify, 1));
    // A NULL type is not equal to the wanted one, so it counts as a different type.
    EXPECT_TRUE(ShouldDeleteExistingRoutine(Object(1, L"n", std::nullopt), modify, 1));
    // This mode deletes even when the types agree, while refusing, in the next check, does not
    // delete even when they differ.
    EXPECT_TRUE(ShouldDeleteExistingRoutine(Object(1, L"p", 1), ExistingRoutineMode::VersionAndDelete, 1));
    EXPECT_FALSE(ShouldDeleteExistingRoutine(Object(1, L"s", 3), ExistingRoutineMode::Refuse, 1));
}

// A load table may name a script connection that no longer exists; this gives 0, like no
// connection. The last column shows that the connection table is read only when a key other than 0
// is there to look for.
TEST(RoutineLookupsSql, LoadScriptConnectionOfTheLoadTable)
{
    const struct {
        const char* name;
        std::optional<std::wstring> connectKey;
        std::int32_t connection;
        bool readsConnections;
    } cases[] = {
        {"not set", L"0", 0, false},
        // The column is nullable: NULL reads as not set.
        {"NULL", std::nullopt, 0, false},
        {"an existing connection", L"7", 7, true},
        {"a deleted connection", L"9", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LookupRecorded r;
        r.f.AnswerNamed<Dao::LoadTabTableRow>(L"vq_load_tab",
                                              {{{L"lt_obj_key", L"4"}, {L"lt_script_connect_key", c.connectKey}}});
        r.f.AnswerNamed<Dao::DbcConnectTableRow>(L"dc_obj_key = 7", {{{L"dc_obj_key", L"7"}, {L"dc_name", L"Src"}}});
        r.f.AnswerNamed<Dao::DbcConnectTableRow>(L"dc_obj_key = 9", {});
        EXPECT_EQ(GetDefaultLoadScriptConnection(r.layer, Object(4, L"load_x", 8)), c.connection);
        EXPECT_EQ(r.SentAbout(L"vq_dbc_connect"), c.readsConnections);
    }
    // The load table's own row must exist: without it the call fails, unlike a connection that is
    // missing.
    LookupRecorded none;
    none.f.AnswerNamed<Dao::LoadTabTableRow>(L"vq_load_tab", {});
    EXPECT_EQ(ErrorOf([&] { GetDefaultLoadScriptConnection(none.layer, Object(4, L"load_x", 8)); }), Dao::NoRowMessage);
}

// A result other than null means that the procedure's storage is to be updated. It takes an object
// of type 1, database type 2 and no lock; a missing lock row counts as unlocked, and the lock
// letter holds in either case.
TEST(RoutineLookupsSql, StorageOfExistingSqlServerProceduresOnly)
{
    const struct {
        const char* name;
        std::int32_t type;
        std::int32_t databaseType;
        Rows attributes;
        bool updated;
    } cases[] = {
        {"a procedure, no lock row", 1, 2, {}, true},
        {"a procedure, unlocked", 1, 2, {{L"5", L"U", L"N"}}, true},
        {"a procedure, locked", 1, 2, {{L"5", L"U", L"Y"}}, false},
        {"a procedure, locked in lower case", 1, 2, {{L"5", L"U", L"y"}}, false},
        {"a script", 3, 2, {}, false},
        {"a procedure on Oracle", 1, 5, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LookupRecorded r;
        // Turns the three values of a case into named columns: object key, type and lock letter.
        // The empty case is tested first, because there is no row to index.
        r.f.AnswerNamed<Dao::TableAttributesTableRow>(
            L"vq_table_attributes", c.attributes.empty() ? Named{}
                                                         : Named{{{L"ta_obj_key", c.attributes[0][0]},
                                                                  {L"ta_type", c.attributes[0][1]},
                                                                  {L"ta_ind_1", c.attributes[0][2]}}});
        EXPECT_EQ(GetStorageLocationDataAccess(Object(5, L"r", c.type), r.layer, c.databaseType) != nullptr, c.updated);
    }
}

// Builds names from prefix, object name and suffix, with the name type choosing which name goes
// in. The rule's columns are its name, N, prefix, suffix and name type.
TEST(RoutineLookupsSql, RoutineNamesFromTheNamingRules)
{
    const auto update = CreateRoutineOperationDataAccess(RoutineOperation::Update);
    // For dim_customer the base name drops dim_ and gives update_customer; the full name gives
    // "upd dim_customer x", whose blanks turn into underscores. For the mapping sales_2 the base
    // name sets the tail after the suffix, u_ + sales + _p + _2, while the full name keeps it
    // inside, u_ + sales_2 + _p.
    const struct {
        const char* name;
        bool mapping;
        Rows rule;
        const char* outcome;
    } cases[] = {
        {"base name of a dimension", false, {{L"dim_update", L"N", L"update_", L"", L"Base name"}}, "update_customer"},
        {"full name, blanks made underscores",
         false,
         {{L"DIM_UPDATE", L"N", L"upd ", L" x", L"F"}},
         "upd_dim_customer_x"},
        {"short name", false, {{L"dim_update", L"N", L"u_", std::nullopt, L"Short"}}, "u_cus"},
        {"a mapping's base name keeps its tail last", true, {{L"dim_update", L"N", L"u_", L"_p", L"B"}}, "u_sales_p_2"},
        {"a mapping's full name keeps its tail inside",
         true,
         {{L"dim_update", L"N", L"u_", L"_p", L"F"}},
         "u_sales_2_p"},
        {"a lower-case name type",
         false,
         {{L"dim_update", L"N", L"u_", L"", L"base name"}},
         "Invalid name type in global naming conventions for the target object type and routine operation."},
        {"no name type",
         false,
         {{L"dim_update", L"N", L"u_", L"", std::nullopt}},
         "Invalid name type in global naming conventions for the target object type and routine operation."},
        {"no rule",
         false,
         {},
         "Could not find the global naming conventions for the target object type and routine operation."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LookupRecorded r;
        r.f.Answer<Dao::MetaNamesTableRow>(L"vq_meta_names", c.rule);
        // This prefix is what the base name of a dimension loses: dim_customer becomes customer.
        r.f.AnswerNamed<Dao::ObjTypeTableRow>(L"vq_obj_type", {{{L"ot_type_key", L"6"}, {L"ot_pre_fix", L"dim_"}}});
        r.f.AnswerNamed<Dao::ObjObjectTableRow>(L"oo_obj_key = 6", {{{L"oo_obj_key", L"6"}, {L"oo_type_key", L"6"}}});
        // No naming rule for the mapping's source tables, so the name sales_2 has no prefix to
        // lose and only its tail is split off.
        r.f.AnswerNamed<Dao::MetaNamesTableRow>(L"dim_source", {});
        // Filled by position to the full column count; the columns not set here are NULL. Position
        // 3 holds the short name cus, which the short-name case expects in u_cus.
        std::vector<std::optional<std::wstring>> dimension(Dao::ObjTableTableRow::ColumnCount);
        dimension[0] = L"6";
        dimension[1] = L"dim_customer";
        dimension[3] = L"cus";
        r.f.Answer(L"dt_short_name", Dao::ObjTableTableRow::ColumnCount, {dimension});
        Dao::SourceMappingTabTableRow mapping;
        mapping.smt_source_mapping_key.Set(21);
        mapping.smt_parent_obj_key.Set(6);
        mapping.smt_table_name = Dao::TextColumn(L"sales_2");
        // The mapping's parent is the same dimension, so both owners lead to object type 6 and the
        // one rule dim_update serves both.
        const RoutineOwner owner = c.mapping ? RoutineOwner(mapping) : RoutineOwner(Object(6, L"dim_customer", 6));
        std::string name;
        std::string outcome = FailureOf([&] { name = Utf16ToUtf8(DetermineRoutineName(r.layer, *update, owner, 6)); });
        EXPECT_EQ(outcome == "no error" ? name : outcome, c.outcome);
    }
    // An object type that has no naming rules fails as a program error, not as a routine failure,
    // and does so before a statement is sent.
    LookupRecorded r;
    EXPECT_EQ(FailureOf([&] { DetermineRoutineName(r.layer, *update, RoutineOwner(Object(6, L"x", 6)), -1); }),
              "other: Invalid object type");
    EXPECT_EQ(r.Sent(), 0u);
}

// By name, a missing template is a failure. By link, 0 means no link and gives an empty result,
// but a link to a missing template fails. By default, an operation without defaults gives an empty
// result without reading anything.
TEST(RoutineLookupsSql, TemplatesByNameLinkOrDefault)
{
    const auto update = CreateRoutineOperationDataAccess(RoutineOperation::Update);
    const auto load = CreateRoutineOperationDataAccess(RoutineOperation::Load);
    const auto postLoad = CreateRoutineOperationDataAccess(RoutineOperation::PostLoad);
    const RoutineOwner fact(Object(8, L"fact_sales", 5, 4));

    LookupRecorded byName;
    byName.f.Answer<Dao::TemHeaderTableRow>(L"vq_tem_header", {});
    EXPECT_EQ(FailureOf([&] { FindTemplateByName(byName.layer, L"nothing"); }), "Could not find the template.");

    // A link of 0 is no link.
    LookupRecorded zero;
    // The empty result lets a caller go on to the default template; the check below shows that no
    // template 0 is looked for.
    zero.f.AnswerInteger(L"template_key", {L"0"});
    EXPECT_EQ(FindLinkedTemplate(zero.layer, *update, fact), std::nullopt);
    EXPECT_FALSE(zero.SentAbout(L"vq_tem_header"));

    // A linked template that is gone fails, without a default to fall back on.
    LookupRecorded gone;
    gone.f.AnswerInteger(L"template_key", {L"55"});
    gone.f.Answer<Dao::TemHeaderTableRow>(L"vq_tem_header", {});
    EXPECT_EQ(FailureOf([&] { FindLinkedTemplate(gone.layer, *update, fact); }),
              "Could not find the template which is linked for the operation of the routine owner.");

    // Load scripts have no default templates; nothing is read.
    LookupRecorded noDefault;
    // The empty result comes from the operation itself, before the object or its connection is
    // looked at.
    EXPECT_EQ(FindDefaultTemplate(noDefault.layer, *load, Object(9, L"load_sales", 8)), std::nullopt);
    EXPECT_EQ(noDefault.Sent(), 0u);

    // A post-load routine takes the custom default ('2') of the data
    // warehouse connection when the target has no target.
    LookupRecorded post;
    // The object is made without a target and no target row is found, so the look-up turns to the
    // connection named DataWarehouse, whose key 3 must then appear in the query for the default.
    post.f.Answer<Dao::DbcTargetTableRow>(L"vq_dbc_target", {});
    post.f.AnswerNamed<Dao::DbcConnectTableRow>(L"DataWarehouse", {{{L"dc_obj_key", L"3"}}});
    // The load table's own row, by position: key, then name. The other columns stay NULL.
    std::vector<std::optional<std::wstring>> loadRow(Dao::ObjTableTableRow::ColumnCount);
    loadRow[0] = L"9";
    loadRow[1] = L"load_sales";
    post.f.Answer(L"FROM dbo.vq_load_tab", Dao::ObjTableTableRow::ColumnCount, {loadRow});
    // The default ties connection 3, object type 8 and operation '2' to template 60, and the
    // template header is then read by that key.
    post.f.Answer<Dao::DbcDefaultTemplateTableRow>(L"vq_dbc_default_template", {{L"3", L"8", L"60", L"2", L"F"}});
    post.f.Answer<Dao::TemHeaderTableRow>(L"th_obj_key = 60", {{L"60", L"post_tpl", L"", L"9"}});
    const auto found = FindDefaultTemplate(post.layer, *postLoad, Object(9, L"load_sales", 8));
    // Stops the test here when nothing was found, as the next line reads through the optional.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(Rdbms::ToWString(found->th_name), L"post_tpl");
    // These two checks show that the connection and the operation really were conditions of the
    // query; the prepared answer alone would come back for any query on that table.
    EXPECT_TRUE(post.SentAbout(L"ddt_connect_key = 3"));
    EXPECT_TRUE(post.SentAbout(L"UPPER(ddt_operation_type) = UPPER('2')"));
}

}  // namespace
}  // namespace Orvalin::Routine
