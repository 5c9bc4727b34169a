/*
 * Turns import records into rows of the source-mapping tables by handing each record to the table
 * object made for that kind of row. Names of other repository objects are not resolved in C++:
 * they become scalar subqueries placed in the insert in the position of a key, so the lookup and
 * the insert are one statement. InsertSourceMapping has to come first, as its result is the
 * mapping key that the other inserts take and InsertColumn reads the header row back inside its
 * subquery.
 */
#include "DaoLib/SourceMapping/InsertImportedSourceMappingsJoin.h"

#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Factory/MakeDaoClass.h"
#include "DaoLib/Rows/CoreRows.h"

namespace Orvalin::Dao {

InsertImportedSourceMappingsJoin::InsertImportedSourceMappingsJoin(const Rdbms::IRepositorySettings& settings,
                                                                   std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings),
      m_headers(CreateSourceMappingTabTable(settings, statement)),
      m_attributes(CreateSourceMappingAttTable(settings, statement)),
      m_extendedAttributes(CreateSourceMappingXatTable(settings, statement)),
      m_columns(CreateSourceMappingColTable(settings, statement))
{}

std::wstring InsertImportedSourceMappingsJoin::ObjectKeyByName(const std::wstring& name) const
{
    // The parentheses let the text stand where a single value is expected, so the name may match
    // at most one object, letter case aside.
    return L"(SELECT oo_obj_key FROM " + m_settings.TablePrefix() + L"vq_obj_object WHERE " +
           UpperEquals(L"oo_name", name) + L")";
}

std::int32_t InsertImportedSourceMappingsJoin::InsertSourceMapping(std::int32_t parentObjKey,
                                                                   const ImportedSourceMappingTabRow& row)
{
    return m_headers->InsertWithKeyTexts(
        parentObjKey, row.tableName, row.shortName, row.description, ObjectKeyByName(row.buildProcedureName),
        ObjectKeyByName(row.updateProcedureName), row.genSpec, row.where, row.attributes, row.docs);
}

void InsertImportedSourceMappingsJoin::InsertAttributes(std::int32_t sourceMappingKey,
                                                        const ImportedSourceMappingAttRow& row)
{
    m_attributes->InsertAttributes(sourceMappingKey, row.texts, ObjectKeyByName(row.updateTemplateName),
                                   ObjectKeyByName(row.customTemplateName));
}

void InsertImportedSourceMappingsJoin::InsertExtendedAttributes(std::int32_t sourceMappingKey,
                                                                const ImportedSourceMappingXatRow& row)
{
    m_extendedAttributes->Insert(sourceMappingKey, row.texts);
}

void InsertImportedSourceMappingsJoin::InsertColumn(std::int32_t sourceMappingKey, std::int32_t parentObjType,
                                                    const ImportedSourceMappingColRow& row)
{
    const auto [table, prefix] = GetMetaColTableNameAndColumnPrefix(parentObjType);
    const std::wstring& p = m_settings.TablePrefix();
    // A column name identifies a column within one object, so the search is tied to the parent
    // object recorded in the mapping's header. With prefix xx and mapping key 7, the subquery
    // returns the xx_col_key whose xx_obj_key equals smt_parent_obj_key of mapping 7 and whose
    // xx_col_name matches. parentObjType must be the type of that parent, because it decides which
    // column table is searched.
    const std::wstring parentColumn = L"(SELECT " + prefix + L"_col_key\n   FROM " + p + table + L"\n   JOIN " + p +
                                      L"vq_source_mapping_tab\n     ON " + prefix +
                                      L"_obj_key = smt_parent_obj_key\n  WHERE smt_source_mapping_key = " +
                                      std::to_wstring(sourceMappingKey) + L"\n    AND " +
                                      UpperEquals(prefix + L"_col_name", row.parentColumnName) + L")";
    m_columns->InsertColumnWithKeyExpression(sourceMappingKey, parentColumn, row.values);
}

std::shared_ptr<IInsertImportedSourceMappingsJoin> MakeInsertImportedSourceMappingsJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::InsertImportedSourceMappingsJoin, InsertImportedSourceMappingsJoin>(args);
}

}  // namespace Orvalin::Dao
