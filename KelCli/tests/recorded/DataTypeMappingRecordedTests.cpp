// Data type mapping sets stored in, replaced in and deleted from a recorded
// repository in each RDBMS form: the exact statements, the writes inside one
// transaction that is committed, or rolled back when a statement fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/NotCancelled.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/DataTypeMappings/MetaWizardSetTable.h"
#include "DaoLib/DataTypeMappings/MetaWizardTypeTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "KelCli/DataTypeMappings/DtmSetRepository.h"

namespace Orvalin::KelCli {
namespace {

using namespace DataTypeMapping;
using Dao::Testing::AllForms;
using Dao::Testing::ErrorOf;
using Dao::Testing::RdbmsForm;
using Dao::Testing::RecordedFactory;

using Orvalin::Testing::NotCancelled;

// A NoNulls set of an active conversion with a length pattern and an
// inactive one whose format travels in its attributes.
DtmSetReadOnly TwoConversions(std::int32_t key, const std::wstring& name)
{
    // The first entry exercises the length pattern and the second the transform fields and the
    // format. When stored, 1-8000 and DD are expected inside mwt_attributes, as dt_length=1-8000;
    // and format=DD;.
    std::vector<DtmEntry> entries;
    entries.emplace_back(true, L"varchar", L"varchar(%length)", L"1-8000", L"", L"", L"", L"", L"", L"", L"", L"");
    entries.emplace_back(false, L"date", L"char(10)", L"", L"", L"", L"CONVERT(x)", L"D", L"CONVERT(x)", L"DD", L"",
                         L"");
    // The apostrophe makes every statement that carries the description show its quoting, It's
    // becoming 'It''s'. The marker in the text and the policy argument agree, so change them
    // together.
    return DtmSetReadOnly(DtmSetId{key, name}, L"It's\n\rNullPolicy=NoNulls;", DtmNullPolicy::NoNulls,
                          std::move(entries));
}

// Every statement and transaction step, connects left out.
std::vector<std::wstring> Transcript(const RecordedFactory& r)
{
    // The lines keep the order of the log, so comparing two transcripts also checks where the
    // transaction steps fall between the statements.
    std::vector<std::wstring> lines;
    for (const auto& entry : r.sql.Log()) {
        if (entry.kind == "connect")
            continue;
        std::wstring line = Utf8ToUtf16(entry.kind);
        // An entry without fields gives its kind alone. A null first field is written as the word
        // NULL, so it still shows up in a comparison.
        if (!entry.fields.empty())
            line += L" " + entry.fields[0].value_or(L"NULL");
        lines.push_back(line);
    }
    return lines;
}

// The tables that the repository functions work through. They come from one factory, so the
// statements of all three land in the same log in call order.
struct Tables {
    explicit Tables(RecordedFactory& r)
        : sets(r.factory.CreateMetaWizardSetTable({})),
          types(r.factory.CreateMetaWizardTypeTable({})),
          connections(r.factory.CreateDbcConnectTable({}))
    {}
    std::shared_ptr<Dao::IMetaWizardSetTable> sets;
    std::shared_ptr<Dao::IMetaWizardTypeTable> types;
    std::shared_ptr<Dao::IDbcConnectTable> connections;
};

// The start of each lookup of a set; the tests append the WHERE clause. The "$" stands for the
// table prefix of the form, which r.Sql fills in, and the line breaks are part of the compared
// text.
const std::wstring SetColumns = L"SELECT mws_wizard_set_key, mws_name, mws_description\nFROM $vq_meta_wizard_set\n";

// What differs between the forms when a row gets its key. The column and value texts bring their
// own trailing comma and space, so an empty text drops out of the INSERT and leaves a valid list.
struct FormKeys {
    const RdbmsForm& form;
    const wchar_t* setKeyColumn;  // the set insert's own key column and value, when it names them
    const wchar_t* setKeyValue;
    const wchar_t* setKeyQuery;    // after the set insert
    const wchar_t* typeKeyColumn;  // likewise for a conversion
    const wchar_t* typeKeyValue;
    // When true, the key is selected by set key, both data types and order; when false, SELECT
    // @@IDENTITY is expected after the insert.
    bool typeKeyByLookup;  // the conversion's key is looked up again, not asked for
};

// The lookups by name and description repeat the literals of TwoConversions for a set called
// Mine's. A change to that description or to the name used in the import test has to be made here
// as well.
const FormKeys Forms[] = {
    {Dao::Testing::SqlServerForm, L"", L"", L"SELECT @@IDENTITY", L"", L"", false},
    {Dao::Testing::Db2Form, L"", L"",
     L"SELECT mws_wizard_set_key FROM $vq_meta_wizard_set WHERE UPPER(mws_name) = UPPER('Mine''s') AND "
     L"UPPER(mws_description) = UPPER('It''s\n\rNullPolicy=NoNulls;')",
     L"", L"", true},
    {Dao::Testing::TeradataForm, L"mws_wizard_set_key, ", L"NULL, ",
     L"SELECT mws_wizard_set_key FROM $vq_meta_wizard_set WHERE UPPER(mws_name) = UPPER('Mine''s') AND "
     L"UPPER(mws_description) = UPPER('It''s\n\rNullPolicy=NoNulls;')",
     L"mwt_wizard_key, ", L"NULL, ", true},
    {Dao::Testing::OracleForm, L"mws_wizard_set_key, ", L"vq_meta_wizard_set_seq.nextval, ",
     L"SELECT mws_wizard_set_key FROM $vq_meta_wizard_set WHERE UPPER(mws_name) = UPPER('Mine''s') AND "
     L"UPPER(mws_description) = UPPER('It''s\n\rNullPolicy=NoNulls;')",
     L"mwt_wizard_key, ", L"vq_meta_wizard_type_seq.nextval, ", true},
};

// The two conversion rows of set 7, each followed by its key read-back.
std::vector<std::wstring> ConversionInserts(const RecordedFactory& r, const FormKeys& c)
{
    // Builds the INSERT and the key query that must follow it. The argument rest supplies six
    // values, from mwt_active_flag to mwt_attributes, and the fixed tail fills the last five
    // columns, which are the same for both conversions.
    const auto insert = [&](const std::wstring& in, int order, const std::wstring& rest) {
        std::vector<std::wstring> lines{
            L"exec " + r.Sql(L"INSERT INTO $vq_meta_wizard_type (mwt_wizard_set_key, " + std::wstring(c.typeKeyColumn) +
                             L"mwt_data_type_in, mwt_order, mwt_active_flag, mwt_data_type_out, mwt_transform_type, "
                             L"mwt_transform_model, mwt_transform_code, mwt_attributes, mwt_nulls, mwt_numeric, "
                             L"mwt_additive, mwt_collation_out, mwt_format_out) VALUES (7, " +
                             std::wstring(c.typeKeyValue) + L"'" + in + L"', " + std::to_wstring(order) + L", " + rest +
                             L", 'N', 'N', 'N', '', '')")};
        if (!c.typeKeyByLookup) {
            lines.push_back(L"exec " + r.Sql(L"SELECT @@IDENTITY"));
        } else {
            // The lookup repeats the outgoing type, so it is derived from the order: 1 gives
            // varchar(%length) and 2 gives char(10). These must match the types written in the two
            // calls below.
            const std::wstring out = order == 1 ? L"varchar(%length)" : L"char(10)";
            lines.push_back(L"exec " + r.Sql(L"SELECT mwt_wizard_key FROM $vq_meta_wizard_type WHERE "
                                             L"mwt_wizard_set_key = 7 AND UPPER(mwt_data_type_in) = UPPER('" +
                                             in + L"') AND UPPER(mwt_data_type_out) = UPPER('" + out +
                                             L"') AND mwt_order = " + std::to_wstring(order)));
        }
        return lines;
    };
    // The attributes text ends with srctype=ODBC; after whatever the entry itself adds, here its
    // length pattern and in the second row its format.
    std::vector<std::wstring> lines =
        insert(L"varchar", 1, L"'Y', 'varchar(%length)', '', '', '', 'dt_length=1-8000;srctype=ODBC;'");
    for (auto& line :
         insert(L"date", 2, L"'N', 'char(10)', 'D', 'CONVERT(x)', 'CONVERT(x)', 'format=DD;srctype=ODBC;'"))
        lines.push_back(std::move(line));
    return lines;
}

void AnswerKeys(RecordedFactory& r)
{
    // The fragments end in FROM so that they match only the selects of a lone key. The lookup of a
    // whole set reads "mws_wizard_set_key, mws_name, ..." and is left to the answers of each test.
    r.AnswerInteger(L"mws_wizard_set_key FROM", {L"7"});
    // A value other than 7, so in the forms that look keys up, a conversion key used by mistake as
    // the set key would show in the second insert.
    r.AnswerInteger(L"mwt_wizard_key FROM", {L"31"});
    // This answers for the set and for its conversions alike, as both ask with the same statement.
    r.AnswerInteger(L"@@IDENTITY", {L"7"});
    r.ChangesTouchARow();
}

// A new set: the name checked, then the set row and the conversions
// (numbered from 1, "N" for an inactive one, NoNulls as mwt_nulls "N", the
// format only in the attributes) in one committed transaction.
TEST(DataTypeMappingRecorded, ImportStoresANewSetInOneTransaction)
{
    for (const auto& c : Forms) {
        // All forms run in one test, so the trace puts the name of the form into each failure
        // message.
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        // No rows means the name is free. The line break before WHERE matters: the name check has
        // one there, while the later key lookup has a space, so this empty answer does not swallow
        // the key lookup.
        r.Answer<Dao::MetaWizardSetTableRow>(L"FROM " + std::wstring(c.form.prefix) + L"vq_meta_wizard_set\nWHERE", {});
        AnswerKeys(r);
        Tables t(r);
        // The set goes in with key 0, and the key read back after its insert is what the call
        // returns.
        EXPECT_EQ(SaveDtmSetToRepository(r.connection, *t.sets, *t.types, TwoConversions(0, L"Mine's"), NotCancelled),
                  7);

        // The name check comes while autocommit is still on; switching it off starts the
        // transaction that holds all the writes.
        std::vector<std::wstring> expected{
            L"exec " + r.Sql(SetColumns + L"WHERE UPPER(mws_name) = UPPER('Mine''s')"),
            L"autocommit off",
            L"exec " + r.Sql(L"INSERT INTO $vq_meta_wizard_set (" + std::wstring(c.setKeyColumn) +
                             L"mws_name, mws_description) VALUES (" + c.setKeyValue +
                             L"'Mine''s', 'It''s\n\rNullPolicy=NoNulls;')"),
            L"exec " + r.Sql(c.setKeyQuery),
        };
        for (auto& line : ConversionInserts(r, c))
            expected.push_back(std::move(line));
        // Autocommit comes back only after the commit, so the connection is handed back in the
        // mode it had before.
        expected.push_back(L"commit");
        expected.push_back(L"autocommit on");
        EXPECT_EQ(Transcript(r), expected);
    }
}

// Modify: the stored set found by the file's name, the new name checked
// against every other set, then the set row renamed, its conversions
// replaced, all in one committed transaction.
TEST(DataTypeMappingRecorded, ModifyReplacesTheStoredSetInOneTransaction)
{
    for (const auto& c : Forms) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        // The stored row supplies key 7, which the later statements must use in place of the 0 in
        // the file's set.
        r.Answer<Dao::MetaWizardSetTableRow>(L"UPPER('Mine''s')", {{L"7", L"Mine's", L""}});
        // No other set has the new name, so the rename may go ahead.
        r.Answer<Dao::MetaWizardSetTableRow>(L"UPPER('Yours')", {});
        AnswerKeys(r);
        Tables t(r);
        // The name inside the set finds the stored row, while the separate argument is the name it
        // gets. The result is the stored key, since the row is updated and not inserted again.
        EXPECT_EQ(UpdateDtmSetInRepository(r.connection, *t.sets, *t.types, L"Yours", TwoConversions(0, L"Mine's"),
                                           NotCancelled),
                  7);

        // The condition "<> 7" keeps the set from colliding with itself: renaming Mine's to MINE'S
        // would otherwise match its own row through UPPER. The runs of spaces in the UPDATE are
        // part of the exact text.
        std::vector<std::wstring> expected{
            L"exec " + r.Sql(SetColumns + L"WHERE UPPER(mws_name) = UPPER('Mine''s')"),
            L"exec " + r.Sql(SetColumns + L"WHERE UPPER(mws_name) = UPPER('Yours') AND mws_wizard_set_key <> 7"),
            L"autocommit off",
            L"exec " + r.Sql(L"UPDATE $vq_meta_wizard_set SET     mws_name = 'Yours',     mws_description = "
                             L"'It''s\n\rNullPolicy=NoNulls;' WHERE mws_wizard_set_key = 7"),
            L"exec " + r.Sql(L"DELETE FROM $vq_meta_wizard_type WHERE mwt_wizard_set_key = 7"),
        };
        // The old conversions are gone by now, so these are the same inserts as for a new set,
        // numbered again from 1.
        for (auto& line : ConversionInserts(r, c))
            expected.push_back(std::move(line));
        expected.push_back(L"commit");
        expected.push_back(L"autocommit on");
        EXPECT_EQ(Transcript(r), expected);
    }
}

// Delete: the connections let go of the set, then its conversions and its
// row go, in one committed transaction.
TEST(DataTypeMappingRecorded, DeleteClearsConnectionsAndRemovesTheSet)
{
    // No key queries are answered, because a delete inserts nothing. The expected text differs
    // between forms only by what r.Sql fills in, so the plain list of forms is enough.
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.Answer<Dao::MetaWizardSetTableRow>(L"UPPER('Mine''s')", {{L"7", L"Mine's", L""}});
        r.ChangesTouchARow();
        Tables t(r);
        // With key 0 the set is looked up by name, and the key 7 of the row found drives the three
        // changes.
        DeleteDtmSetFromRepository(r.connection, *t.connections, *t.sets, *t.types, 0, L"Mine's");
        // The order goes from the rows that refer to the set to the set itself, so no step leaves
        // a connection or a conversion pointing at a removed row.
        EXPECT_EQ(Transcript(r), (std::vector<std::wstring>{
                                     L"exec " + r.Sql(SetColumns + L"WHERE UPPER(mws_name) = UPPER('Mine''s')"),
                                     L"autocommit off",
                                     L"exec " + r.Sql(L"UPDATE $vq_dbc_connect SET     dc_wizard_set_key = NULL WHERE "
                                                      L"dc_wizard_set_key = 7"),
                                     L"exec " + r.Sql(L"DELETE FROM $vq_meta_wizard_type WHERE mwt_wizard_set_key = 7"),
                                     L"exec " + r.Sql(L"DELETE FROM $vq_meta_wizard_set WHERE mws_wizard_set_key = 7"),
                                     L"commit",
                                     L"autocommit on",
                                 }));
    }
}

// A conversion that fails part-way rolls the whole store back; a name
// another set has is refused before anything is written.
TEST(DataTypeMappingRecorded, FailedOrRefusedStoresWriteNothing)
{
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        {
            // Each block has its own factory, which keeps the answers and the log of one case out
            // of the other.
            RecordedFactory r(form);
            r.Answer<Dao::MetaWizardSetTableRow>(L"FROM " + std::wstring(form.prefix) + L"vq_meta_wizard_set\nWHERE",
                                                 {});
            // The quoted 'date' first occurs in the insert of the second conversion. By then the
            // set row and the varchar conversion have been written, so there is real work to roll
            // back.
            r.sql.When(L"'date'").Error("22001", L"string data, right truncated");
            AnswerKeys(r);
            Tables t(r);
            // The driver's text is searched for within the message, so wording added around it
            // does not matter.
            EXPECT_NE(ErrorOf([&] {
                          SaveDtmSetToRepository(r.connection, *t.sets, *t.types, TwoConversions(0, L"Mine's"),
                                                 NotCancelled);
                      }).find("string data, right truncated"),
                      std::string::npos);
            const auto lines = Transcript(r);
            // The steps are counted instead of compared as a whole list, because the key queries
            // before the failure differ by form.
            EXPECT_EQ(std::count(lines.begin(), lines.end(), L"rollback"), 1);
            EXPECT_EQ(std::count(lines.begin(), lines.end(), L"commit"), 0);
        }
        {
            RecordedFactory r(form);
            r.Answer<Dao::MetaWizardSetTableRow>(L"UPPER('Mine''s')", {{L"7", L"Mine's", L""}});
            // The stored name differs from the requested one in letter case and still counts as
            // taken. Its key 8 marks it as a set other than the one being modified.
            r.Answer<Dao::MetaWizardSetTableRow>(L"UPPER('Yours')", {{L"8", L"YOURS", L""}});
            r.ChangesTouchARow();
            Tables t(r);
            EXPECT_EQ(ErrorOf([&] {
                          UpdateDtmSetInRepository(r.connection, *t.sets, *t.types, L"Yours",
                                                   TwoConversions(0, L"Mine's"), NotCancelled);
                      }),
                      "That name is already in use");
            // A new set meets the same refusal, as its name check also contains UPPER('Yours').
            EXPECT_EQ(ErrorOf([&] {
                          SaveDtmSetToRepository(r.connection, *t.sets, *t.types, TwoConversions(0, L"Yours"),
                                                 NotCancelled);
                      }),
                      "That name is already in use");
            // The log still holds both refused calls, so this covers the modify and the import.
            // Searching backwards from position 0 can only match at the start, hence 0 means the
            // statement begins with SELECT.
            for (const auto& statement : r.sql.Statements())
                EXPECT_EQ(statement.rfind(L"SELECT", 0), 0u) << Utf16ToUtf8(statement);
        }
    }
}

// A stored set as loaded: the null policy from the marker in the
// description, the active flag only from "Y" or "y", the format of the old
// column unless the attributes text names one; a lower-case marker is none.
TEST(DataTypeMappingRecorded, LoadReadsThePolicyFlagsAndFormats)
{
    RecordedFactory r(Dao::Testing::SqlServerForm);
    // The description carries two markers; CopyNulls is the expected policy although NoNulls
    // stands first.
    r.Answer<Dao::MetaWizardSetTableRow>(L"WHERE mws_wizard_set_key = 5",
                                         {{L"5", L"S", L"a NullPolicy=NoNulls; NullPolicy=CopyNulls;"}});
    r.Answer<Dao::MetaWizardSetTableRow>(L"WHERE mws_wizard_set_key = 6", {{L"6", L"T", L"nullpolicy=nonulls;"}});
    // Key 9 has no row, which must give an empty set and not an error.
    r.Answer<Dao::MetaWizardSetTableRow>(L"WHERE mws_wizard_set_key = 9", {});
    r.Answer<Dao::MetaWizardTypeTableRow>(L"WHERE mwt_wizard_set_key = 6", {});
    // Builds a conversion row by column name, varying only the three columns under test. Key and
    // order are the same in all rows, so the entries are told apart by their position in the
    // answer.
    const auto row = [](const wchar_t* flag, const wchar_t* formatOut, const wchar_t* attributes) {
        return std::map<std::wstring, std::optional<std::wstring>>{
            {L"mwt_wizard_set_key", L"5"},  {L"mwt_wizard_key", L"1"},      {L"mwt_data_type_in", L"int"},
            {L"mwt_order", L"1"},           {L"mwt_active_flag", flag},     {L"mwt_data_type_out", L"integer"},
            {L"mwt_format_out", formatOut}, {L"mwt_attributes", attributes}};
    };
    // The flags y, N, n, empty and Y must load as true, false, false, false, true. The first row
    // has no format attribute and keeps DD; in the second, format=YY overrides the DD of the
    // column.
    r.AnswerNamed<Dao::MetaWizardTypeTableRow>(
        L"WHERE mwt_wizard_set_key = 5",
        {row(L"y", L"DD", L"srctype=ODBC;"), row(L"N", L"DD", L"format=YY;dt_length=1-10;"), row(L"n", L"", L""),
         row(L"", L"", L""), row(L"Y", L"", L"")});
    Tables t(r);

    const DtmSetReadOnly set = LoadDtmSetFromRepository(*t.sets, *t.types, 5, NotCancelled);
    EXPECT_EQ(set.Key(), 5);
    EXPECT_EQ(set.Name(), L"S");
    EXPECT_EQ(set.NullPolicy(), DtmNullPolicy::CopyNulls);
    ASSERT_EQ(set.Entries().size(), 5u);
    std::vector<bool> active;
    for (const auto& entry : set.Entries())
        active.push_back(entry.active);
    EXPECT_EQ(active, (std::vector<bool>{true, false, false, false, true}));
    EXPECT_EQ(set.Entries()[0].formatValue, L"DD");
    EXPECT_EQ(set.Entries()[1].formatValue, L"YY");
    // The length pattern comes back out of dt_length in the attributes, the reverse of what the
    // import writes.
    EXPECT_EQ(set.Entries()[1].matchLength.GetText(), L"1-10");

    // Set 6 has a row but no conversions, so it loads with its policy and an empty list, unlike
    // key 9, where the set itself is absent.
    const DtmSetReadOnly lower = LoadDtmSetFromRepository(*t.sets, *t.types, 6, NotCancelled);
    EXPECT_EQ(lower.NullPolicy(), DtmNullPolicy::AllowNulls);
    EXPECT_TRUE(lower.Entries().empty());
    EXPECT_TRUE(LoadDtmSetFromRepository(*t.sets, *t.types, 9, NotCancelled).IsEmpty());

    // The marker is found after other text and a line break, but it needs its closing semicolon:
    // without one, the next call falls back to AllowNulls.
    EXPECT_EQ(NullPolicyFromDescription(L"x\n\rNullPolicy=NoNulls;"), DtmNullPolicy::NoNulls);
    EXPECT_EQ(NullPolicyFromDescription(L"NullPolicy=NoNulls"), DtmNullPolicy::AllowNulls);
}

}  // namespace
}  // namespace Orvalin::KelCli
