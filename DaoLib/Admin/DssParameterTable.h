#pragma once
// The named parameters of the repository, dss_parameter (a table without the
// vq_ stem, still behind the schema prefix). A parameter is addressed by its
// name in any letter case; every change affects all rows of that name.
#include <memory>
#include <optional>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IDssParameterTable {
public:
    using RowSet = std::shared_ptr<IRowSet<DssParameterTableRow>>;

    virtual ~IDssParameterTable() = default;
    // A value or comments not given leave their column out (NULL); an empty
    // text is written as ''.
    virtual void Insert(const std::wstring& name, const std::optional<std::wstring>& value,
                        const std::optional<std::wstring>& comments) = 0;
    // Ordered by name.
    virtual RowSet SelectAll() = 0;
    virtual RowSet SelectByName(const std::wstring& name) = 0;
    // Writes the value and the comments given; runs nothing when neither is.
    virtual void Update(const std::wstring& name, const std::optional<std::wstring>& value,
                        const std::optional<std::wstring>& comments) = 0;
    virtual void Rename(const std::wstring& currentName, const std::wstring& newName) = 0;
    virtual void Delete(const std::wstring& name) = 0;
    // The statements Rename and Delete run, for a request of several.
    virtual std::wstring RenameText(const std::wstring& currentName, const std::wstring& newName) const = 0;
    virtual std::wstring DeleteText(const std::wstring& name) const = 0;
};

// The same statements on every RDBMS.
class DssParameterTable : public IDssParameterTable {
public:
    DssParameterTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(const std::wstring& name, const std::optional<std::wstring>& value,
                const std::optional<std::wstring>& comments) override;
    RowSet SelectAll() override;
    RowSet SelectByName(const std::wstring& name) override;
    void Update(const std::wstring& name, const std::optional<std::wstring>& value,
                const std::optional<std::wstring>& comments) override;
    void Rename(const std::wstring& currentName, const std::wstring& newName) override;
    void Delete(const std::wstring& name) override;
    std::wstring RenameText(const std::wstring& currentName, const std::wstring& newName) const override;
    std::wstring DeleteText(const std::wstring& name) const override;

private:
    RowSet Select(const std::wstring& tail);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
