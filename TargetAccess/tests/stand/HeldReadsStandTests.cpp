// The repository reads of an index and of a table's comments answered from a
// loop's object snapshot on the stand: the rows the snapshot read make the
// index and comment statements the single reads make, and once a statement
// of the program writes one of the tables read, the next reads go to the
// repository and see every row.
#include <gtest/gtest.h>

#include <string>

#include "CommonLib/SqlText.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/MetaStatementSlot.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/tests/stand/TargetStand.h"

namespace Orvalin::TargetAccess {
namespace {

const CString kStatementEnd = L"{VQ_EOS}";

class HeldTargetReads : public Testing::TargetStand {
protected:
    static void Put(const std::wstring& sql) { Repository().Execute(ReplaceAll(sql, L"$", MetaSchemaPrefix())); }

    // A write of the program's own, on one of its repository slots.
    void Write(const std::wstring& sql)
    {
        MetaStatementSlot slot(*meta);
        ASSERT_TRUE(slot.Held());
        EXPECT_TRUE(slot.Execute(ReplaceAll(sql, L"$", MetaSchemaPrefix()), L"The write failed.", false))
            << Utf16ToUtf8(meta->lastError);
    }

    // Fact table 500, sales.orders, on a ParAccel target.
    static structVqlObject Table()
    {
        structVqlObject table;
        table.objKey = 500;
        table.objType = 5;
        table.typeName = L"Fact Table";
        table.connectionKey = 600;
        table.dbType = 10;
        table.name = L"orders";
        table.schema = L"sales";
        table.qualifiedName = L"sales.orders";
        table.secondQualifiedName = L"sales.orders";
        table.schemaQualifiedName = L"sales.orders";
        table.terminator = L";";
        return table;
    }
};

TEST_F(HeldTargetReads, AWriteOfTheProgramOnTheWayIsInTheNextRead)
{
    Put(L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (500, 'orders', 5), (7, 'orders_ix', "
        L"10)");
    Put(L"INSERT INTO $vq_fact_tab (ft_obj_key, ft_table_name, ft_description) VALUES (500, 'orders', 'Orders')");
    // The column keys are the repository's to make, the program's write too.
    const auto addColumn = [](int number, const std::wstring& name, const std::wstring& text) {
        return L"INSERT INTO $vq_fact_col (fc_obj_key, fc_col_name, fc_order, fc_src_strategy) VALUES (500, '" + name +
               L"', " + std::to_wstring(number) + L", " + (text.empty() ? L"NULL" : QuoteSqlString(text)) + L")";
    };
    const auto addIndexColumn = [](int number, const std::wstring& name) {
        return L"INSERT INTO $vq_index_col (ic_index_key, ic_column_no, ic_column) VALUES (7, " +
               std::to_wstring(number) + L", '" + name + L"')";
    };
    Put(addColumn(2, L"note", L"Free text"));
    Put(addColumn(1, L"id", L"The key"));
    Put(addColumn(3, L"flag", L""));
    Put(L"INSERT INTO $vq_index_header (ih_obj_key, ih_index_key, ih_index_name, ih_active) VALUES (500, 7, "
        L"'orders_ix', 'Y')");
    Put(addIndexColumn(2, L"b"));
    Put(addIndexColumn(1, L"a"));

    // The index loop's and the table loop's statements of the index and
    // the table.
    const CString description = L"Orders";
    const auto statements = [&] {
        operations->messageBuffer.clear();
        structVqlObject table = Table();
        std::int32_t tableKey = 0;
        EXPECT_TRUE(operations->HoldIndexHeader(7, tableKey));
        EXPECT_EQ(tableKey, 500);
        EXPECT_TRUE(operations->CreateIndex(table, 7, false, true, true)) << Utf16ToUtf8(operations->GetLastError());
        EXPECT_TRUE(operations->ApplyComments(table, false, nullptr, nullptr, &description));
        return operations->messageBuffer;
    };
    // The comment read has no order of its own: the repository's.
    const CString comments = L"COMMENT ON TABLE sales.orders IS 'Orders' ;" + kStatementEnd +
                             L"COMMENT ON COLUMN sales.orders.note IS 'Free text' ;" + kStatementEnd +
                             L"COMMENT ON COLUMN sales.orders.id IS 'The key' ;" + kStatementEnd;
    const CString single = statements();
    EXPECT_EQ(single, L"CREATE INDEX orders_ix ON sales.orders (a,b);" + kStatementEnd + comments);

    ASSERT_TRUE(meta->TakeObjectSnapshot({500, 7})) << Utf16ToUtf8(meta->lastError);
    EXPECT_EQ(statements(), single);
    // Rows written past the program: the snapshot still answers.
    Put(addIndexColumn(3, L"c"));
    Put(addColumn(4, L"amount", L"The amount"));
    EXPECT_EQ(statements(), single);

    Write(addColumn(5, L"region", L"The region"));
    EXPECT_EQ(statements(), L"CREATE INDEX orders_ix ON sales.orders (a,b,c);" + kStatementEnd + comments +
                                L"COMMENT ON COLUMN sales.orders.amount IS 'The amount' ;" + kStatementEnd +
                                L"COMMENT ON COLUMN sales.orders.region IS 'The region' ;" + kStatementEnd);
    EXPECT_TRUE(view->Of(L"error: ").empty());
}

}  // namespace
}  // namespace Orvalin::TargetAccess
