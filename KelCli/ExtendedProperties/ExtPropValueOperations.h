#pragma once
// The work behind the "ext-prop-value" commands: the values objects hold for
// extended properties (vq_ext_prop_value). Which properties apply to an object
// follows from the definitions' scopes: a connection takes those of its
// connection type (the file system ones) or of its database type, any other
// object those of its object type.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::KelCli {

class IMetadataRepository;
class ProgressSequence;

struct ExtPropValueRecord {
    // The definition's key.
    std::int32_t key = 0;
    // As stored.
    std::wstring variableName;
    std::wstring displayName;
    std::wstring description;
    // Empty when the object holds none.
    std::wstring value;
    bool masked = false;
};

struct ExtPropValueListItem {
    std::wstring variableName;
    // Empty when the object holds none.
    std::wstring value;
};

class ExtPropValueOperations {
public:
    // Owns none of the three. Progress may be null.
    ExtPropValueOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag,
                           ProgressSequence* progress)
        : m_repository(repository), m_cancelFlag(cancelFlag), m_progress(progress)
    {}

    // Every property that applies to the object, in the definitions' order.
    std::vector<ExtPropValueListItem> ListAll(const std::wstring& objectName);
    // One property that applies to the object, by variable name in any case.
    ExtPropValueRecord Show(const std::wstring& objectName, const std::wstring& variableName);
    // Stores the value whether or not the property applies to the object.
    void Modify(const std::wstring& objectName, const std::wstring& variableName, const std::wstring& value);
    // No value to remove is no failure.
    void Clear(const std::wstring& objectName, const std::wstring& variableName);

    // The properties that apply to the object, with its values.
    std::shared_ptr<Dao::IRowSet<Dao::ExtPropValueJoinRow>> GetValueRows(const std::wstring& objectName);

private:
    // The object's key and type (-1 when NULL).
    std::pair<std::int32_t, std::int32_t> FindObject(const std::wstring& objectName);

    IMetadataRepository& m_repository;
    const std::atomic<bool>& m_cancelFlag;
    ProgressSequence* m_progress;
};

}  // namespace Orvalin::KelCli
