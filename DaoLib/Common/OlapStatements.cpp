#include "DaoLib/Common/OlapStatements.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"

namespace Orvalin::Dao {

std::wstring ObjectKeyByNameLines(std::wstring_view prefix, std::wstring_view indent, std::wstring_view name)
{
    std::wstring lines(indent);
    lines += L"SELECT oo_obj_key\n";
    lines += indent;
    lines += L"FROM ";
    lines += prefix;
    lines += L"vq_obj_object\n";
    lines += indent;
    lines += L"WHERE " + UpperEquals(L"oo_name", name) + L"\n";
    return lines;
}

std::wstring ObjectAndNameCondition(std::wstring_view prefix, std::wstring_view keyColumn, std::wstring_view objectName,
                                    std::wstring_view nameColumn, std::wstring_view name)
{
    std::wstring condition = L"WHERE ";
    condition += keyColumn;
    condition +=
        L" = (\n" + ObjectKeyByNameLines(prefix, L"    ", objectName) + L")\nAND " + UpperEquals(nameColumn, name);
    return condition;
}

std::wstring OlapDimensionKeyLines(std::wstring_view prefix, std::wstring_view dimension, std::wstring_view sourceTable)
{
    std::wstring lines = L"    SELECT od_obj_key\n    FROM ";
    lines += prefix;
    lines += L"vq_olap_dim\n    WHERE " + UpperEquals(L"od_dim_name", dimension) + L"\n    AND " +
             UpperEquals(L"CAST(od_source_table as varchar(4000))", sourceTable) + L"\n)";
    return lines;
}

std::wstring UpperLongColumn(DaoClassVariant variant, std::wstring_view column, std::wstring_view sqlServerCast)
{
    std::wstring text = L"UPPER(";
    switch (variant) {
        case DaoClassVariant::Db2:
            text += L"CHAR(";
            text += column;
            text += L")";
            break;
        case DaoClassVariant::SqlServer:
            text += L"CAST(";
            text += column;
            text += L" ";
            text += sqlServerCast;
            text += L")";
            break;
        default:
            text += column;
            break;
    }
    return text + L")";
}

std::wstring ObjectItemsQuery(const Rdbms::IRepositorySettings& settings, const std::wstring& selectList,
                              std::wstring_view table, std::wstring_view keyColumn, std::int32_t key)
{
    const std::wstring& prefix = settings.TablePrefix();
    std::wstring sql = L"SELECT " + selectList + L"\nFROM " + prefix;
    sql += table;
    sql += L", " + prefix + L"vq_obj_object\nWHERE ";
    sql += keyColumn;
    sql += L" = " + std::to_wstring(key) + L"\nAND ";
    sql += keyColumn;
    sql += L" = oo_obj_key" + settings.StatementTerminator();
    return sql;
}

std::wstring SourceNameJoinQuery(const Rdbms::IRepositorySettings& settings, const std::wstring& selectList,
                                 const SourceNameJoin& join, std::int32_t leftOutKey, std::wstring_view sourceTable,
                                 std::wstring_view sourceColumn)
{
    const std::wstring& prefix = settings.TablePrefix();
    return L"SELECT " + selectList + L"\nFROM " + prefix + join.firstTable + L", " + prefix + join.secondTable + L", " +
           prefix + L"vq_obj_object\nWHERE " + join.tablesJoined + L"\nAND " + join.objectJoined + L"\nAND " +
           UpperEquals(join.sourceTableColumn, sourceTable) + L"\nAND " +
           UpperEquals(join.sourceColumnColumn, sourceColumn) + L"\nAND " + join.objectKeyColumn + L" NOT IN (" +
           std::to_wstring(leftOutKey) + L")" + settings.StatementTerminator();
}

std::int32_t InsertOlapDatabase(Rdbms::IStatement& statement, const Rdbms::IRepositorySettings& settings,
                                DaoClassVariant variant, const std::wstring& table, const std::wstring& columnPrefix,
                                const std::wstring& name, const std::wstring& description)
{
    const std::wstring& prefix = settings.TablePrefix();
    const std::wstring& terminator = settings.StatementTerminator();
    const std::wstring sequence = table + L"_seq";
    const std::wstring& c = columnPrefix;
    const MadeKey key = MadeKeyOf(variant, c + L"_db_key", sequence);
    const std::wstring now = CurrentTimeText(variant);
    RequireFitsColumn(table, c + L"_db_name", name);
    RequireFitsColumn(table, c + L"_description", description);
    statement.ExecDirect(L"INSERT INTO " + prefix + table + L" (" + key.column + c + L"_db_name, " + c +
                         L"_description, " + c + L"_created, " + c + L"_updated) VALUES (" + key.value + L"'" +
                         EscapeSqlQuotes(name) + L"', '" + EscapeSqlQuotes(description) + L"', " + now + L", " + now +
                         L")" + terminator);
    const std::wstring teradataLookup = L"SELECT " + c + L"_db_key FROM " + prefix + table + L" WHERE " +
                                        UpperEquals(c + L"_db_name", name) + L" AND " +
                                        UpperEquals(c + L"_description", description);
    return ReadBackKey(statement, MadeKeyQuery(variant, sequence, teradataLookup) + terminator);
}

}  // namespace Orvalin::Dao
