#pragma once
// Which default templates a connection can have (object type, sub type code,
// operation type) and the template chosen for each. Only Database and ODBC
// connections with a database type have any: the object types of the
// repository that have an update, custom or post-load routine or a script.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "CommonLib/Enumerations.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {
class IObjTypeTable;
class IDbcDefaultTemplateTable;
}  // namespace Orvalin::Dao

namespace Orvalin::KelCli {

struct DefaultTemplateEntry {
    // The operation type's name, e.g. "UpdateRoutine".
    std::wstring OperationText;
    std::optional<std::int32_t> TemplateKey;
    std::optional<std::wstring> TemplateName;
};

class DefaultTemplates {
public:
    // Ascending by kind, then by code character: the order of the values.
    using Operations = std::map<OperationType, DefaultTemplateEntry>;
    using SubTypes = std::map<wchar_t, Operations>;
    using Map = std::map<std::int32_t, SubTypes>;

    DefaultTemplates() = default;
    DefaultTemplates(std::int32_t repositoryType, const Dao::DbcConnectTableRow& connection,
                     Dao::IObjTypeTable& objectTypes, Dao::IDbcDefaultTemplateTable& defaultTemplates);

    const Map& Entries() const noexcept { return m_map; }
    bool Contains(std::int32_t objectType, wchar_t subTypeCode, OperationType operation) const;

private:
    Map m_map;
};

// The one character of a stored sub type, operation or routine code as the
// default-template rows compare it: sub types are written in upper case, so
// every comparison of a sub type ignores the case of its letter.
bool SameSubTypeCode(const std::wstring& stored, wchar_t code);

// The letter an operation is stored as: the low byte of its value.
wchar_t OperationCode(OperationType operation);

}  // namespace Orvalin::KelCli
