#include "KelCli/Commands/Template/RepositoryTemplateTypes.h"

#include "DaoLib/Scripts/ScriptLanguageTable.h"
#include "TemplateTypes/VqlTemplateCom_Helpers.h"

namespace Orvalin::KelCli {

const std::set<TemplateType>& BuiltInTemplateTypes()
{
    return CVqlTemplateCom_Helpers::StandardTemplateTypes();
}

std::set<TemplateType> MakeTemplateTypeMap(Dao::IScriptLanguageTable& languages)
{
    std::set<TemplateType> types = BuiltInTemplateTypes();
    for (auto rows = languages.GetAll(); !rows->AtEnd(); rows->MoveNext()) {
        const Dao::ScriptLanguageTableRow& row = rows->Current();
        types.insert(TemplateType::UserDefined(row.sl_key.Value(), Rdbms::ToWString(row.sl_name)));
    }
    return types;
}

}  // namespace Orvalin::KelCli
