// The DSS Tables and Columns and the Data Vault groups on a recorded
// repository in each RDBMS form: the database type attribute rows read,
// inserted and updated for custom targets, the Data Vault rows only ever
// updated, the DSS names written into their naming rows, and a failed read
// of the custom targets' default values logged while the load goes on.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/RepositoryLog.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "KelOptions/ForwardingDataAccessLayer.h"
#include "KelOptions/Groups/DataVaultOptions.h"
#include "KelOptions/Groups/DssTablesAndColumnsOptions.h"

namespace Orvalin::KelOptions {
namespace {

using Dao::Testing::ErrorOf;
using Dao::Testing::RecordedFactory;

// The recorded repository behind the two layers the groups work through: calls go from options to
// repository and on to the recorded factory. Members are built in the order they are declared, so
// repository must stay above options, which is made from it. The constructor takes the address of
// the factory inside recorded, so a test declares its RecordedFactory first.
struct DssLayers {
    explicit DssLayers(RecordedFactory& recorded) : repository(&recorded.factory), options(repository) {}

    KelCli::DataAccessLayer repository;
    ForwardingDataAccessLayer options;
};

// An options context for one RDBMS form with no live parts: both pointers are null and the
// progress callback does nothing. rdbmsType must be that of the RecordedFactory's form, since the
// groups choose their forbidden options by it.
InternalOptionsContext DssContext(std::int32_t rdbmsType)
{
    InternalOptionsContext context;
    context.Fill({L"Maker", L"dbo", L"", rdbmsType, 2}, nullptr, nullptr, [](const std::wstring&) {});
    return context;
}

// The condition shared by the select and the update. The key is compared in upper case on both
// sides, so a row stored as DSS_UPDATE_TIME DATA TYPE is still found. Part number 1 and type 13
// stay the same whichever RDBMS form holds the repository. The key is pasted in unescaped, so it
// must hold no quote.
std::wstring AttributeCondition(const std::wstring& key)
{
    return L"WHERE UPPER(dta_key) = UPPER('" + key + L"') AND dta_part_number = 1 AND dta_db_type = 13";
}

// Expected text of one lookup. The $ marks where the form's table prefix goes, so a caller passes
// the result through r.Sql before comparing it.
std::wstring SelectAttribute(const std::wstring& key)
{
    return L"SELECT dta_key, dta_part_number, dta_db_type, dta_value\nFROM $vq_database_type_attributes\n" +
           AttributeCondition(key);
}

// The value goes between the quotes as given, so a caller doubles any quote inside it first, as in
// CAST(''1900-01-01 00:00:00'' AS TIMESTAMP).
std::wstring InsertAttribute(const std::wstring& key, const std::wstring& value)
{
    return L"INSERT INTO $vq_database_type_attributes (dta_key, dta_part_number, dta_db_type, dta_value) VALUES ('" +
           key + L"', 1, 13, '" + value + L"')";
}

// Sets the value alone, so the stored spelling of the key survives. The run of spaces after SET is
// part of the compared text.
std::wstring UpdateAttribute(const std::wstring& key, const std::wstring& value)
{
    return L"UPDATE $vq_database_type_attributes SET     dta_value = '" + value + L"' " + AttributeCondition(key);
}

// The order is that of the reads, and the tests below rely on the positions: 1 and 4 get a stored
// row, 6 is dss_count, and 7 and 8 are the two keys that DataVaultOptions writes. The key of
// dss_load_date has no "Data Type" at its end.
const std::vector<std::wstring> StoredTypeKeys{L"dss_create_time Data Type",
                                               L"dss_update_time Data Type",
                                               L"dss_start_date Data Type",
                                               L"dss_end_date Data Type",
                                               L"dss_version Data Type",
                                               L"dss_current_flag Data Type",
                                               L"dss_count Data Type",
                                               L"dss_change_hash Data Type",
                                               L"dss_multi_active_sequence Data Type",
                                               L"dss_load_date",
                                               L"dss_record_source Data Type"};
// Also in reading and writing order. Position 4 has a stored row in the first test, and the
// expected values there are listed in parallel to these keys.
const std::vector<std::wstring> DefaultValueKeys{L"StartDateForInitialMember", L"EndDateForCurrentMember",
                                                 L"StartDateForNewMemberEntry", L"EndDateForExpiringMemberEntry",
                                                 L"LoadDateTransformation"};

// Every data type row is read; a stored type is kept, an empty one reads as
// the default; saving updates the stored row and inserts the others, except
// the Data Vault's two and, on Teradata, dss_count.
TEST(CustomTargetsSql, DataTypesAndDefaultValuesInEachForm)
{
    for (const auto& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The stored key is in upper case while the group asks in lower case; the value must be
        // found and later updated, not inserted a second time.
        r.AnswerNamed<Dao::DatabaseTypeAttributesTableRow>(
            L"UPPER('dss_update_time Data Type')",
            {{{L"dta_key", L"DSS_UPDATE_TIME DATA TYPE"}, {L"dta_value", L"DT2"}}});
        // A row that exists but holds an empty value: it reads as the default INTEGER, yet counts
        // as stored, so the save updates it.
        r.AnswerNamed<Dao::DatabaseTypeAttributesTableRow>(L"UPPER('dss_version Data Type')", {{{L"dta_value", L""}}});
        r.AnswerNamed<Dao::DatabaseTypeAttributesTableRow>(L"UPPER('LoadDateTransformation')",
                                                           {{{L"dta_value", L"NOW()"}}});
        // Answers the remaining keys with no row. Its text also fits the three selects above, so
        // it has to be registered after them.
        r.Answer<Dao::DatabaseTypeAttributesTableRow>(L"SELECT dta_key", {});
        DssLayers layers(r);
        const InternalOptionsContext context = DssContext(form.rdbmsType);
        DssCustomTargetsOptions group(context, layers.options);
        const auto& types = group.DataTypes().Options();
        // Nine options for eleven keys read, because the two Data Vault types are not shown here.
        // Positions therefore shift after the seventh: dss_load_date is types[7] but
        // StoredTypeKeys[9].
        ASSERT_EQ(types.size(), 9u);
        EXPECT_EQ(types[1].GetCurrentValueTextUnchecked(), L"DT2");
        EXPECT_EQ(types[4].GetCurrentValueTextUnchecked(), L"INTEGER");
        EXPECT_EQ(types[7].GetName(), L"dss_load_date");
        EXPECT_EQ(types[7].GetDescription(),
                  L"Datatype to apply to the dss_load_date column for load tables in a Custom database target.");
        EXPECT_EQ(group.Defaults().Options()[4].GetCurrentValueText(), L"NOW()");
        EXPECT_EQ(group.Defaults().Options()[0].GetCurrentValueText(), L"CAST('1900-01-01 00:00:00' AS TIMESTAMP)");

        // The log has run since the group was built, so this also proves that loading sends eleven
        // and then five selects and writes nothing.
        std::vector<std::wstring> expected;
        for (const std::wstring& key : StoredTypeKeys)
            expected.push_back(r.Sql(SelectAttribute(key)));
        for (const std::wstring& key : DefaultValueKeys)
            expected.push_back(r.Sql(SelectAttribute(key)));
        EXPECT_EQ(r.sql.Statements(), expected);

        r.sql.ClearLog();
        // Empties a default value that has no stored row, to show that an empty text is still
        // inserted.
        group.Defaults().Options()[1].SetCurrentValue(L"");
        group.SaveToRepository(layers.options);
        expected.clear();
        // Parallel to StoredTypeKeys. An empty text marks a key this group must not write, here
        // the two Data Vault ones.
        const std::vector<std::wstring> typeValues{L"TIMESTAMP", L"DT2",       L"TIMESTAMP",  L"TIMESTAMP",
                                                   L"INTEGER",   L"CHAR(1)",   L"INTEGER",    L"",
                                                   L"",          L"TIMESTAMP", L"VARCHAR(64)"};
        for (std::size_t i = 0; i < StoredTypeKeys.size(); ++i) {
            // Leaves nine keys, or eight on Teradata, where dss_count at position 6 is forbidden.
            // With a lookup and a write for each, that makes 18 or 16 statements before the
            // default values.
            const bool skipped = typeValues[i].empty() || (form.rdbmsType == 4 && i == 6);
            if (skipped)
                continue;
            // The save looks the row up again before writing and chooses by the answer: positions
            // 1 and 4 have a row and are updated, the others are inserted.
            expected.push_back(r.Sql(SelectAttribute(StoredTypeKeys[i])));
            expected.push_back(r.Sql(i == 1 || i == 4 ? UpdateAttribute(StoredTypeKeys[i], typeValues[i])
                                                      : InsertAttribute(StoredTypeKeys[i], typeValues[i])));
        }
        // The default values are written as they are, an empty one too.
        const std::vector<std::wstring> defaultValues{
            L"CAST(''1900-01-01 00:00:00'' AS TIMESTAMP)", L"", L"CAST(CURRENT_TIMESTAMP AS TIMESTAMP)",
            L"DATEADD(DAYS, -1, CAST(CURRENT_TIMESTAMP AS TIMESTAMP))", L"NOW()"};
        for (std::size_t i = 0; i < DefaultValueKeys.size(); ++i) {
            expected.push_back(r.Sql(SelectAttribute(DefaultValueKeys[i])));
            expected.push_back(r.Sql(i == 4 ? UpdateAttribute(DefaultValueKeys[i], defaultValues[i])
                                            : InsertAttribute(DefaultValueKeys[i], defaultValues[i])));
        }
        EXPECT_EQ(r.sql.Statements(), expected);
    }
}

// The failure of one read stops the reading of the default values: it is
// logged, the values already read stay, the others keep their defaults,
// and the load goes on. A failure while saving them is logged the same way.
TEST(CustomTargetsSql, AFailedDefaultValueReadIsLoggedAndKeepsTheDefaults)
{
    // Declared ahead of the hooks because the lambda writes into it by reference.
    std::vector<std::pair<KelCli::RepositoryLogLevel, std::string>> logged;
    KelCli::SetRepositoryLogHooks(
        {[&](KelCli::RepositoryLogLevel level, const std::string& text) { logged.emplace_back(level, text); }, nullptr,
         nullptr});
    RecordedFactory r(Dao::Testing::SqlServerForm);
    r.AnswerNamed<Dao::DatabaseTypeAttributesTableRow>(L"UPPER('StartDateForInitialMember')",
                                                       {{{L"dta_value", L"FIRST()"}}});
    // Fails once only. The load uses this error up, so at the save the same select falls through
    // to the empty answer below and the second value can be inserted.
    r.sql.When(L"UPPER('EndDateForCurrentMember')").Times(1).Error("42S02", L"no such table");
    r.Answer<Dao::DatabaseTypeAttributesTableRow>(L"SELECT dta_key", {});
    // The text runs as far as the third key, so the insert for the second key does not match it
    // and goes through.
    r.sql
        .When(
            L"INSERT INTO dbo.vq_database_type_attributes (dta_key, dta_part_number, dta_db_type, dta_value) "
            L"VALUES ('StartDateForNewMemberEntry'")
        .Error("23000", L"refused");
    DssLayers layers(r);
    const InternalOptionsContext context = DssContext(2);
    DssCustomTargetsOptions group(context, layers.options);
    const auto& defaults = group.Defaults().Options();
    // One value from each side of the failure: the first was read before it, the second is the
    // read that failed, and the last comes after it.
    EXPECT_EQ(defaults[0].GetCurrentValueText(), L"FIRST()");
    EXPECT_EQ(defaults[1].GetCurrentValueText(), L"CAST('2999-12-31 00:00:00' AS TIMESTAMP)");
    EXPECT_EQ(defaults[4].GetCurrentValueText(), L"CAST(CURRENT_TIMESTAMP AS TIMESTAMP)");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, KelCli::RepositoryLogLevel::Error);
    // rfind from position 0 tests how the text starts. The headline comes first and the database's
    // own message follows it.
    EXPECT_EQ(logged[0].second.rfind("Unable to load the Default Values for the Custom Database Targets\n\n", 0), 0u)
        << logged[0].second;
    EXPECT_NE(logged[0].second.find("no such table"), std::string::npos) << logged[0].second;

    // The save stops at the refused insert: the last two values are not written.
    r.sql.ClearLog();
    logged.clear();
    // ErrorOf gives "no error" when nothing is thrown: the group catches the failed write itself,
    // so the caller learns of it through the log alone.
    EXPECT_EQ(ErrorOf([&] { group.SaveToRepository(layers.options); }), "no error");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].second.rfind("Unable to save the Default Values for the Custom Database Targets\n\n", 0), 0u);
    const std::vector<std::wstring> statements = r.sql.Statements();
    ASSERT_FALSE(statements.empty());
    // The refused insert being the last statement shows that nothing was tried for the two keys
    // after it.
    EXPECT_NE(statements.back().find(L"'StartDateForNewMemberEntry'"), std::wstring::npos);
    EXPECT_EQ(statements.back().rfind(L"INSERT", 0), 0u);
    // The hooks outlast the test's local variables, so they are taken off before logged, which the
    // lambda refers to, goes away.
    KelCli::SetRepositoryLogHooks({});
}

// Rows are read as zero or one; saving updates and never inserts.
// A row the repository has is updated; one it lacks is made, as the value
// saved must be the one read back.
TEST(DataVaultSql, ReadsOneRowThenUpdatesItOrMakesItInEachForm)
{
    for (const auto& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // One key with a row and one without, so a single save takes both the update and the
        // insert path.
        r.AnswerNamed<Dao::DatabaseTypeAttributesTableRow>(L"UPPER('dss_change_hash Data Type')",
                                                           {{{L"dta_value", L"BINARY(16)"}}});
        r.Answer<Dao::DatabaseTypeAttributesTableRow>(L"SELECT dta_key", {});
        DssLayers layers(r);
        DataVaultOptions group(layers.options);
        EXPECT_EQ(group.HashKeys().DataType().GetCurrentValueText(), L"BINARY(16)");
        EXPECT_EQ(group.SequenceKeys().DataType().GetCurrentValueText(), L"INTEGER");
        group.SequenceKeys().DataType().SetCurrentValue(L"SMALLINT");
        group.SaveToRepository(layers.options);
        // The log is not cleared in between: the first two selects are the load, the other four
        // statements the save. The hash type is written back although it was not edited.
        const std::vector<std::wstring> expected{
            r.Sql(SelectAttribute(L"dss_change_hash Data Type")),
            r.Sql(SelectAttribute(L"dss_multi_active_sequence Data Type")),
            r.Sql(SelectAttribute(L"dss_change_hash Data Type")),
            r.Sql(UpdateAttribute(L"dss_change_hash Data Type", L"BINARY(16)")),
            r.Sql(SelectAttribute(L"dss_multi_active_sequence Data Type")),
            r.Sql(InsertAttribute(L"dss_multi_active_sequence Data Type", L"SMALLINT")),
        };
        EXPECT_EQ(r.sql.Statements(), expected);
    }

    // rows is what the lookup of the hash key type returns, with nullopt for a NULL column;
    // expected is the error text, or "no error".
    struct Case {
        std::vector<std::map<std::wstring, std::optional<std::wstring>>> rows;
        std::string expected;
    };
    // The limits from both sides: NULL and 257 characters are refused with the same message, while
    // 256 still load. Two rows for one key are refused rather than the first being taken.
    const Case cases[] = {
        {{{{L"dta_value", std::nullopt}}},
         "String length is outside of the acceptable range. Minimum is 1. Maximum is 256."},
        {{{{L"dta_value", std::wstring(257, L't')}}},
         "String length is outside of the acceptable range. Minimum is 1. Maximum is 256."},
        {{{{L"dta_value", std::wstring(256, L't')}}}, "no error"},
        {{{{L"dta_value", L"A"}}, {{L"dta_value", L"B"}}},
         "The metadata contains more rows than we expected to find. Try validating the metadata.\n"
         "(RowSet had more than one row)"},
    };
    for (const Case& c : cases) {
        RecordedFactory r(Dao::Testing::OracleForm);
        r.AnswerNamed<Dao::DatabaseTypeAttributesTableRow>(L"UPPER('dss_change_hash Data Type')", c.rows);
        r.Answer<Dao::DatabaseTypeAttributesTableRow>(L"SELECT dta_key", {});
        DssLayers layers(r);
        // The rows are read in the constructor, so building the group is enough to raise the
        // error.
        EXPECT_EQ(ErrorOf([&] { DataVaultOptions group(layers.options); }), c.expected);
    }
}

// Each sub-group writes its own keys: a missing row is inserted as a
// default name, an existing one updated; forbidden options are not written.
TEST(DssNamesSql, EachSubGroupWritesItsOwnKeys)
{
    // Teradata is here for its two differences: it adds dss_file_name to the tables and forbids
    // dss_count among the columns.
    for (const auto& form : {Dao::Testing::SqlServerForm, Dao::Testing::TeradataForm}) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The fact table's name is the one with a stored row, so it is updated and the others are
        // inserted.
        r.AnswerNamed<Dao::MetaNamesTableRow>(L"UPPER('dss_fact_table')", {{{L"mn_object", L"dss_fact_table"}}});
        r.Answer<Dao::MetaNamesTableRow>(L"FROM " + std::wstring(form.prefix) + L"vq_meta_names", {});
        DssLayers layers(r);
        const InternalOptionsContext context = DssContext(form.rdbmsType);
        KelObjectType::DssColumns names;
        // An empty name, which must still be written, and one with a quote, which must reach the
        // SQL doubled as 'o''f'.
        names.BatchTable = L"";
        names.FactTable = L"o'f";
        DssTablesOptions tables(context, names);
        tables.SaveToRepository(layers.options);
        std::vector<std::wstring> expected;
        const auto select = [&](const std::wstring& key) {
            return r.Sql(
                L"SELECT mn_object, mn_default, mn_prefix, mn_postfix, mn_name\nFROM $vq_meta_names\nWHERE "
                L"UPPER(mn_object) = UPPER('" +
                key + L"')");
        };
        const auto insert = [&](const std::wstring& key, const std::wstring& name) {
            return r.Sql(
                L"INSERT INTO $vq_meta_names (mn_object, mn_default, mn_prefix, mn_postfix, mn_name) VALUES ('" + key +
                L"', 'Y', '', '', '" + name + L"')");
        };
        // In the record's writing order; the file name table on Teradata only.
        expected.push_back(select(L"dss_source_system"));
        expected.push_back(insert(L"dss_source_system", L"dss_source_system"));
        expected.push_back(select(L"dss_fact_table"));
        // Unlike the insert, the update leaves mn_default as stored; it sets the name and empties
        // the prefix and postfix.
        expected.push_back(
            r.Sql(L"UPDATE $vq_meta_names SET     mn_name = 'o''f',     mn_prefix = '',     "
                  L"mn_postfix = '' WHERE UPPER(mn_object) = UPPER('dss_fact_table')"));
        if (form.rdbmsType == 4) {
            expected.push_back(select(L"dss_file_name"));
            expected.push_back(insert(L"dss_file_name", L"dss_file_name"));
        }
        expected.push_back(select(L"dss_batch_table"));
        expected.push_back(insert(L"dss_batch_table", L""));
        EXPECT_EQ(r.sql.Statements(), expected);

        // The column sub-group: ten keys, dss_count forbidden on Teradata.
        r.sql.ClearLog();
        // None of the column keys has a stored row, so each one written costs a select and an
        // insert: ten keys make 20 statements, and nine on Teradata make 18.
        DssColumnsOptions columns(context, KelObjectType::DssColumns{});
        columns.SaveToRepository(layers.options);
        std::size_t counts = 0;
        // Adds one for each statement naming the key, however often it appears there. The insert
        // holds it as key and as name but counts once, so select and insert give 2.
        for (const std::wstring& statement : r.sql.Statements())
            counts += statement.find(L"'dss_count'") != std::wstring::npos;
        EXPECT_EQ(r.sql.Statements().size(), form.rdbmsType == 4 ? 18u : 20u);
        EXPECT_EQ(counts, form.rdbmsType == 4 ? 0u : 2u);
    }
}

}  // namespace
}  // namespace Orvalin::KelOptions
