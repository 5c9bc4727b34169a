#pragma once
// Template links: which repository template an object, or one source mapping
// of an object, generates its update procedure, custom procedure or load
// script from. An object keeps its links in its 'L' row of
// vq_table_attributes, twelve (kind, template key) pairs, a new link taking
// the lowest free pair; a source mapping keeps them in two columns of its
// vq_source_mapping_att row and has no load-script link.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Orvalin::Rdbms {
class IStatement;
}

namespace Orvalin::Dao {

// `key` is an object key or a source-mapping key, as the class says. An empty
// template key means no link.
class IObjTemLinkTable {
public:
    virtual ~IObjTemLinkTable() = default;
    virtual std::optional<std::int32_t> GetUpdateTemplateKey(std::int32_t key) = 0;
    virtual std::optional<std::int32_t> GetCustomTemplateKey(std::int32_t key) = 0;
    virtual std::optional<std::int32_t> GetLoadScriptTemplateKey(std::int32_t key) = 0;
    virtual void SetUpdateTemplateKey(std::int32_t key, std::optional<std::int32_t> templateKey) = 0;
    virtual void SetCustomTemplateKey(std::int32_t key, std::optional<std::int32_t> templateKey) = 0;
    virtual void SetLoadScriptTemplateKey(std::int32_t key, std::optional<std::int32_t> templateKey) = 0;
};

// The links of objects. Two pairs of one kind may exist: the lowest is the
// link, and setting a kind first empties every pair of it. With all twelve
// pairs taken a new link is not stored, and no error says so.
class ObjTableTemLinkTable : public IObjTemLinkTable {
public:
    ObjTableTemLinkTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                         std::shared_ptr<Rdbms::IStatement> statement);

    std::optional<std::int32_t> GetUpdateTemplateKey(std::int32_t objectKey) override;
    std::optional<std::int32_t> GetCustomTemplateKey(std::int32_t objectKey) override;
    std::optional<std::int32_t> GetLoadScriptTemplateKey(std::int32_t objectKey) override;
    void SetUpdateTemplateKey(std::int32_t objectKey, std::optional<std::int32_t> templateKey) override;
    void SetCustomTemplateKey(std::int32_t objectKey, std::optional<std::int32_t> templateKey) override;
    void SetLoadScriptTemplateKey(std::int32_t objectKey, std::optional<std::int32_t> templateKey) override;

private:
    std::optional<std::int32_t> GetTemplateKey(std::int32_t objectKey, wchar_t kind);
    void SetTemplateKey(std::int32_t objectKey, wchar_t kind, std::optional<std::int32_t> templateKey);
    void ClearTemplateLink(std::int32_t objectKey, wchar_t kind);
    void StoreTemplateLink(std::int32_t objectKey, wchar_t kind, std::int32_t templateKey);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

// Pieces of the statements that write the 'L' row of vq_table_attributes,
// shared with the applying of a source mapping to its parent object.
//
// " CASE WHEN <test N> THEN <then> ELSE ta_<family>_N END <family>_N," for the
// twelve pairs (the last without its comma when `last`); `test` and `then`
// hold "#" for the pair number.
std::wstring TemplateLinkPairItems(const std::wstring& test, const std::wstring& then, const wchar_t* family,
                                   bool last);
// "    ta_text_1 = text_1, " ... "    ta_val_12 = val_12": the 36 assignments
// that write a row of pairs back from the items of the same names.
std::wstring TemplateLinkPairAssignments();
// "  WHEN ta_ind_1 IS NULL OR ta_ind_1 = '' THEN 1" ... for the twelve pairs:
// the WHEN branches of a CASE that gives the lowest free pair.
std::wstring FirstFreeTemplateLinkSlot();
// The MERGE, without its terminator, that empties the pairs of the object's
// 'L' row that pass `test` ("#" standing for the pair number).
std::wstring ClearTemplateLinksSql(const std::wstring& prefix, std::int32_t objectKey, const std::wstring& test);

}  // namespace Orvalin::Dao
