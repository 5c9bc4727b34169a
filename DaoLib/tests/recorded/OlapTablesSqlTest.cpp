// The exact SQL of the OLAP and cube tables (databases, dimension attributes,
// measures, cube hierarchies, dimensions and cubes, OLAP cube dimensions,
// dimension hierarchies, measure groups and actions) and of the two look-ups
// of OLAP items by source name, in every RDBMS form, through the recording
// driver; and the key lists and key sets that are refused before a statement.
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Olap/CubeDbTable.h"
#include "DaoLib/Olap/CubeDimTable.h"
#include "DaoLib/Olap/CubeHieTable.h"
#include "DaoLib/Olap/CubeTabTable.h"
#include "DaoLib/Olap/ListOlapCubeMeasuresWithNameJoin.h"
#include "DaoLib/Olap/ListOlapDimAttribSourcesWithNameJoin.h"
#include "DaoLib/Olap/OlapCubeActTable.h"
#include "DaoLib/Olap/OlapCubeDimTable.h"
#include "DaoLib/Olap/OlapDbTable.h"
#include "DaoLib/Olap/OlapDimAttTable.h"
#include "DaoLib/Olap/OlapDimHieTable.h"
#include "DaoLib/Olap/OlapMgpMeaTable.h"
#include "DaoLib/Olap/OlapMgpTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::ExpectStatementsInEachForm;
using Testing::RecordedFactory;
using Testing::StatementCase;

// Keys of the maps that hold the expected statements of a single RDBMS. In a case with such a map,
// the common list stands for the forms that have no entry of their own.
constexpr int kOlapSqlServer = 2;
constexpr int kOlapDb2 = 3;
constexpr int kOlapTeradata = 4;
constexpr int kOlapOracle = 5;

// "SELECT <the row type's columns>\nFROM $<table>\n".
template <typename Row>
std::wstring OlapSelect(const std::wstring& table)
{
    // The columns come from the row type itself, so a column added there changes the expected text
    // too; these tests fix the clauses around the list, not the list. The closing line feed lets a
    // caller append WHERE directly.
    return L"SELECT " + ColumnListOf<Row>() + L"\nFROM $" + table + L"\n";
}

// Every key read back is 42, and the row type's query answers no row. (The
// recording driver's script is written anew for every rule line, so each
// object gets the answers of its own row types only.)
template <typename Row>
std::function<void(RecordedFactory&)> OlapNoRows(const wchar_t* pattern)
{
    // The closure keeps the pointer, not a copy of the text, so the pattern must outlive it. The
    // string literals passed in this document do.
    return [pattern](RecordedFactory& r) {
        // The four key answers are set up for every form, although one insert uses just one of
        // them. Each pattern is a piece of one read-back statement: SQL Server, DB2, Oracle and
        // Teradata, in this order.
        r.AnswerInteger(L"@@IDENTITY", {L"42"});
        r.AnswerInteger(L"IDENTITY_VAL_LOCAL()", {L"42"});
        r.AnswerInteger(L"_seq.currval", {L"42"});
        // The blank before FROM matters. Teradata's read-back says "odb_db_key FROM", while a row
        // query goes on with a comma after its key and has a line feed before FROM, so the integer
        // answer can't be given to a row query.
        r.AnswerInteger(L"_db_key FROM", {L"42"});
        r.Answer<Row>(pattern, {});
    };
}

// For tables whose methods return two row types. The patterns must be long enough to tell the two
// queries apart, or one row type's query would get the answer meant for the other.
template <typename Row, typename OtherRow>
std::function<void(RecordedFactory&)> OlapNoRows(const wchar_t* pattern, const wchar_t* otherPattern)
{
    return [pattern, otherPattern](RecordedFactory& r) {
        OlapNoRows<Row>(pattern)(r);
        r.Answer<OtherRow>(otherPattern, {});
    };
}

// The new database's key is made and read back in the way of each RDBMS;
// Teradata finds the row again by its name and description.
std::map<int, std::vector<std::wstring>> DatabaseInsertByRdbms(const std::wstring& table, const std::wstring& c)
{
    // With c as "odb" this gives "odb_db_name, odb_description, odb_created, odb_updated) ". The
    // closing bracket is part of the piece, so a key column can only be put in front of it.
    const std::wstring columns = c + L"_db_name, " + c + L"_description, " + c + L"_created, " + c + L"_updated) ";
    // The literals for the inputs Sales's and Cube 'A', with each inner quote doubled. The piece
    // ends in a comma because the two time expressions, which differ by RDBMS, follow it.
    const std::wstring values = L"'Sales''s', 'Cube ''A''', ";
    // Ends at the open bracket. Teradata and Oracle put the key column next, with NULL or the
    // sequence's next value for it; SQL Server and DB2 leave the key out of the insert.
    const std::wstring into = L"INSERT INTO $" + table + L" (";
    // Each entry holds two statements in the order they must be sent: the insert, then the query
    // for the key. The reverse order would read a key that doesn't belong to the new row.
    return {
        {kOlapSqlServer, {into + columns + L"VALUES (" + values + L"GETDATE(), GETDATE())", L"SELECT @@IDENTITY"}},
        {kOlapDb2,
         {into + columns + L"VALUES (" + values + L"CURRENT TIMESTAMP, CURRENT TIMESTAMP)",
          L"SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1"}},
        {kOlapTeradata,
         {into + c + L"_db_key, " + columns + L"VALUES (NULL, " + values + L"CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)",
          L"SELECT " + c + L"_db_key FROM $" + table + L" WHERE UPPER(" + c +
              L"_db_name) = UPPER('Sales''s') AND UPPER(" + c + L"_description) = UPPER('Cube ''A''')"}},
        // The sequence carries no schema prefix.
        {kOlapOracle,
         {into + c + L"_db_key, " + columns + L"VALUES (" + table + L"_seq.nextval, " + values + L"SYSDATE, SYSDATE)",
          L"SELECT " + table + L"_seq.currval FROM dual"}},
    };
}

// Both kinds of database table share the expected inserts and differ in their look-ups by name:
// the OLAP one has a form for SQL Server, one for DB2 and a plain one for the rest.
TEST(OlapDatabasesSql, EveryStatementInEachRdbmsForm)
{
    const std::wstring olapSelect = OlapSelect<OlapDbTableRow>(L"vq_olap_db");
    // A case has a name, the call, the common statements and, where forms differ, a map by RDBMS.
    // The insert's common list is empty because all four forms have their own entry. The 42 it
    // expects is the scripted key, which shows that the returned value comes from the read-back.
    const std::vector<StatementCase<IOlapDbTable>> olapCases = {
        {"insert",
         [](auto& t) { EXPECT_EQ(t.Insert(L"Sales's", L"Cube 'A'"), 42); },
         {},
         DatabaseInsertByRdbms(L"vq_olap_db", L"odb")},
        {"by key", [](auto& t) { EXPECT_TRUE(t.GetByKey(-3)->WasEmpty()); }, {olapSelect + L"WHERE odb_db_key = -3"}},
        {"by name, in the form of each RDBMS",
         [](auto& t) { t.GetByName(L"o'lap"); },
         {olapSelect + L"WHERE UPPER(odb_db_name) = UPPER('o''lap')"},
         {{kOlapSqlServer, {olapSelect + L"WHERE UPPER(CAST(odb_db_name AS VARCHAR(4000))) = UPPER('o''lap')"}},
          {kOlapDb2, {olapSelect + L"WHERE UPPER(CHAR(odb_db_name)) = UPPER('o''lap')"}}}},
    };
    // The pattern goes on past the key with a comma, so it matches the row query but not
    // Teradata's key query, which also begins with "SELECT odb_db_key".
    ExpectStatementsInEachForm<IOlapDbTable>(olapCases, OlapNoRows<OlapDbTableRow>(L"SELECT odb_db_key, "),
                                             [](RecordedFactory& r) { return r.factory.CreateOlapDbTable({}); });

    const std::vector<StatementCase<ICubeDbTable>> cubeCases = {
        {"insert",
         [](auto& t) { EXPECT_EQ(t.Insert(L"Sales's", L"Cube 'A'"), 42); },
         {},
         DatabaseInsertByRdbms(L"vq_cube_db", L"cdb")},
        // The same cast in every RDBMS.
        {"by name",
         [](auto& t) { t.GetByName(L"c'ube"); },
         {OlapSelect<CubeDbTableRow>(L"vq_cube_db") +
          L"WHERE UPPER(CAST(cdb_db_name AS VARCHAR(4000))) = UPPER('c''ube')"}},
    };
    // The same arrangement as for the OLAP databases, with the cdb prefix in the pattern so that
    // it fits this table's row query.
    ExpectStatementsInEachForm<ICubeDbTable>(cubeCases, OlapNoRows<CubeDbTableRow>(L"SELECT cdb_db_key, "),
                                             [](RecordedFactory& r) { return r.factory.CreateCubeDbTable({}); });
}

// The key query's answer: a key, no result, no row, NULL. The row is
// inserted in every case.
TEST(OlapDatabasesSql, InsertReadsBackTheKeyOrMinusOne)
{
    // The outcome is kept as text, so that one field can hold either a returned key or the message
    // of an error.
    struct Case {
        std::function<void(RecordedFactory&)> answer;
        const char* outcome;
    };
    // A result that is absent and a result without rows both end in -1, but a row holding NULL
    // raises an error instead. The first case uses the largest 32-bit signed integer, to show that
    // a key at the upper limit comes back whole.
    const Case cases[] = {
        {[](RecordedFactory& r) { r.AnswerInteger(L"currval", {L"2147483647"}); }, "2147483647"},
        {[](RecordedFactory& r) { r.sql.When(L"currval").NoData(); }, "-1"},
        {[](RecordedFactory& r) { r.AnswerInteger(L"currval", {}); }, "-1"},
        {[](RecordedFactory& r) { r.AnswerInteger(L"currval", {std::nullopt}); }, "Can't access null object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        // In this form the key is read through the sequence's currval, which is why the cases
        // above script that one pattern.
        RecordedFactory r(Testing::OracleForm);
        c.answer(r);
        EXPECT_EQ(Testing::OutcomeOf([&] { return r.factory.CreateOlapDbTable({})->Insert(L"a", L"b"); }), c.outcome);
        EXPECT_EQ(Testing::OutcomeOf([&] { return r.factory.CreateCubeDbTable({})->Insert(L"a", L"b"); }), c.outcome);
        // Two inserts with one read-back each make four statements. The count also holds for the
        // cases that return -1 or raise an error, so the row had already been sent when the key
        // turned out to be missing.
        EXPECT_EQ(r.sql.Statements().size(), 4u);
    }
    // A failed INSERT runs no read-back.
    RecordedFactory failing(Testing::SqlServerForm);
    // The insert itself is still recorded, so a count of 1 means that nothing followed it. A
    // read-back here could return the key of an earlier insert as if it were the new one.
    failing.sql.When(L"INSERT").Error("23000", L"duplicate");
    EXPECT_NE(ErrorOf([&] { failing.factory.CreateCubeDbTable({})->Insert(L"a", L"b"); }), "no error");
    EXPECT_EQ(failing.sql.Statements().size(), 1u);
}

// Inner lines of a sub-select that finds an object's key by name. The caller writes the opening
// bracket before them and the closing one after, unlike kOlapDimensionLines, which ends with its
// own closing bracket.
const std::wstring kOlapCubeKeyLines =
    L"    SELECT oo_obj_key\n    FROM $vq_obj_object\n    WHERE UPPER(oo_name) = UPPER('Cube''s')\n";

// The OLAP dimension of a name and source table, as the attribute and
// hierarchy look-ups find it.
const std::wstring kOlapDimensionLines =
    L"    SELECT od_obj_key\n    FROM $vq_olap_dim\n    WHERE UPPER(od_dim_name) = UPPER('Dim''s')\n    AND "
    L"UPPER(CAST(od_source_table as varchar(4000))) = UPPER('stage_o''neil')\n)";

// The three column updates differ only in the column they set. The attribute key appears twice:
// inside, to search among that attribute's own sources, and outside, to pick the row to change. By
// the rules of SQL a sub-select that finds no row yields NULL, so an unknown source column would
// clear the stored key.
std::wstring ColumnKeyUpdate(const std::wstring& column)
{
    return L"UPDATE $vq_olap_dim_att\nSET " + column +
           L" =\n(\n    SELECT odas_src_key\n    FROM $vq_olap_dim_att_src\n    WHERE odas_att_key = -7\n    AND "
           L"UPPER(odas_column) = UPPER('code''s')\n)\nWHERE oda_att_key = -7";
}

// Covers two tables whose list methods join the object table and return a row type of their own,
// while the look-ups by name return the table's full row.
TEST(OlapAttributesAndMeasuresSql, EveryStatementInEachRdbmsForm)
{
    // Used by the look-ups that return full rows. The list by object spells out its four columns
    // instead, since they come from two tables.
    const std::wstring attributes = OlapSelect<OlapDimAttTableRow>(L"vq_olap_dim_att");
    const std::vector<StatementCase<IOlapDimAttTable>> attributeCases = {
        {"the attributes of an object",
         [](auto& t) { EXPECT_TRUE(t.ListByObject(12)->WasEmpty()); },
         {L"SELECT oda_obj_key, oo_type_key, oo_name, oda_att_name\nFROM $vq_olap_dim_att, $vq_obj_object\nWHERE "
          L"oda_obj_key = 12\nAND oda_obj_key = oo_obj_key"}},
        {"by object and name",
         [](auto& t) { t.GetByObjectAndName(L"Cube's", L"Att's"); },
         {attributes + L"WHERE oda_obj_key = (\n" + kOlapCubeKeyLines +
          L")\nAND UPPER(CAST(oda_att_name AS VARCHAR(4000))) = UPPER('Att''s')"}},
        {"by dimension, source table and name",
         [](auto& t) { t.GetByDimensionAndName(L"Dim's", L"stage_o'neil", L"Att's"); },
         {attributes + L"WHERE UPPER(oda_att_name) = UPPER('Att''s')\nAND oda_obj_key = (\n" + kOlapDimensionLines}},
        {"the name column",
         [](auto& t) { t.UpdateNameColumnKey(L"code's", -7); },
         {ColumnKeyUpdate(L"oda_name_column_key")}},
        {"the key column",
         [](auto& t) { t.UpdateKeyColumnKey(L"code's", -7); },
         {ColumnKeyUpdate(L"oda_key_column_key")}},
        {"the value column",
         [](auto& t) { t.UpdateValueColumnKey(L"code's", -7); },
         {ColumnKeyUpdate(L"oda_value_column_key")}},
        {"the order-by attribute: the first key is written into the attribute of the second",
         [](auto& t) { t.UpdateOrderByAttributeKey(12, 7); },
         {L"UPDATE $vq_olap_dim_att\nSET oda_order_by_att_key = 12\nWHERE oda_att_key = 7"}},
    };
    // Two row types need two answers here: the look-ups select oda_att_key first, the list by
    // object starts with oda_obj_key, and so each pattern fits one kind of query.
    ExpectStatementsInEachForm<IOlapDimAttTable>(
        attributeCases,
        OlapNoRows<OlapDimAttTableRow, OlapDimAttObjObjectJoinRow>(L"SELECT oda_att_key, ", L"SELECT oda_obj_key, "),
        [](RecordedFactory& r) { return r.factory.CreateOlapDimAttTable({}); });

    // The measure-group and measure names in the form of each RDBMS; the
    // statement ends with a line feed before the terminator.
    const auto measureByNames = [](const std::wstring& groupName, const std::wstring& measureName) {
        // The cube's name is resolved twice: once for the measure's own object and once, deeper,
        // for the measure group's. Without the inner condition a group called Sales in another
        // cube would match too, and the sub-select could return more than one key. Its lines are
        // written out here because they are indented further than kOlapCubeKeyLines.
        return OlapSelect<OlapMgpMeaTableRow>(L"vq_olap_mgp_mea") + L"WHERE omm_obj_key = (\n" + kOlapCubeKeyLines +
               L")\nAND omm_mgp_key = (\n    SELECT om_mgp_key\n    FROM $vq_olap_mgp\n    WHERE " + groupName +
               L" = UPPER('Sales')\n    AND om_obj_key = (\n        SELECT oo_obj_key\n        FROM $vq_obj_object\n "
               L"       WHERE UPPER(oo_name) = UPPER('Cube''s')\n    )\n)\nAND " +
               measureName + L" = UPPER('Amount''s')\n";
    };
    // The common statement compares the names with a plain UPPER. SQL Server casts them first and
    // DB2 wraps them in CHAR, for the group name and the measure name alike; each entry in the map
    // replaces the whole statement, not just the part that differs.
    const std::vector<StatementCase<IOlapMgpMeaTable>> measureCases = {
        {"the measures of an object",
         [](auto& t) { EXPECT_TRUE(t.ListByObject(-12)->WasEmpty()); },
         {L"SELECT omm_obj_key, oo_type_key, oo_name, omm_name\nFROM $vq_olap_mgp_mea, $vq_obj_object\nWHERE "
          L"omm_obj_key = -12\nAND omm_obj_key = oo_obj_key"}},
        {"by names",
         [](auto& t) { t.GetByNames(L"Cube's", L"Sales", L"Amount's"); },
         {measureByNames(L"UPPER(om_name)", L"UPPER(omm_name)")},
         {{kOlapSqlServer,
           {measureByNames(L"UPPER(CAST(om_name as varchar(4000)))", L"UPPER(CAST(omm_name as varchar(4000)))")}},
          {kOlapDb2, {measureByNames(L"UPPER(CHAR(om_name))", L"UPPER(CHAR(omm_name))")}}}},
    };
    // Both queries start with omm_obj_key, so the patterns run on to the second column,
    // omm_mgp_key or oo_type_key, to tell them apart.
    ExpectStatementsInEachForm<IOlapMgpMeaTable>(
        measureCases,
        OlapNoRows<OlapMgpMeaTableRow, OlapMgpMeaObjObjectJoinRow>(L"SELECT omm_obj_key, omm_mgp_key, ",
                                                                   L"SELECT omm_obj_key, oo_type_key, "),
        [](RecordedFactory& r) { return r.factory.CreateOlapMgpMeaTable({}); });
}

// KEYS marks the place of the source cubes' key list. Several source cubes may each have a
// dimension of the same name, and MIN reduces them to the one value that SET needs: with matches 8
// and 5 it would store 5.
const std::wstring kOlapSourceDimUpdate =
    L"UPDATE $vq_cube_dim\nSET cd_src_dim_key =\n(\n    SELECT MIN(cd_dim_key)\n    FROM $vq_cube_dim\n    WHERE "
    L"cd_obj_key IN (KEYS)\n    AND UPPER(CAST(cd_dim_name AS VARCHAR(4000))) = UPPER('Time''s')\n)\nWHERE "
    L"UPPER(CAST(cd_dim_name AS VARCHAR(4000))) = UPPER('Time''s')\nAND cd_obj_key = 30";

std::wstring SourceDimUpdate(const std::wstring& keys)
{
    // Works on a copy, so the template stays intact for the next call. The 4 is the length of
    // KEYS, which occurs once in the template; the list "31,32,-33" gives IN (31,32,-33). Were the
    // marker gone, find would return npos and replace would throw std::out_of_range.
    std::wstring sql = kOlapSourceDimUpdate;
    return sql.replace(sql.find(L"KEYS"), 4, keys);
}

// Covers the hierarchies, dimensions and cube rows, including the calls that have nothing to do
// and must stay silent.
TEST(CubeTablesSql, EveryStatementInEachRdbmsForm)
{
    const std::wstring hierarchies = OlapSelect<CubeHieTableRow>(L"vq_cube_hie");
    // The cube dimension is optional: std::nullopt drops its line altogether, while -4 adds AND
    // ch_dim_key = -4. A negative key is thus an ordinary value and doesn't stand for "none".
    const std::vector<StatementCase<ICubeHieTable>> hierarchyCases = {
        // A LIKE pattern: neither upper-cased nor escaped beyond the quotes.
        {"by cube and name",
         [](auto& t) { EXPECT_TRUE(t.GetByName(30, L"Fiscal_%'s", std::nullopt)->WasEmpty()); },
         {hierarchies + L"WHERE ch_obj_key = 30\nAND ch_name LIKE 'Fiscal_%''s'"}},
        {"by cube, name and cube dimension",
         [](auto& t) { t.GetByName(30, L"Fiscal", -4); },
         {hierarchies + L"WHERE ch_obj_key = 30\nAND ch_name LIKE 'Fiscal'\nAND ch_dim_key = -4"}},
    };
    ExpectStatementsInEachForm<ICubeHieTable>(hierarchyCases, OlapNoRows<CubeHieTableRow>(L"SELECT ch_dim_key, "),
                                              [](RecordedFactory& r) { return r.factory.CreateCubeHieTable({}); });

    const std::wstring dimensions = OlapSelect<CubeDimTableRow>(L"vq_cube_dim");
    // Reading by name uses LIKE on the bare column, but the update compares upper-cased casts for
    // equality. The same name can therefore match different rows in the two, for instance when it
    // contains a percent sign or differs in case.
    const std::vector<StatementCase<ICubeDimTable>> dimensionCases = {
        {"the dimensions of a cube", [](auto& t) { t.ListByObject(30); }, {dimensions + L"WHERE cd_obj_key = 30"}},
        {"by cube and name",
         [](auto& t) { t.GetByName(30, L"Time's"); },
         {dimensions + L"WHERE cd_obj_key = 30\nAND cd_dim_name LIKE 'Time''s'"}},
        {"one source cube", [](auto& t) { t.UpdateSourceDimKey(L"31", 30, L"Time's"); }, {SourceDimUpdate(L"31")}},
        {"several source cubes",
         [](auto& t) { t.UpdateSourceDimKey(L"31,32,-33", 30, L"Time's"); },
         {SourceDimUpdate(L"31,32,-33")}},
    };
    ExpectStatementsInEachForm<ICubeDimTable>(dimensionCases, OlapNoRows<CubeDimTableRow>(L"SELECT cd_dim_key, "),
                                              [](RecordedFactory& r) { return r.factory.CreateCubeDimTable({}); });

    // UpdateKeys writes the keys that were given. The first one follows SET without a comma and
    // each later one starts its line with a comma, so leaving out the middle key still gives valid
    // SQL: 1, none, 3 becomes "SET ct_connect_key = 1" and then ", ct_src_key = 3". With no key at
    // all the SET clause would be empty, and no statement is sent.
    const std::vector<StatementCase<ICubeTabTable>> cubeCases = {
        {"by object",
         [](auto& t) { t.GetByObject(30); },
         {OlapSelect<CubeTabTableRow>(L"vq_cube_tab") + L"WHERE ct_obj_key = 30"}},
        {"by several objects",
         [](auto& t) {
             // The keys keep the order of the call and are joined by a comma and a blank. An empty
             // list would produce IN (), which is not valid in standard SQL, so that case expects
             // no statement.
             t.GetByObjects({30, -1, 31});
         },
         {OlapSelect<CubeTabTableRow>(L"vq_cube_tab") + L"WHERE ct_obj_key IN (30, -1, 31)"}},
        {"by no object sends nothing", [](auto& t) { t.GetByObjects({}); }, {}},
        {"every key",
         [](auto& t) { t.UpdateKeys(30, 1, 2, 3); },
         {L"UPDATE $vq_cube_tab\nSET ct_connect_key = 1\n, ct_db_key = 2\n, ct_src_key = 3\nWHERE ct_obj_key = 30"}},
        {"the source key alone",
         [](auto& t) { t.UpdateKeys(30, std::nullopt, std::nullopt, -3); },
         {L"UPDATE $vq_cube_tab\nSET ct_src_key = -3\nWHERE ct_obj_key = 30"}},
        {"connection and source keys",
         [](auto& t) { t.UpdateKeys(30, 1, std::nullopt, 3); },
         {L"UPDATE $vq_cube_tab\nSET ct_connect_key = 1\n, ct_src_key = 3\nWHERE ct_obj_key = 30"}},
        {"no key sends nothing", [](auto& t) { t.UpdateKeys(30, std::nullopt, std::nullopt, std::nullopt); }, {}},
    };
    ExpectStatementsInEachForm<ICubeTabTable>(cubeCases, OlapNoRows<CubeTabTableRow>(L"SELECT ct_obj_key, "),
                                              [](RecordedFactory& r) { return r.factory.CreateCubeTabTable({}); });
}

// The cube keys go into the statement as they are given: any list but
// decimal keys separated by commas is refused before a statement is sent.
TEST(CubeTablesSql, SourceDimensionKeyListsRefused)
{
    // One form is enough here, since no statement is expected from any of the calls, and one table
    // object serves all the lists.
    RecordedFactory r(Testing::SqlServerForm);
    auto dimensions = r.factory.CreateCubeDimTable({});
    // Each list breaks the rule in its own way: text after a key, an empty entry in the middle, at
    // the end or at the start, no key at all, blanks, a minus without digits, a minus between
    // digits and a hexadecimal number. A leading minus is fine, as -33 in the update case above
    // shows.
    for (const wchar_t* keys : {L"1,2;DELETE", L"1,,2", L"", L"1,", L",1", L"1, 2", L" 1", L"-", L"1-2", L"0x1F"}) {
        // The failure message copies the wide text into a narrow string character by character,
        // which loses nothing because the lists are plain ASCII.
        EXPECT_EQ(ErrorOf([&] { dimensions->UpdateSourceDimKey(keys, 30, L"Time"); }), "Invalid cube key list")
            << std::string(keys, keys + std::wcslen(keys));
    }
    // Checked once after the loop: the record is never cleared, so a single statement sent by any
    // of the refused calls would still be in it.
    EXPECT_TRUE(r.sql.Statements().empty());
}

// Covers four tables that are searched by names instead of keys: the names are turned into keys by
// sub-selects in the same statement, so each look-up sends one statement.
TEST(OlapCubeStructureSql, EveryStatementInEachRdbmsForm)
{
    const std::wstring cubeDimensions = OlapSelect<OlapCubeDimTableRow>(L"vq_olap_cube_dim");
    // The list by object can't use cubeDimensions, because that text ends with a line feed before
    // WHERE. It is put together from the column list instead, and a change to OlapSelect doesn't
    // reach it.
    const std::vector<StatementCase<IOlapCubeDimTable>> cubeDimensionCases = {
        // The table name and WHERE share a line.
        {"the dimensions of a cube",
         [](auto& t) { EXPECT_TRUE(t.ListByObject(-30)->WasEmpty()); },
         {L"SELECT " + ColumnListOf<OlapCubeDimTableRow>() + L"\nFROM $vq_olap_cube_dim WHERE ocd_obj_key = -30"}},
        // The cube's sub-select is not indented; the cube dimension's own name
        // is compared inside the dimension's sub-select.
        {"by names",
         [](auto& t) { t.GetByNames(L"Cube's", L"Dim's", L"Ship 'date'"); },
         {cubeDimensions +
          L"WHERE ocd_obj_key = (\nSELECT oo_obj_key\nFROM $vq_obj_object\nWHERE UPPER(oo_name) = "
          L"UPPER('Cube''s')\n)\nAND ocd_dim_key = (\n    SELECT od_obj_key\n    FROM $vq_olap_dim\n    WHERE "
          L"UPPER(od_dim_name) = UPPER('Dim''s')\n    AND UPPER(CAST(ocd_name AS VARCHAR(4000))) = "
          L"UPPER('Ship ''date''')\n)"}},
    };
    ExpectStatementsInEachForm<IOlapCubeDimTable>(
        cubeDimensionCases, OlapNoRows<OlapCubeDimTableRow>(L"SELECT ocd_obj_key, "),
        [](RecordedFactory& r) { return r.factory.CreateOlapCubeDimTable({}); });

    // The arguments are dimension, source table and hierarchy, but the statement tests the
    // hierarchy's name first. The source table narrows the dimension, so dimensions of the same
    // name over different tables stay apart. The final bracket comes from kOlapDimensionLines.
    const std::vector<StatementCase<IOlapDimHieTable>> hierarchyCases = {
        {"by names",
         [](auto& t) { t.GetByNames(L"Dim's", L"stage_o'neil", L"Hie's"); },
         {OlapSelect<OlapDimHieTableRow>(L"vq_olap_dim_hie") +
          L"WHERE UPPER(odh_hie_name) = UPPER('Hie''s')\nAND odh_obj_key = (\n" + kOlapDimensionLines}},
    };
    ExpectStatementsInEachForm<IOlapDimHieTable>(
        hierarchyCases, OlapNoRows<OlapDimHieTableRow>(L"SELECT odh_hie_key, "),
        [](RecordedFactory& r) { return r.factory.CreateOlapDimHieTable({}); });

    // The group's name is cast the same way in every form here, whereas the measure look-up
    // compares the same om_name column in a different way for each RDBMS.
    const std::vector<StatementCase<IOlapMgpTable>> groupCases = {
        {"by names",
         [](auto& t) { t.GetByNames(L"Cube's", L"Sales's"); },
         {OlapSelect<OlapMgpTableRow>(L"vq_olap_mgp") + L"WHERE om_obj_key = (\n" + kOlapCubeKeyLines +
          L")\nAND UPPER(CAST(om_name as varchar(4000))) = UPPER('Sales''s')"}},
    };
    ExpectStatementsInEachForm<IOlapMgpTable>(groupCases, OlapNoRows<OlapMgpTableRow>(L"SELECT om_mgp_key, "),
                                              [](RecordedFactory& r) { return r.factory.CreateOlapMgpTable({}); });

    // Built like the look-up of measure groups: the cube's key through the shared lines, then the
    // action's own name through a cast.
    const std::vector<StatementCase<IOlapCubeActTable>> actionCases = {
        {"by names",
         [](auto& t) { t.GetByNames(L"Cube's", L"Drill's"); },
         {OlapSelect<OlapCubeActTableRow>(L"vq_olap_cube_act") + L"WHERE oca_obj_key = (\n" + kOlapCubeKeyLines +
          L")\nAND UPPER(CAST(oca_name as varchar(4000))) = UPPER('Drill''s')"}},
    };
    ExpectStatementsInEachForm<IOlapCubeActTable>(
        actionCases, OlapNoRows<OlapCubeActTableRow>(L"SELECT oca_obj_key, "),
        [](RecordedFactory& r) { return r.factory.CreateOlapCubeActTable({}); });
}

// Both look-ups go the opposite way from the ones above: from a source table and column to the
// OLAP items that use them, with one object left out of the result.
TEST(OlapSourceLookupsSql, EveryStatementInEachRdbmsForm)
{
    // The first argument is the key of the object to leave out, and it ends up in NOT IN (-5).
    // Group and measure are joined on their object key alone, the source table being tested on the
    // group and the source column on the measure.
    const std::vector<StatementCase<IListOlapCubeMeasuresWithNameJoin>> measureCases = {
        {"measures fed by a source column",
         [](auto& t) { EXPECT_TRUE(t.List(-5, L"stage_o'neil", L"amount's")->WasEmpty()); },
         {L"SELECT omm_obj_key, oo_type_key, oo_name, omm_name\nFROM $vq_olap_mgp, $vq_olap_mgp_mea, "
          L"$vq_obj_object\nWHERE om_obj_key = omm_obj_key\nAND om_obj_key = oo_obj_key\nAND UPPER(om_source_table) "
          L"= UPPER('stage_o''neil')\nAND UPPER(omm_source_column) = UPPER('amount''s')\nAND omm_obj_key NOT IN "
          L"(-5)"}},
    };
    ExpectStatementsInEachForm<IListOlapCubeMeasuresWithNameJoin>(
        measureCases, OlapNoRows<ListOlapCubeMeasuresWithNameJoinRow>(L"SELECT omm_obj_key, "),
        [](RecordedFactory& r) { return r.factory.CreateListOlapCubeMeasuresWithNameJoin({}); });

    // The join runs through oda_name_column_key, so a source column is found where it serves as an
    // attribute's name column. One used just as the key or value column gives no row.
    const std::vector<StatementCase<IListOlapDimAttribSourcesWithNameJoin>> attributeCases = {
        {"attributes fed by a source column",
         [](auto& t) { EXPECT_TRUE(t.List(5, L"stage_o'neil", L"code's")->WasEmpty()); },
         {L"SELECT odas_obj_key, oo_type_key, oo_name, oda_att_name\nFROM $vq_olap_dim_att_src, $vq_olap_dim_att, "
          L"$vq_obj_object\nWHERE odas_src_key = oda_name_column_key\nAND oo_obj_key = oda_obj_key\nAND "
          L"UPPER(odas_table) = UPPER('stage_o''neil')\nAND UPPER(odas_column) = UPPER('code''s')\nAND odas_obj_key "
          L"NOT IN (5)"}},
    };
    // The row type starts with odas_obj_key, the object key of the source table, and not with the
    // attribute's oda_obj_key; the pattern has to follow that.
    ExpectStatementsInEachForm<IListOlapDimAttribSourcesWithNameJoin>(
        attributeCases, OlapNoRows<ListOlapDimAttribSourcesWithNameJoinRow>(L"SELECT odas_obj_key, "),
        [](RecordedFactory& r) { return r.factory.CreateListOlapDimAttribSourcesWithNameJoin({}); });
}

}  // namespace
}  // namespace Orvalin::Dao
