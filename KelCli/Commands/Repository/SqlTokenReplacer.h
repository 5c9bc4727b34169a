#pragma once
// Puts the storage areas chosen at login (file groups, tablespaces, the
// database) into the statements of the repository definition files, which
// carry tokens where an area belongs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/regex.hpp>

namespace Orvalin::KelCli {

class SqlTokenReplacer {
public:
    SqlTokenReplacer(std::int32_t rdbmsType, std::wstring metaSpace, std::wstring indexSpace,
                     std::wstring dimensionSpace, std::wstring metaIndexSpace);
    // The rules point at this object's own values.
    SqlTokenReplacer(const SqlTokenReplacer&) = delete;
    SqlTokenReplacer& operator=(const SqlTokenReplacer&) = delete;

    std::wstring Replace(const std::wstring& sql) const;

    const std::wstring& MetaSpace() const noexcept { return m_metaSpace; }
    const std::wstring& IndexSpace() const noexcept { return m_indexSpace; }
    const std::wstring& DimensionSpace() const noexcept { return m_dimensionSpace; }
    const std::wstring& MetaIndexSpace() const noexcept { return m_metaIndexSpace; }

private:
    struct TokenReplacement {
        std::optional<std::int32_t> rdbmsType;
        const std::wstring* value;
    };
    struct TokenRule {
        boost::wregex pattern;
        // The pattern's token as written, in upper case.
        std::wstring token;
        bool appendDot;
        bool keywordPrefix;
        std::vector<TokenReplacement> replacements;
    };

    std::wstring m_metaSpace;
    std::wstring m_indexSpace;
    std::wstring m_dimensionSpace;
    std::wstring m_metaIndexSpace;
    std::int32_t m_rdbmsType;
    std::vector<TokenRule> m_rules;
};

}  // namespace Orvalin::KelCli
