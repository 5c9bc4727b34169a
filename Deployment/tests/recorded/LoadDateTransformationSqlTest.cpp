// The load-date expression of custom targets: read from the repository once
// per process, the first time a load table of such a target is converted,
// and kept once a value has been read. This is the only test of the
// program that converts a load table of a custom target, so that the read
// it pins is the process's first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/DataTypeMappings/DatabaseTypeAttributesTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "Deployment/Xml/XapFile.h"
#include "Deployment/tests/unit/XapTestFiles.h"

namespace Orvalin::Deployment {
namespace {

using Dao::Testing::RecordedFactory;
using namespace XapTesting;

const std::string kCustomLoadTable = Application(
    "<storage_target_locations><storage_target_location name=\"lake\"><target_location_rdbms>Custom"
    "</target_location_rdbms></storage_target_location></storage_target_locations>"
    "<table_types><table_type name=\"Load\" parent=\"Load\"><internal_code>8</internal_code></table_type>"
    "</table_types>",
    "<tables><table name=\"load_lake\"><target_location>lake</target_location><assigned_table_types>"
    "<assigned_table_type parent=\"Load\">Load</assigned_table_type></assigned_table_types><columns>"
    "<column name=\"loaded\"><assigned_column_types><assigned_column_type>dss_load_date</assigned_column_type>"
    "</assigned_column_types></column></columns></table></tables>");

// The end of the load-date column's row: its transformation.
CString LoadDateOf(const std::shared_ptr<Dao::IDatabaseTypeAttributesTable>& attributes)
{
    CXapFile file(attributes);
    file.SetFileName(ScratchFile(kCustomLoadTable));
    file.SetRootName(L"application");
    file.SetRepositoryKind(false, true, false, false);
    EXPECT_TRUE(file.LoadApplication()) << Utf16ToUtf8(file.ErrorText());
    const CString text = AllStatements(file);
    const std::size_t end = text.find(L");\r\n", text.find(L"'loaded'"));
    const std::size_t start = text.rfind(L", 'A', ", end);
    return end == CString::npos || start == CString::npos ? text : text.substr(start, end - start);
}

TEST(LoadDateTransformationSql, ReadOncePerProcessOnceAValueIsKnown)
{
    InitialiseMetaSessionGlobals(2);
    RecordedFactory r(Dao::Testing::SqlServerForm);
    // The first read finds nothing, every later one a value.
    r.Answer<Dao::DatabaseTypeAttributesTableRow>(L"LoadDateTransformation", {});
    r.sql.Times(1);
    r.Answer<Dao::DatabaseTypeAttributesTableRow>(L"LoadDateTransformation",
                                                  {{L"LoadDateTransformation", L"1", L"13", L"CAST(now() AS it's)"}});
    const auto attributes = r.factory.CreateDatabaseTypeAttributesTable({});

    // The expression goes into a quoted literal: its quotes are doubled.
    // Nothing defined: the expression of every other type, and the next
    // conversion asks again.
    EXPECT_EQ(LoadDateOf(attributes), L", 'A', 'current_timestamp', 'current_timestamp'");
    EXPECT_EQ(LoadDateOf(attributes), L", 'A', 'CAST(now() AS it''s)', 'CAST(now() AS it''s)'");
    EXPECT_EQ(LoadDateOf(attributes), L", 'A', 'CAST(now() AS it''s)', 'CAST(now() AS it''s)'");
    // Once known, the value needs no repository at all.
    EXPECT_EQ(LoadDateOf(nullptr), L", 'A', 'CAST(now() AS it''s)', 'CAST(now() AS it''s)'");

    const std::wstring read = r.Sql(
        L"SELECT dta_key, dta_part_number, dta_db_type, dta_value\nFROM $vq_database_type_attributes\n"
        L"WHERE UPPER(dta_key) = UPPER('LoadDateTransformation') AND dta_part_number = 1 AND dta_db_type = 13");
    EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{read, read}));
}

}  // namespace
}  // namespace Orvalin::Deployment
