#pragma once
// Name rules of the data type mapping sets: vq_meta_wizard_name. Nothing in
// the program calls it yet; the factory makes it all the same.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"

namespace Orvalin::Dao {

// The values of a name rule after its two keys, in the table's column order.
struct MetaWizardNameValues {
    std::wstring nameIn;
    std::int32_t order = 0;
    std::wstring activeFlag;
    std::wstring nameOut;
    std::wstring displayNameOut;
    std::wstring attributes;
};

// Names match in any letter case and may match rules of several sets. The
// bool results are false when no row matched.
class IMetaWizardNameTable {
public:
    virtual ~IMetaWizardNameTable() = default;
    // The arguments take the places they have in Update, but the database
    // makes the rule's key (mwn_wizard_key), so ruleKey is not written. The
    // new key, or -1 when it cannot be read back.
    virtual std::int32_t Insert(std::int32_t ruleKey, std::int32_t setKey, const MetaWizardNameValues& values) = 0;
    virtual std::shared_ptr<IRowSet<MetaWizardNameTableRow>> GetBySetKey(std::int32_t setKey) = 0;
    virtual std::shared_ptr<IRowSet<MetaWizardNameTableRow>> GetByKey(std::int32_t ruleKey) = 0;
    virtual std::shared_ptr<IRowSet<MetaWizardNameTableRow>> GetByNameIn(const std::wstring& name) = 0;
    virtual std::shared_ptr<IRowSet<MetaWizardNameTableRow>> GetByNameOut(const std::wstring& name) = 0;
    virtual std::shared_ptr<IRowSet<MetaWizardNameTableRow>> GetByDisplayNameOut(const std::wstring& name) = 0;
    virtual bool Update(std::int32_t ruleKey, std::int32_t setKey, const MetaWizardNameValues& values) = 0;
    virtual bool DeleteBySetKey(std::int32_t setKey) = 0;
    virtual bool DeleteByKey(std::int32_t ruleKey) = 0;
    virtual bool DeleteByNameIn(const std::wstring& name) = 0;
    virtual bool DeleteByNameOut(const std::wstring& name) = 0;
    virtual bool DeleteByDisplayNameOut(const std::wstring& name) = 0;
};

class MetaWizardNameTable : public IMetaWizardNameTable {
public:
    MetaWizardNameTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(std::int32_t ruleKey, std::int32_t setKey, const MetaWizardNameValues& values) override;
    std::shared_ptr<IRowSet<MetaWizardNameTableRow>> GetBySetKey(std::int32_t setKey) override;
    std::shared_ptr<IRowSet<MetaWizardNameTableRow>> GetByKey(std::int32_t ruleKey) override;
    std::shared_ptr<IRowSet<MetaWizardNameTableRow>> GetByNameIn(const std::wstring& name) override;
    std::shared_ptr<IRowSet<MetaWizardNameTableRow>> GetByNameOut(const std::wstring& name) override;
    std::shared_ptr<IRowSet<MetaWizardNameTableRow>> GetByDisplayNameOut(const std::wstring& name) override;
    bool Update(std::int32_t ruleKey, std::int32_t setKey, const MetaWizardNameValues& values) override;
    bool DeleteBySetKey(std::int32_t setKey) override;
    bool DeleteByKey(std::int32_t ruleKey) override;
    bool DeleteByNameIn(const std::wstring& name) override;
    bool DeleteByNameOut(const std::wstring& name) override;
    bool DeleteByDisplayNameOut(const std::wstring& name) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    std::shared_ptr<IRowSet<MetaWizardNameTableRow>> Select(const std::wstring& condition);
    bool Delete(const std::wstring& condition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using MetaWizardNameTableSqlServer = RdbmsClass<MetaWizardNameTable, DaoClassVariant::SqlServer>;
using MetaWizardNameTableDb2 = RdbmsClass<MetaWizardNameTable, DaoClassVariant::Db2>;
using MetaWizardNameTableTeradata = RdbmsClass<MetaWizardNameTable, DaoClassVariant::Teradata>;
using MetaWizardNameTableOracle = RdbmsClass<MetaWizardNameTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
