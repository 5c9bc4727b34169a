#pragma once
// The naming rules, vq_meta_names: per rule an object text, a default code,
// a prefix, a postfix and a name. Rules are found by object or by name in
// any letter case.
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

// Every bool result is false exactly when the statement touched no row.
class IMetaNamesTable {
public:
    using RowSet = std::shared_ptr<IRowSet<MetaNamesTableRow>>;

    virtual ~IMetaNamesTable() = default;
    virtual void Insert(const std::wstring& object, const std::wstring& defaultCode, const std::wstring& prefix,
                        const std::wstring& postfix, const std::wstring& name) = 0;
    virtual RowSet GetAll() = 0;
    virtual RowSet GetByObject(const std::wstring& object) = 0;
    virtual RowSet GetByName(const std::wstring& name) = 0;
    virtual bool UpdateByName(const std::wstring& name, const std::wstring& object, const std::wstring& defaultCode,
                              const std::wstring& prefix, const std::wstring& postfix) = 0;
    // Every rule of the object; the default code stays.
    virtual bool UpdateByObject(const std::wstring& object, const std::wstring& name, const std::wstring& prefix,
                                const std::wstring& postfix) = 0;
    virtual bool SetNameByObject(const std::wstring& object, const std::wstring& name) = 0;
    virtual bool DeleteByName(const std::wstring& name) = 0;
};

class MetaNamesTable : public IMetaNamesTable {
public:
    MetaNamesTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(const std::wstring& object, const std::wstring& defaultCode, const std::wstring& prefix,
                const std::wstring& postfix, const std::wstring& name) override;
    RowSet GetAll() override;
    RowSet GetByObject(const std::wstring& object) override;
    RowSet GetByName(const std::wstring& name) override;
    bool UpdateByName(const std::wstring& name, const std::wstring& object, const std::wstring& defaultCode,
                      const std::wstring& prefix, const std::wstring& postfix) override;
    bool UpdateByObject(const std::wstring& object, const std::wstring& name, const std::wstring& prefix,
                        const std::wstring& postfix) override;
    bool SetNameByObject(const std::wstring& object, const std::wstring& name) override;
    bool DeleteByName(const std::wstring& name) override;

private:
    RowSet Select(const std::wstring& filter);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
