/*
 * Builds and runs the SQL that matches objects with the extended property definitions enabled for
 * them and the values they hold. The three row queries share the FROM text of Source() and differ
 * in their select list and WHERE clause. The count query writes its own text, because its scopes
 * come from the caller's list and not from the scope tables. Both texts read a connection's
 * database type through the same CASE expression, so a default database type means the same in
 * each.
 */
#include "DaoLib/ExtendedProperties/ListDefinedExtendedPropertiesJoin.h"

#include <string>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Compared with oo_type_key in the count, so that the tests on dc_type and db_type apply to
// objects of this type only.
constexpr std::int32_t ConnectionObjectType = 11;
// Decides only how an empty IN list is written.
constexpr int TeradataRdbmsType = 4;

// The database type of each connection, its NULL or 0 read as `rdbmsType`.
std::wstring ConnectionDatabaseType(const std::wstring& rdbmsType, const wchar_t* separator)
{
    // NULL needs a branch of its own: in SQL, NULL = 0 is not true, so such a row would fall
    // through to ELSE and stay NULL. With type 2, both an empty and a 0 dc_db_type_ind give 2,
    // while a stored 5 stays 5. The separator is layout only and must be white space.
    return std::wstring(L"CASE WHEN dc_db_type_ind IS NULL THEN ") + rdbmsType + separator +
           L"WHEN dc_db_type_ind = 0 THEN " + rdbmsType + separator + L"ELSE dc_db_type_ind END db_type";
}

// An IN list of the items; Teradata wants a query where the list is empty.
std::wstring InList(const std::vector<std::wstring>& items, int rdbmsType)
{
    // IN () is not valid SQL. A comparison with NULL is never true, so an empty list makes its
    // condition match no row while the statement still parses.
    if (items.empty())
        return rdbmsType == TeradataRdbmsType ? L"SELECT NULL" : L"NULL";
    // The items go into the SQL as they are, so texts must arrive already quoted.
    return JoinWithCommaSpace(items);
}

}  // namespace

// The settings are kept by reference and read again for each query, so they must outlive this
// object; the statement is shared.
ListDefinedExtendedPropertiesJoin::ListDefinedExtendedPropertiesJoin(const Rdbms::IRepositorySettings& settings,
                                                                     std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// Every object with the definitions enabled for it and the values it holds
// for them: connection-type scopes by dc_type, database-type scopes by the
// connection's database type, object-type scopes by the object's type (for
// an index, the type of its table); where several kinds match, the first of
// connection type, database type, object type gives the definition.
std::wstring ListDefinedExtendedPropertiesJoin::Source() const
{
    const std::wstring& p = m_settings.TablePrefix();
    // Gives the links of scopes that set one kind of type and leave the other two NULL. The text
    // stops after the alias, so each use must go on with its own ON condition.
    const auto enabled = [&p](const wchar_t* conType, const wchar_t* dbType, const wchar_t* objType,
                              const wchar_t* name) {
        return L"LEFT JOIN ( SELECT * FROM " + p + L"vq_ext_prop_scope \nJOIN " + p +
               L"vq_ext_prop_def_scope \nON eps_id = epds_scope_id \nWHERE eps_con_type " + conType +
               L" \nAND eps_db_type " + dbType + L" \nAND eps_obj_type " + objType + L" \n) " + name + L" \n";
    };
    // The LEFT JOINs keep objects that are no index or no connection. For a table, index_parent is
    // NULL and COALESCE falls back to its own type; for an object without a vq_dbc_connect row,
    // dc_type and db_type are NULL, so neither connection join matches. COALESCE then picks one
    // definition per joined row: keys 5, 7 and NULL give 5. The last two joins are inner, so an
    // object without an enabled definition, or without a value for it, drops out.
    return L"FROM " + p + L"vq_obj_object obj\nLEFT JOIN " + p +
           L"vq_index_header\nON obj.oo_obj_key = ih_index_key\n" + L"LEFT JOIN " + p +
           L"vq_obj_object index_parent\nON ih_obj_key = index_parent.oo_obj_key\n" +
           L"LEFT JOIN ( SELECT dc_obj_key, dc_type, " +
           ConnectionDatabaseType(std::to_wstring(m_settings.RdbmsType()), L" ") + L" FROM " + p +
           L"vq_dbc_connect \n) connection \nON obj.oo_obj_key = dc_obj_key \n" +
           enabled(L"IS NOT NULL", L"IS NULL", L"IS NULL", L"enabled_fs_connection_prop") +
           L"ON dc_type = enabled_fs_connection_prop.eps_con_type \n" +
           enabled(L"IS NULL", L"IS NOT NULL", L"IS NULL", L"enabled_db_connection_prop") +
           L"ON connection.db_type = enabled_db_connection_prop.eps_db_type \n" +
           enabled(L"IS NULL", L"IS NULL", L"IS NOT NULL", L"enabled_table_object_prop") +
           L"ON COALESCE(index_parent.oo_type_key, obj.oo_type_key) = enabled_table_object_prop.eps_obj_type\n" +
           L"JOIN " + p +
           L"vq_ext_prop_def \nON COALESCE(enabled_fs_connection_prop.epds_def_key, "
           L"enabled_db_connection_prop.epds_def_key, enabled_table_object_prop.epds_def_key) = epd_key \n" +
           L"JOIN " + p + L"vq_ext_prop_value \nON obj.oo_obj_key = epv_obj_key \nAND epd_key = epv_def_key \n";
}

// DISTINCT is needed because one definition can reach an object through several scope links, and
// each would give the same row again.
IListDefinedExtendedPropertiesJoin::RowSet ListDefinedExtendedPropertiesJoin::GetAll()
{
    return MakeRdbmsRowSet<ListDefinedExtendedPropertiesJoinRow>(
        m_statement, L"SELECT DISTINCT " + ColumnListOf<ListDefinedExtendedPropertiesJoinRow>() + L" \n" + Source() +
                         m_settings.StatementTerminator());
}

IListDefinedExtendedPropertiesJoin::RowSet ListDefinedExtendedPropertiesJoin::GetByObjKey(std::int32_t objectKey)
{
    // Source() ends in a line break, so the WHERE clause can follow directly. The key is an
    // integer and needs no quoting.
    return MakeRdbmsRowSet<ListDefinedExtendedPropertiesJoinRow>(
        m_statement, L"SELECT DISTINCT " + ColumnListOf<ListDefinedExtendedPropertiesJoinRow>() + L" \n" + Source() +
                         L"WHERE obj.oo_obj_key = " + std::to_wstring(objectKey) + L" " +
                         m_settings.StatementTerminator());
}

IListDefinedExtendedPropertiesJoin::RowSet ListDefinedExtendedPropertiesJoin::GetObjectNames()
{
    // The three NULLs hold the places of the other columns, so that the name still arrives in the
    // fourth. DISTINCT therefore works on the name alone: two objects of the same name give one
    // row.
    return MakeRdbmsRowSet<ListDefinedExtendedPropertiesJoinRow>(
        m_statement, L"SELECT DISTINCT NULL, NULL, NULL, obj.oo_name \n" + Source() + m_settings.StatementTerminator());
}

// Sorts the ticked scopes into one list per kind of type, then counts the definition's values
// whose object matches at least one list. With nothing ticked, all three lists are empty and no
// value matches.
std::int32_t ListDefinedExtendedPropertiesJoin::CountValuesInScopes(
    std::int32_t definitionKey, const std::vector<IExtPropScopeTable::Scope>& scopes)
{
    std::vector<std::wstring> connectionTypes;
    std::vector<std::wstring> databaseTypes;
    std::vector<std::wstring> objectTypes;
    for (const auto& scope : scopes) {
        if (!scope.marked)
            continue;
        // 0 stands for no connection type here, and -1 below for no database or object type. A
        // ticked scope with connection type 'D' and -1 twice adds only to the first list; a scope
        // with several types set adds to each list concerned.
        if (scope.connectionType != 0)
            connectionTypes.push_back(QuoteSqlString(std::wstring(1, scope.connectionType)));
        if (scope.databaseType != -1)
            databaseTypes.push_back(std::to_wstring(scope.databaseType));
        if (scope.objectType != -1)
            objectTypes.push_back(std::to_wstring(scope.objectType));
    }
    const int rdbmsType = m_settings.RdbmsType();
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring connection = std::to_wstring(ConnectionObjectType);
    // The three conditions are joined by OR over one value row, so an object that fits two of them
    // is not counted once for each. A list written as NULL makes its own condition unknown, which
    // does not stop another from being true. The connection join must stay a LEFT JOIN, or objects
    // that are no connection would be lost before the object type test. A 'D' connection with
    // database type 0 in a repository of type 2 counts under database type 2.
    return QueryIntegerValue(*m_statement,
                             L"   SELECT COUNT(epv_obj_key)\n"
                             L"     FROM " +
                                 p +
                                 L"vq_obj_object\n"
                                 L"LEFT JOIN (SELECT dc_obj_key,\n"
                                 L"                  dc_type,\n"
                                 L"                  " +
                                 ConnectionDatabaseType(std::to_wstring(rdbmsType), L"\n                       ") +
                                 L"\n"
                                 L"             FROM " +
                                 p +
                                 L"vq_dbc_connect\n"
                                 L"          ) connection\n"
                                 L"       ON oo_obj_key = dc_obj_key\n"
                                 L"     JOIN " +
                                 p +
                                 L"vq_ext_prop_value\n"
                                 L"       ON oo_obj_key = epv_obj_key\n"
                                 L"    WHERE epv_def_key = " +
                                 std::to_wstring(definitionKey) +
                                 L"\n"
                                 L"      AND (   (    oo_type_key = " +
                                 connection +
                                 L"\n"
                                 L"               AND dc_type IN (" +
                                 InList(connectionTypes, rdbmsType) +
                                 L")\n"
                                 L"              )\n"
                                 L"           OR (    oo_type_key = " +
                                 connection +
                                 L"\n"
                                 L"               AND dc_type IN ('D', 'O')\n"
                                 L"               AND connection.db_type IN (" +
                                 InList(databaseTypes, rdbmsType) +
                                 L")\n"
                                 L"              )\n"
                                 L"           OR oo_type_key IN (" +
                                 InList(objectTypes, rdbmsType) +
                                 L")\n"
                                 L"          )" +
                                 m_settings.StatementTerminator(),
                             0);
}

// The factory calls this by a name expanded from DaoKinds.def, so it must stay Make followed by
// the kind's name.
std::shared_ptr<IListDefinedExtendedPropertiesJoin> MakeListDefinedExtendedPropertiesJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ListDefinedExtendedPropertiesJoin, ListDefinedExtendedPropertiesJoin>(args);
}

}  // namespace Orvalin::Dao
