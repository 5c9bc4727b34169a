#pragma once
// Source mappings that arrive as import records of plain texts, written into
// the four source-mapping tables: the header, its attributes, its extended
// attributes and its columns. Where a record names another repository object
// (a build or update procedure, an update or custom template, a column of
// the mapping's parent object) the statement looks its key up by name when it
// runs, so that the key is the one of the repository written to; a name that
// no object bears gives NULL.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/SourceMapping/SourceMappingAttTable.h"
#include "DaoLib/SourceMapping/SourceMappingColTable.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"
#include "DaoLib/SourceMapping/SourceMappingXatTable.h"

namespace Orvalin::Dao {

// An imported header: its texts, and its routines by name.
struct ImportedSourceMappingTabRow {
    std::wstring tableName;
    std::wstring shortName;
    std::wstring description;
    std::wstring buildProcedureName;
    std::wstring updateProcedureName;
    std::wstring genSpec;
    std::wstring where;
    std::wstring attributes;
    SourceMappingDocs docs;
};

// An imported attribute row: its texts, and its templates by name.
struct ImportedSourceMappingAttRow {
    SourceMappingAttributeTexts texts;
    std::wstring updateTemplateName;
    std::wstring customTemplateName;
};

// An imported extended attribute row.
struct ImportedSourceMappingXatRow {
    SourceMappingXatTexts texts;
};

// An imported column: the parent object's column by name, and its values.
struct ImportedSourceMappingColRow {
    std::wstring parentColumnName;
    SourceMappingColumnValues values;
};

class IInsertImportedSourceMappingsJoin {
public:
    virtual ~IInsertImportedSourceMappingsJoin() = default;
    // The key of the new header, or -1 when it cannot be found again; the
    // other three take it for the same mapping.
    virtual std::int32_t InsertSourceMapping(std::int32_t parentObjKey, const ImportedSourceMappingTabRow& row) = 0;
    virtual void InsertAttributes(std::int32_t sourceMappingKey, const ImportedSourceMappingAttRow& row) = 0;
    virtual void InsertExtendedAttributes(std::int32_t sourceMappingKey, const ImportedSourceMappingXatRow& row) = 0;
    // The parent column is found through the mapping's header: without one
    // the column row keeps no parent column.
    virtual void InsertColumn(std::int32_t sourceMappingKey, std::int32_t parentObjType,
                              const ImportedSourceMappingColRow& row) = 0;
};

// Writes through four table objects of its own, made on its statement.
class InsertImportedSourceMappingsJoin : public IInsertImportedSourceMappingsJoin {
public:
    InsertImportedSourceMappingsJoin(const Rdbms::IRepositorySettings& settings,
                                     std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t InsertSourceMapping(std::int32_t parentObjKey, const ImportedSourceMappingTabRow& row) override;
    void InsertAttributes(std::int32_t sourceMappingKey, const ImportedSourceMappingAttRow& row) override;
    void InsertExtendedAttributes(std::int32_t sourceMappingKey, const ImportedSourceMappingXatRow& row) override;
    void InsertColumn(std::int32_t sourceMappingKey, std::int32_t parentObjType,
                      const ImportedSourceMappingColRow& row) override;

private:
    // "(SELECT oo_obj_key FROM <prefix>vq_obj_object WHERE UPPER(oo_name) = UPPER('<name>'))"
    std::wstring ObjectKeyByName(const std::wstring& name) const;

    const Rdbms::IRepositorySettings& m_settings;
    // Made in this order, destroyed in the reverse.
    std::unique_ptr<SourceMappingTabTable> m_headers;
    std::unique_ptr<SourceMappingAttTable> m_attributes;
    std::unique_ptr<SourceMappingXatTable> m_extendedAttributes;
    std::unique_ptr<SourceMappingColTable> m_columns;
};

}  // namespace Orvalin::Dao
