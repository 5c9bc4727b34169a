#pragma once
// The header and attribute settings of a source mapping put onto its parent
// object (apply) and taken off again (clear): the routine keys, generation
// specification and where clause of the object's header row, and its
// attribute rows "P", "A", "C" and the update and custom template links of
// its "L" row. The same statements on every RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class ISourceMappingParentTabTable {
public:
    virtual ~ISourceMappingParentTabTable() = default;
    // The object's key and routine keys, from the header table of its type.
    virtual std::shared_ptr<IRowSet<SourceMappingParentTabTableRow>> GetByObjectKey(std::int32_t objectType,
                                                                                    std::int32_t objectKey) = 0;
    // Five statements, each after the one before changed a row: the header's
    // settings, the "P", "A" and "C" texts, the update and custom links.
    // False at the first that changes none; what ran before stays.
    virtual bool ClearSourceMapping(std::int32_t objectType, std::int32_t objectKey) = 0;
    // Six statements under the same rule: the header of the object given, then
    // the "P" and "A" rows, the two links (each into the first free slot of
    // the "L" row) and the "C" row of the mapping's parent object, a missing
    // row made.
    virtual bool ApplySourceMapping(std::int32_t objectType, std::int32_t objectKey, std::int32_t sourceMappingKey) = 0;
};

class SourceMappingParentTabTable : public ISourceMappingParentTabTable {
public:
    SourceMappingParentTabTable(const Rdbms::IRepositorySettings& settings,
                                std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<SourceMappingParentTabTableRow>> GetByObjectKey(std::int32_t objectType,
                                                                            std::int32_t objectKey) override;
    bool ClearSourceMapping(std::int32_t objectType, std::int32_t objectKey) override;
    bool ApplySourceMapping(std::int32_t objectType, std::int32_t objectKey, std::int32_t sourceMappingKey) override;

private:
    // The MERGE that writes the mapping's texts into the parent's attribute
    // row of one type, or makes the row.
    std::wstring AttributeMerge(wchar_t type, std::int32_t sourceMappingKey) const;
    // The MERGE that puts the mapping's template key of a kind into the first
    // free slot of the parent's "L" row, or makes the row.
    std::wstring LinkMerge(wchar_t kind, const wchar_t* stem, std::int32_t sourceMappingKey) const;

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
