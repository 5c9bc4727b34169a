#pragma once
// How each repository RDBMS writes the key of a newly inserted repository row
// in an application's INSERT statements: SQL Server through the table's
// identity, Oracle through a sequence per table, Db2 and Teradata through key
// tokens that the deployment run resolves. One stateless dialect per RDBMS
// gives the re-keying of imported inserts the patterns and literal texts of
// those key expressions.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Orvalin::SourceMapping {

// Where a repository table's keys come from.
struct KeySequence {
    std::wstring_view Table;     // the repository table
    std::wstring_view Sequence;  // the Oracle sequence that feeds it
    std::wstring_view Token;     // the key token prefix of Db2 and Teradata applications
};

inline constexpr KeySequence ObjObjectKeySequence{L"vq_obj_object", L"vq_obj_object_seq", L"_VQ&OBJKEY_"};
inline constexpr KeySequence SourceMappingTabKeySequence{L"vq_source_mapping_tab", L"vq_source_mapping_tab_seq",
                                                         L"_VQ&SMKEY_"};

// Patterns are ECMAScript fragments (Deployment/DeploymentRegex.h). The
// Insert... patterns, ObjectKeyPattern and ColumnKeyPattern are matched
// against statements after their tokens are resolved and their keys
// rewritten; the Token... texts and ColumnKeyPattern2 against the
// application's statements as written.
class IDeploymentMetaRepo {
public:
    virtual ~IDeploymentMetaRepo() = default;
    virtual std::wstring InsertKeyCurrentPattern(const KeySequence& sequence) const = 0;
    virtual std::wstring InsertKeyNextPattern(const KeySequence& sequence) const = 0;
    virtual std::wstring CurrentTokenPattern(const KeySequence& sequence) const = 0;
    virtual std::wstring NextTokenPattern(const KeySequence& sequence) const = 0;
    virtual std::wstring CurrentTokenReplacement(const KeySequence& sequence) const = 0;
    virtual std::wstring NextTokenReplacement(const KeySequence& sequence) const = 0;
    virtual bool UsesKeyTokens() const = 0;
    // The text that stands for a key the repository generates by itself.
    virtual std::wstring NullKeyLiteral() const = 0;
    virtual bool UsesKeyTokens2() const = 0;
    // The object key at the head of an object column INSERT's VALUES list,
    // and the column's own key that follows it.
    virtual std::wstring ObjectKeyPattern() const = 0;
    virtual std::wstring ColumnKeyPattern() const = 0;
    virtual std::wstring ColumnKeyPattern2() const = 0;
};

// Each dialect overrides every operation and holds no data.
#define KEL_DEPLOYMENT_META_REPO_OVERRIDES \
    std::wstring InsertKeyCurrentPattern(const KeySequence& sequence) const override; \
    std::wstring InsertKeyNextPattern(const KeySequence& sequence) const override; \
    std::wstring CurrentTokenPattern(const KeySequence& sequence) const override; \
    std::wstring NextTokenPattern(const KeySequence& sequence) const override; \
    std::wstring CurrentTokenReplacement(const KeySequence& sequence) const override; \
    std::wstring NextTokenReplacement(const KeySequence& sequence) const override; \
    bool UsesKeyTokens() const override; \
    std::wstring NullKeyLiteral() const override; \
    bool UsesKeyTokens2() const override; \
    std::wstring ObjectKeyPattern() const override; \
    std::wstring ColumnKeyPattern() const override; \
    std::wstring ColumnKeyPattern2() const override;

class DeploymentMetaRepoDb2 : public IDeploymentMetaRepo {
public:
    KEL_DEPLOYMENT_META_REPO_OVERRIDES
};

class DeploymentMetaRepoOracle : public IDeploymentMetaRepo {
public:
    KEL_DEPLOYMENT_META_REPO_OVERRIDES
};

class DeploymentMetaRepoSqlServer : public IDeploymentMetaRepo {
public:
    KEL_DEPLOYMENT_META_REPO_OVERRIDES
};

class DeploymentMetaRepoTeradata : public IDeploymentMetaRepo {
public:
    KEL_DEPLOYMENT_META_REPO_OVERRIDES
};

// The dialect of a repository RDBMS type code: 2 SQL Server, 3 Db2,
// 4 Teradata, 5 Oracle; any other code throws std::logic_error
// "Invalid metadata repository type".
std::unique_ptr<IDeploymentMetaRepo> CreateDeploymentMetaRepo(std::int32_t rdbmsType);

#undef KEL_DEPLOYMENT_META_REPO_OVERRIDES

}  // namespace Orvalin::SourceMapping
