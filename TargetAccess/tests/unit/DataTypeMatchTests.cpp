// The comparison of a repository data type with a target's catalog type per
// database type, the pairing of columns it serves, and the growth of the
// change list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/TableChangeList.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::TargetAccess {
namespace {

TEST(DataTypesMatch, SynonymsAndSizesPerDatabaseType)
{
    struct Case {
        int type;
        CString repository;
        CString target;
        int length;
        int precision;
        int scale;
        bool match;
    };
    const Case cases[] = {
        // Identical texts match before any parsing.
        {2, L"VARCHAR(50)", L"VARCHAR(50)", 0, 0, 0, true},
        {2, L"varchar(50)", L"varchar", 0, 50, 0, true},
        {2, L"varchar(50)", L"varchar", 0, 40, 0, false},
        {2, L"varchar(50)", L"char", 0, 50, 0, false},
        // SQL Server: integer becomes int, whose sizes do not count.
        {2, L"integer", L"int", 0, 10, 0, true},
        {2, L"nvarchar(max)", L"nvarchar", 0, 0, 0, true},
        {2, L"nvarchar(max)", L"nvarchar", 0, 100, 0, false},
        {2, L"datetime2(7)", L"datetime2", 0, 0, 7, true},
        {2, L"datetime2(7)", L"datetime2", 0, 0, 3, false},
        {2, L"dec(10,2)", L"decimal", 0, 10, 2, true},
        {2, L"decimal(10, 3)", L"decimal", 0, 10, 2, false},
        {2, L"INT IDENTITY(1,1)", L"INT", 0, 10, 0, true},
        {2, L"bigint generated always as identity", L"bigint", 0, 19, 0, true},
        {2, L"double precision", L"float", 0, 0, 0, true},
        {2, L"national char varying(20)", L"nvarchar", 0, 20, 0, true},
        {2, L"  character varying(5)  ", L" VARCHAR ", 0, 5, 0, true},
        // Custom has no rule for double precision.
        {13, L"double precision", L"float", 0, 0, 0, false},
        {13, L"integer", L"INT", 0, 10, 0, true},
        // Without rules, spaces do not matter.
        {1, L"DOUBLE PRECISION", L"DOUBLEPRECISION", 0, 0, 0, true},
        {1, L"integer", L"int", 0, 0, 0, false},
        // Oracle.
        {5, L"varchar2(100)", L"VARCHAR2", 100, 0, 0, true},
        {5, L"nvarchar2(100)", L"NVARCHAR2", 200, 0, 0, true},
        {5, L"nvarchar2(100)", L"NVARCHAR2", 100, 0, 0, false},
        {5, L"timestamp", L"TIMESTAMP(6)", 0, 0, 0, true},
        {5, L"timestamp with time zone", L"TIMESTAMP(6) WITH TIME ZONE", 0, 0, 0, true},
        {5, L"integer", L"NUMBER", 22, 0, 0, true},
        {5, L"varchar(30)", L"VARCHAR2", 30, 0, 0, true},
        {5, L"number(12,2)", L"NUMBER", 22, 12, 2, true},
        // Teradata: a precision of 0 takes the scale; characters their length.
        {4, L"decimal(10,0)", L"DECIMAL", 0, 0, 10, true},
        {4, L"numeric(10,2)", L"DECIMAL", 0, 10, 2, true},
        {4, L"character(10)", L"CHAR", 10, 0, 0, true},
        {4, L"varchar(10)", L"VARCHAR", 20, 0, 0, false},
        {4, L"byteint", L"TINYINT", 1, 3, 0, true},
        // Greenplum keeps the time zone words after the size; ParAccel takes
        // the rule for the plain name.
        {7, L"timestamp(3) without time zone", L"TIMESTAMP WITHOUT TIME ZONE", 3, 0, 0, true},
        {10, L"timestamp(3) without time zone", L"TIMESTAMP WITHOUT TIME ZONE", 3, 0, 0, true},
        {7, L"varchar(10)", L"character varying", 10, 0, 0, true},
        {7, L"varchar(10)", L"character varying", 20, 0, 0, false},
        {10, L"int", L"integer", 0, 32, 0, true},
        {10, L"decimal(12,2)", L"numeric", 0, 12, 2, true},
        {7, L"serial", L"integer", 0, 32, 0, true},
        {7, L"bigserial", L"bigint", 0, 64, 0, true},
        // The catalog's default precision of an unsized repository type.
        {7, L"timestamp", L"timestamp without time zone", 0, 6, 0, true},
        {10, L"timestamp", L"timestamp without time zone", 0, 6, 0, true},
        {10, L"time", L"time without time zone", 0, 6, 0, true},
        {7, L"timestamptz", L"timestamp with time zone", 0, 6, 0, true},
        {10, L"float8", L"double precision", 0, 53, 0, true},
        {7, L"double precision", L"double precision", 0, 53, 0, true},
        {7, L"timestamp", L"timestamp without time zone", 0, 3, 0, false},
        {7, L"timestamp(3)", L"timestamp without time zone", 0, 6, 0, false},
        {10, L"date", L"date", 0, 0, 0, true},
        // Db2 and Netezza.
        {3, L"float", L"DOUBLE", 0, 0, 0, true},
        {3, L"int", L"INTEGER", 0, 10, 0, true},
        {3, L"char(4)", L"CHARACTER", 0, 4, 0, true},
        {6, L"float8", L"DOUBLE", 0, 0, 0, true},
        {6, L"int8", L"BIGINT", 0, 19, 0, true},
        {6, L"varchar(12)", L"CHARACTER VARYING", 0, 12, 0, true},
        // PDW counts national characters in bytes.
        {11, L"nvarchar(20)", L"NVARCHAR", 40, 0, 0, true},
        {11, L"nvarchar(20)", L"NVARCHAR", 20, 0, 0, false},
        {11, L"integer", L"INT", 0, 10, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + Utf16ToUtf8(c.repository) + " / " + Utf16ToUtf8(c.target));
        EXPECT_EQ(TargetOperations::DataTypesMatch(c.type, c.repository, c.target, c.length, c.precision, c.scale),
                  c.match);
    }
}

std::unique_ptr<structVqlColumns> Columns(const std::vector<std::pair<CString, CString>>& columns)
{
    std::unique_ptr<structVqlColumns> list = structVqlColumns::Create();
    for (const auto& [name, type] : columns) {
        structVqlColumn& column = list->columns[static_cast<std::size_t>(++list->count)];
        column.colName = name;
        column.dataType = type;
        column.length = type == L"character varying" ? 10 : 0;
    }
    return list;
}

TEST(MatchColumns, ByNameThenByPositionAndType)
{
    std::vector<int> targetToRepository;
    std::vector<int> repositoryToTarget;
    // ID by name; name2 where name stood, with its type; y is no integer x.
    auto target = Columns({{L"id", L"integer"}, {L"name", L"character varying"}, {L"x", L"date"}});
    auto repository = Columns({{L"ID", L"integer"}, {L"name2", L"varchar(10)"}, {L"y", L"integer"}});
    TargetOperations::MatchColumns(10, *target, *repository, targetToRepository, repositoryToTarget);
    EXPECT_EQ(targetToRepository, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(repositoryToTarget, (std::vector<int>{0, 1, 2, 0}));

    // Another order; a renamed column of another type finds no partner.
    target = Columns({{L"a", L"integer"}, {L"b", L"date"}, {L"c", L"date"}});
    repository = Columns({{L"b", L"date"}, {L"a", L"integer"}, {L"d", L"varchar(10)"}, {L"e", L"date"}});
    TargetOperations::MatchColumns(10, *target, *repository, targetToRepository, repositoryToTarget);
    EXPECT_EQ(targetToRepository, (std::vector<int>{0, 2, 1, 0}));
    EXPECT_EQ(repositoryToTarget, (std::vector<int>{0, 2, 1, 0, 0}));

    // Vectors of earlier use are sized anew; empty lists pair nothing.
    target = Columns({});
    TargetOperations::MatchColumns(10, *target, *repository, targetToRepository, repositoryToTarget);
    EXPECT_EQ(targetToRepository, (std::vector<int>{0}));
    EXPECT_EQ(repositoryToTarget, (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(TableChangeList, EntriesReadBackAsWrittenWhateverTheArraysHeld)
{
    structTableChangeList changes;
    changes.status.assign(1, 77);
    changes.ddl.assign(1, TargetSql(L"stale"));
    for (std::uint32_t i = 0; i < 40; ++i)
        changes.Append(i == 0 ? 0 : 8, 500, i, L"t - c" + std::to_wstring(i), L"Add Column c.",
                       i == 0 ? TargetSql() : TargetSql(L"ALTER TABLE t ADD c int{VQ_EOS}"));
    ASSERT_EQ(changes.count, 40);
    EXPECT_EQ(changes.status[0], 0u);
    EXPECT_EQ(changes.ddl[0].Text(), L"") << "a validation entry reads back no DDL";
    EXPECT_EQ(changes.columnKey[39], 39u);
    EXPECT_EQ(changes.name[39], L"t - c39");
    EXPECT_GE(changes.description.size(), 40u);
}

}  // namespace
}  // namespace Orvalin::TargetAccess
