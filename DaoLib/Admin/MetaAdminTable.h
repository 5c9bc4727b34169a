#pragma once
// The administration settings, vq_meta_admin: generic rows of twelve texts,
// twelve one-character indicators and twelve integers, one row per setting
// type (ma_type, a one-character code compared in any letter case). The class
// never looks inside the values.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IMetaAdminTable {
public:
    using Texts = std::array<std::wstring, 12>;       // ma_text_1 to ma_text_12
    using Indicators = std::array<std::wstring, 12>;  // ma_ind_1 to ma_ind_12
    using Values = std::array<std::int32_t, 12>;      // ma_val_1 to ma_val_12

    virtual ~IMetaAdminTable() = default;
    // Adds a row whatever rows of the type exist already.
    virtual void Insert(const std::wstring& type, const Texts& texts, const Indicators& indicators,
                        const Values& values) = 0;
    virtual std::shared_ptr<IRowSet<MetaAdminTableRow>> SelectByType(const std::wstring& type) = 0;
    // Overwrites every value column of the rows of the type.
    virtual void UpdateByType(const std::wstring& type, const Texts& texts, const Indicators& indicators,
                              const Values& values) = 0;
    virtual void DeleteByType(const std::wstring& type) = 0;
};

// The same statements on every RDBMS.
class MetaAdminTable : public IMetaAdminTable {
public:
    MetaAdminTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                   std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(const std::wstring& type, const Texts& texts, const Indicators& indicators,
                const Values& values) override;
    std::shared_ptr<IRowSet<MetaAdminTableRow>> SelectByType(const std::wstring& type) override;
    void UpdateByType(const std::wstring& type, const Texts& texts, const Indicators& indicators,
                      const Values& values) override;
    void DeleteByType(const std::wstring& type) override;

private:
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
