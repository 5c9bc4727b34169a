#pragma once
// Template links of source mappings: sma_update_template_key and
// sma_custom_template_key of the mapping's vq_source_mapping_att row.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DaoLib/SourceMapping/ObjTableTemLinkTable.h"

namespace Orvalin::Dao {

// Setting a link on a mapping without an attribute row creates the row; a
// key that is no source mapping changes nothing. The load-script operations
// fail with std::runtime_error "Load-script template links are not present
// in source mappings." before any statement.
class ObjSourceMappingTemLinkTable : public IObjTemLinkTable {
public:
    ObjSourceMappingTemLinkTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                 std::shared_ptr<Rdbms::IStatement> statement);

    std::optional<std::int32_t> GetUpdateTemplateKey(std::int32_t sourceMappingKey) override;
    std::optional<std::int32_t> GetCustomTemplateKey(std::int32_t sourceMappingKey) override;
    std::optional<std::int32_t> GetLoadScriptTemplateKey(std::int32_t sourceMappingKey) override;
    void SetUpdateTemplateKey(std::int32_t sourceMappingKey, std::optional<std::int32_t> templateKey) override;
    void SetCustomTemplateKey(std::int32_t sourceMappingKey, std::optional<std::int32_t> templateKey) override;
    void SetLoadScriptTemplateKey(std::int32_t sourceMappingKey, std::optional<std::int32_t> templateKey) override;

private:
    // `word` is "update" or "custom": the column sma_<word>_template_key.
    std::optional<std::int32_t> GetTemplateKey(std::int32_t sourceMappingKey, const wchar_t* word);
    void SetTemplateKey(std::int32_t sourceMappingKey, const wchar_t* word, std::optional<std::int32_t> templateKey);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
