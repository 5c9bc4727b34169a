// What the object type code reads from the repository, through the recording
// driver in each RDBMS form: the meta names of deployment (exact SQL), the
// DSS column names and the default generation specification.
#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "KelObjectType/DssColumns.h"
#include "KelObjectType/GenSpec.h"
#include "KelObjectType/MetaNameContainer.h"

namespace Orvalin::KelObjectType {
namespace {

using Dao::Testing::AllForms;
using Dao::Testing::ErrorOf;
using Dao::Testing::RecordedFactory;
using Dao::Testing::SqlServerForm;
using Rows = std::vector<std::vector<std::optional<std::wstring>>>;

// Run through f.Sql for the form at hand before it is compared. The comparison is exact, so the
// two blanks before WHERE and the order of the seven names count.
const std::wstring kMetaNamesSelect =
    L"SELECT mn_object, mn_default, mn_prefix, mn_postfix, mn_name FROM $vq_meta_names  WHERE mn_object IN "
    L"('dss_create_time', 'dss_update_time', 'dss_start_date', 'dss_end_date', 'dss_version', 'dss_current_flag', "
    L"'dss_count') ORDER BY mn_object";

TEST(MetaNameContainerSqlTest, ReadsTheDssColumnRulesInEachForm)
{
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory f(form);
        // The values follow the column order of the SELECT: object, default mark, prefix, postfix,
        // name. The rows cover a lower-case default mark, a rule without an object and two rules
        // for the same object.
        f.Answer<Dao::MetaNamesTableRow>(L"vq_meta_names", {{L"dss_update_time", L"y", L"", L"", L"UPD_TIME"},
                                                            {L"", L"Y", L"", L"", L"ignored"},
                                                            {L"dss_version", L"N", L"v_", L"_x", L"dss_version"},
                                                            {L"dss_version", L"Y", L"", L"", L"second"}});
        const MetaNameContainer names(f.connection->CreateStatement(), f.settings, MetaNameContainer::DssColumns);
        EXPECT_EQ(f.sql.Statements(), std::vector<std::wstring>{f.Sql(kMetaNamesSelect)});

        // Four rows give three entries: the one without an object is dropped, while the second
        // dss_version rule is kept.
        ASSERT_EQ(names.Entries().size(), 3u);
        const MetaName& version = *names.Entries()[1];
        EXPECT_EQ(version.object, L"dss_version");
        EXPECT_EQ(version.prefix, L"v_");
        EXPECT_EQ(version.postfix, L"_x");
        EXPECT_FALSE(version.isDefault);
        // The mark was recorded as "y", so its case does not matter.
        EXPECT_TRUE(names.Entries()[0]->isDefault);

        // ContainsName ignores case and looks through every entry, so it finds "second" although
        // that is the later of two rules for dss_version.
        EXPECT_TRUE(names.ContainsName(L"upd_time"));
        EXPECT_TRUE(names.ContainsName(L"SECOND"));
        EXPECT_FALSE(names.ContainsName(L"ignored"));
        EXPECT_TRUE(names.ObjectHasName(L"DSS_UPDATE_TIME", L"Upd_Time"));
        // Only the first rule of an object counts.
        EXPECT_TRUE(names.ObjectHasName(L"dss_version", L"dss_version"));
        EXPECT_FALSE(names.ObjectHasName(L"dss_version", L"second"));
        // dss_count has no recorded rule; an object's own name does not count as its name without
        // one.
        EXPECT_FALSE(names.ObjectHasName(L"dss_count", L"dss_count"));
    }
}

TEST(MetaNameContainerSqlTest, FailuresSayWhyNothingWasLoaded)
{
    RecordedFactory f(SqlServerForm);
    // The kind is checked first: 2 is refused although the connection would work.
    EXPECT_EQ(ErrorOf([&] { MetaNameContainer(f.connection->CreateStatement(), f.settings, 2); }),
              "Only DssColumns currently implemented");
    EXPECT_EQ(ErrorOf([&] { MetaNameContainer(nullptr, f.settings, MetaNameContainer::DssColumns); }),
              "Unable to load meta names from the metadata");
    // Both refusals above happen before a statement is run.
    EXPECT_TRUE(f.sql.Statements().empty());

    // A result whose only row lacks an object counts as no result, so the message is the one that
    // sends the user to the repository login.
    f.Answer<Dao::MetaNamesTableRow>(L"vq_meta_names", {{L"", L"Y", L"", L"", L"nameless"}});
    EXPECT_EQ(ErrorOf([&] { MetaNameContainer(f.connection->CreateStatement(), f.settings, 1); }),
              "No meta names were selected from the Data Warehouse.\r\n\r\nPlease use KEL to login to your meta "
              "repository at least once, and then try importing your application again.");

    // A factory of its own, because f already holds a successful answer for the same table.
    RecordedFactory broken(SqlServerForm);
    broken.sql.When(L"vq_meta_names").Error("42S02", L"Invalid object name 'dbo.vq_meta_names'");
    // Caught by hand instead of through ErrorOf, since the test needs the exception object itself
    // to reach the failure nested in it.
    try {
        MetaNameContainer(broken.connection->CreateStatement(), broken.settings, 1);
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to load meta names from the metadata");
        // The database's own failure travels inside it.
        EXPECT_NE(ErrorOf([&] { std::rethrow_if_nested(e); }).find("Invalid object name"), std::string::npos);
    }
}

// The DSS column names loaded from recorded naming rules; objects are looked
// up by the object registry's own statement.
class DssColumnsSqlTest : public testing::Test {
protected:
    // The object table is made from m_f, which therefore has to be declared before m_objects.
    DssColumnsSqlTest() : m_objects(m_f.factory.CreateObjObjectTable({})) {}

    // The rules, in the order given.
    void Rules(const Rows& rules) { m_f.Answer<Dao::MetaNamesTableRow>(L"FROM dbo.vq_meta_names", rules); }
    // An object of the registry, found by its name.
    void Object(const std::wstring& name, const std::wstring& key, const std::wstring& type)
    {
        // The recorded answer is tied to the UPPER('name') part of the registry's statement, so
        // the name must be spelled as the rule spells it. The row holds key, name and type.
        m_f.Answer<Dao::ObjObjectTableRow>(L"UPPER('" + name + L"')", {{key, name, type}});
    }
    // The artificial key columns of an object.
    void ArtificialKeys(const std::wstring& key, const Rows& columns)
    {
        // Matches the made-up statement that Load issues for the key, not real join SQL. The
        // answer has three columns, the first being the key column's name.
        m_f.Answer(L"artificial key of object " + key, 3, columns);
    }

    // Call Rules, Object and ArtificialKeys before this: the catch-all answer for the object
    // registry is recorded here, behind the specific ones, and then the rules are read.
    DssColumns Load()
    {
        // Names no rule above answers are no objects.
        m_f.Answer<Dao::ObjObjectTableRow>(L"FROM dbo.vq_obj_object", {});
        auto rules = Dao::SelectRows<Dao::MetaNamesTableRow>(m_f.connection->CreateStatement(), m_f.settings,
                                                             L"vq_meta_names", L"");
        // Notes each request as "type/key", for example "6/12", before answering it. Tests read
        // m_asked to prove that a lookup took place or was skipped.
        const auto artificialKeys = [this](std::int32_t type, std::int32_t key) {
            m_asked.push_back(std::to_wstring(type) + L"/" + std::to_wstring(key));
            return Dao::MakeRdbmsRowSet<Dao::ArtificialKeyJoinRow>(
                m_f.connection->CreateStatement(), L"SELECT artificial key of object " + std::to_wstring(key),
                [](Dao::ArtificialKeyJoinRow& row) {
                    return Dao::ArtificialKeyJoinRow::GetColumnBindings(row, L"dt", L"dc");
                });
        };
        return DssColumns::LoadFromMeta(rules, *m_objects, artificialKeys);
    }

    // Declaration order is initialisation order: m_objects is built from m_f and needs it
    // complete.
    RecordedFactory m_f{SqlServerForm};
    std::shared_ptr<Dao::IObjObjectTable> m_objects;
    std::vector<std::wstring> m_asked;
};

// Without rules the result must equal a default-constructed DssColumns, and no key lookup may
// happen.
TEST_F(DssColumnsSqlTest, NoRulesLeaveTheDefaults)
{
    Rules({});
    EXPECT_EQ(Load(), DssColumns());
    EXPECT_TRUE(m_asked.empty());
}

TEST_F(DssColumnsSqlTest, RulesRenameTheirColumns)
{
    // The same VQL_NOT_USED_BY_DSS text is treated differently by column: the update time takes it
    // as its name, the create time ignores it. An empty name leaves the count alone, while a NULL
    // start date becomes an empty name.
    Rules({{L"dss_update_time", L"Y", L"", L"", L"VQL_NOT_USED_BY_DSS"},
           {L"dss_create_time", L"Y", L"", L"", L"VQL_NOT_USED_BY_DSS"},
           {L"dss_count", L"Y", L"", L"", L""},
           {L"dss_start_date", L"Y", L"", L"", std::nullopt},
           {L"dss_end_date", L"Y", L"", L"", L"valid_to"},
           {L"dss_version", L"Y", L"", L"", L"ver"},
           {L"dss_current_flag", L"Y", L"", L"", L"is_current"},
           {L"dss_load_date", L"Y", L"", L"", L"loaded"},
           {L"dss_record_source", L"Y", L"", L"", L"rec_src"},
           {L"dss_file_name", L"Y", L"", L"", L"files"},
           {L"dss_change_hash", L"Y", L"", L"", L"hash"},
           {L"dss_batch_table", L"Y", L"", L"", L"batches"},
           // Not a standard name in this case; nothing happens.
           {L"DSS_VERSION", L"Y", L"", L"", L"other"},
           {L"dss_unknown", L"Y", L"", L"", L"other"}});
    // Starts from the defaults, so whatever is not assigned below, CreateTime and Count among
    // them, is also checked to be unchanged.
    DssColumns expected;
    expected.UpdateTime = L"VQL_NOT_USED_BY_DSS";
    expected.StartDate = L"";
    expected.EndDate = L"valid_to";
    expected.Version = L"ver";
    expected.CurrentFlag = L"is_current";
    expected.LoadDate = L"loaded";
    expected.RecordSource = L"rec_src";
    expected.FileNameTable = L"files";
    expected.ChangeHash = L"hash";
    expected.BatchTable = L"batches";
    // Derived, not recorded: the batch table's name "batches" plus "_number".
    expected.BatchNumberColumn = L"batches_number";
    EXPECT_EQ(Load(), expected);
}

TEST_F(DssColumnsSqlTest, InUseNamesOfTheCountAndCreateTimeReplaceThem)
{
    // The second dss_create_time rule has an empty name and must not undo the "made" of the first.
    Rules({{L"dss_count", L"Y", L"", L"", L"row_count"},
           {L"dss_create_time", L"Y", L"", L"", L"made"},
           {L"dss_create_time", L"Y", L"", L"", L""}});
    const DssColumns columns = Load();
    EXPECT_EQ(columns.Count, L"row_count");
    EXPECT_EQ(columns.CreateTime, L"made");
}

TEST_F(DssColumnsSqlTest, KeyColumnsComeFromTheTablesArtificialKeys)
{
    // Two tables that get their key column in different ways: dim_source from the artificial key
    // lookup, facts from its own name.
    Rules({{L"dss_source_system", L"Y", L"", L"", L"dim_source"}, {L"dss_fact_table", L"Y", L"", L"", L"facts"}});
    Object(L"dim_source", L"12", L"6");
    ArtificialKeys(L"12", {{L"source_sk", L"integer", std::nullopt}});
    // A load table has no artificial key: the key column follows the name.
    Object(L"facts", L"13", L"8");
    const DssColumns columns = Load();
    EXPECT_EQ(columns.SourceSystemTable, L"dim_source");
    EXPECT_EQ(columns.SourceSystemKeyColumn, L"source_sk");
    EXPECT_EQ(columns.FactTable, L"facts");
    EXPECT_EQ(columns.FactTableKeyColumn, L"facts_key");
    // Exactly one request, for type 6 and key 12. The type 8 object was found in the registry, yet
    // no key was asked for it.
    EXPECT_EQ(m_asked, std::vector<std::wstring>{L"6/12"});
}

TEST_F(DssColumnsSqlTest, KeyColumnsFallBackToTheTableName)
{
    // The source system has a registry entry, the fact table has none, and the batch table's name
    // is empty.
    Rules({{L"dss_source_system", L"Y", L"", L"", L"dss_source_system"},
           {L"dss_fact_table", L"Y", L"", L"", L"dss_fact_table"},
           {L"dss_batch_table", L"Y", L"", L"", L""}});
    Object(L"dss_source_system", L"1", L"6");
    const DssColumns columns = Load();
    // The standard source system table keeps its standard key, unasked.
    EXPECT_EQ(columns.SourceSystemKeyColumn, L"dss_source_system_key");
    // With no object of that name, the key column is the table name plus "_key".
    EXPECT_EQ(columns.FactTableKeyColumn, L"dss_fact_table_key");
    EXPECT_EQ(columns.BatchTable, L"");
    // The empty table name is accepted and still gets its suffix: "" plus "_number".
    EXPECT_EQ(columns.BatchNumberColumn, L"_number");
    EXPECT_TRUE(m_asked.empty());
}

TEST_F(DssColumnsSqlTest, SourceSystemRulesNotInUseChangeNothingButEmptyFactTablesDo)
{
    // The source system's not-in-use name is skipped entirely, so the table keeps its default and
    // the key column stays empty. The fact table's empty name is taken as given, and "" plus
    // "_key" makes "_key".
    Rules({{L"dss_source_system", L"Y", L"", L"", L"VQL_NOT_USED_BY_DSS"}, {L"dss_fact_table", L"Y", L"", L"", L""}});
    const DssColumns columns = Load();
    EXPECT_EQ(columns.SourceSystemTable, L"dss_source_system");
    EXPECT_FALSE(columns.SourceSystemKeyColumn.has_value());
    EXPECT_EQ(columns.FactTable, L"");
    EXPECT_EQ(columns.FactTableKeyColumn, L"_key");
}

TEST_F(DssColumnsSqlTest, ArtificialKeysWithoutANameOrInTwoRows)
{
    Rules({{L"dss_fact_table", L"Y", L"", L"", L"fact_sales"}});
    Object(L"fact_sales", L"20", L"5");
    // The lookup finds a row, but its column name is NULL, so the result falls back to the table
    // name plus "_key" as if there were no row.
    ArtificialKeys(L"20", {{std::nullopt, L"integer", std::nullopt}});
    EXPECT_EQ(Load().FactTableKeyColumn, L"fact_sales_key");

    // The fixture's recorder already holds the answers of the first half, so the two-row case is
    // built on a fresh one.
    RecordedFactory twice(SqlServerForm);
    twice.Answer<Dao::MetaNamesTableRow>(L"FROM dbo.vq_meta_names", {{L"dss_fact_table", L"Y", L"", L"", L"kpi"}});
    twice.Answer<Dao::ObjObjectTableRow>(L"UPPER('kpi')", {{L"21", L"kpi", L"2"}});
    twice.Answer(L"artificial key", 3, {{L"a_key", L"integer", std::nullopt}, {L"b_key", L"integer", std::nullopt}});
    auto objects = twice.factory.CreateObjObjectTable({});
    auto rules = Dao::SelectRows<Dao::MetaNamesTableRow>(twice.connection->CreateStatement(), twice.settings,
                                                         L"vq_meta_names", L"");
    const auto artificialKeys = [&](std::int32_t, std::int32_t) {
        return Dao::MakeRdbmsRowSet<Dao::ArtificialKeyJoinRow>(
            twice.connection->CreateStatement(), L"SELECT artificial key", [](Dao::ArtificialKeyJoinRow& row) {
                return Dao::ArtificialKeyJoinRow::GetColumnBindings(row, L"ft", L"fc");
            });
    };
    // Two artificial key rows are an error; the first one is not quietly chosen.
    EXPECT_EQ(ErrorOf([&] { DssColumns::LoadFromMeta(rules, *objects, artificialKeys); }), Dao::MoreThanOneRowMessage);
}

TEST(DefaultGenSpecSqlTest, TheDefaultComesFromTheTypesAttributeRow)
{
    RecordedFactory f(SqlServerForm);
    // The condition becomes part of the statement's text, which is how each call below meets the
    // answer recorded for its key.
    const auto rowsOf = [&](const std::wstring& condition) {
        return Dao::SelectRows<Dao::TableAttributesTableRow>(f.connection->CreateStatement(), f.settings,
                                                             L"vq_table_attributes", condition);
    };
    // The default of a type is kept under its negated key, so type 5 reads the row of -5.
    f.Answer<Dao::TableAttributesTableRow>(L"ta_obj_key = -5", {{L"-5", L"M", L"Update~;sbtype:Merge~;"}});
    f.Answer<Dao::TableAttributesTableRow>(L"ta_obj_key = -6", {{L"-6", L"M", L""}});
    f.Answer<Dao::TableAttributesTableRow>(L"ta_obj_key = -7", {{L"-7", L"M", std::nullopt}});
    f.Answer<Dao::TableAttributesTableRow>(L"ta_obj_key = -9", {{L"-9", L"M", L"a"}, {L"-9", L"M", L"b"}});
    f.Answer<Dao::TableAttributesTableRow>(L"ta_obj_key = -8", {});

    // The recorded text holds just two items, in another order than Format writes them. The
    // version and the hints are filled in, and the Update flag is kept without an Insert flag
    // appearing beside it.
    const GenSpec fact = LoadDefaultGenSpec(5, 2, rowsOf(L"WHERE ta_obj_key = -5"));
    EXPECT_EQ(
        fact.Format(),
        L"Version:08010~;sbtype:Merge~;Select_Hint:~;Update~;Update_Hint:TABLOCK~;Insert_Hint:TABLOCK~;Merge_Hint:~;");
    // An empty text is a specification of no flags at all.
    const GenSpec dim = LoadDefaultGenSpec(6, 5, rowsOf(L"WHERE ta_obj_key = -6"));
    // Neither Update nor Insert is present, and the sub type falls back to Set. The empty text is
    // thus a usable specification, unlike the NULL one below.
    EXPECT_EQ(dim.Format(),
              L"Version:08010~;sbtype:Set~;Select_Hint:~;Update_Hint:~;Insert_Hint:APPEND~;Merge_Hint:~;");

    // A row with a NULL text fails with the same message as a missing row, which the next check
    // shows for -8.
    EXPECT_EQ(ErrorOf([&] { LoadDefaultGenSpec(7, 2, rowsOf(L"WHERE ta_obj_key = -7")); }),
              "No default gen spec exists for object type");
    EXPECT_EQ(ErrorOf([&] { LoadDefaultGenSpec(8, 2, rowsOf(L"WHERE ta_obj_key = -8")); }),
              "No default gen spec exists for object type");
    // Two rows for one type are refused instead of the first being used.
    EXPECT_EQ(ErrorOf([&] { LoadDefaultGenSpec(9, 2, rowsOf(L"WHERE ta_obj_key = -9")); }), Dao::MoreThanOneRowMessage);
}

}  // namespace
}  // namespace Orvalin::KelObjectType
