// The exact SQL of the connections table in each RDBMS form, through the
// recording stand driver, and how its counts and flags read the answers.
#include <gtest/gtest.h>

#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::RecordedFactory;

// Drives the connections table through a recording driver and checks the text of its statements,
// the cases where it sends none, and how counts, flags and rows are read from prepared answers.
// This column list is shared by the selects and by both sides of the copy into the version table,
// so a column added to the table has to be added here at the same position. Answers are registered
// before the calls, and the recorded statements are compared in call order.
const std::wstring ConnectColumns =
    L"dc_obj_key, dc_name, dc_type, dc_method, dc_host_id, dc_dblink_id, dc_database_id, dc_odbc_source, "
    L"dc_extract_userid, dc_extract_pwd, dc_admin_userid, dc_admin_pwd, dc_work_dir, dc_database_home, "
    L"dc_pre_login_act, dc_login_prompt, dc_password_prompt, dc_post_login_act, dc_command_prompt, "
    L"dc_telnet_attributes, dc_attributes, dc_connect_string, dc_server, dc_doc_1, dc_doc_2, dc_doc_3, dc_doc_4, "
    L"dc_doc_5, dc_doc_6, dc_doc_7, dc_doc_8, dc_doc_9, dc_doc_10, dc_doc_11, dc_doc_12, dc_doc_13, dc_doc_14, "
    L"dc_doc_15, dc_doc_16, dc_wizard_set_key, dc_db_type_ind, dc_authentication";

// Values, optional columns and filters are varied over one table object per form, so a leftover of
// one statement in the next would show in the texts.
TEST(DbcConnectTableSql, EveryStatementInEachRdbmsForm)
{
    for (const auto& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The pattern fits the row queries but not the count, which starts with SELECT COUNT(, nor
        // the version copy, whose select starts with the version number.
        r.Answer<DbcConnectTableRow>(L"SELECT dc_obj_key", {});
        r.AnswerInteger(L"SELECT COUNT(dc_obj_key)", {L"3"});
        r.ChangesTouchARow();
        auto table = r.factory.CreateDbcConnectTable({});

        // A column that is not set is left out of the statement altogether and not written as
        // NULL. With these two set, the update touches dc_type and dc_db_type_ind and keeps the
        // rest of the row.
        IDbcConnectTable::OptionalColumns typeAndDbType;
        typeAndDbType.dc_type = L"D";
        typeAndDbType.dc_db_type_ind = 3;
        IDbcConnectTable::OptionalColumns quoted;
        quoted.dc_attributes = L"Data'Warehouse;";
        quoted.dc_wizard_set_key = -2;
        quoted.dc_authentication = L"";

        table->Insert(7, L"O'Hare", {});
        table->Insert(8, L"Src", typeAndDbType);
        table->Insert(-9, L"X", quoted);
        EXPECT_TRUE(table->SelectAll()->WasEmpty());
        table->SelectByKey(-4);
        table->SelectByName(L"o'hare");
        // The codes go in as O, D and are expected as 'D','O': this query writes its list sorted,
        // whatever order the caller used.
        table->SelectByTypes({L"O", L"D"});
        // An empty list still sends a statement here. IN (NULL) is valid SQL and matches no row.
        table->SelectByTypes({});
        table->SelectByWizardSetKey(12);
        table->SelectByNameAndDbType(L"O'Hare", 5);
        // Unlike SelectByTypes this keeps the caller's order: Z stays before the quote, although
        // the quote has the lower character code.
        table->SelectByTypesOrderByName({L"Z", L"'"});
        EXPECT_EQ(table->CountByWizardSetKey(12), 3);
        // The searched text includes the semicolon, so the attribute is found when it is ended by
        // one, at any place in dc_attributes.
        table->SelectDataWarehouse();
        table->Update(8, typeAndDbType);
        table->Update(8, quoted);
        table->Rename(L"o'hare", L"New'Name");
        // The version comes first and the connection key second. INSERT with SELECT pairs columns
        // by position, so the version number leads both lists and the same column list follows in
        // each.
        table->CopyToVersion(3, 8);
        EXPECT_TRUE(table->ClearWizardSetKey(12));
        table->Delete(8);

        // Ends in a line break so that a WHERE can follow directly; SelectAll sends it just as it
        // stands.
        const std::wstring select = L"SELECT " + ConnectColumns + L"\nFROM $vq_dbc_connect\n";
        const std::vector<std::wstring> expected{
            r.Sql(L"INSERT INTO $vq_dbc_connect (dc_obj_key, dc_name) VALUES (7, 'O''Hare')"),
            r.Sql(L"INSERT INTO $vq_dbc_connect (dc_obj_key, dc_name, \n    dc_type, \n    dc_db_type_ind) "
                  L"VALUES (8, 'Src', \n    'D', \n    3)"),
            r.Sql(L"INSERT INTO $vq_dbc_connect (dc_obj_key, dc_name, \n    dc_attributes, \n    "
                  L"dc_wizard_set_key, \n    dc_authentication) VALUES (-9, 'X', \n    'Data''Warehouse;', \n    -2, "
                  L"\n    '')"),
            r.Sql(select),
            r.Sql(select + L"WHERE dc_obj_key = -4"),
            r.Sql(select + L"WHERE UPPER(dc_name) = UPPER('o''hare')"),
            r.Sql(select + L"WHERE dc_type IN ('D','O')"),
            r.Sql(select + L"WHERE dc_type IN (NULL)"),
            r.Sql(select + L"WHERE dc_wizard_set_key = 12"),
            r.Sql(select + L"WHERE UPPER(dc_name) = UPPER('O''Hare')\nAND dc_db_type_ind = 5\n"
                           L"AND (dc_type = 'D' OR dc_type = 'O' OR dc_type = 'M')"),
            r.Sql(select + L"WHERE dc_type IN ('Z','''')\nORDER BY dc_name"),
            r.Sql(L"SELECT COUNT(dc_obj_key)\nFROM $vq_dbc_connect\nWHERE dc_wizard_set_key = 12"),
            r.Sql(select + L"WHERE dc_attributes LIKE '%DataWarehouse;%'"),
            r.Sql(L"UPDATE $vq_dbc_connect SET\n    dc_type = 'D', \n    dc_db_type_ind = 3\nWHERE dc_obj_key = 8"),
            r.Sql(L"UPDATE $vq_dbc_connect SET\n    dc_attributes = 'Data''Warehouse;', \n    "
                  L"dc_wizard_set_key = -2, \n    dc_authentication = ''\nWHERE dc_obj_key = 8"),
            r.Sql(L"UPDATE $vq_dbc_connect SET dc_name = 'New''Name' WHERE UPPER(dc_name) = UPPER('o''hare')"),
            r.Sql(L"INSERT INTO $vq_dbc_connect_v (dc_version_no, " + ConnectColumns + L") SELECT 3, " +
                  ConnectColumns + L" FROM $vq_dbc_connect WHERE dc_obj_key = 8"),
            r.Sql(L"UPDATE $vq_dbc_connect SET     dc_wizard_set_key = NULL WHERE dc_wizard_set_key = 12"),
            r.Sql(L"DELETE FROM $vq_dbc_connect WHERE dc_obj_key = 8"),
        };
        EXPECT_EQ(r.sql.Statements(), expected);
    }
}

// Nothing to write and nothing to match run no statement at all: an update
// without a value, and an empty list of type codes (IN () is not SQL).
TEST(DbcConnectTableSql, EmptyUpdateAndEmptyOrderedTypeListRunNothing)
{
    RecordedFactory r(Testing::SqlServerForm);
    // Any statement at all would get this error, so a stray one fails loudly instead of being
    // answered with nothing.
    r.sql.Otherwise().Error("42000", L"no statement was expected");
    auto table = r.factory.CreateDbcConnectTable({});
    table->Update(8, {});
    // The caller still gets a result object that can be asked for its state, already at its end,
    // and needs no check for a missing one.
    auto rows = table->SelectByTypesOrderByName({});
    EXPECT_TRUE(rows->WasEmpty());
    EXPECT_TRUE(rows->AtEnd());
    EXPECT_TRUE(r.sql.Statements().empty());
}

TEST(DbcConnectTableSql, CountAndClearReadTheirAnswers)
{
    // One answer to the count query: its rows of one cell each, and then the count expected. An
    // absent count means that the call must fail with the error text.
    struct Case {
        std::vector<std::optional<std::wstring>> rows;
        std::optional<std::int32_t> count;
        std::string error;
    };
    // A count of 5, an answer without a row, which reads as 0, and a row holding NULL, which is an
    // error and must not pass for 0.
    const Case cases[] = {
        {{L"5"}, 5, ""},
        {{}, 0, ""},
        {{std::nullopt}, std::nullopt, "Can't access null object"},
    };
    for (const auto& c : cases) {
        RecordedFactory r(Testing::OracleForm);
        r.AnswerInteger(L"COUNT(dc_obj_key)", c.rows);
        auto table = r.factory.CreateDbcConnectTable({});
        if (c.count)
            EXPECT_EQ(table->CountByWizardSetKey(1), *c.count);
        else
            EXPECT_EQ(ErrorOf([&] { table->CountByWizardSetKey(1); }), c.error);
    }

    RecordedFactory r(Testing::SqlServerForm);
    // No data at all, as opposed to a result without rows above, also counts as 0; for the
    // clearing update it means that no row was touched.
    r.sql.When(L"COUNT(dc_obj_key)").NoData();
    r.sql.When(L"dc_wizard_set_key = NULL").NoData();
    auto table = r.factory.CreateDbcConnectTable({});
    EXPECT_EQ(table->CountByWizardSetKey(1), 0);
    EXPECT_FALSE(table->ClearWizardSetKey(1));
}

// The rows come back through the row type, every column in its place.
TEST(DbcConnectTableSql, RowsAreReadThroughTheRowType)
{
    RecordedFactory r(Testing::TeradataForm);
    // Cells are given by column name and the columns left out read as NULL. dc_doc_16 and
    // dc_authentication stand near or at the end of the list, so a column missed before them would
    // shift their values.
    r.AnswerNamed<DbcConnectTableRow>(L"SELECT dc_obj_key", {{{L"dc_obj_key", L"4"},
                                                              {L"dc_name", L"Src"},
                                                              {L"dc_type", L"D"},
                                                              {L"dc_doc_16", L"last doc"},
                                                              {L"dc_authentication", L"Kerberos"}},
                                                             {{L"dc_obj_key", L"5"}, {L"dc_db_type_ind", L"-1"}}});
    auto table = r.factory.CreateDbcConnectTable({});
    auto rows = table->SelectAll();
    ASSERT_FALSE(rows->AtEnd());
    EXPECT_EQ(rows->Current().dc_obj_key.Value(), 4);
    EXPECT_EQ(Rdbms::ToWString(rows->Current().dc_name), L"Src");
    EXPECT_EQ(Rdbms::ToWString(rows->Current().dc_type), L"D");
    EXPECT_EQ(Rdbms::ToWString(rows->Current().dc_doc_16), L"last doc");
    EXPECT_EQ(Rdbms::ToWString(rows->Current().dc_authentication), L"Kerberos");
    EXPECT_TRUE(rows->Current().dc_wizard_set_key.IsNull());
    // The second row has no name, so a value left over from the first row would be caught by the
    // NULL check below.
    rows->MoveNext();
    ASSERT_FALSE(rows->AtEnd());
    EXPECT_EQ(rows->Current().dc_db_type_ind.Value(), -1);
    EXPECT_TRUE(rows->Current().dc_name.IsNull());
    rows->MoveNext();
    EXPECT_TRUE(rows->AtEnd());
}

}  // namespace
}  // namespace Orvalin::Dao
