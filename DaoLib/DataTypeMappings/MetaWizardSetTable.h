#pragma once
// Data type mapping sets: vq_meta_wizard_set, one row per set (key, name,
// description). The rules of a set live in vq_meta_wizard_type and are
// deleted by the callers, not here.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"

namespace Orvalin::Dao {

// Names match in any letter case. The bool results are false when no row matched.
class IMetaWizardSetTable {
public:
    virtual ~IMetaWizardSetTable() = default;
    // The new mws_wizard_set_key, or -1 when the key query finds no row.
    virtual std::int32_t Insert(const std::wstring& name, const std::wstring& description) = 0;
    virtual std::shared_ptr<IRowSet<MetaWizardSetTableRow>> GetAll() = 0;
    virtual std::shared_ptr<IRowSet<MetaWizardSetTableRow>> GetByKey(std::int32_t key) = 0;
    // The sets of the name but the one whose key is keyToLeaveOut (-1: none).
    virtual std::shared_ptr<IRowSet<MetaWizardSetTableRow>> GetByName(const std::wstring& name,
                                                                      std::int32_t keyToLeaveOut) = 0;
    virtual bool Update(std::int32_t key, const std::wstring& name, const std::wstring& description) = 0;
    virtual bool DeleteByKey(std::int32_t key) = 0;
    virtual bool DeleteByName(const std::wstring& name) = 0;
};

class MetaWizardSetTable : public IMetaWizardSetTable {
public:
    MetaWizardSetTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(const std::wstring& name, const std::wstring& description) override;
    std::shared_ptr<IRowSet<MetaWizardSetTableRow>> GetAll() override;
    std::shared_ptr<IRowSet<MetaWizardSetTableRow>> GetByKey(std::int32_t key) override;
    std::shared_ptr<IRowSet<MetaWizardSetTableRow>> GetByName(const std::wstring& name,
                                                              std::int32_t keyToLeaveOut) override;
    bool Update(std::int32_t key, const std::wstring& name, const std::wstring& description) override;
    bool DeleteByKey(std::int32_t key) override;
    bool DeleteByName(const std::wstring& name) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    std::shared_ptr<IRowSet<MetaWizardSetTableRow>> Select(const std::wstring& condition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using MetaWizardSetTableSqlServer = RdbmsClass<MetaWizardSetTable, DaoClassVariant::SqlServer>;
using MetaWizardSetTableDb2 = RdbmsClass<MetaWizardSetTable, DaoClassVariant::Db2>;
using MetaWizardSetTableTeradata = RdbmsClass<MetaWizardSetTable, DaoClassVariant::Teradata>;
using MetaWizardSetTableOracle = RdbmsClass<MetaWizardSetTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
