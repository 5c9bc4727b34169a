#include "KelOptions/OptionGroupHelpers.h"

#include <stdexcept>

#include "CommonLib/Enumerations.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Common/RowSet.h"
#include "KelOptions/IDataAccessLayer.h"
#include "KelOptions/OptionKinds.h"

namespace Orvalin::KelOptions {

std::int32_t GetTypeOrRepositoryDefault(std::size_t objectTypeIndex, std::int32_t repositoryType,
                                        const std::vector<std::int32_t>& defaultTargetTypes)
{
    const std::int32_t entry = defaultTargetTypes.at(objectTypeIndex);
    if (entry != 0 && entry != -1)
        return entry;
    const std::optional<RdbmsType> type = RepositoryTypeFromInt(repositoryType);
    if (!type)
        throw std::runtime_error("Invalid metadata repository type");
    return static_cast<std::int32_t>(*type);
}

std::optional<Dao::TableAttributesTableRow> ReadGeneratedCodeStatisticsRow(IDataAccessLayer& dataAccess)
{
    return Dao::ZeroOrOneRow(dataAccess.GetTableAttributesTable()->GetByObjKeyAndType(-1, L"G"));
}

bool IsYesFlag(const Dao::TextColumn& column)
{
    const std::wstring text = Rdbms::ToWString(column);
    return text == L"Y" || text == L"y";
}

std::optional<std::wstring> BooleanToYesNo(const BooleanOption& option)
{
    if (!option.IsAccessible())
        return std::nullopt;
    return BooleanToYesNo(*option.GetCurrentValue());
}

}  // namespace Orvalin::KelOptions
