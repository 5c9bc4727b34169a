// The object and column records: their starting values and their copies.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <stdexcept>

#include "MetaAccess/VqlRecords.h"

namespace Orvalin {
namespace {

TEST(VqlRecords, ANewObjectStartsUnreadWithItsTypesUnknown)
{
    const structVqlObject object;
    EXPECT_FALSE(object.found);
    for (const int minusOne :
         {object.existsInTarget, object.connectionDbType, object.dbType, object.parentObjKey, object.parentObjType})
        EXPECT_EQ(minusOne, -1);
    for (const int zero : {object.objKey, object.objType, object.connectionKey, object.targetKey, object.getKey,
                           object.buildKey, object.updateKey, object.scriptKey})
        EXPECT_EQ(zero, 0);
    EXPECT_FALSE(object.artificialKeyUsesSequence || object.isHistoryType || object.isRangeType || object.isView);
    EXPECT_TRUE(object.name.empty() && object.qualifiedName.empty() && object.parentName.empty());
    for (const CString& doc : object.docs)
        EXPECT_TRUE(doc.empty());
}

TEST(VqlRecords, ACopyOfAFilledObjectEqualsItFieldByField)
{
    structVqlObject filled;
    filled.found = true;
    filled.objKey = 42;
    filled.objType = 69;
    filled.name = L"stage_\u00e9";
    filled.qualifiedName = L"DW.dbo.stage_\u00e9";
    filled.parentName = L"fact_sales";
    for (int i = 0; i < VqlDocCount; ++i)
        filled.docs[static_cast<std::size_t>(i)] = L"doc " + std::to_wstring(i + 1);

    const structVqlObject copied(filled);
    EXPECT_EQ(copied, filled);
    EXPECT_EQ(copied.docs[15], L"doc 16");
    structVqlObject assigned;
    assigned = filled;
    EXPECT_EQ(assigned, filled);
    assigned.docs[7] += L"!";
    EXPECT_NE(assigned, filled) << "every doc takes part";
}

TEST(VqlRecords, ANewColumnListReadsAsEmptyEntriesUpToItsLastAndKeepsWhatIsWritten)
{
    const std::unique_ptr<structVqlColumns> columns = structVqlColumns::Create();
    ASSERT_NE(columns, nullptr);
    EXPECT_FALSE(columns->filled);
    EXPECT_EQ(columns->objKey, 0);
    EXPECT_EQ(columns->objType, 0);
    EXPECT_EQ(columns->dbType, -1);
    EXPECT_EQ(columns->count, 0);
    const structVqlColumn empty;
    const structVqlColumns& read = *columns;
    for (std::size_t i = 0; i <= structVqlColumns::MaxColumns; ++i)
        EXPECT_EQ(read.columns[i], empty) << i;
    EXPECT_THROW((void)read.columns[structVqlColumns::MaxColumns + 1], std::out_of_range);
    EXPECT_THROW(columns->columns[structVqlColumns::MaxColumns + 1], std::out_of_range);

    // An entry written keeps its place while later ones are made; those
    // between read as new ones.
    structVqlColumn& third = columns->columns[3];
    third.colName = L"c3";
    columns->columns[structVqlColumns::MaxColumns].colName = L"last";
    EXPECT_EQ(third.colName, L"c3");
    EXPECT_EQ(read.columns[3].colName, L"c3");
    EXPECT_EQ(read.columns[structVqlColumns::MaxColumns].colName, L"last");
    EXPECT_EQ(read.columns[4], empty);
    EXPECT_EQ(empty.colKey, 0);
    EXPECT_FALSE(empty.compress || empty.additive || empty.eul || empty.artificialKey || empty.partitionColumn);
    EXPECT_EQ(empty.joinKind + empty.joinKindAsRead + empty.clusterOrder + empty.clusterSortOrder + empty.skewOrder, 0);
}

}  // namespace
}  // namespace Orvalin
