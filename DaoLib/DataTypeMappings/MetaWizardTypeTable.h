#pragma once
// Data type mapping rules: vq_meta_wizard_type, the rules of the sets of
// vq_meta_wizard_set, taken in the order of mwt_order.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"

namespace Orvalin::Dao {

// The values of a rule after its set key, in the table's column order.
struct MetaWizardTypeValues {
    std::wstring dataTypeIn;
    std::int32_t order = 0;
    std::wstring activeFlag;
    std::wstring dataTypeOut;
    std::wstring transformType;
    std::wstring transformModel;
    std::wstring transformCode;
    std::wstring attributes;
    std::wstring nulls;
    std::wstring numeric;
    std::wstring additive;
    std::wstring collationOut;
    std::wstring formatOut;
};

// The bool results are false when no row matched.
class IMetaWizardTypeTable {
public:
    virtual ~IMetaWizardTypeTable() = default;
    // The new mwt_wizard_key, or -1 when the key query finds no row.
    virtual std::int32_t Insert(std::int32_t setKey, const MetaWizardTypeValues& values) = 0;
    // By mwt_order.
    virtual std::shared_ptr<IRowSet<MetaWizardTypeTableRow>> GetBySetKey(std::int32_t setKey) = 0;
    virtual std::shared_ptr<IRowSet<MetaWizardTypeTableRow>> GetByKey(std::int32_t ruleKey) = 0;
    // Writes the set key too, so a rule can move to another set.
    virtual bool Update(std::int32_t ruleKey, std::int32_t setKey, const MetaWizardTypeValues& values) = 0;
    virtual bool DeleteBySetKey(std::int32_t setKey) = 0;
    virtual bool DeleteByKey(std::int32_t ruleKey) = 0;
};

class MetaWizardTypeTable : public IMetaWizardTypeTable {
public:
    MetaWizardTypeTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(std::int32_t setKey, const MetaWizardTypeValues& values) override;
    std::shared_ptr<IRowSet<MetaWizardTypeTableRow>> GetBySetKey(std::int32_t setKey) override;
    std::shared_ptr<IRowSet<MetaWizardTypeTableRow>> GetByKey(std::int32_t ruleKey) override;
    bool Update(std::int32_t ruleKey, std::int32_t setKey, const MetaWizardTypeValues& values) override;
    bool DeleteBySetKey(std::int32_t setKey) override;
    bool DeleteByKey(std::int32_t ruleKey) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    std::shared_ptr<IRowSet<MetaWizardTypeTableRow>> Select(const std::wstring& condition);
    bool Change(const std::wstring& sql);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using MetaWizardTypeTableSqlServer = RdbmsClass<MetaWizardTypeTable, DaoClassVariant::SqlServer>;
using MetaWizardTypeTableDb2 = RdbmsClass<MetaWizardTypeTable, DaoClassVariant::Db2>;
using MetaWizardTypeTableTeradata = RdbmsClass<MetaWizardTypeTable, DaoClassVariant::Teradata>;
using MetaWizardTypeTableOracle = RdbmsClass<MetaWizardTypeTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
