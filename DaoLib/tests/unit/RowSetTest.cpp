// Row sets and single-row readers over real statements (SQLite ODBC).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/tests/unit/SqliteConnectionTest.h"

namespace Orvalin::Dao {
namespace {

using Row = DssParameterTableRow;

// The tests read the four columns by position: name, value, comments and type, so in the first row
// 'a' is the name and 'd' the type. The false condition drops the row but keeps the columns.
const wchar_t* const NoRows = L"SELECT 'a', 'b', 'c', 'd' WHERE 1 = 0";
const wchar_t* const OneRow = L"SELECT 'a', 'b', 'c', 'd'";
const wchar_t* const TwoRows = L"SELECT 'a', 'b', 'c', 'd' UNION ALL SELECT 'e', 'f', 'g', 'h'";

class RowSetTest : public Testing::SqliteConnectionTest {
protected:
    // Each call creates a statement of its own, so a test can hold several row sets open on the
    // fixture's one connection.
    std::shared_ptr<IRowSet<Row>> Query(const wchar_t* sql)
    {
        return MakeRdbmsRowSet<Row>(m_connection->CreateStatement(), sql);
    }
};

TEST_F(RowSetTest, WalksRowsForwardAndRefusesToPassTheEnd)
{
    auto rows = Query(TwoRows);
    // The first row is current as soon as the row set exists; no MoveNext comes before the first
    // Current.
    ASSERT_FALSE(rows->AtEnd());
    EXPECT_FALSE(rows->WasEmpty());
    EXPECT_EQ(Rdbms::ToWString(rows->Current().dss_parameter_name), L"a");
    rows->MoveNext();
    EXPECT_EQ(Rdbms::ToWString(rows->Current().dss_parameter_type), L"h");
    // Leaving the last row is allowed and leads to the end; only a further move throws.
    rows->MoveNext();
    EXPECT_TRUE(rows->AtEnd());
    // WasEmpty tells whether the query gave no rows at all, so it stays false after the walk.
    EXPECT_FALSE(rows->WasEmpty());
    // The storage keeps the last row read.
    EXPECT_EQ(Rdbms::ToWString(rows->Current().dss_parameter_name), L"e");
    EXPECT_EQ(ErrorOf([&] { rows->MoveNext(); }), "Reached the end of data -- can't move next");
}

TEST_F(RowSetTest, SingleRowReaders)
{
    auto empty = Query(NoRows);
    EXPECT_TRUE(empty->AtEnd());
    EXPECT_TRUE(empty->WasEmpty());
    // With no row, this reader gives a null pointer while ZeroOrOneRow gives an empty optional.
    EXPECT_EQ(GetOnlyRow(empty), nullptr);
    EXPECT_FALSE(ZeroOrOneRow(Query(NoRows)).has_value());

    // Kept in a variable, unlike the other queries handed to ZeroOrOneRow, to check below that the
    // reader has moved past the row it returned.
    auto one = Query(OneRow);
    const auto row = ZeroOrOneRow(one);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(Rdbms::ToWString(row->dss_parameter_comments), L"c");
    EXPECT_TRUE(one->AtEnd());

    const std::string tooMany =
        "The metadata contains more rows than we expected to find. Try validating the metadata.\n"
        "(RowSet had more than one row)";
    EXPECT_EQ(ErrorOf([&] { GetOnlyRow(Query(TwoRows)); }), tooMany);
    EXPECT_EQ(ErrorOf([&] { ZeroOrOneRow(Query(TwoRows)); }), tooMany);
}

TEST_F(RowSetTest, EmptyStatementIsRefused)
{
    EXPECT_EQ(ErrorOf([] { RdbmsRowSet<Row> rows(nullptr); }), "Empty statement object used in iterator");
}

TEST_F(RowSetTest, TheStatementRunsAgainAfterItsRowSetIsGone)
{
    auto statement = m_connection->CreateStatement();
    {
        // The inner block destroys this row set while its second row is still unread. ODBC refuses
        // a new query on a statement whose cursor is open, so the run below works only if that
        // cursor has been closed by then.
        auto rows = MakeRdbmsRowSet<Row>(statement, TwoRows);
    }
    auto again = MakeRdbmsRowSet<Row>(statement, OneRow);
    EXPECT_EQ(Rdbms::ToWString(again->Current().dss_parameter_value), L"b");
}

TEST_F(RowSetTest, IteratorRangesServeStandardAlgorithms)
{
    std::shared_ptr<IRowSet<Row>> rows = Query(TwoRows);
    std::vector<std::wstring> names;
    // A default-constructed iterator stands for the end of any row set; the walk stops when the
    // first iterator compares equal to it.
    std::transform(RowSetIterator<Row>(rows), RowSetIterator<Row>(), std::back_inserter(names),
                   [](const Row& row) { return Rdbms::ToWString(row.dss_parameter_name); });
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"e"}));

    std::shared_ptr<IRowSet<Row>> none = Query(NoRows);
    EXPECT_TRUE(RowSetIterator<Row>(none) == RowSetIterator<Row>());
    EXPECT_TRUE(RowSetIterator<Row>() == RowSetIterator<Row>());
    // Two iterators over one row set are unequal, so a comparison serves to find the end and not
    // to compare positions.
    EXPECT_FALSE(RowSetIterator<Row>(rows) == RowSetIterator<Row>(rows));
    EXPECT_EQ(ErrorOf([] { *RowSetIterator<Row>(); }), "Dereferencing an end of data iterator");
    EXPECT_EQ(ErrorOf([] {
                  RowSetIterator<Row> end;
                  ++end;
              }),
              "Incrementing an end of data iterator");
}

TEST_F(RowSetTest, TransformMapsEachRow)
{
    auto names =
        TransformRowSet(Query(TwoRows), [](const Row& row) { return Rdbms::ToWString(row.dss_parameter_name); });
    ASSERT_FALSE(names->AtEnd());
    EXPECT_EQ(names->Current(), L"a");
    names->MoveNext();
    EXPECT_EQ(names->Current(), L"e");
    names->MoveNext();
    EXPECT_TRUE(names->AtEnd());
    // A transformed row set refuses Current at its end, whereas the statement's own row set still
    // shows its last row there.
    EXPECT_EQ(ErrorOf([&] { names->Current(); }), "At end of data");

    auto none = TransformRowSet(Query(NoRows), [](const Row& row) { return Rdbms::ToWString(row.dss_parameter_name); });
    EXPECT_TRUE(none->AtEnd());
    EXPECT_TRUE(none->WasEmpty());
    EXPECT_EQ(ErrorOf([&] { none->Current(); }), "At end of data");
}

TEST(EmptyRowSet, HasNoRows)
{
    std::shared_ptr<IRowSet<Row>> rows = std::make_shared<EmptyRowSet<Row>>();
    EXPECT_TRUE(rows->AtEnd());
    EXPECT_TRUE(rows->WasEmpty());
    EXPECT_EQ(GetOnlyRow(rows), nullptr);
    // std::as_const selects the const overload of Current, so both overloads are covered.
    for (const auto& call : std::vector<std::function<void()>>{[&] { rows->MoveNext(); }, [&] { rows->Current(); },
                                                               [&] { std::as_const(*rows).Current(); }}) {
        try {
            call();
            // Reached only when the call did not throw. ADD_FAILURE records the failure without
            // leaving the loop, so the remaining calls are still tried.
            ADD_FAILURE();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "empty RowSet");
        }
    }
}

}  // namespace
}  // namespace Orvalin::Dao
