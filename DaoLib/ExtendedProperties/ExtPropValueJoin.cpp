/*
 * Lists the definitions enabled for a connection, database or object type together with the values
 * an object holds for them. Each public method turns its question into three conditions on the
 * scope columns, one with a value and two "IS NULL", and hands them to Select. Select places them
 * in the subquery from EnabledPropertiesInScope and joins the stored values and the definitions to
 * it.
 */
#include "DaoLib/ExtendedProperties/ExtPropValueJoin.h"

#include "DaoLib/ExtendedProperties/ExtPropDefScopeJoin.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// A condition includes its operator, because it may be either "= 5" or "IS NULL"; comparing with
// "= NULL" would match no row.
const wchar_t* const NoValue = L"IS NULL";
constexpr std::int32_t IndexObjectType = 10;

}  // namespace

ExtPropValueJoin::ExtPropValueJoin(const Rdbms::IRepositorySettings& settings,
                                   std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

IExtPropValueJoin::RowSet ExtPropValueJoin::GetForConnectionType(std::int32_t objectKey, wchar_t connectionType)
{
    return Select(objectKey, ConnectionTypeCondition(connectionType), NoValue, NoValue, false);
}

IExtPropValueJoin::RowSet ExtPropValueJoin::GetForDatabaseType(std::int32_t objectKey, std::int32_t databaseType)
{
    return Select(objectKey, NoValue, L"= " + std::to_wstring(databaseType), NoValue, false);
}

IExtPropValueJoin::RowSet ExtPropValueJoin::GetForObjectType(std::int32_t objectKey, std::int32_t objectTypeKey)
{
    return Select(objectKey, NoValue, NoValue, ObjectTypeCondition(objectKey, objectTypeKey), false);
}

IExtPropValueJoin::RowSet ExtPropValueJoin::GetForObjectTypeWithIndexes(std::int32_t objectKey,
                                                                        std::int32_t objectTypeKey)
{
    return Select(objectKey, NoValue, NoValue, ObjectTypeCondition(objectKey, objectTypeKey), true);
}

// For an index, `objectKey` is the index key and the type is found by the database in two steps.
// If index 42 belongs to object 7 and object 7 has type 3, the condition amounts to "= 3". When
// the index has no header row the subquery yields NULL, no scope matches and the result is empty.
std::wstring ExtPropValueJoin::ObjectTypeCondition(std::int32_t objectKey, std::int32_t objectTypeKey) const
{
    if (objectTypeKey != IndexObjectType)
        return L"= " + std::to_wstring(objectTypeKey);
    const std::wstring& prefix = m_settings.TablePrefix();
    return L"= (SELECT oo_type_key FROM " + prefix + L"vq_obj_object WHERE oo_obj_key = (SELECT ih_obj_key FROM " +
           prefix + L"vq_index_header WHERE ih_index_key = " + std::to_wstring(objectKey) + L"))";
}

IExtPropValueJoin::RowSet ExtPropValueJoin::Select(std::int32_t objectKey, const std::wstring& connectionCondition,
                                                   const std::wstring& databaseCondition,
                                                   const std::wstring& objectCondition, bool withIndexes)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    const std::wstring key = std::to_wstring(objectKey);
    // The keys whose values are wanted: the object alone, or the object and its indexes. UNION ALL
    // needs no removal of duplicates, since IN just tests membership.
    const std::wstring heldBy = withIndexes ? L"IN (SELECT oo_obj_key FROM " + prefix +
                                                  L"vq_obj_object WHERE oo_obj_key = " + key +
                                                  L" UNION ALL\n"
                                                  L"                                  SELECT ih_index_key FROM " +
                                                  prefix +
                                                  L"vq_index_header\n"
                                                  L"                                  WHERE ih_obj_key = " +
                                                  key + L")"
                                            : L"= " + key + L"\n";
    // The object filter sits inside the joined subquery. In an outer WHERE it would drop the
    // definitions without a value, which the LEFT JOIN is there to keep. With indexes, a
    // definition held by the object and one index gives two rows, and one held by neither gives a
    // single row with a NULL oo_name; where NULL names sort depends on the RDBMS. The text from
    // EnabledPropertiesInScope ends in a line feed, so LEFT JOIN can follow at once.
    return MakeRdbmsRowSet<ExtPropValueJoinRow>(
        m_statement,
        L"   SELECT epd_key, epd_variable_name, epd_display_name, epd_desc, epv_value, epd_mask, "
        L"stored_prop.oo_name\n"
        L"     FROM " +
            EnabledPropertiesInScope(prefix, connectionCondition, databaseCondition, objectCondition) +
            L"LEFT JOIN (SELECT *\n"
            L"             FROM " +
            prefix +
            L"vq_ext_prop_value\n"
            L"             JOIN " +
            prefix +
            L"vq_obj_object\n"
            L"               ON epv_obj_key = oo_obj_key\n"
            L"            WHERE epv_obj_key " +
            heldBy +
            L"          ) stored_prop\n"
            L"       ON epds_def_key = epv_def_key\n"
            L"     JOIN " +
            prefix +
            L"vq_ext_prop_def\n"
            L"       ON epds_def_key = epd_key\n" +
            (withIndexes ? L" ORDER BY oo_name, epd_order" : L" ORDER BY epd_order") +
            m_settings.StatementTerminator());
}

std::shared_ptr<IExtPropValueJoin> MakeExtPropValueJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ExtPropValueJoin, ExtPropValueJoin>(args);
}

}  // namespace Orvalin::Dao
