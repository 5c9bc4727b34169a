#pragma once
// The naming rules of the DSS columns as the deployment of an application
// file reads them: object, prefix, postfix, name and default flag of each,
// and the two questions deployment asks of them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Orvalin::Rdbms {
class IStatement;
class IRepositorySettings;
}  // namespace Orvalin::Rdbms

namespace Orvalin {

struct MetaName {
    std::wstring object;
    std::wstring prefix;
    std::wstring postfix;
    std::wstring name;
    bool isDefault = false;
};

class MetaNameContainer {
public:
    // The only kind: the DSS columns (create and update time, start and end
    // date, version, current flag, count).
    static constexpr std::int32_t DssColumns = 1;

    // Reads the rules of the DSS columns on the statement, in object order.
    // Another kind fails with "Only DssColumns currently implemented"; no
    // statement or a failing read with "Unable to load meta names from the
    // metadata" (the database's failure nested in it); no rule at all with
    // the "No meta names were selected" message.
    MetaNameContainer(std::shared_ptr<Rdbms::IStatement> statement, const Rdbms::IRepositorySettings& settings,
                      std::int32_t kind);

    // Whether some rule's name equals the text, in any case.
    bool ContainsName(std::wstring_view name) const;
    // Whether the first rule of the object (in any case) has that name (in
    // any case); false when no rule has the object.
    bool ObjectHasName(std::wstring_view object, std::wstring_view name) const;

    const std::vector<std::shared_ptr<MetaName>>& Entries() const { return m_entries; }

private:
    std::vector<std::shared_ptr<MetaName>> m_entries;
};

}  // namespace Orvalin
